// vtme-render --diff: the changed cells in row order and diff(1)'s exit
// statuses, and the picture of NEW in which exactly the changed cells carry a
// frame of a color no tile uses, every other pixel being the plain picture's.
#include "filekit.h"
#include "map/mapfile.h"
#include "render/picture.h"
#include "renderrun.h"
#include "testmaps.h"
#include "view/tileset.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <optional>
#include <set>

using namespace vtme;
using namespace vtme::test;

namespace {

// Carried through the data table as an int, since the column is declared with addColumn<int>;
// changedCells() casts it back to Change.
enum class Change { None, OneCell, WholeRow, EveryCell, OutsideTiles, LastCell };

// Returns a copy of old with the chosen cells altered, leaving old as it was for the comparison.
// The replacement values are picked so that the cells named really differ; a cell set to the value
// it already had would drop out of the expected list.
MapGrid Changed(const MapGrid &old, Change change)
{
    MapGrid map = old;
    switch (change) {
    case Change::None:
        break;
    case Change::OneCell:
        // Writes 4, or 1 where the cell is 4 already, so that the cell differs whatever the
        // pattern put there.
        map.SetCell(5, 3, old.GetCell(5, 3) == 4 ? 1 : 4);
        break;
    case Change::WholeRow:
        for (int c = 0; c < MapCols; ++c) {
            // Adding 1 and wrapping round cannot give back the same tile: the last tile becomes 0
            // and each other tile moves up by one.
            map.SetCell(c, 7, (old.GetCell(c, 7) + 1) % TileCount);
        }
        break;
    case Change::EveryCell:
        for (int c = 0; c < MapCols; ++c) {
            for (int r = 0; r < MapRows; ++r) {
                // The same wrap with a step of 5, so every cell in the grid is listed and framed.
                // With 19 tiles, 3 becomes 8 and 16 becomes 2.
                map.SetCell(c, r, (old.GetCell(c, r) + 5) % TileCount);
            }
        }
        break;
    case Change::OutsideTiles:
        // Takes the values just below and just above the tile range, then both ends of int. The
        // list has to print the sign and all ten digits of the extremes, and the picture still has
        // to be drawn.
        map.SetCell(0, 0, -1);
        map.SetCell(1, 0, 19);
        map.SetCell(25, 0, INT_MAX);
        map.SetCell(10, 10, INT_MIN);
        break;
    case Change::LastCell:
        // Column 25, row 18 is the far corner, where an off-by-one in the listing or the frame
        // would show. The value is 47 below INT_MAX, so it still fits an int.
        map.SetCell(25, 18, 2147483600);
        break;
    }
    return map;
}

// True when picture pixel (x, y), at the scale, lies in the 2-pixel frame along
// the inside of its cell's square.
bool InFrame(int x, int y, int scale)
{
    // The remainder by this gives the place inside the cell, and dividing by the scale turns it
    // back into map pixels, so the frame thickens with the scale. At scale 3 a 32-pixel tile is 96
    // wide: x = 100 leaves 4, and 4 / 3 is 1, in the frame; x = 102 leaves 6, and 6 / 3 is 2,
    // outside it.
    const int cellPixels = TileSize * scale;
    const int fx = (x % cellPixels) / scale;
    const int fy = (y % cellPixels) / scale;
    // For a 32-pixel tile these are the offsets 0 and 1 and, at the far side, 30 and 31.
    return fx < 2 || fy < 2 || fx >= TileSize - 2 || fy >= TileSize - 2;
}

} // namespace

class TestRenderDiff : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so files
    // written for one row are not there for the next.
    void init();
    void cleanup();
    void frameColorIsNoTiles();
    void changedCells_data();
    void changedCells();
    void errors_data();
    void errors();

private:
    QString path(const QString &name) const { return mDir->filePath(name); }
    // Runs the command in the temporary folder, so the tests can pass bare names such as old.map
    // and match them in messages.
    RenderRun run(const QStringList &args) const { return RunRender(args, {}, mDir->path()); }

    // Holds a value only between init() and cleanup(); path() and run() dereference it unchecked,
    // so they may be used only inside a test. Resetting it destroys the QTemporaryDir, which
    // removes the folder.
    std::optional<QTemporaryDir> mDir;
};

void TestRenderDiff::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
}

void TestRenderDiff::cleanup()
{
    mDir.reset();
}

void TestRenderDiff::frameColorIsNoTiles()
{
    const TileSet tiles;
    // Starts at -1 so that what is drawn for a value that is no tile is checked along with the
    // tiles. changedCells() relies on this: a picture holding the frame color by itself would blur
    // which pixels are frames.
    for (int tile = -1; tile < TileCount; ++tile) {
        // In RGB32 pixel() reports every color as opaque, so the comparison turns on red, green
        // and blue alone.
        const QImage image = tiles.prepared(tile).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QVERIFY2(image.pixel(x, y) != render::FrameColor,
                         qPrintable(QStringLiteral("tile %1 at %2,%3").arg(tile).arg(x).arg(y)));
            }
        }
    }
}

void TestRenderDiff::changedCells_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("options");
    const QStringList plain;
    const QStringList grid{"--grid", "--grid-color", "255"};
    const QStringList scaled{"--grid", "--scale", "3"};
    QTest::newRow("no cell") << int(Change::None) << grid;
    QTest::newRow("one cell") << int(Change::OneCell) << grid;
    QTest::newRow("one cell, scale 3") << int(Change::OneCell) << scaled;
    QTest::newRow("whole row") << int(Change::WholeRow) << plain;
    QTest::newRow("every cell") << int(Change::EveryCell) << grid;
    QTest::newRow("values outside 0 to 18") << int(Change::OutsideTiles) << scaled;
    QTest::newRow("last cell") << int(Change::LastCell) << grid;
}

void TestRenderDiff::changedCells()
{
    QFETCH(int, change);
    QFETCH(QStringList, options);
    // Seed 3: the four cells OutsideTiles changes hold tiles before.
    const MapGrid oldMap = PatternMap(3);
    const MapGrid newMap = Changed(oldMap, Change(change));
    QVERIFY(WriteFile(path("old.map"), QByteArray::fromStdString(MapText(oldMap))));
    QVERIFY(WriteFile(path("new.map"), QByteArray::fromStdString(MapText(newMap))));

    QByteArray listed;
    std::set<std::pair<int, int>> cells;
    // Rows outside, columns inside: this nesting sets the order the command's list must follow. A
    // cell going from 4 to 1 at column 5, row 3 gives the line "5,3: 4 -> 1".
    for (int r = 0; r < MapRows; ++r) {
        for (int c = 0; c < MapCols; ++c) {
            if (oldMap.GetCell(c, r) != newMap.GetCell(c, r)) {
                listed += QByteArray::number(c) + ',' + QByteArray::number(r) + ": " +
                          QByteArray::number(oldMap.GetCell(c, r)) + " -> " +
                          QByteArray::number(newMap.GetCell(c, r)) + '\n';
                cells.insert({c, r});
            }
        }
    }
    const int exitCode = cells.empty() ? 0 : 1;

    // Without a picture name the command only prints the list, which must be the same bytes as in
    // the runs that also draw.
    const RenderRun text = run({"--diff", "old.map", "new.map"});
    QVERIFY(text.finished);
    QCOMPARE(text.out, listed);
    QCOMPARE(text.err, QByteArray());
    QCOMPARE(text.exitCode, exitCode);

    const RenderRun framed =
        run(QStringList{"--diff"} + options + QStringList{"old.map", "new.map", "framed.png"});
    QCOMPARE(framed.out, listed);
    QCOMPARE(framed.err, QByteArray());
    QCOMPARE(framed.exitCode, exitCode);
    // NEW drawn with the same options but without --diff. Grid lines and scale are then alike in
    // both pictures, and only frames can make them differ.
    const RenderRun plainRun = run(options + QStringList{"new.map", "plain.png"});
    QCOMPARE(plainRun.exitCode, 0);

    // To standard output, the same picture; the list then goes to standard error.
    const RenderRun piped =
        run(QStringList{"--diff"} + options + QStringList{"old.map", "new.map", "-"});
    QCOMPARE(piped.exitCode, exitCode);
    QCOMPARE(piped.err, listed);
    QFile framedFile(path("framed.png"));
    QVERIFY(framedFile.open(QIODevice::ReadOnly));
    QCOMPARE(piped.out, framedFile.readAll());

    const QImage picture = LoadPng(path("framed.png"));
    const QImage plain = LoadPng(path("plain.png"));
    // Has to come before the scale is worked out: a null image has width 0, which would give scale
    // 0 and a division by zero in the loop below.
    QVERIFY(!plain.isNull());
    QCOMPARE(picture.size(), plain.size());
    // Read off the picture, not the options, so rows that name no scale need no special case.
    const int scale = plain.width() / MapWidth;
    int framePixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Dividing by the cell's size in pixels finds the cell. At scale 3, pixel (500, 310)
            // is in cell 500 / 96 = 5, 310 / 96 = 3. A frame is expected to cover grid lines too,
            // since a marked pixel must be FrameColor whatever the plain picture has there.
            const bool marked = cells.count({x / (TileSize * scale), y / (TileSize * scale)}) > 0 &&
                                InFrame(x, y, scale);
            const QRgb expected = marked ? render::FrameColor : plain.pixel(x, y);
            if (picture.pixel(x, y) != expected) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
            framePixels += marked ? 1 : 0;
        }
    }
    // 2 map pixels wide: 32 * 32 - 28 * 28 per cell, times the scale squared.
    QCOMPARE(framePixels, int(cells.size()) * (32 * 32 - 28 * 28) * scale * scale);
}

void TestRenderDiff::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("old map missing") << QStringList{"--diff", "missing.map", "good.map"}
                                     << QByteArray("vtme-render: missing.map: File not found.\n");
    QTest::newRow("new map rejected") << QStringList{"--diff", "good.map", "bad.map"}
                                      << QByteArray("vtme-render: bad.map:3: 'x' is not a valid "
                                                    "integer value.\n");
    // The folder nowhere is not created, so the picture cannot be opened. Both maps are the same
    // file, so the status 2 cannot come from a difference.
    QTest::newRow("picture unwritable")
        << QStringList{"--diff", "good.map", "good.map", "nowhere/out.png"}
        << QByteArray("vtme-render: nowhere/out.png: Invalid filename.\n");
    QTest::newRow("one map only") << QStringList{"--diff", "good.map"}
                                  << QByteArray("vtme-render: --diff takes OLD NEW and an optional "
                                                "PNG\nTry 'vtme-render --help' for more "
                                                "information.\n");
    QTest::newRow("bad scale") << QStringList{"--diff", "--scale", "0", "good.map", "good.map"}
                               << QByteArray("vtme-render: --scale: '0' is not a whole number "
                                             "from 1 to 8\nTry 'vtme-render --help' for more "
                                             "information.\n");
}

void TestRenderDiff::errors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    QVERIFY(WriteFile(path("good.map"), QByteArray::fromStdString(MapText(PatternMap()))));
    // The third line is the one that is no number, which is where the 3 in "bad.map:3" comes from.
    QVERIFY(WriteFile(path("bad.map"), "1\n2\nx\n"));
    const RenderRun result = run(args);
    QVERIFY(result.finished);
    QCOMPARE(result.err, message);
    // Status 2 keeps trouble apart from 1, which means that the maps differ. Standard output must
    // stay empty, so a caller reading the list never gets part of one.
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
}

QTEST_GUILESS_MAIN(TestRenderDiff)
#include "tst_renderdiff.moc"
