/*
 * Checks the map grid's storage and the arithmetic around it: cell order, bounds, filling, pixel
 * conversion and which values have a tile image. Grids are filled with known values, changed
 * through SetCell or FillMap, then read back cell by cell or compared whole, so a stray write
 * shows as well as a missing one. The grid stores cells column by column, 19 to a column. Slots
 * ending in _data supply rows to the slot of the same name, which Qt Test runs once per row.
 */
#include "map/mapgrid.h"

#include <QtTest>

#include <climits>

using namespace vtme;

class TestMapGrid : public QObject
{
    Q_OBJECT

private slots:
    void newGridHoldsZero();
    void cellIndexIsColumnMajor_data();
    void cellIndexIsColumnMajor();
    void setCellChangesOnlyThatCell_data();
    void setCellChangesOnlyThatCell();
    void outsideTheMapIsIgnored_data();
    void outsideTheMapIsIgnored();
    void fillMapSetsEveryCell();
    void pixelToCell_data();
    void pixelToCell();
    void tileImages();
};

void TestMapGrid::newGridHoldsZero()
{
    const MapGrid grid;
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            QCOMPARE(grid.GetCell(c, r), 0);
        }
    }
}

void TestMapGrid::cellIndexIsColumnMajor_data()
{
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << 0 << 0 << 0;
    QTest::newRow("down one row") << 0 << 1 << 1;
    QTest::newRow("bottom of column 0") << 0 << 18 << 18;
    QTest::newRow("right one column") << 1 << 0 << 19;
    // The index is c * 19 + r, so the last cell is 25 * 19 + 18 = 493.
    QTest::newRow("last") << 25 << 18 << 493;
}

void TestMapGrid::cellIndexIsColumnMajor()
{
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(int, index);
    QCOMPARE(CellIndex(c, r), index);
}

void TestMapGrid::setCellChangesOnlyThatCell_data()
{
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("value");
    // This row and the next mirror each other, so swapped axes in SetCell or GetCell cannot go
    // unseen when the whole grid is checked from outside.
    QTest::newRow("(0,1) = 5") << 0 << 1 << 5;
    QTest::newRow("(1,0) = 5") << 1 << 0 << 5;
    QTest::newRow("(25,18) = 18") << 25 << 18 << 18;
    QTest::newRow("(7,3) = -1") << 7 << 3 << -1;
    QTest::newRow("(12,9) = 19") << 12 << 9 << 19;
    QTest::newRow("(3,17) = INT_MAX") << 3 << 17 << INT_MAX;
    QTest::newRow("(24,0) = INT_MIN") << 24 << 0 << INT_MIN;
}

void TestMapGrid::setCellChangesOnlyThatCell()
{
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(int, value);
    MapGrid grid;
    // No row of the table writes 7, so the changed cell always stands out from the fill.
    grid.FillMap(7);
    grid.SetCell(c, r, value);
    for (int32_t cc = 0; cc < MapCols; ++cc) {
        for (int32_t rr = 0; rr < MapRows; ++rr) {
            QCOMPARE(grid.GetCell(cc, rr), cc == c && rr == r ? value : 7);
        }
    }
}

void TestMapGrid::outsideTheMapIsIgnored_data()
{
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::newRow("column -1") << -1 << 0;
    QTest::newRow("row -1") << 0 << -1;
    // As a flat index this is 26 * 19 = 494, one past the last cell.
    QTest::newRow("column 26") << 26 << 0;
    QTest::newRow("row 19") << 0 << 19;
    // (1, -1) and (0, 18) would share a flat index with a naive bounds check.
    QTest::newRow("row -1 of column 1") << 1 << -1;
    // Row 19 of column 0 has the flat index 19, which belongs to cell (1, 0), so the row needs its
    // own bounds check.
    QTest::newRow("row 19 of column 0") << 0 << 19;
    QTest::newRow("column 26 row 18") << 26 << 18;
    // At the extremes c * 19 does not fit an int, so the bounds must be checked before an index is
    // worked out.
    QTest::newRow("INT_MIN") << INT_MIN << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX << INT_MAX;
}

void TestMapGrid::outsideTheMapIsIgnored()
{
    QFETCH(int, c);
    QFETCH(int, r);
    MapGrid grid;
    for (int32_t cc = 0; cc < MapCols; ++cc) {
        for (int32_t rr = 0; rr < MapRows; ++rr) {
            // The cells hold 100 to 593, each a different value. Neither the 42 written below nor
            // the 0 expected from outside occurs among them, so a hit on a real cell cannot pass
            // unnoticed.
            grid.SetCell(cc, rr, CellIndex(cc, rr) + 100);
        }
    }
    const MapGrid before = grid;
    grid.SetCell(c, r, 42);
    QCOMPARE(grid.GetCell(c, r), 0);
    QVERIFY(grid == before);
}

void TestMapGrid::fillMapSetsEveryCell()
{
    MapGrid grid;
    // Two cells start with other values, to show that FillMap overwrites and does not only fill
    // empty cells.
    grid.SetCell(3, 4, 9);
    grid.SetCell(25, 18, -5);
    grid.FillMap(1);
    MapGrid expected;
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            QCOMPARE(grid.GetCell(c, r), 1);
            expected.SetCell(c, r, 1);
        }
    }
    QVERIFY(grid == expected);
}

void TestMapGrid::pixelToCell_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::newRow("(31,31)") << 31 << 31 << 0 << 0;
    QTest::newRow("(32,0)") << 32 << 0 << 1 << 0;
    QTest::newRow("(0,32)") << 0 << 32 << 0 << 1;
    // The last pixel of the map: 831 / 32 = 25 and 607 / 32 = 18, both rounded down.
    QTest::newRow("(831,607)") << 831 << 607 << 25 << 18;
    QTest::newRow("(832,608) off the map") << 832 << 608 << 26 << 19;
    // Division cuts towards zero, so pixels -31 to -1 also give cell 0, and -33 gives -1, not -2.
    // A result of 0 alone does not prove that the pixel is on the map.
    QTest::newRow("(-1,-31) truncates to 0") << -1 << -31 << 0 << 0;
    QTest::newRow("(-32,-33)") << -32 << -33 << -1 << -1;
}

void TestMapGrid::pixelToCell()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, c);
    QFETCH(int, r);
    QCOMPARE(PixelToCell(x), c);
    QCOMPARE(PixelToCell(y), r);
    // Negative pixels are left out because -1 gives cell 0, whose square starts at pixel 0. For x
    // = 831 the check is 800 <= 831 < 832.
    if (x >= 0 && y >= 0 && IsOnMap(c, r)) {
        QVERIFY(CellToPixel(c) <= x && x < CellToPixel(c) + TileSize);
        QVERIFY(CellToPixel(r) <= y && y < CellToPixel(r) + TileSize);
    }
}

void TestMapGrid::tileImages()
{
    QVERIFY(HasTileImage(0));
    QVERIFY(HasTileImage(18));
    // Images exist for 0 to 18 only, though a cell can store any value.
    QVERIFY(!HasTileImage(19));
    QVERIFY(!HasTileImage(-1));
}

QTEST_GUILESS_MAIN(TestMapGrid)
#include "tst_mapgrid.moc"
