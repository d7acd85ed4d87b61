/*
 * Checks pixel by pixel what a map surface shows after single cells, whole grids and grid lines
 * are drawn on it, and which rectangles it reports as changed. Several tests start from a fixture
 * whose red-lined map of mixed tiles makes leftovers and stray writes visible, then draw and
 * compare the image with prepared tiles, known test pixels or a second surface. The fixture's list
 * of reported rectangles grows until it is cleared, so a test that compares it must clear it after
 * the setup drawing. The last test runs random steps against a model of every cell.
 */
#include "map/mapgrid.h"
#include "testtiles.h"
#include "view/mapsurface.h"
#include "view/tileset.h"

#include <QtTest>

#include <climits>
#include <random>
#include <vector>

using namespace vtme;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Red = 0xFFFF0000;
// Red sits in the low byte here but in bits 16 to 23 of a QRgb, so this value has to come out as
// `Red`, 0xFFFF0000. Taken over without the swap it would be blue.
constexpr int32_t RedValue = 0x0000FF; // 0x00BBGGRR

// A line runs through the first pixel column or row of a cell, so it belongs to the cell on its
// right or below it. x = 32 counts and x = 31 does not; 0 is left out because the map's left and
// top edges carry no line.
bool OnGridLine(int x, int y)
{
    return (x % TileSize == 0 && x != 0) || (y % TileSize == 0 && y != 0);
}

// A surface drawn from the test tiles that records what it reports changed.
struct Fixture
{
    // Must stay declared before `surface`: members are initialised in declaration order, and the
    // surface is built from these tiles.
    TileSet tiles{test::TestTiles()};
    MapSurface surface{tiles};
    std::vector<QRect> reported;

    Fixture()
    {
        // The listener captures `this`, so the fixture has to stay where it was constructed.
        surface.setChangeListener([this](const QRect &rect) { reported.push_back(rect); });
    }
    // Every cell a different tile, lines in red: each pixel tells where it came from.
    void drawBusyMap()
    {
        MapGrid grid;
        for (int32_t c = 0; c < MapCols; ++c) {
            for (int32_t r = 0; r < MapRows; ++r) {
                // Modulo `TileCount`, values side by side differ by 1 and those one above the
                // other by 2, so neighbours never share a tile: (0, 0) holds 0, (1, 0) holds 1 and
                // (0, 1) holds 2.
                grid.SetCell(c, r, (c + 2 * r) % TileCount);
            }
        }
        surface.drawAllCells(grid);
        surface.drawGridLines(RedValue, QPalette());
        // Drops the reports of the setup, so that a test sees just the rectangles of its own
        // drawing.
        reported.clear();
    }
};

} // namespace

class TestMapSurface : public QObject
{
    Q_OBJECT

private slots:
    void createdWhite();
    void drawCell_data();
    void drawCell();
    void drawCellOffTheMap_data();
    void drawCellOffTheMap();
    void keyColorOnTheSurface();
    void unknownValues();
    void drawAllCells();
    void gridLines_data();
    void gridLines();
    void gridLinesTwiceAsOnce();
    void cellsWithGridInOnePass_data();
    void cellsWithGridInOnePass();
    void worksWithoutListener();
    void redrawsOnlyWhatChanges();
};

void TestMapSurface::createdWhite()
{
    const TileSet tiles(test::TestTiles());
    const MapSurface surface(tiles);
    const QImage &image = surface.image();
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(832, 608));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != White) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 not white").arg(x).arg(y)));
            }
        }
    }
}

void TestMapSurface::drawCell_data()
{
    QTest::addColumn<int32_t>("c");
    QTest::addColumn<int32_t>("r");
    QTest::addColumn<int32_t>("tile");

    // The busy map already has tile 0 at (0, 0) and no line crosses that square, so this row also
    // demands a report when no pixel changes.
    QTest::newRow("top left") << 0 << 0 << 0;
    QTest::newRow("top right") << 25 << 0 << 18;
    QTest::newRow("bottom left") << 0 << 18 << 5;
    QTest::newRow("bottom right") << 25 << 18 << 9;
    QTest::newRow("inside") << 12 << 7 << 1;
    QTest::newRow("unknown value") << 3 << 4 << -7;
}

void TestMapSurface::drawCell()
{
    QFETCH(int32_t, c);
    QFETCH(int32_t, r);
    QFETCH(int32_t, tile);

    Fixture f;
    f.drawBusyMap();
    // The deep copy freezes the pixels, so the drawing that follows cannot reach the baseline.
    const QImage before = f.surface.image().copy();
    f.surface.DrawCell(c, r, tile);
    const QImage &after = f.surface.image();

    const QRect square(32 * c, 32 * r, 32, 32);
    QCOMPARE(f.reported, std::vector<QRect>{square});
    // Tile pixel (31, 31) lands on the square's last pixel: nothing doubled or dropped.
    QCOMPARE(after.pixel(32 * c + 31, 32 * r + 31), f.tiles.prepared(tile).pixel(31, 31));
    QVERIFY(test::SquareEquals(after, square.left(), square.top(), f.tiles.prepared(tile)));
    // Outside the square, including the lines along its right and bottom edges
    // (they belong to the neighbours), nothing changes.
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (!square.contains(x, y) && after.pixel(x, y) != before.pixel(x, y)) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));
            }
        }
    }
}

void TestMapSurface::drawCellOffTheMap_data()
{
    QTest::addColumn<int32_t>("c");
    QTest::addColumn<int32_t>("r");

    QTest::newRow("column -1") << -1 << 0;
    QTest::newRow("row -1") << 0 << -1;
    QTest::newRow("column 26") << 26 << 0;
    QTest::newRow("row 19") << 0 << 19;
    QTest::newRow("far corner") << 26 << 19;
    // Cell numbers this large overflow when multiplied by 32 in 32 bits, so these rows catch a
    // range check that comes after the pixel position has been worked out.
    QTest::newRow("INT_MIN") << INT_MIN << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX << INT_MAX;
}

void TestMapSurface::drawCellOffTheMap()
{
    QFETCH(int32_t, c);
    QFETCH(int32_t, r);

    Fixture f;
    f.drawBusyMap();
    const QImage before = f.surface.image().copy();
    f.surface.DrawCell(c, r, 3);
    QCOMPARE(f.surface.image(), before);
    QVERIFY(f.reported.empty());
}

void TestMapSurface::keyColorOnTheSurface()
{
    std::array<QImage, TileCount> images = test::TestTiles();
    images[2].setPixel(0, 0, qRgb(0, 255, 0));
    images[2].setPixel(31, 31, qRgb(0, 255, 0));
    // One step of green away from the key colour, so it must be drawn as it is: the match is
    // exact.
    images[2].setPixel(10, 10, qRgb(0, 254, 0));
    const TileSet tiles(images);
    MapSurface surface(tiles);
    surface.drawGridLines(RedValue, QPalette()); // something under the key pixels
    surface.DrawCell(1, 1, 2);
    // This is tile pixel (0, 0) of cell (1, 1), and it was red from the lines. White here shows
    // that a key pixel is painted over what lay beneath, not left out.
    QCOMPARE(surface.image().pixel(32, 32), White);
    QCOMPARE(surface.image().pixel(63, 63), White);
    QCOMPARE(surface.image().pixel(42, 42), qRgb(0, 254, 0));
    QCOMPARE(surface.image().pixel(33, 32), test::TestPixel(2, 1, 0));
}

// The unknown picture is the same wherever it stands and whatever was drawn
// before it, in the full redraw (first cell included) and cell by cell.
void TestMapSurface::unknownValues()
{
    Fixture f;
    const QImage &unknown = f.tiles.prepared(-1);
    MapGrid grid;
    grid.FillMap(4);
    grid.SetCell(0, 0, -1);
    grid.SetCell(1, 0, 19);
    grid.SetCell(3, 0, INT_MAX);
    grid.SetCell(25, 18, INT_MIN);
    f.surface.drawAllCells(grid);
    const QImage &image = f.surface.image();
    QVERIFY(test::SquareEquals(image, 0, 0, unknown));
    QVERIFY(test::SquareEquals(image, 32, 0, unknown));
    QVERIFY(test::SquareEquals(image, 64, 0, f.tiles.prepared(4)));
    QVERIFY(test::SquareEquals(image, 96, 0, unknown));
    QVERIFY(test::SquareEquals(image, 800, 576, unknown));

    // Each round first puts a different known tile next door, so a picture that depended on the
    // previous drawing would differ. From the second round on, cell (6, 5) already shows the
    // unknown picture and must keep it.
    for (int32_t tile : {0, 7, 18}) {
        f.surface.DrawCell(5, 5, tile);
        f.surface.DrawCell(6, 5, 1000);
        QVERIFY(test::SquareEquals(image, 192, 160, unknown));
    }
}

void TestMapSurface::drawAllCells()
{
    Fixture f;
    f.drawBusyMap();
    MapGrid grid;
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            // Some cells keep the tile they had: for (1, 4) the busy map's formula gives 1 + 8 = 9
            // and this one 5 + 4 = 9. The red lines along that cell's top and left must still go,
            // so an equal tile value alone is no ground for skipping a square.
            grid.SetCell(c, r, (5 * c + r) % TileCount);
        }
    }
    f.surface.drawAllCells(grid);
    QCOMPARE(f.reported, std::vector<QRect>{QRect(0, 0, 832, 608)});
    // Every square shows its own cell's tile, so no grid line is left.
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            const QImage &tile = f.tiles.prepared(grid.GetCell(c, r));
            if (!test::SquareEquals(f.surface.image(), 32 * c, 32 * r, tile)) {
                QFAIL(qPrintable(QStringLiteral("cell %1,%2").arg(c).arg(r)));
            }
        }
    }
}

void TestMapSurface::gridLines_data()
{
    QTest::addColumn<int32_t>("value");
    QTest::addColumn<QRgb>("color");

    QTest::newRow("black") << int32_t(0) << qRgb(0, 0, 0);
    QTest::newRow("red") << RedValue << Red;
    QTest::newRow("top byte ignored") << int32_t(0x7F0000FF) << Red;
    // With the top bit set the value selects a palette colour instead of giving one itself; read
    // as plain blue, green and red bytes it would be a very dark red.
    QTest::newRow("button face") << int32_t(0x8000000F) << qRgb(1, 2, 3);
}

void TestMapSurface::gridLines()
{
    QFETCH(int32_t, value);
    QFETCH(QRgb, color);

    Fixture f;
    MapGrid grid;
    grid.FillMap(6);
    f.surface.drawAllCells(grid);
    f.reported.clear();
    QPalette palette;
    // Just the Active group gets this colour, so the expected lines depend on that group being the
    // one consulted.
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    f.surface.drawGridLines(value, palette);
    QCOMPARE(f.reported, std::vector<QRect>{QRect(0, 0, 832, 608)});

    // 18 full-width lines at y = 32..576 and 25 full-height ones at x = 32..800;
    // none at 0 or along the right and bottom edges.
    const QImage &image = f.surface.image();
    int linePixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb expected = OnGridLine(x, y) ? color : test::TestPixel(6, x % 32, y % 32);
            if (image.pixel(x, y) != expected) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
            linePixels += OnGridLine(x, y);
        }
    }
    // 14976 + 15200 - 450 = 29726: the 18 * 25 crossings lie on both a row and a column, but the
    // loop counts each pixel once.
    QCOMPARE(linePixels, 18 * 832 + 25 * 608 - 18 * 25);
    QCOMPARE(image.pixel(32, 0), color);
    QCOMPARE(image.pixel(0, 32), color);
    QCOMPARE(image.pixel(800, 607), color);
    QCOMPARE(image.pixel(831, 576), color);
    QCOMPARE(image.pixel(0, 0), test::TestPixel(6, 0, 0));
    QCOMPARE(image.pixel(831, 607), test::TestPixel(6, 31, 31));
}

void TestMapSurface::gridLinesTwiceAsOnce()
{
    Fixture once;
    once.drawBusyMap();
    Fixture twice;
    twice.drawBusyMap();
    // Lines drawn by inverting or blending would change the pixels on this second pass.
    twice.surface.drawGridLines(RedValue, QPalette());
    QCOMPARE(twice.surface.image(), once.surface.image());
}

void TestMapSurface::cellsWithGridInOnePass_data()
{
    // Shares the rows of the two-step test, so both ways of drawing lines face the same colour
    // values.
    gridLines_data();
}

void TestMapSurface::cellsWithGridInOnePass()
{
    QFETCH(int32_t, value);
    QFETCH(QRgb, color);

    // Every cell a different tile, values without a tile among them.
    MapGrid grid;
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            // The remainder runs from 0 to 20, so the values run from -1 to 19, and both ends have
            // no tile. Cell (0, 0) gets -1, (1, 1) gets 10 - 1 = 9 and (2, 2) gets 20 - 1 = 19.
            grid.SetCell(c, r, (3 * c + 7 * r) % (TileCount + 2) - 1);
        }
    }
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    Fixture twoSteps;
    twoSteps.surface.drawAllCells(grid);
    twoSteps.surface.drawGridLines(value, palette);

    Fixture onePass;
    onePass.drawBusyMap(); // lines and other tiles underneath
    onePass.surface.drawAllCellsWithGrid(grid, value, palette);
    // One report has to cover tiles and lines together; a second one for the lines would fail
    // here.
    QCOMPARE(onePass.reported, std::vector<QRect>{QRect(0, 0, 832, 608)});
    QCOMPARE(onePass.surface.image(), twoSteps.surface.image());
    const QImage &image = onePass.surface.image();
    QCOMPARE(image.pixel(32, 0), color);
    QCOMPARE(image.pixel(0, 32), color);
    QCOMPARE(image.pixel(800, 607), color);
    QCOMPARE(image.pixel(831, 576), color);
    QCOMPARE(image.pixel(33, 33), twoSteps.tiles.prepared(grid.GetCell(1, 1)).pixel(1, 1));
}

void TestMapSurface::worksWithoutListener()
{
    const TileSet tiles(test::TestTiles());
    MapSurface surface(tiles);
    surface.DrawCell(2, 3, 4);
    surface.drawAllCells(MapGrid());
    surface.drawGridLines(0, QPalette());
    QCOMPARE(surface.image().pixel(1, 1), test::TestPixel(0, 1, 1));
    QCOMPARE(surface.image().pixel(32, 1), qRgb(0, 0, 0));
}

// The surface skips squares that already show the right thing. Any mix of
// steps must still leave exactly the pixels of a surface drawn from nothing:
// an oracle built pixel by pixel from what each cell should show.
void TestMapSurface::redrawsOnlyWhatChanges()
{
    // Model of what one square should show. Until `drawn` is set the square is white and `tile`
    // means nothing; `lines` holds the colour of the line pixels along its own left and top edges,
    // or nothing if they are not there.
    struct Cell
    {
        bool drawn = false;
        int32_t tile = 0;
        std::optional<QRgb> lines;
    };
    Fixture f;
    std::vector<Cell> cells(CellCount);
    const auto expected = [&] {
        QImage image(MapWidth, MapHeight, QImage::Format_RGB32);
        for (int y = 0; y < MapHeight; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < MapWidth; ++x) {
                const Cell &cell = cells[size_t(y / TileSize) * MapCols + size_t(x / TileSize)];
                const bool onLine =
                    (x % TileSize == 0 && x >= TileSize) || (y % TileSize == 0 && y >= TileSize);
                // A line wins over the tile, and the tile over the initial white, so a square can
                // show lines without ever having had a tile.
                row[x] = cell.lines && onLine ? *cell.lines
                         : cell.drawn
                             ? f.tiles.prepared(cell.tile).pixel(x % TileSize, y % TileSize)
                             : White;
            }
        }
        return image;
    };
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    const std::vector<std::pair<int32_t, QRgb>> colors{
        {RedValue, Red}, {0x8000000F, qRgb(1, 2, 3)}, {0, qRgb(0, 0, 0)}};
    // The fixed seed makes a given build repeat the same steps, so a failing step number can be
    // reproduced.
    std::mt19937 random(19);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    MapGrid grid;
    for (int step = 0; step < 400; ++step) {
        const auto [value, color] = colors[size_t(pick(int(colors.size())))];
        // 0, 1 and 2 pick the whole-surface operations; 3, 4 and 5 all lead to a single cell,
        // which is about half of the steps.
        const int what = pick(6);
        // Some cells of the grid change (none, a few or all), values without a tile too.
        const int changes = pick(3) == 0 ? 0 : pick(2) == 0 ? 3 : CellCount;
        // The grid changes just before a step that draws it. With no changes the same grid is
        // drawn again, which exercises the skipping. The cells are picked at random and may
        // repeat, so even `CellCount` rounds need not touch every one.
        for (int i = 0; i < changes && what <= 1; ++i) {
            grid.SetCell(pick(MapCols), pick(MapRows), pick(TileCount + 3) - 1);
        }
        const auto drawAll = [&](std::optional<QRgb> lines) {
            for (int32_t r = 0; r < MapRows; ++r) {
                for (int32_t c = 0; c < MapCols; ++c) {
                    cells[size_t(r) * MapCols + size_t(c)] = {true, grid.GetCell(c, r), lines};
                }
            }
        };
        QString done;
        if (what == 0) {
            f.surface.drawAllCells(grid);
            drawAll(std::nullopt);
            done = QStringLiteral("drawAllCells");
        } else if (what == 1) {
            f.surface.drawAllCellsWithGrid(grid, value, palette);
            drawAll(color);
            done = QStringLiteral("drawAllCellsWithGrid");
        } else if (what == 2) {
            f.surface.drawGridLines(value, palette);
            // The tiles stay as they were and the new colour replaces any older one, also in
            // squares that have no tile yet.
            for (Cell &cell : cells) {
                cell.lines = color;
            }
            done = QStringLiteral("drawGridLines");
        } else {
            const int32_t c = pick(MapCols), r = pick(MapRows), tile = pick(TileCount + 3) - 1;
            f.surface.DrawCell(c, r, tile);
            // The tile covers the line pixels in its own square, so the lines go too. `grid` is
            // deliberately not updated: a later full draw of an unchanged grid must notice that
            // this square differs and restore it.
            cells[size_t(r) * MapCols + size_t(c)] = {true, tile, std::nullopt};
            done = QStringLiteral("DrawCell %1,%2").arg(c).arg(r);
        }
        // Comparing after each step names the first operation that goes wrong, before later
        // drawing can cover the damage.
        if (f.surface.image() != expected()) {
            QFAIL(qPrintable(QStringLiteral("step %1 (%2) left other pixels").arg(step).arg(done)));
        }
    }
}

// The class with `Q_OBJECT` is declared in this source file, so moc's output for it has to be
// included here as well.
QTEST_MAIN(TestMapSurface)
#include "tst_mapsurface.moc"
