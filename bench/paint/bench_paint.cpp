// One painting move, sent as a prepared event straight to the widget, during a
// left drag:
//
//   BM_PaintMove       the editor's imgWork: status text, SetCell, DrawCell and
//                      marking the square, through the real window's handlers
//   BM_BareWidgetMove  floor: a bare widget whose handler sets a status-bar
//                      label's text, copies one 32 x 32 square into an image
//                      and marks it                                  (<= 2x)
//
// With --with-at (run-with-at.sh: a session bus, an Xvfb and a client that
// listens for every object event, as a screen reader does) it prints one row
// instead:
//
//   PaintMoveWithAt       a painting move while an assistive technology is
//                         active (the AT-SPI bridge on: the painted cell's name
//                         change and the status panel's go out to the client)
//   PlainTableMoveWithAt  floor: a plain QTableWidget of 19 x 26 items and a
//                         status label, the same change made to the cell's
//                         item and the label's text, and the cell's new name
//                         told to the bridge, which is on as well  (<= 1.1x)
//
// Qt turns the bridge on once per process and never off, so each side runs
// in a child process of its own, the two alternating, six of each.
// Both walk the same cells in the same order. Every 32 moves the marked
// squares are repainted, outside the timing, as the event loop would do
// between moves. Runs offscreen unless QT_QPA_PLATFORM says otherwise; the
// window reads the vtme.ini this program writes beside itself. Exit status 1
// when the ratio is over its limit.

#include "app/mainfrm.h"
#include "app/mapimage.h"
#include "floorreporter.h"
#include "floortable.h"
#include "map/tilenames.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStatusBar>
#include <QTableWidget>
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
// stroke over every cell, the repaints between moves left out. Each round
// paints another tile than the last, so that every move changes its cell.
template<typename Round, typename Move> double MedianMoveNs(Round startRound, Move move)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> rounds;
    for (int round = 0; round < 15; ++round) {
        startRound(round);
        Clock::duration spent{};
        for (size_t k = 0; k < scene->moves.size(); ++k) {
            const auto start = Clock::now();
            move(k);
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

// The editor's side: the press that starts the stroke, then the moves.
double EditorMoveNs()
{
    MapImage *image = scene->editor->imgWork;
    auto press = LeftEvent(QEvent::MouseButtonPress, QPoint(5, 5));
    QApplication::sendEvent(image, press.get());
    if (!image->isCapturing()) {
        std::fprintf(stderr, "bench_paint: the left press did not start a stroke\n");
        return -1;
    }
    const double ns = MedianMoveNs(
        [](int round) { (round % 2 == 0 ? scene->editor->tbbN6 : scene->editor->tbbN5)->click(); },
        [image](size_t k) { QApplication::sendEvent(image, scene->moves[k].get()); });
    auto release = LeftEvent(QEvent::MouseButtonRelease, QPoint(5, 5));
    QApplication::sendEvent(image, release.get());
    return ns;
}

QString NameOf(int32_t tile)
{
    const std::string_view name = TileName(tile);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The floor: the same cells and tile names set on a plain table's items, the
// status label's text as the editor's reads.
double PlainTableMoveNs()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *table = new QTableWidget(MapRows, MapCols, &window);
    auto *status = new QLabel(QStringLiteral("0;0"), &window);
    for (int r = 0; r < MapRows; ++r) {
        for (int c = 0; c < MapCols; ++c) {
            table->setItem(r, c, new QTableWidgetItem(NameOf(1)));
        }
    }
    column->addWidget(table);
    column->addWidget(status);
    window.resize(MapWidth, MapHeight);
    window.show();
    QApplication::processEvents();
    QString name;
    return MedianMoveNs(
        [&name](int round) { name = NameOf(round % 2 == 0 ? 5 : 4); },
        [&](size_t k) {
            const QPoint p = scene->moves[k]->position().toPoint();
            const int c = PixelToCell(p.x());
            const int r = PixelToCell(p.y());
            status->setText(QStringLiteral(" x, y = ") + QString::number(c) + QLatin1Char(',') +
                            QString::number(r));
            table->item(r, c)->setText(name);
            // The item view tells the bridge of a model change,
            // which the bridge passes on to no one: the cell's
            // new name is told as the editor tells it.
            QAccessibleInterface *cell =
                QAccessible::queryAccessibleInterface(table)->tableInterface()->cellAt(r, c);
            QAccessibleEvent event(cell, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        });
}

// --with-at: the children, alternating, then the row.
int RunWithAt(const QString &self)
{
    std::vector<double> editor;
    std::vector<double> plain;
    for (int k = 0; k < 12; ++k) {
        const bool isEditor = (k % 4 == 0 || k % 4 == 3); // editor, table, table, editor, ...
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VTME_BENCH_AT"),
                   isEditor ? QStringLiteral("editor") : QStringLiteral("table"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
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
        (isEditor ? editor : plain).push_back(ns);
    }
    bench::FloorTable table;
    table.add("PaintMoveWithAt", bench::Median(editor), "PlainTableMoveWithAt",
              bench::Median(plain), 1.1, "ns");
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
    // "editor" or "table" in a child of --with-at
    const QByteArray atChild = qgetenv("VTME_BENCH_AT");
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
        QDeadlineTimer deadline(10000);
        while (!QAccessible::isActive() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        if (!QAccessible::isActive()) {
            std::fprintf(stderr, "bench_paint: assistive technology support did not come on\n");
            return 1;
        }
        const double ns = atChild == "editor" ? EditorMoveNs() : PlainTableMoveNs();
        if (ns < 0) {
            return 1;
        }
        std::printf("%.3f\n", ns);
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
