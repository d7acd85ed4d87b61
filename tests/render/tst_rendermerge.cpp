// vtme-render --merge as git runs it, BASE OURS THEIRS [PNG], through the real
// program: the rule cell by cell, the bytes that replace OURS, the conflict
// list and exit status, inputs that are no map (OURS untouched), and the
// picture with the conflicting cells framed as --diff frames changed cells.
#include "mergemaps.h"
#include "renderrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace vtme::test;

// Drives the renderer as a child process and judges it from outside, by its exit status, its error
// output and the files it leaves behind. Each test writes its maps into a directory made new for
// it, runs one merge or more, and compares the results with cells or bytes worked out beforehand.
// The data functions supply the inputs and expected outcomes as rows, which the test function of
// the same name fetches by column name. Exit status 0 stands for a merge without conflicts, 1 for
// one with conflicts, and 2 for a refusal. Declaring the metatype is what lets whole cell grids
// travel through those data columns.
Q_DECLARE_METATYPE(vtme::test::Cells)

namespace {

// A map file in a looser form than the editor's, which the reader takes: the
// merge must still write the editor's own bytes.
QByteArray LooseBytes(const Cells &cells)
{
    // One decimal number per line, in the order the cells are stored, each ended by a newline, the
    // last one included.
    QByteArray bytes;
    for (const int value : cells) {
        bytes += QByteArray::number(value) + '\n';
    }
    return bytes;
}

// Takes the cells by value, so the caller's grid stays as it was and one base can yield several
// variants. Each edit is {column, row, value}; if a cell is listed twice, the later edit wins.
Cells Changed(Cells cells, std::initializer_list<std::tuple<int, int, int>> edits)
{
    for (const auto &[c, r, value] : edits) {
        At(cells, c, r) = value;
    }
    return cells;
}

} // namespace

// Qt Test runs the private slots as tests, pairing each with the slot of the same name plus _data.
// The class is declared in a source file, so the moc output has to be included at the end of it.
class TestRenderMerge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mergeRule_data();
    void mergeRule();
    void notAMap_data();
    void notAMap();
    void pictureFramesConflicts();
    void usage_data();
    void usage();
    void pictureRefused_data();
    void pictureRefused();

private:
    // Valid only once init() has made the directory.
    QString path(const QString &name) const { return mDir->filePath(name); }

    std::unique_ptr<QTemporaryDir> mDir;
};

void TestRenderMerge::init()
{
    // Qt Test calls init() before every test function and every data row, so no row sees files
    // left by another. Assigning the new directory destroys the old one, which deletes its
    // contents.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestRenderMerge::mergeRule_data()
{
    QTest::addColumn<Cells>("base");
    QTest::addColumn<Cells>("ours");
    QTest::addColumn<Cells>("theirs");
    QTest::addColumn<Cells>("merged");
    // The exact error output expected, one line per conflict as "column,row: base -> ours |
    // theirs"; empty means that a clean exit is expected too.
    QTest::addColumn<QByteArray>("conflicts");

    const Cells grass = Filled();
    const Cells oursPainted = Changed(grass, {{3, 2, 5}});
    QTest::newRow("ours alone changed")
        << grass << oursPainted << grass << oursPainted << QByteArray();
    QTest::newRow("theirs alone changed")
        << grass << grass << oursPainted << oursPainted << QByteArray();
    QTest::newRow("both alike") << grass << oursPainted << oursPainted << oursPainted
                                << QByteArray();
    QTest::newRow("nothing changed") << grass << grass << grass << grass << QByteArray();
    // Both edits fall in row 0, so this row fails if merging works on whole rows instead of single
    // cells.
    QTest::newRow("neighbours of one row")
        << grass << Changed(grass, {{5, 0, 3}}) << Changed(grass, {{6, 0, 4}})
        << Changed(grass, {{5, 0, 3}, {6, 0, 4}}) << QByteArray();
    // Cell (3,2) conflicts and keeps ours, 5, while (0,0), changed by ours alone, becomes 7 and is
    // not listed.
    QTest::newRow("both different")
        << grass << Changed(grass, {{3, 2, 5}, {0, 0, 7}}) << Changed(grass, {{3, 2, 6}})
        << Changed(grass, {{3, 2, 5}, {0, 0, 7}}) << QByteArray("3,2: 1 -> 5 | 6\n");
    // Row order: (25,0) comes before (0,1), though it lies later in columns.
    QTest::newRow("conflicts in row order")
        << grass << Changed(grass, {{0, 1, 2}, {25, 0, 2}, {25, 18, 2}})
        << Changed(grass, {{0, 1, 3}, {25, 0, 3}, {25, 18, 3}})
        << Changed(grass, {{0, 1, 2}, {25, 0, 2}, {25, 18, 2}})
        << QByteArray("25,0: 1 -> 2 | 3\n0,1: 1 -> 2 | 3\n25,18: 1 -> 2 | 3\n");
    // Values without a tile merge like any other.
    const Cells oddBase = Changed(grass, {{0, 0, -7}, {1, 0, 19}, {2, 0, 2147483647}});
    // Covers both ends of the int range. (0,0) takes ours, (1,0) takes theirs, and only (2,0),
    // changed to different values on the two sides, is a conflict.
    QTest::newRow("values without a tile")
        << oddBase << Changed(oddBase, {{0, 0, 2147483647}, {2, 0, -2147483648}})
        << Changed(oddBase, {{1, 0, -1}, {2, 0, 40}})
        << Changed(oddBase, {{0, 0, 2147483647}, {1, 0, -1}, {2, 0, -2147483648}})
        << QByteArray("2,0: 2147483647 -> -2147483648 | 40\n");

    // Every cell changed on one side, half of them on the other too, alike:
    // no conflict; then every cell changed differently: 494 of them.
    Cells everyOurs = grass;
    Cells halfTheirs = grass;
    Cells everyTheirs = grass;
    QByteArray all;
    for (int k = 0; k < Cols * Rows; ++k) {
        // Grass is the base value, so a remainder equal to it is replaced by 0; otherwise that
        // cell would count as unchanged. For k = 20, 20 % 19 is 1, which becomes 0.
        everyOurs[std::size_t(k)] = k % 19 == Grass ? 0 : k % 19;
        // Even cells repeat our change and odd cells keep the base value, so each cell is either
        // changed alike or changed by ours alone.
        halfTheirs[std::size_t(k)] = k % 2 == 0 ? everyOurs[std::size_t(k)] : Grass;
        // Starts at 100, above the 0 to 18 that ours can hold, so the two sides can never agree by
        // chance.
        everyTheirs[std::size_t(k)] = 100 + k;
        // Turns the index back into column and row. For k = 27 with 26 columns that gives "1,1: 1
        // -> 8 | 127".
        all += QByteArray::number(k % Cols) + ',' + QByteArray::number(k / Cols) + ": 1 -> " +
               QByteArray::number(everyOurs[std::size_t(k)]) + " | " + QByteArray::number(100 + k) +
               '\n';
    }
    QTest::newRow("every cell, half alike")
        << grass << everyOurs << halfTheirs << everyOurs << QByteArray();
    QTest::newRow("every cell, theirs taken")
        << grass << grass << everyOurs << everyOurs << QByteArray();
    QTest::newRow("every cell in conflict")
        << grass << everyOurs << everyTheirs << everyOurs << all;
}

void TestRenderMerge::mergeRule()
{
    QFETCH(Cells, base);
    QFETCH(Cells, ours);
    QFETCH(Cells, theirs);
    QFETCH(Cells, merged);
    QFETCH(QByteArray, conflicts);

    // All three inputs are in the loose form, so even the row where nothing changed shows whether
    // OURS was rewritten in the editor's form.
    QVERIFY(WriteFile(path("base.map"), LooseBytes(base)));
    QVERIFY(WriteFile(path("ours.map"), LooseBytes(ours)));
    QVERIFY(WriteFile(path("theirs.map"), LooseBytes(theirs)));
    const RenderRun run =
        RunRender({"--merge", path("base.map"), path("ours.map"), path("theirs.map")});
    QVERIFY(run.finished);
    // Compared as a whole, so an extra message fails the test as surely as a missing conflict. It
    // comes before the exit status so that a failure shows the text.
    QCOMPARE(run.err, conflicts);
    QCOMPARE(run.exitCode, conflicts.isEmpty() ? 0 : 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(ReadFile(path("ours.map")), EditorBytes(merged));
    // Only OURS changes: no picture, no stray file.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    QCOMPARE(ReadFile(path("theirs.map")), LooseBytes(theirs));
}

void TestRenderMerge::notAMap_data()
{
    QTest::addColumn<int>("which"); // 0 BASE, 1 OURS, 2 THEIRS
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("role");

    QTest::newRow("empty BASE (add/add)") << 0 << QByteArray() << QByteArray("BASE");
    QTest::newRow("text THEIRS") << 2 << QByteArray("Memory Configuration\n")
                                 << QByteArray("THEIRS");
    // The length is given because the bytes contain zeros, at which a plain string literal would
    // be cut off.
    QTest::newRow("picture as OURS")
        << 1 << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QByteArray("OURS");
    // A valid map that loses only its last line, leaving 493 values, so the count is the one thing
    // wrong with it.
    QByteArray short493 = EditorBytes(Filled());
    short493.chop(6);
    QTest::newRow("OURS one line short") << 1 << short493 << QByteArray("OURS");
    // A marker, not content: notAMap() creates no file when it sees these bytes.
    QTest::newRow("THEIRS missing") << 2 << QByteArray("<none>") << QByteArray("THEIRS");
}

void TestRenderMerge::notAMap()
{
    QFETCH(int, which);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, role);

    const QStringList names = {"base.map", "ours.map", "theirs.map"};
    // OURS in a form the editor would not write: any rewrite would show.
    QByteArray oursBytes = LooseBytes(Changed(Filled(), {{4, 4, 9}}));
    for (int i = 0; i < 3; ++i) {
        // Without the bad file these would merge: THEIRS is 3 everywhere against a base of grass,
        // so a merge that went ahead would alter nearly every cell of OURS.
        QByteArray content = i == 1 ? oursBytes : EditorBytes(Filled(i == 2 ? 3 : Grass));
        if (i == which) {
            content = bytes;
        }
        if (content != "<none>") {
            QVERIFY(WriteFile(path(names[i]), content));
        }
    }
    // When OURS is itself the bad file, its own bytes are what must survive.
    if (which == 1) {
        oursBytes = bytes;
    }
    const RenderRun run = RunRender(
        {"--merge", path("base.map"), path("ours.map"), path("theirs.map"), path("merged.png")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(ReadFile(path("ours.map")), oursBytes);
    QVERIFY(!QFileInfo::exists(path("merged.png")));
    // Which file, and why.
    QVERIFY2(run.err.contains(path(names[which]).toUtf8() + ':'), run.err.constData());
    QVERIFY2(run.err.contains("--merge: " + role + " is not a map"), run.err.constData());
    // Exactly two lines: the complaint about the file and the driver's line naming its role.
    QCOMPARE(run.err.count('\n'), 2);
}

void TestRenderMerge::pictureFramesConflicts()
{
    const Cells grass = Filled();
    // Two conflicts, one of them in the last cell of the grid, plus one change on each side alone
    // at (10,10) and (11,10). Those two merge and so must not be framed.
    const Cells ours = Changed(grass, {{3, 2, 5}, {25, 18, 6}, {10, 10, 21}});
    const Cells theirs = Changed(grass, {{3, 2, 7}, {25, 18, 8}, {11, 10, 4}});
    const Cells merged = Changed(ours, {{11, 10, 4}});
    QVERIFY(WriteFile(path("base.map"), EditorBytes(grass)));
    QVERIFY(WriteFile(path("ours.map"), EditorBytes(ours)));
    QVERIFY(WriteFile(path("theirs.map"), EditorBytes(theirs)));
    const RenderRun run = RunRender({"--merge", "--grid", "--scale", "2", path("base.map"),
                                     path("ours.map"), path("theirs.map"), path("merged.png")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(ReadFile(path("ours.map")), EditorBytes(merged));

    // --diff frames exactly the cells that differ: a map differing from the
    // merged one at the two conflicts gives the expected picture.
    QVERIFY(WriteFile(path("other.map"), EditorBytes(Changed(merged, {{3, 2, 0}, {25, 18, 0}}))));
    // Must follow the merge, because ours.map now holds the merged cells that this run compares
    // with other.map.
    const RenderRun diff = RunRender({"--diff", "--grid", "--scale", "2", path("other.map"),
                                      path("ours.map"), path("framed.png")});
    QVERIFY(diff.finished);
    QCOMPARE(diff.exitCode, 1);
    const QImage picture = LoadPng(path("merged.png"));
    QVERIFY(!picture.isNull());
    // 26 columns and 19 rows of 32-pixel tiles at scale 2, which is 1664 by 1216.
    QCOMPARE(picture.size(), QSize(26 * 32 * 2, 19 * 32 * 2));
    QCOMPARE(picture, LoadPng(path("framed.png")));

    // Without conflicts the picture is the plain one of the merged map.
    QVERIFY(WriteFile(path("ours.map"), EditorBytes(Changed(grass, {{1, 1, 2}}))));
    // base.map serves as THEIRS too, so that side has changed nothing and no conflict can arise.
    const RenderRun clean = RunRender(
        {"--merge", path("base.map"), path("ours.map"), path("base.map"), path("clean.png")});
    QVERIFY(clean.finished);
    QCOMPARE(clean.exitCode, 0);
    // Drawn after the merge, so it shows ours.map as the merge left it.
    const RenderRun plain = RunRender({path("ours.map"), path("plain.png")});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(LoadPng(path("clean.png")), LoadPng(path("plain.png")));
}

void TestRenderMerge::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("two maps") << QStringList{"--merge", "b.map", "o.map"}
                              << QByteArray("--merge takes BASE OURS THEIRS and an optional PNG");
    QTest::newRow("five operands")
        << QStringList{"--merge", "b.map", "o.map", "t.map", "p.png", "q.png"}
        << QByteArray("--merge takes BASE OURS THEIRS and an optional PNG");
    QTest::newRow("OURS from standard input")
        << QStringList{"--merge", "b.map", "-", "t.map"}
        << QByteArray("--merge: OURS must be a file, not standard input");
    QTest::newRow("with --diff") << QStringList{"--merge", "--diff", "b.map", "o.map", "t.map"}
                                 << QByteArray("cannot be used together");
}

void TestRenderMerge::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    // Only OURS is created, with known bytes that show whether a refused command line touched it.
    QVERIFY(WriteFile(path("o.map"), EditorBytes(Filled(4))));
    // Runs in the test's directory, so the bare names in the rows refer to files there.
    const RenderRun run = RunRender(args, {}, mDir->path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(ReadFile(path("o.map")), EditorBytes(Filled(4)));
}

// The picture may not be written over any of the three maps, nor under a
// map's name; OURS, replaced by design, stays as it was when it is refused.
void TestRenderMerge::pictureRefused_data()
{
    QTest::addColumn<QString>("png");
    QTest::addColumn<QByteArray>("message");
    // Links give one file two names, so comparing the names alone would not reveal that the
    // picture would land on a map.
    QTest::newRow("over BASE, a hard link")
        << "base.png" << QByteArray("'base.map' and 'base.png' are the same file");
    QTest::newRow("over OURS, a hard link")
        << "ours.png" << QByteArray("'ours.map' and 'ours.png' are the same file");
    QTest::newRow("over THEIRS, a symbolic link")
        << "theirs.png" << QByteArray("'theirs.map' and 'theirs.png' are the same file");
    // The upper-case suffix shows that case does not matter. No such file exists beforehand, so
    // the name alone is the reason for refusal.
    QTest::newRow("a map's name") << "merged.MAP" << QByteArray("'merged.MAP' is a map's name");
}

void TestRenderMerge::pictureRefused()
{
    QFETCH(QString, png);
    QFETCH(QByteArray, message);
    const Cells grass = Filled();
    // Ours and theirs disagree at (2,2), so a merge that went ahead would exit 1; the 2 expected
    // below tells a refusal from a conflict.
    const QByteArray ours = EditorBytes(Changed(grass, {{2, 2, 5}}));
    const QByteArray theirs = EditorBytes(Changed(grass, {{2, 2, 6}}));
    QVERIFY(WriteFile(path("base.map"), EditorBytes(grass)));
    QVERIFY(WriteFile(path("ours.map"), ours));
    QVERIFY(WriteFile(path("theirs.map"), theirs));
    // The links are made for every row, whichever one the row uses, and only after the maps exist,
    // since a hard link needs its target.
    QCOMPARE(::link(QFile::encodeName(path("base.map")), QFile::encodeName(path("base.png"))), 0);
    QCOMPARE(::link(QFile::encodeName(path("ours.map")), QFile::encodeName(path("ours.png"))), 0);
    QVERIFY(QFile::link(path("theirs.map"), path("theirs.png")));
    const RenderRun run =
        RunRender({"--merge", "base.map", "ours.map", "theirs.map", png}, {}, mDir->path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), run.err.constData());
    // Writing through a link would change the map behind it, so all three are read back under
    // their own names.
    QCOMPARE(ReadFile(path("base.map")), EditorBytes(grass));
    QCOMPARE(ReadFile(path("ours.map")), ours);
    QCOMPARE(ReadFile(path("theirs.map")), theirs);
    QVERIFY(!QFileInfo::exists(path("merged.MAP")));
}

// The guiless main creates no GUI application, so the test itself needs no display.
QTEST_GUILESS_MAIN(TestRenderMerge)
#include "tst_rendermerge.moc"
