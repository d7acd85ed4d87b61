/*
 * Checks that tile numbers have distinct names and that CellName falls back to a text with the
 * value when there is no tile.
 */
#include "map/tilenames.h"

#include <QtTest>

#include <cstdint>
#include <set>

using namespace vtme;

class TestTileNames : public QObject
{
    Q_OBJECT

private slots:
    void everyTileHasItsOwnName();
    void cellName_data();
    void cellName();
};

void TestTileNames::everyTileHasItsOwnName()
{
    std::set<std::string_view> seen;
    for (int32_t tile = 0; tile < TileCount; ++tile) {
        QVERIFY(!TileName(tile).empty());
        // The set compares the text, not the address, so insert reports false when two tiles share
        // a name.
        QVERIFY(seen.insert(TileName(tile)).second);
        QCOMPARE(CellName(tile), std::string(TileName(tile)));
    }
    // Just outside either end TileName gives an empty view, while CellName still gives readable
    // text, as the rows below show.
    QVERIFY(TileName(-1).empty());
    QVERIFY(TileName(TileCount).empty());
}

void TestTileNames::cellName_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << "Bare ground";
    QTest::newRow("an edge half") << 9 << "Water, grass mound, left half";
    QTest::newRow("last") << 18 << "Water, mound of ground, right half";
    QTest::newRow("one past") << 19 << "No tile (value 19)";
    QTest::newRow("negative") << -1 << "No tile (value -1)";
    // The column is declared as int, and Qt Test needs each row value to have its column's type.
    QTest::newRow("lowest") << int(INT32_MIN) << "No tile (value -2147483648)";
    QTest::newRow("highest") << int(INT32_MAX) << "No tile (value 2147483647)";
}

void TestTileNames::cellName()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(CellName(value)), name);
}

QTEST_GUILESS_MAIN(TestTileNames)
#include "tst_tilenames.moc"
