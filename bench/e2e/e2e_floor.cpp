// The floor for bench_e2e: a bare Qt window that takes the same input as the
// editor and does the least that input needs, with no tool bars, style or
// scroll area:
//
//   a left press or a move with the left button held on the surface: one
//       32 x 32 square copied into the image and marked for repainting, and
//       the status label's text set, as every move sets the status text (the
//       bare-square floor, a status width of 0, has no label and sets none)
//   a click on tbbRefresh, a real QToolButton like the editor's (auto-raised,
//       an icon of the same size): the button draws itself up again, then one
//       full update of the surface
//   a click on tbbGrid, the same but checkable, as the editor's latches: the
//       other prepared picture, one full update
//   a click on tbbOpen: a real QFileDialog made with the editor's options (see
//       makeOpenDialog), offering the name last confirmed; once Return
//       confirms it, the map file read whole, the picture its first value
//       names, one full update
//
// The buttons and the dialog are there because the editor's input lands on
// them: a bare square that took the click, or a key press that read the file
// at once, would leave out work Qt does for every such input (the button's
// repaint and flush before its click handler runs; the dialog accepting the
// name, giving the focus back and hiding its widgets).
//
// Usage: e2e_floor <surface width> <surface height> <map file> <status width> <x>.
// The surface has the size of the part of the editor's surface that is on the
// screen, the status label the width of the editor's status panel; with a
// status width of 0 there is no label. The window opens at x, y 0 on the
// screen, beside the editor and any other floor.
#include "../app/firstpaint.h"
#include "map/mapgrid.h"
#include "probereport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace vtme;

namespace {

QImage Filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class Surface : public QWidget
{
public:
    Surface(QSize size, QLabel *status, QWidget *parent)
        : QWidget(parent), mStatus(status), mImage(Filled(size, QColor(0x30, 0x90, 0x30))),
          mOther(Filled(size, QColor(0x90, 0x90, 0x30))),
          mPictures{Filled(size, QColor(0x30, 0x30, 0x90)), Filled(size, QColor(0x90, 0x30, 0x30))}
    {
        setFixedSize(size);
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (int i = 0; i < 2; ++i) {
            mSquare[i] = Filled(QSize(TileSize, TileSize), i == 0 ? Qt::blue : Qt::red);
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
        if (mStatus != nullptr) {
            mStatus->setText(QStringLiteral(" x, y = ") + QString::number(c) + QLatin1Char(',') +
                             QString::number(r));
        }
        const QRect cell(CellToPixel(c), CellToPixel(r), TileSize, TileSize);
        if (!mImage.rect().contains(cell)) {
            return;
        }
        // Blue over any color but blue, so that every square changes pixels.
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

// A tool button as the editor's tool bar makes them (mainfrm.cpp, makeButton):
// flat until the pointer is over it, a 23 x 24 icon in a 38 x 35 button, no
// focus.
QToolButton *MakeToolButton(const char *name, QWidget *parent)
{
    QImage art(23, 24, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter(&art).fillRect(art.rect().adjusted(2, 2, -2, -2), QColor(0x40, 0x60, 0xa0));
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(QIcon(QPixmap::fromImage(art)));
    button->setIconSize(art.size());
    button->setFixedSize(38, 35);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The options of the editor's open dialog that change what it does
// (mainfrm_commands.cpp, makeFileDialog); bench_e2e compares the two
// dialogs' reports (reportDialog) and stops when they differ.
QFileDialog *MakeOpenDialog(QWidget *parent)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(QStringLiteral("cdlOpen"));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(
        {QStringLiteral("Vantrel Map (*.map)"), QStringLiteral("All Files (*)")});
    dialog->setDefaultSuffix(QStringLiteral("map"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

class FloorWindow : public QWidget
{
public:
    FloorWindow(QSize surfaceSize, QString mapPath, int statusWidth, int left)
        : mMapPath(std::move(mapPath))
    {
        if (statusWidth > 0) {
            mStatus = new QLabel(QStringLiteral("0;0"), this);
        }
        mSurface = new Surface(surfaceSize, mStatus, this);
        mOpen = MakeToolButton("tbbOpen", this);
        mRefresh = MakeToolButton("tbbRefresh", this);
        mGrid = MakeToolButton("tbbGrid", this);
        mGrid->setCheckable(true);
        mGrid->setChecked(true);
        connect(mOpen, &QToolButton::clicked, this, [this] { open(); });
        connect(mRefresh, &QToolButton::clicked, this, [this] { mSurface->update(); });
        connect(mGrid, &QToolButton::clicked, this, [this] { mSurface->swapPicture(); });
        mOpen->move(0, 0);
        mRefresh->move(40, 0);
        mGrid->move(80, 0);
        mSurface->move(0, 40);
        // A fixed size, as the editor's status panels have: a label that may
        // change size asks for a new layout at every new text.
        if (mStatus != nullptr) {
            mStatus->setFixedSize(statusWidth, 19);
            mStatus->move(0, 40 + surfaceSize.height());
        }
        setFixedSize(surfaceSize.width(), 40 + surfaceSize.height() + 19);
        move(left, 0);
        mDialog = MakeOpenDialog(this);
    }
    void report() const
    {
        ReportWindow(*this);
        // Under the names of the editor's controls they stand for.
        ReportVisible("imgWork", *mSurface);
        ReportVisible("tbbOpen", *mOpen);
        ReportVisible("tbbRefresh", *mRefresh);
        ReportVisible("tbbGrid", *mGrid);
        if (mStatus != nullptr) {
            ReportContents("statusText", *mStatus);
        }
        ReportDialog(*mDialog);
        ReportReady();
    }

private:
    // As the editor shows its dialog: offering the name last confirmed.
    void open()
    {
        if (!mConfirmed.isEmpty()) {
            mDialog->selectFile(mConfirmed);
        }
        const int result = mDialog->exec();
        // As the editor does: Return typed while the name box's completion list
        // is up closes the dialog and leaves the list open over the window.
        if (auto *edit = mDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            if (QCompleter *completer = edit->completer(); completer && completer->popup()) {
                completer->popup()->hide();
            }
        }
        if (result != QDialog::Accepted || mDialog->selectedFiles().isEmpty()) {
            return;
        }
        mConfirmed = mDialog->selectedFiles().first();
        if (QFileInfo(mConfirmed).canonicalFilePath() != QFileInfo(mMapPath).canonicalFilePath()) {
            qFatal("the dialog confirmed %s, not %s", qPrintable(mConfirmed), qPrintable(mMapPath));
        }
        QFile file(mConfirmed);
        if (!file.open(QIODevice::ReadOnly)) {
            qFatal("cannot read %s", qPrintable(mConfirmed));
        }
        const QByteArray bytes = file.readAll();
        mSurface->showPicture(bytes.left(bytes.indexOf('\n')).trimmed().toInt());
    }

    QString mMapPath;
    QString mConfirmed;
    QLabel *mStatus = nullptr;
    Surface *mSurface = nullptr;
    QToolButton *mOpen = nullptr;
    QToolButton *mRefresh = nullptr;
    QToolButton *mGrid = nullptr;
    QFileDialog *mDialog = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 6) {
        qFatal("usage: e2e_floor <surface width> <surface height> <map file> <status width> <x>");
    }
    FloorWindow window(QSize(std::atoi(argv[1]), std::atoi(argv[2])),
                       QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    window.show();
    new ExitAfterFirstFrame(&window, [&window] { window.report(); });
    return QApplication::exec();
}
