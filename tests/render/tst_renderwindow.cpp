// The strongest promise of vtme-render: its picture of a map is, pixel for pixel,
// the surface the real window shows after opening the same file with its Open
// command, for every tile, values without a tile, grid on and off, and plain and
// system grid colors, given as options or through the same settings file.
#include "renderrun.h"
#include "windowharness.h"

#include <QTemporaryDir>

#include <climits>
#include <optional>

using namespace vtme;
using namespace vtme::test;

namespace {

// Each test builds a map in memory, writes it to a temporary file and opens that file in a live
// editor window whose ini text it chose. The surface the window then shows is the reference.
// vtme-render is run on the same file, and its PNG, read from disk or from standard output, is
// compared with the reference pixel by pixel. The window has to come first, because the rows that
// use its settings file need that file to exist before the program starts. The map kinds decide
// whether cells without a tile are part of the picture.
enum class MapKind { EveryTile, Unknowns, UnknownFirst };

MapGrid MakeMap(MapKind kind)
{
    MapGrid map;
    for (int r = 0; r < MapRows; ++r) {
        for (int c = 0; c < MapCols; ++c) {
            // The remainder keeps each value in 0 to TileCount - 1, so in reading order the values
            // count up and start again at 0.
            map.SetCell(c, r, (r * MapCols + c) % TileCount);
        }
    }
    if (kind != MapKind::EveryTile) {
        // Values without a tile amid tiles, some next to each other.
        const int values[] = {19, -1, INT_MAX, INT_MIN, 20, 1000};
        // Column and row advance by different steps, so the values scatter over the map instead of
        // filling a row: i = 0 puts 19 at column 0, row 0, and i = 1 puts -1 at column 7, row 5.
        // Sixty rounds write each of the six values ten times.
        for (int i = 0; i < 60; ++i) {
            map.SetCell((i * 7) % MapCols, (i * 5) % MapRows, values[i % 6]);
        }
    }
    // This kind has already been through the loop above, which left 19 in the first cell; here
    // that cell becomes -1.
    if (kind == MapKind::UnknownFirst) {
        map.SetCell(0, 0, -1);
        map.SetCell(25, 18, 19);
    }
    return map;
}

} // namespace

// Qt Test calls init and cleanup around each data row, so rows can reuse the same file names
// without meeting files of an earlier row.
class TestRenderWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameAsTheWindowAfterOpen_data();
    void sameAsTheWindowAfterOpen();
    void scaleRepeatsEveryPixel();

private:
    // Opens the map in the window through Open and its file dialog.
    bool openInWindow(EditorWindow &window, const QString &path);

    // Optional because a QTemporaryDir makes its folder when constructed: emplace gives a new
    // folder, reset deletes it with its contents.
    std::optional<QTemporaryDir> mDir;
};

void TestRenderWindow::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
}

void TestRenderWindow::cleanup()
{
    mDir.reset();
}

// True only when the click led to exactly one dialog, the driver reports clean and no message box
// text was recorded. An Open that showed an error therefore fails here and not later as a puzzling
// pixel difference.
bool TestRenderWindow::openInWindow(EditorWindow &window, const QString &path)
{
    // The driver is set up before the click, since a modal dialog keeps the click from returning
    // until something answers it.
    ModalDriver driver({DialogStep{path, -1, true}});
    window.click(window->tbbOpen);
    return driver.visits.size() == 1 && driver.clean() && driver.boxTexts.isEmpty();
}

void TestRenderWindow::sameAsTheWindowAfterOpen_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("kind");
    // The picture options vtme-render gets; "SETTINGS" stands for --settings with
    // the window's own vtme.ini, "OTHER" for --settings with a file that says blue and
    // grid off.
    QTest::addColumn<QStringList>("options");

    const QByteArray red = "gridcolor=255\r\ngrid=true\r\n";
    const QByteArray off = "gridcolor=255\r\ngrid=false\r\n";
    // Low byte 16: the palette's shade of button edges.
    const QByteArray system = "gridcolor=$80000010\r\ngrid=true\r\n";
    const QByteArray noGridLine = "gridcolor=$C0C0C0\r\n";
    const QStringList settings{"SETTINGS"};
    const int every = int(MapKind::EveryTile);
    const int unknowns = int(MapKind::Unknowns);
    const int first = int(MapKind::UnknownFirst);

    QTest::newRow("every tile, red grid, options")
        << red << every << QStringList{"--grid", "--grid-color", "255"};
    QTest::newRow("every tile, red grid, settings") << red << every << settings;
    // With no options at all the program has to match a window whose grid is off, so this row pins
    // the grid as off by default.
    QTest::newRow("every tile, grid off") << off << every << QStringList{};
    QTest::newRow("every tile, grid off, settings") << off << every << settings;
    QTest::newRow("unknown values, red grid, hex option")
        << red << unknowns << QStringList{"--grid", "--grid-color=$0000FF"};
    QTest::newRow("unknown values, grid off") << off << unknowns << QStringList{};
    QTest::newRow("unknown first and last cells, settings") << red << first << settings;
    QTest::newRow("system color, options")
        << system << unknowns << QStringList{"--grid", "--grid-color", "$80000010"};
    QTest::newRow("system color, settings") << system << every << settings;
    QTest::newRow("settings without grid= leave the grid on") << noGridLine << every << settings;
    // OTHER comes last, after the explicit options, so they must win by rank and not merely by
    // standing later on the command line.
    QTest::newRow("--grid and --grid-color win over the settings file")
        << red << every << QStringList{"--grid", "--grid-color", "255", "OTHER"};
}

void TestRenderWindow::sameAsTheWindowAfterOpen()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, kind);
    QFETCH(QStringList, options);

    EditorWindow window(ini);
    QVERIFY(window.iniWritten && window.exposed);
    const MapGrid map = MakeMap(MapKind(kind));
    const QString mapPath = mDir->filePath(QStringLiteral("shown.map"));
    QVERIFY(WriteFile(mapPath, MapBytes(map)));
    QVERIFY(openInWindow(window, mapPath));
    // Checked before any pixel, so that a map read wrongly is not mistaken for one drawn wrongly.
    QCOMPARE(window->map, map);
    const QImage shown = window.picture();

    const QString otherIni = mDir->filePath(QStringLiteral("other.ini"));
    QVERIFY(WriteFile(otherIni, "gridcolor=$FF0000\r\ngrid=false\r\n"));
    QStringList args;
    for (const QString &option : std::as_const(options)) {
        if (option == QLatin1String("SETTINGS")) {
            args << QStringList{"--settings", IniPath()};
        } else if (option == QLatin1String("OTHER")) {
            args << QStringList{"--settings", otherIni};
        } else {
            args << option;
        }
    }
    const QString pngPath = mDir->filePath(QStringLiteral("drawn.png"));
    // The options come first, then the map to read, then the picture to write.
    const RenderRun run = RunRender(args << mapPath << pngPath);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.err.constData());
    QVERIFY(run.out.isEmpty());
    const QImage drawn = LoadPng(pngPath);
    QCOMPARE(drawn.size(), QSize(MapWidth, MapHeight));
    // The loop below uses the same coordinates in both images, so their sizes must agree first.
    QCOMPARE(shown.size(), drawn.size());
    for (int y = 0; y < MapHeight; ++y) {
        for (int x = 0; x < MapWidth; ++x) {
            // A loop instead of one image comparison, so that a failure names the first differing
            // pixel and both colors in hex.
            if (drawn.pixel(x, y) != shown.pixel(x, y)) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: drawn %3, window %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(drawn.pixel(x, y), 8, 16)
                                     .arg(shown.pixel(x, y), 8, 16)));
            }
        }
    }
}

void TestRenderWindow::scaleRepeatsEveryPixel()
{
    EditorWindow window("gridcolor=255\r\ngrid=true\r\n");
    QVERIFY(window.iniWritten && window.exposed);
    const MapGrid map = MakeMap(MapKind::Unknowns);
    const QString mapPath = mDir->filePath(QStringLiteral("shown.map"));
    QVERIFY(WriteFile(mapPath, MapBytes(map)));
    QVERIFY(openInWindow(window, mapPath));
    const QImage shown = window.picture();

    for (const int scale : {2, 3, 8}) {
        // The final "-" sends the PNG to standard output, which is why it is decoded from run.out
        // and no file is read.
        const RenderRun run = RunRender(
            {"--grid", "--grid-color", "255", "--scale", QString::number(scale), mapPath, "-"});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        const QImage drawn = DecodePng(run.out);
        QCOMPARE(drawn.size(), shown.size() * scale);
        // Each window pixel becomes a scale x scale block of the same color.
        for (int y = 0; y < drawn.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
            // Integer division finds the window pixel behind each output pixel: at scale 3, output
            // rows 15 to 17 all compare with window row 5. Both casts read four bytes a pixel, so
            // the two images need a 32-bit format.
            const auto *source = reinterpret_cast<const QRgb *>(shown.constScanLine(y / scale));
            for (int x = 0; x < drawn.width(); ++x) {
                if (line[x] != source[x / scale]) {
                    QFAIL(qPrintable(
                        QStringLiteral("scale %1, pixel %2,%3").arg(scale).arg(x).arg(y)));
                }
            }
        }
    }
}

// The window needs a full QApplication, which this macro creates.
QTEST_MAIN(TestRenderWindow)
#include "tst_renderwindow.moc"
