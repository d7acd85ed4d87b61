// vtme-render --stats MAP...: the counts of each value per map, in total and the
// tiles no map holds, against a count the test makes from --text, and against
// Tiled's own CSV export of the same map where Tiled is installed.
#include "batchmaps.h"
#include "missingneed.h"
#include "tilenameoracle.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace vtme::test;

namespace {

using Counts = std::map<int, long long>;

// The map is ordered by signed value, so loops over it run from the lowest value up, negatives
// first. A value that never occurs gets no key, which Unused relies on.
Counts CountOf(const Cells &cells)
{
    Counts counts;
    for (const int value : cells) {
        ++counts[value];
    }
    return counts;
}

// Builds the expected lines for one label, one per value in ascending order. The label goes in as
// it stands, so a name that the program escapes can't be checked with this helper.
QByteArray Lines(const QByteArray &label, const Counts &counts)
{
    QByteArray text;
    for (const auto &[value, count] : counts) {
        // Tiles 0 to 18 take their name from the oracle table; the range test also keeps negative
        // and huge values from indexing outside it. 4096 becomes "4096 No tile (value 4096)".
        const QByteArray name = value >= 0 && value < 19
                                    ? QByteArray(TileNameOracle[value])
                                    : "No tile (value " + QByteArray::number(value) + ")";
        text += label + ": " + QByteArray::number(value) + ' ' + name + ": " +
                QByteArray::number(count) + '\n';
    }
    return text;
}

// Looks only at tiles 0 to 18, so values without a tile never show up here. Given the total of
// several maps, it lists the tiles that none of them holds.
QByteArray Unused(const Counts &counts)
{
    QList<QByteArray> unused;
    for (int tile = 0; tile < 19; ++tile) {
        if (!counts.contains(tile)) {
            unused << QByteArray::number(tile);
        }
    }
    return "unused: " + (unused.isEmpty() ? QByteArray("none") : unused.join(", ")) + '\n';
}

// Maps of tiles 0 to 13 and, unless tilesOnly, values no tile has.
Cells RandomCells(std::mt19937 &random, bool tilesOnly)
{
    // Values on both sides of the tile range: 19 is the first past the last tile, and the two
    // limits show that the full 32-bit range is counted and printed.
    static const int Odd[] = {-7, 19, 4096, INT32_MIN, INT32_MAX};
    Cells cells = Filled();
    for (int &value : cells) {
        // About one cell in 25 gets an odd value, some 20 of a map's 494. With tilesOnly the test
        // stops before drawing a number, so the two modes use up the generator differently.
        value = !tilesOnly && random() % 25 == 0 ? Odd[random() % 5] : int(random() % 14);
    }
    return cells;
}

} // namespace

// The slots share no state: each builds the files it needs in its own temporary directory, so they
// can run alone or in any order.
class TestRenderStats : public QObject
{
    Q_OBJECT

private slots:
    void countsAsTextShows();
    void oneMapAndEveryTile();
    void countsAsTiledExports();
    void onlyWithMaps();
    void helpAndManualNameTheModes();
};

void TestRenderStats::countsAsTextShows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The fixed seed brings back the same cells on each run, so a failure can be repeated.
    std::mt19937 random(17);
    QStringList maps;
    for (int m = 0; m < 4; ++m) {
        maps << QString("s%1.map").arg(m);
        QVERIFY(
            WriteFile(dir.filePath(maps.last()), MixedBytes(RandomCells(random, false), random)));
    }
    // The first line is a number with blanks around it, which passes; the empty second line is
    // what the error names.
    QVERIFY(WriteFile(dir.filePath("bad.map"), " 1  \r\n\r\n"));
    // Placed between good maps, so the run must go on to s2 and s3 after the rejected file, and
    // still exit with 1.
    maps.insert(2, "bad.map");

    const RenderRun run = RunRender(QStringList{"--stats"} + maps, {}, dir.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("vtme-render: bad.map:2: '' is not a valid integer value.\n"));
    QByteArray expected;
    Counts total;
    for (const QString &map : maps) {
        if (map == "bad.map") {
            continue;
        }
        const Cells cells = CellsOfFile(dir.filePath(map));
        // A short read would give wrong expected counts, so the size is checked before counting.
        QCOMPARE(cells.size(), std::size_t(Cols * Rows));
        const Counts counts = CountOf(cells);
        expected += Lines(map.toLatin1(), counts);
        for (const auto &[value, count] : counts) {
            total[value] += count;
        }
    }
    expected += Lines("total", total) + Unused(total);
    QCOMPARE(run.out, expected);
    // Tiles 14 to 18 are in none of them.
    QVERIFY(run.out.endsWith("unused: 14, 15, 16, 17, 18\n"));
}

void TestRenderStats::oneMapAndEveryTile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Cells cells = Filled(1);
    // Tile n goes to cell 20n, the last being 360, so every tile occurs in one map. Of the 494
    // cells, 18 become another tile and cell 3 becomes -1, which leaves 475 of grass.
    for (int tile = 0; tile < 19; ++tile) {
        cells[std::size_t(tile * 20)] = tile;
    }
    cells[3] = -1;
    QVERIFY(WriteFile(dir.filePath("all.map"), EditorBytes(cells)));
    const RenderRun run = RunRender({"--stats", "all.map"}, {}, dir.path());
    QCOMPARE(run.exitCode, 0);
    // One map: no total lines.
    QCOMPARE(run.out, Lines("all.map", CountOf(cells)) + "unused: none\n");
    QVERIFY(run.out.startsWith("all.map: -1 No tile (value -1): 1\n"
                               "all.map: 0 Bare ground: 1\n"
                               "all.map: 1 Grass: 475\n"));

    // Standard input counts as a map; a name with control bytes is escaped.
    QVERIFY(WriteFile(dir.filePath("a\x1b[2Jb.map"), EditorBytes(Filled(2))));
    const RenderRun two =
        RunRender({"--stats", "-", "a\x1b[2Jb.map"}, EditorBytes(Filled(0)), dir.path());
    QCOMPARE(two.exitCode, 0);
    // Written out by hand because the escape byte must come out as the four characters \x1b. Two
    // maps bring the total lines, which a single map doesn't have.
    QCOMPARE(two.out, QByteArray("-: 0 Bare ground: 494\n"
                                 "a\\x1b[2Jb.map: 2 Water: 494\n"
                                 "total: 0 Bare ground: 494\n"
                                 "total: 2 Water: 494\n"
                                 "unused: 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, "
                                 "18\n"));
}

// The same maps exported with --export tmx and converted to CSV by tiled
// itself: its tile ids counted give the same figures.
void TestRenderStats::countsAsTiledExports()
{
    const QString tiled = QStandardPaths::findExecutable("tiled");
    if (tiled.isEmpty()) {
        VTME_SKIP_MISSING("needs Debian's tiled package: not installed");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Serves as Tiled's home and settings directory below, keeping the user's own settings out of
    // the test.
    QVERIFY(QDir(dir.path()).mkdir("home"));
    std::mt19937 random(23);
    QStringList maps;
    for (int m = 0; m < 3; ++m) {
        maps << dir.filePath(QString("t%1.map").arg(m));
        // Tiles only, as the ids Tiled writes are compared directly with the cell values.
        QVERIFY(WriteFile(maps.last(), MixedBytes(RandomCells(random, true), random)));
    }
    const RenderRun exported =
        RunRender(QStringList{"--export", "tmx", "--out-dir", dir.path()} + maps);
    QCOMPARE(exported.err, QByteArray());
    QCOMPARE(exported.exitCode, 0);

    Counts total;
    QByteArray expected;
    for (int m = 0; m < 3; ++m) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets Tiled start without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("home"));
        process.setProcessEnvironment(env);
        const QString csv = dir.filePath(QString("t%1.csv").arg(m));
        process.start(tiled, {"--export-map", dir.filePath(QString("t%1.tmx").arg(m)), csv});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        Counts counts;
        int cells = 0;
        for (const QByteArray &line : ReadFile(csv).split('\n')) {
            for (const QByteArray &id : line.split(',')) {
                // Splitting leaves an empty piece after a final newline or comma. It must be
                // skipped, since toInt would turn it into 0 and count it as bare ground.
                if (!id.trimmed().isEmpty()) {
                    ++counts[id.trimmed().toInt()];
                    ++cells;
                }
            }
        }
        // Shows that the CSV gave one id per cell before its counts are trusted as the
        // expectation.
        QCOMPARE(cells, Cols * Rows);
        // The maps are passed by full path here, so the label is that path, not the bare file
        // name.
        expected += Lines(QFile::encodeName(maps[m]), counts);
        for (const auto &[value, count] : counts) {
            total[value] += count;
        }
    }
    expected += Lines("total", total) + Unused(total);
    const RenderRun run = RunRender(QStringList{"--stats"} + maps);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
}

void TestRenderStats::onlyWithMaps()
{
    const RenderRun none = RunRender({"--stats"});
    // Wrong usage exits with 2, unlike the 1 for a map that is rejected.
    QCOMPARE(none.exitCode, 2);
    QVERIFY2(none.err.startsWith("vtme-render: no map named\n"), none.err.constData());
    const RenderRun pictures = RunRender({"--stats", "--scale", "2", "m.map"});
    QCOMPARE(pictures.exitCode, 2);
    QVERIFY2(pictures.err.contains("picture options have no effect with --stats"),
             pictures.err.constData());
}

// --replace, --dry-run, --stats and --pairs in --help and as terms of the manual.
void TestRenderStats::helpAndManualNameTheModes()
{
    const RenderRun help = RunRender({"--help"});
    QCOMPARE(help.exitCode, 0);
    const QString manual = QString::fromUtf8(ReadFile(QStringLiteral(VTME_RENDER_MANUAL)));
    for (const char *option : {"--replace", "--dry-run", "--stats", "--pairs"}) {
        // The blank after the name keeps a longer option with the same start from matching.
        QVERIFY2(help.out.contains(QByteArray(option) + ' '), option);
        // The manual's source writes each hyphen as \-, so --stats is looked for as \-\-stats.
        const QString roff = QString::fromLatin1(option).replace("-", "\\-");
        // Matches only a line that opens with .B, .BR or .BI and the option, so a mention in
        // running text is not enough.
        const QRegularExpression term("\n\\.B[IR]? " + QRegularExpression::escape(roff) + "[ \n]");
        QVERIFY2(term.match(manual).hasMatch(), option);
    }
}

QTEST_GUILESS_MAIN(TestRenderStats)
#include "tst_renderstats.moc"
