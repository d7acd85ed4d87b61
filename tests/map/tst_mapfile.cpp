/*
 * Checks the text form of a map in both directions, in memory and on disk. Text from FormatMap is
 * compared byte for byte or read back through Read, which puts a MemorySource and a TextReader
 * over the bytes and returns "ok" or the error's message. Lines run along a row before moving
 * down, and ColumnOfLine and RowOfLine turn a line number into its cell. The tests share no state:
 * each builds its own grids, and the file tests use their own scratch folder.
 */
#include "childrun.h"
#include "filekit.h"
#include "io/bytesource.h"
#include "io/editorerror.h"
#include "map/mapfile.h"
#include "map/maplineerror.h"
#include "mapcases.h"
#include "scratchdir.h"

#include <QtTest>

#include <climits>

using namespace vtme;
using namespace vtme::test;

namespace {

// Line k (from 1) of the file holds this cell.
int32_t ColumnOfLine(int k)
{
    return (k - 1) % MapCols;
}
int32_t RowOfLine(int k)
{
    return (k - 1) / MapCols;
}

// A grid whose every cell differs, with negative and large values among them.
MapGrid Patterned()
{
    MapGrid grid;
    for (int32_t k = 1; k <= CellCount; ++k) {
        // The largest product is 490 * 4000000 = 1960000000, which still fits an int32_t; a much
        // larger factor would overflow.
        const int32_t value = k % 3 == 0 ? -k : k % 5 == 0 ? k * 4000000 : k;
        grid.SetCell(ColumnOfLine(k), RowOfLine(k), value);
    }
    grid.SetCell(0, 0, INT_MIN);
    grid.SetCell(25, 18, INT_MAX);
    return grid;
}

QByteArray Counting(const QByteArray &before, const QByteArray &after, const QByteArray &end,
                    int count = CellCount)
{
    return CountingMap(before, after, end, count);
}

std::string Read(const QByteArray &bytes, MapGrid &grid)
{
    // The length comes from bytes, so a zero byte does not cut the view short. The view owns
    // nothing: bytes must outlive the read.
    MemorySource source(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    TextReader reader(source);
    return Outcome([&] { ReadMap(reader, grid); });
}

} // namespace

class TestMapFile : public QObject
{
    Q_OBJECT

private slots:
    void newMapIsWrittenByteForByte();
    void linesFollowRowOrder_data();
    void linesFollowRowOrder();
    void roundTrip_data();
    void roundTrip();
    void readsTheCountingMap_data();
    void readsTheCountingMap();
    void singleLineValues_data();
    void singleLineValues();
    void failingLineKeepsEarlierCells_data();
    void failingLineKeepsEarlierCells();
    void filesRoundTrip();
    void saveOverLongerFileLeavesOnlyTheMap();
};

void TestMapFile::newMapIsWrittenByteForByte()
{
    MapGrid grid;
    grid.FillMap(1);
    const std::string text = FormatMap(grid);
    // 494 lines of 6 bytes: a space, the digit, two spaces, CR and LF.
    QCOMPARE(text.size(), std::size_t(2964));
    QCOMPARE(QByteArray::fromStdString(text), QByteArray(" 1  \r\n").repeated(CellCount));

    grid.SetCell(25, 0, 18);
    grid.SetCell(0, 1, 0);
    grid.SetCell(3, 2, -1);
    grid.SetCell(4, 2, INT_MIN);
    const QByteArray changed = QByteArray::fromStdString(FormatMap(grid));
    const QByteArray expected = QByteArray(" 1  \r\n").repeated(25) + " 18  \r\n" + " 0  \r\n" +
                                QByteArray(" 1  \r\n").repeated(26 + 2) + " -1  \r\n" +
                                " -2147483648  \r\n" +
                                QByteArray(" 1  \r\n").repeated(CellCount - 26 - 26 - 5);
    QCOMPARE(changed, expected);
}

void TestMapFile::linesFollowRowOrder_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::newRow("line 1") << 1 << 0 << 0;
    QTest::newRow("line 7") << 7 << 6 << 0;
    QTest::newRow("line 26") << 26 << 25 << 0;
    QTest::newRow("line 27") << 27 << 0 << 1;
    QTest::newRow("line 494") << 494 << 25 << 18;
}

void TestMapFile::linesFollowRowOrder()
{
    QFETCH(int, line);
    QFETCH(int, c);
    QFETCH(int, r);
    MapGrid grid;
    grid.SetCell(c, r, 9);
    const QList<QByteArray> lines = QByteArray::fromStdString(FormatMap(grid)).split('\n');
    // The text ends with a line feed, so split yields an empty piece after the last line, 495 in
    // all. The CR stays on each line's piece.
    QCOMPARE(lines.size(), CellCount + 1);
    for (int k = 1; k <= CellCount; ++k) {
        QCOMPARE(lines[k - 1], k == line ? QByteArray(" 9  \r") : QByteArray(" 0  \r"));
    }

    MapGrid back;
    QCOMPARE(Read(Counting("", "", "\n"), back), "ok");
    QCOMPARE(back.GetCell(c, r), line - 1);
}

void TestMapFile::roundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("new map") << 0;
    QTest::newRow("every cell different, negatives, extremes") << 1;
    QTest::newRow("all INT_MIN") << 2;
    QTest::newRow("all -1") << 3;
}

void TestMapFile::roundTrip()
{
    QFETCH(int, kind);
    MapGrid grid;
    if (kind == 0) {
        grid.FillMap(1);
    } else if (kind == 1) {
        grid = Patterned();
    } else {
        grid.FillMap(kind == 2 ? INT_MIN : -1);
    }
    MapGrid back;
    // None of the uniform maps holds 77, so a cell the read leaves out makes the comparison fail.
    back.FillMap(77);
    QCOMPARE(Read(QByteArray::fromStdString(FormatMap(grid)), back), "ok");
    QVERIFY(back == grid);
}

void TestMapFile::readsTheCountingMap_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const GoodMapCase &good : GoodMapCases()) {
        QTest::newRow(good.name) << good.bytes;
    }
}

void TestMapFile::readsTheCountingMap()
{
    QFETCH(QByteArray, bytes);
    MapGrid grid;
    QCOMPARE(Read(bytes, grid), "ok");
    for (int k = 1; k <= CellCount; ++k) {
        QCOMPARE(grid.GetCell(ColumnOfLine(k), RowOfLine(k)), k - 1);
    }
}

void TestMapFile::singleLineValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("value");
    QTest::newRow("+7") << QByteArray("+7") << 7;
    QTest::newRow("007") << QByteArray(" 007 ") << 7;
    QTest::newRow("$0A") << QByteArray("$0A") << 10;
    QTest::newRow("x0a") << QByteArray("x0a") << 10;
    QTest::newRow("0x0A") << QByteArray("0x0A") << 10;
    QTest::newRow("0X0a") << QByteArray("0X0a") << 10;
    QTest::newRow("-1") << QByteArray("-1") << -1;
    QTest::newRow("int max") << QByteArray("2147483647") << INT_MAX;
    QTest::newRow("int min") << QByteArray("-2147483648") << INT_MIN;
    QTest::newRow("19 has no tile but is kept") << QByteArray("19") << 19;
    // A lone CR does not end a line: it drops out and the digits join. Were it a line end, the 2
    // would land in cell (1, 0), which the test checks.
    QTest::newRow("1 CR 2 is 12") << QByteArray("1\r2") << 12;
}

void TestMapFile::singleLineValues()
{
    QFETCH(QByteArray, line);
    QFETCH(int, value);
    MapGrid grid;
    grid.FillMap(1);
    // The tested line comes first and 493 plain lines complete the map, so only cell (0, 0) may
    // differ from 1.
    const QByteArray bytes = line + "\r\n" + QByteArray(" 1  \r\n").repeated(CellCount - 1);
    QCOMPARE(Read(bytes, grid), "ok");
    QCOMPARE(grid.GetCell(0, 0), value);
    QCOMPARE(grid.GetCell(1, 0), 1);
}

void TestMapFile::failingLineKeepsEarlierCells_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("failingLine");
    QTest::addColumn<QByteArray>("message");
    for (const BadMapCase &bad : BadMapCases()) {
        QTest::newRow(bad.name) << bad.bytes << bad.failingLine << bad.quoted;
    }
}

void TestMapFile::failingLineKeepsEarlierCells()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, failingLine);
    QFETCH(QByteArray, message);
    MapGrid grid;
    // The readable lines hold values from 0 up, so -7 marks a cell the read never reached.
    grid.FillMap(-7);
    QCOMPARE(QByteArray::fromStdString(Read(bytes, grid)),
             message + " is not a valid integer value");
    for (int k = 1; k <= CellCount; ++k) {
        QCOMPARE(grid.GetCell(ColumnOfLine(k), RowOfLine(k)), k < failingLine ? k - 1 : -7);
    }

    // The error names its line, for tools that print it beside the message.
    MemorySource source(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // Read gives back only text, so catching the error itself takes a second pass with a fresh
    // source and reader.
    TextReader reader(source);
    // Lines count from 1, so 0 remains only when no MapLineError was caught, and then the
    // comparison fails.
    int namedLine = 0;
    try {
        ReadMap(reader, grid);
    } catch (const MapLineError &error) {
        namedLine = error.line();
    }
    QCOMPARE(namedLine, failingLine);
}

void TestMapFile::filesRoundTrip()
{
    ScratchDir dir;
    const std::string path = dir.file("round.map");
    const MapGrid grid = Patterned();
    WriteMapFile(path, grid);
    QCOMPARE(QByteArray::fromStdString(ReadAll(path)), QByteArray::fromStdString(FormatMap(grid)));
    MapGrid back;
    ReadMapFile(path, back);
    QVERIFY(back == grid);
    // The map must be the only entry: a helper file left behind by the save would show here.
    QCOMPARE(QByteArray::fromStdString(ListFolder(dir.path())), QByteArray("round.map"));
}

void TestMapFile::saveOverLongerFileLeavesOnlyTheMap()
{
    ScratchDir dir;
    const std::string path = dir.file("long.map");
    // The map takes 2964 bytes, so a save that did not cut the old file would leave 97036 nines
    // behind it.
    WriteAll(path, std::string(100000, '9'));
    MapGrid grid;
    grid.FillMap(1);
    WriteMapFile(path, grid);
    QCOMPARE(QByteArray::fromStdString(ReadAll(path)), QByteArray(" 1  \r\n").repeated(CellCount));
}

QTEST_GUILESS_MAIN(TestMapFile)
#include "tst_mapfile.moc"
