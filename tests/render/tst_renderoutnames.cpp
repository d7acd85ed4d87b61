/*
 * Table-driven tests of how map paths given on a command line become output file names in a
 * folder. One pair of slots checks which paths count as map names, one checks the names and full
 * paths that SettleOutNames returns, and one checks the exact text of the UsageError it throws.
 * The tables hold each list of paths as one space-separated byte array, which Split takes apart,
 * so no path in a row may contain a space.
 */
#include "render/options.h"
#include "render/outnames.h"

#include <QtTest>

using namespace vtme::render;

namespace {

// An empty list gives one empty string, not an empty vector, and two spaces in a row give an empty
// item between them.
std::vector<std::string> Split(const QByteArray &list)
{
    std::vector<std::string> items;
    for (const QByteArray &item : list.split(' ')) {
        items.push_back(item.toStdString());
    }
    return items;
}

} // namespace

class TestRenderOutNames : public QObject
{
    Q_OBJECT

private slots:
    void namesMap_data();
    void namesMap();
    void settled_data();
    void settled();
    void refused_data();
    void refused();
};

void TestRenderOutNames::namesMap_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("map");
    QTest::newRow("lower") << QByteArray("a.map") << true;
    QTest::newRow("mixed case") << QByteArray("dir/new.MaP") << true;
    QTest::newRow("the suffix alone") << QByteArray(".map") << true;
    QTest::newRow("a picture") << QByteArray("a.png") << false;
    QTest::newRow("too short") << QByteArray("map") << false;
    QTest::newRow("suffix inside") << QByteArray("a.map.png") << false;
    QTest::newRow("no dot") << QByteArray("amap") << false;
}

void TestRenderOutNames::namesMap()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, map);
    QCOMPARE(NamesMap(path.toStdString()), map);
}

void TestRenderOutNames::settled_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("maps");
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QByteArray>("paths");
    // Only the last part of a map's path is kept, so sub/b.map lands directly in out. Names and
    // paths come back in the order of the maps.
    QTest::newRow("suffix dropped")
        << QByteArray("out") << QByteArray("a.map sub/b.map") << QByteArray("a.png b.png")
        << QByteArray("out/a.png out/b.png");
    // The slash that already ends the folder is not doubled.
    QTest::newRow("no suffix") << QByteArray("out/") << QByteArray("c") << QByteArray("c.png")
                               << QByteArray("out/c.png");
    // Dropping the suffix is case-sensitive, unlike NamesMap, which accepts new.MaP.
    QTest::newRow("upper case suffix kept") << QByteArray("o") << QByteArray("D.MAP")
                                            << QByteArray("D.MAP.png") << QByteArray("o/D.MAP.png");
    // Without its suffix this name would be empty, so it stays whole.
    QTest::newRow("the suffix alone kept") << QByteArray("o") << QByteArray(".map")
                                           << QByteArray(".map.png") << QByteArray("o/.map.png");
}

void TestRenderOutNames::settled()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, maps);
    QFETCH(QByteArray, names);
    QFETCH(QByteArray, paths);
    const OutNames out = SettleOutNames(folder.toStdString(), Split(maps), ".png", "drawn");
    QCOMPARE(out.names, Split(names));
    QCOMPARE(out.paths, Split(paths));
}

void TestRenderOutNames::refused_data()
{
    QTest::addColumn<QByteArray>("maps");
    QTest::addColumn<QByteArray>("message");
    // The clashing maps need not be neighbours: x between them yields a different name. The
    // message quotes both paths as given, in list order.
    QTest::newRow("two become one") << QByteArray("a.map x sub/a.map")
                                    << QByteArray("'a.map' and 'sub/a.map' would both be written "
                                                  "to a.tmx");
    QTest::newRow("with and without suffix")
        << QByteArray("sub/a a.map")
        << QByteArray("'sub/a' and 'a.map' would both be written to a.tmx");
    QTest::newRow("standard input")
        << QByteArray("a.map -")
        << QByteArray("--out-dir needs map files: standard input has no name");
    QTest::newRow("a folder") << QByteArray("sub/") << QByteArray("'sub/' is not a map file name");
    QTest::newRow("dot") << QByteArray("sub/.") << QByteArray("'sub/.' is not a map file name");
    QTest::newRow("dot dot") << QByteArray("..") << QByteArray("'..' is not a map file name");
    // Taking .map off ..map leaves a single dot, which is refused like the plain dot above.
    QTest::newRow("dot with suffix")
        << QByteArray("..map") << QByteArray("'..map' is not a map file name");
}

void TestRenderOutNames::refused()
{
    QFETCH(QByteArray, maps);
    QFETCH(QByteArray, message);
    try {
        // The extension and the verb both show up in the expected messages, as in "written to
        // a.tmx", so changing either here means changing the table.
        SettleOutNames("out", Split(maps), ".tmx", "written");
        QFAIL("no UsageError");
    } catch (const UsageError &error) {
        QCOMPARE(QByteArray(error.what()), message);
    }
}

QTEST_GUILESS_MAIN(TestRenderOutNames)
#include "tst_renderoutnames.moc"
