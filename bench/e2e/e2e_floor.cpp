// The floor for bench_e2e: a bare Qt window that does the least each of the
// benchmark's inputs needs, with no tool bars, style or scroll area:
//
//   a left press or a move with the left button held on the surface: one
//       32 x 32 square copied into the image and marked for repainting, and
//       the status label's text set, as every move sets the status text
//   a release on the square that stands for Refresh: one full update of the
//       surface
//   a release on the square that stands for Grid: the other prepared picture,
//       one full update
//   Return: the map file read whole, the picture its first value names, one
//       full update
//
// Usage: e2e_floor <surface width> <surface height> <map file>. The surface
// has the size of the part of the editor's surface that is on the screen.
#include "../app/firstpaint.h"
#include "mapgrid.h"
#include "probereport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace vtme;

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class Surface : public QWidget
{
public:
    Surface(QSize size, QLabel *status, QWidget *parent)
        : QWidget(parent), mStatus(status), mImage(filled(size, QColor(0x30, 0x90, 0x30))),
          mOther(filled(size, QColor(0x90, 0x90, 0x30))),
          mPictures{filled(size, QColor(0x30, 0x30, 0x90)), filled(size, QColor(0x90, 0x30, 0x30))}
    {
        setFixedSize(size);
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (int i = 0; i < 2; ++i) {
            mSquare[i] = filled(QSize(TileSize, TileSize), i == 0 ? Qt::blue : Qt::red);
        }
    }
    // The other prepared picture, as a whole.
    void swapPicture()
    {
        std::swap(mImage, mOther);
        update();
    }
    void showPicture(int value)
    {
        mImage = mPictures[value % 2 == 0 ? 0 : 1];
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect(), mImage, event->rect());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            paintSquare(event->position().toPoint());
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() & Qt::LeftButton) {
            paintSquare(event->position().toPoint());
        }
    }

private:
    void paintSquare(QPoint p)
    {
        const int c = PixelToCell(p.x());
        const int r = PixelToCell(p.y());
        mStatus->setText(QStringLiteral(" x, y = ") + QString::number(c) + QLatin1Char(',') +
                         QString::number(r));
        const QRect cell(CellToPixel(c), CellToPixel(r), TileSize, TileSize);
        if (!mImage.rect().contains(cell)) {
            return;
        }
        // Blue over any colour but blue, so that every square changes pixels.
        const QImage &square =
            mSquare[mImage.pixel(cell.center()) == mSquare[0].pixel(0, 0) ? 1 : 0];
        const qsizetype stride = mImage.bytesPerLine() / 4;
        auto *dst = reinterpret_cast<uint32_t *>(mImage.bits()) + cell.y() * stride + cell.x();
        for (int y = 0; y < TileSize; ++y, dst += stride) {
            std::memcpy(dst, square.constScanLine(y), TileSize * sizeof(uint32_t));
        }
        update(cell);
    }

    QLabel *mStatus;
    QImage mImage;
    QImage mOther;
    QImage mPictures[2]; // what an Open shows, by the first value of the file
    QImage mSquare[2];
};

// A plain square that runs an action when the left button is released on it.
class ClickSquare : public QWidget
{
public:
    ClickSquare(std::function<void()> action, QWidget *parent)
        : QWidget(parent), mAction(std::move(action))
    {
        setFixedSize(38, 35);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            mAction();
        }
    }

private:
    std::function<void()> mAction;
};

class FloorWindow : public QWidget
{
public:
    FloorWindow(QSize surfaceSize, QString mapPath) : mMapPath(std::move(mapPath))
    {
        auto *status = new QLabel(QStringLiteral("0;0"), this);
        mSurface = new Surface(surfaceSize, status, this);
        auto *refresh = new ClickSquare([this] { mSurface->update(); }, this);
        auto *grid = new ClickSquare([this] { mSurface->swapPicture(); }, this);
        refresh->move(0, 0);
        grid->move(40, 0);
        mSurface->move(0, 40);
        status->setGeometry(0, 40 + surfaceSize.height(), surfaceSize.width(), 19);
        setFixedSize(surfaceSize.width(), 40 + surfaceSize.height() + 19);
        move(0, 0);
        mRefresh = refresh;
        mGrid = grid;
    }
    void report() const
    {
        reportWindow(*this);
        // Under the names of the editor's controls they stand for.
        reportVisible("imgWork", *mSurface);
        reportVisible("tbbRefresh", *mRefresh);
        reportVisible("tbbGrid", *mGrid);
        reportReady();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Return) {
            return;
        }
        QFile file(mMapPath);
        if (!file.open(QIODevice::ReadOnly)) {
            qFatal("cannot read %s", qPrintable(mMapPath));
        }
        const QByteArray bytes = file.readAll();
        mSurface->showPicture(bytes.left(bytes.indexOf('\n')).trimmed().toInt());
    }

private:
    QString mMapPath;
    Surface *mSurface = nullptr;
    QWidget *mRefresh = nullptr;
    QWidget *mGrid = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4) {
        qFatal("usage: e2e_floor <surface width> <surface height> <map file>");
    }
    FloorWindow window(QSize(std::atoi(argv[1]), std::atoi(argv[2])),
                       QString::fromLocal8Bit(argv[3]));
    window.show();
    new ExitAfterFirstFrame(&window, [&window] { window.report(); });
    return QApplication::exec();
}
