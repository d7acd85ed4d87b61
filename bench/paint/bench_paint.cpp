// One painting move, sent as a prepared event straight to the widget, during a
// left drag:
//
//   BM_PaintMove       the editor's imgWork: status text, SetCell, DrawCell and
//                      marking the square, through the real window's handlers
//   BM_BareWidgetMove  floor: a bare widget whose handler sets a status-bar
//                      label's text, copies one 32 x 32 square into an image
//                      and marks it                                  (<= 2x)
//
// With --with-at (run-with-at.sh: a session bus and an Xvfb of its own, xcb)
// it prints one row instead:
//
//   PaintMoveWithAt    a painting move while an assistive technology is active
//                      (the AT-SPI bridge on: the painted cell's name change
//                      and the status panel's go out too)
//   PaintMove          floor: the same moves with it off       (<= 1.3x)
//
// Qt turns the bridge on once per process and never off, so each side runs
// in a child process of its own, the two alternating, six of each.
// Both walk the same cells in the same order. Every 32 moves the marked
// squares are repainted, outside the timing, as the event loop would do
// between moves. Runs offscreen unless QT_QPA_PLATFORM says otherwise; the
// window reads the vtme.ini this program writes beside itself. Exit status 1
// when the ratio is over its limit.

#include "floorreporter.h"
#include "floortable.h"
#include "mainfrm.h"
#include "mapimage.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace vtme;

namespace {

constexpr int RepaintEvery = 32;

// A bare widget that does the least a painting move must do.
class BareSurface : public QWidget
{
public:
    BareSurface(QLabel *status, QWidget *parent)
        : QWidget(parent), mStatus(status), mImage(MapWidth, MapHeight, QImage::Format_RGB32),
          mTile(TileSize, TileSize, QImage::Format_RGB32)
    {
        setFixedSize(MapWidth, MapHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        mImage.fill(Qt::white);
        mTile.fill(QColor(0x40, 0x80, 0x20));
    }

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint p = event->position().toPoint();
        const int c = PixelToCell(p.x());
        const int r = PixelToCell(p.y());
        mStatus->setText(QStringLiteral(" x, y = ") + QString::number(c) + QLatin1Char(',') +
                         QString::number(r));
        auto *dst = reinterpret_cast<uint32_t *>(mImage.bits()) +
                    qsizetype(CellToPixel(r)) * (mImage.bytesPerLine() / 4) + CellToPixel(c);
        for (int y = 0; y < TileSize; ++y) {
            std::memcpy(dst, mTile.constScanLine(y), TileSize * sizeof(uint32_t));
            dst += mImage.bytesPerLine() / 4;
        }
        update(QRect(CellToPixel(c), CellToPixel(r), TileSize, TileSize));
    }
    void paintEvent(QPaintEvent *) override {}

private:
    QLabel *mStatus;
    QImage mImage;
    QImage mTile;
};

struct Scene
{
    std::unique_ptr<TfrmMain> editor;
    std::unique_ptr<QWidget> bareWindow;
    BareSurface *bare = nullptr;
    // Moves with the left button held, one per cell, in a scattered order.
    std::vector<std::unique_ptr<QMouseEvent>> moves;
};

Scene *scene = nullptr;

std::unique_ptr<QMouseEvent> LeftEvent(QEvent::Type type, QPoint pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    return std::make_unique<QMouseEvent>(type, QPointF(pos), QPointF(pos), button, Qt::LeftButton,
                                         Qt::NoModifier);
}

// Sends the prepared moves in turn; answers the position of the last one sent.
QPoint RunMoves(benchmark::State &state, QWidget *target)
{
    size_t k = 0;
    QPoint last(-1, -1);
    for (auto _ : state) {
        QMouseEvent *move = scene->moves[k].get();
        QApplication::sendEvent(target, move);
        last = move->position().toPoint();
        if (++k == scene->moves.size()) {
            k = 0;
        }
        if (k % RepaintEvery == 0) {
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    return last;
}

void PaintMoves(benchmark::State &state)
{
    MapImage *image = scene->editor->imgWork;
    if (!image->isCapturing()) {
        auto press = LeftEvent(QEvent::MouseButtonPress, QPoint(5, 5));
        QApplication::sendEvent(image, press.get());
    }
    if (!image->isCapturing() || scene->editor->DrawState != TDrawState::Painting) {
        state.SkipWithError("the left press did not start a stroke");
        return;
    }
    const QPoint last = RunMoves(state, image);
    const TfrmMain &editor = *scene->editor;
    if (editor.map.GetCell(PixelToCell(last.x()), PixelToCell(last.y())) != editor.CurTile) {
        state.SkipWithError("the moves did not paint");
    }
}

void BM_PaintMove(benchmark::State &state)
{
    PaintMoves(state);
}
BENCHMARK(BM_PaintMove)->Repetitions(10)->ReportAggregatesOnly(false);

void BM_BareWidgetMove(benchmark::State &state)
{
    RunMoves(state, scene->bare);
}
BENCHMARK(BM_BareWidgetMove)->Repetitions(10)->ReportAggregatesOnly(false);

// Child of --with-at: the median over rounds of the time of one move of a
// stroke over every cell, the repaints between moves left out. The press that
// starts the stroke comes first.
double MedianMoveNs(MapImage *image)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> rounds;
    for (int round = 0; round < 15; ++round) {
        // Another tile each round: every move changes its cell, whose name
        // change goes out.
        (round % 2 == 0 ? scene->editor->tbbN6 : scene->editor->tbbN5)->click();
        Clock::duration spent{};
        for (size_t k = 0; k < scene->moves.size(); ++k) {
            const auto start = Clock::now();
            QApplication::sendEvent(image, scene->moves[k].get());
            spent += Clock::now() - start;
            if ((k + 1) % RepaintEvery == 0) {
                QApplication::processEvents();
            }
        }
        rounds.push_back(std::chrono::duration<double, std::nano>(spent).count() /
                         double(scene->moves.size()));
    }
    return bench::Median(rounds);
}

// --with-at: the children, alternating, then the row.
int RunWithAt(const QString &self)
{
    std::vector<double> on;
    std::vector<double> off;
    for (int k = 0; k < 12; ++k) {
        const bool at = (k % 4 == 0 || k % 4 == 3); // on, off, off, on, ...
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VTME_BENCH_AT"),
                   at ? QStringLiteral("on") : QStringLiteral("off"));
        if (at) {
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        } else {
            env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        }
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_paint --with-at: a child failed\n");
            return 1;
        }
        bool ok = false;
        const double ns =
            QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "bench_paint --with-at: a child said no figure\n");
            return 1;
        }
        (at ? on : off).push_back(ns);
    }
    bench::FloorTable table;
    table.add("PaintMoveWithAt", bench::Median(on), "PaintMove", bench::Median(off), 1.3, "ns");
    table.print();
    return table.allWithinLimits() ? 0 : 1;
}

bool WriteIni()
{
    QFile ini(QCoreApplication::applicationDirPath() + QStringLiteral("/vtme.ini"));
    const QByteArray content = "gridcolor=0\r\ngrid=true\r\n";
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           ini.write(content) == content.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--with-at") == 0) {
        QCoreApplication app(argc, argv);
        return RunWithAt(QCoreApplication::applicationFilePath());
    }
    const QByteArray atChild = qgetenv("VTME_BENCH_AT"); // "on" or "off" in a child of --with-at
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (!WriteIni()) {
        std::fprintf(stderr, "cannot write vtme.ini beside the program\n");
        return 1;
    }

    Scene s;
    s.bareWindow = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(s.bareWindow.get());
    auto *status = new QStatusBar(s.bareWindow.get());
    auto *label = new QLabel(QStringLiteral("0;0"), status);
    status->addWidget(label, 1);
    s.bare = new BareSurface(label, s.bareWindow.get());
    column->addWidget(s.bare);
    column->addWidget(status);
    s.bareWindow->show();

    // Shown last and active: a window deactivating would end the stroke.
    s.editor = std::make_unique<TfrmMain>();
    s.editor->show();
    s.editor->activateWindow();
    QApplication::processEvents();
    s.editor->tbbN5->click(); // paint a tile that differs from the new map's

    for (int k = 0; k < CellCount; ++k) {
        const int cell = (k * 37) % CellCount; // 37 and 494 share no factor
        const QPoint p = {CellToPixel(cell % MapCols) + 5, CellToPixel(cell / MapCols) + 7};
        s.moves.push_back(LeftEvent(QEvent::MouseMove, p));
    }
    scene = &s;

    if (!atChild.isEmpty()) {
        // The bridge comes on a moment after start-up, once it has found the bus.
        const bool wanted = atChild == "on";
        QDeadlineTimer deadline(10000);
        while (QAccessible::isActive() != wanted && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        if (QAccessible::isActive() != wanted) {
            std::fprintf(stderr, "bench_paint: assistive technology support is not %s\n",
                         atChild.constData());
            return 1;
        }
        auto press = LeftEvent(QEvent::MouseButtonPress, QPoint(5, 5));
        QApplication::sendEvent(s.editor->imgWork, press.get());
        if (!s.editor->imgWork->isCapturing()) {
            std::fprintf(stderr, "bench_paint: the left press did not start a stroke\n");
            return 1;
        }
        std::printf("%.3f\n", MedianMoveNs(s.editor->imgWork));
        auto release = LeftEvent(QEvent::MouseButtonRelease, QPoint(5, 5));
        QApplication::sendEvent(s.editor->imgWork, release.get());
        return 0;
    }

    std::vector<char *> args = bench::InitializeInterleaved(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(int(args.size()), args.data())) {
        return 1;
    }
    bench::FloorReporter reporter({{"BM_PaintMove", "BM_BareWidgetMove", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto release = LeftEvent(QEvent::MouseButtonRelease, QPoint(5, 5));
    QApplication::sendEvent(s.editor->imgWork, release.get());
    scene = nullptr;
    return reporter.allWithinLimits() ? 0 : 1;
}
