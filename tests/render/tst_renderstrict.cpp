// vtme-render --check --strict: every cell whose value has no tile is a line
// FILE:LINE: V has no tile, LINE being the cell's line in the file, and the
// exit status is 1; drawable maps stay "ok", rejected files keep --check's
// message, and --check alone still accepts every map the editor reads.
// --check --pairs: every edge half whose neighbour is not its other half is a
// line FILE:LINE: V at C,R lacks its right (left) half W, in the same order.
#include "mergemaps.h"
#include "renderrun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace vtme::test;

class TestRenderStrict : public QObject
{
    Q_OBJECT

private slots:
    void strictCheck();
    void strictOnlyWithCheck();
    void pairsAsTheArtIntends();
    void pairsOfARandomMap();
};

namespace {

// The six two-cell pieces, left half and right half.
constexpr int Halves[][2] = {{7, 8}, {9, 10}, {12, 13}, {11, 14}, {15, 16}, {17, 18}};

// Grass with a pond's top, a band of grass mounds, one of tongues of ground, a
// ground star (its top corners over its bottom corners) and halves cut by the
// map's edges: every half beside its partner.
Cells DrawnAsIntended()
{
    Cells cells = Filled();
    At(cells, 2, 2) = 7;
    At(cells, 3, 2) = 8;
    for (int c = 4; c < 12; c += 2) {
        At(cells, c, 6) = 9;
        At(cells, c + 1, 6) = 10;
        At(cells, c, 7) = 15;
        At(cells, c + 1, 7) = 16;
    }
    At(cells, 10, 10) = 12;
    At(cells, 11, 10) = 13;
    At(cells, 10, 11) = 11;
    At(cells, 11, 11) = 14;
    At(cells, 14, 12) = 17;
    At(cells, 15, 12) = 18;
    At(cells, 0, 15) = 18;  // its left half beyond the left edge
    At(cells, 25, 15) = 17; // its right half beyond the right edge
    At(cells, 0, 16) = 14;
    At(cells, 25, 18) = 7;
    return cells;
}

} // namespace

void TestRenderStrict::pairsAsTheArtIntends()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Cells cells = DrawnAsIntended();
    QVERIFY(WriteFile(dir.filePath("art.map"), EditorBytes(cells)));
    const RenderRun whole = RunRender({"--check", "--pairs", "art.map"}, {}, dir.path());
    QCOMPARE(whole.exitCode, 0);
    QCOMPARE(whole.out, QByteArray("art.map: ok\n"));

    // One right half of the band painted over with water.
    At(cells, 7, 6) = 2;
    QVERIFY(WriteFile(dir.filePath("cut.map"), EditorBytes(cells)));
    const RenderRun cut = RunRender({"--check", "--pairs", "cut.map", "art.map"}, {}, dir.path());
    QCOMPARE(cut.exitCode, 1);
    QCOMPARE(cut.out, QByteArray("cut.map:163: 9 at 6,6 lacks its right half 10\n"
                                 "art.map: ok\n"));
    QCOMPARE(cut.err, QByteArray());

    // Left halves taken away instead: the right halves say so.
    At(cells, 7, 6) = 10;
    At(cells, 10, 11) = 0;
    At(cells, 14, 12) = 18;
    QVERIFY(WriteFile(dir.filePath("left.map"), EditorBytes(cells)));
    const RenderRun left = RunRender({"--pairs", "--check", "left.map"}, {}, dir.path());
    QCOMPARE(left.exitCode, 1);
    QCOMPARE(left.out, QByteArray("left.map:298: 14 at 11,11 lacks its left half 11\n"
                                  "left.map:327: 18 at 14,12 lacks its left half 17\n"
                                  "left.map:328: 18 at 15,12 lacks its left half 17\n"));

    // Without --pairs the same map is fine; --pairs only with --check.
    QCOMPARE(RunRender({"--check", "left.map"}, {}, dir.path()).exitCode, 0);
    const RenderRun alone = RunRender({"--text", "--pairs", "left.map"}, {}, dir.path());
    QCOMPARE(alone.exitCode, 2);
    QVERIFY2(alone.err.contains("--pairs works only with --check"), alone.err.constData());
}

// A random map of every tile and a few values without one: the lines of
// --strict and --pairs together are the ones a count made here finds, cell by
// cell in the file's order.
void TestRenderStrict::pairsOfARandomMap()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::mt19937 random(4);
    for (int round = 0; round < 4; ++round) {
        Cells cells = Filled();
        for (int &value : cells) {
            value = random() % 30 == 0 ? 19 + int(random() % 3) : int(random() % 19);
        }
        const QString name = QString("r%1.map").arg(round);
        QVERIFY(WriteFile(dir.filePath(name), EditorBytes(cells)));
        QByteArray pairs;
        QByteArray both;
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Cols; ++c) {
                const int v = At(cells, c, r);
                const QByteArray line =
                    name.toLatin1() + ':' + QByteArray::number(r * Cols + c + 1);
                if (v > 18) {
                    both += line + ": " + QByteArray::number(v) + " has no tile\n";
                }
                for (const auto &half : Halves) {
                    QByteArray lack;
                    if (v == half[0] && c < Cols - 1 && At(cells, c + 1, r) != half[1]) {
                        lack = "right half " + QByteArray::number(half[1]);
                    }
                    if (v == half[1] && c > 0 && At(cells, c - 1, r) != half[0]) {
                        lack = "left half " + QByteArray::number(half[0]);
                    }
                    if (!lack.isEmpty()) {
                        const QByteArray text = line + ": " + QByteArray::number(v) + " at " +
                                                QByteArray::number(c) + ',' +
                                                QByteArray::number(r) + " lacks its " + lack + '\n';
                        pairs += text;
                        both += text;
                    }
                }
            }
        }
        QVERIFY(!pairs.isEmpty());
        const RenderRun run = RunRender({"--check", "--pairs", name}, {}, dir.path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, pairs);
        const RenderRun strict =
            RunRender({"--check", "--strict", "--pairs", name}, {}, dir.path());
        QCOMPARE(strict.exitCode, 1);
        QCOMPARE(strict.out, both);
    }
}

void TestRenderStrict::strictCheck()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Cells odd = Filled();
    At(odd, 9, 0) = 19;            // line 10
    At(odd, 0, 1) = -1;            // line 27
    At(odd, 25, 18) = -2147483648; // line 494
    At(odd, 18, 5) = 18;           // the last tile: drawable
    At(odd, 3, 3) = 0;             // the first tile
    QVERIFY(WriteFile(dir.filePath("s.map"), EditorBytes(odd)));
    QVERIFY(WriteFile(dir.filePath("good.map"), EditorBytes(Filled(18))));
    QVERIFY(WriteFile(dir.filePath("bad.map"), "no map\n"));

    const RenderRun strict =
        RunRender({"--check", "--strict", "good.map", "s.map", "bad.map"}, {}, dir.path());
    QVERIFY(strict.finished);
    QCOMPARE(strict.exitCode, 1);
    QCOMPARE(strict.out, QByteArray("good.map: ok\n"
                                    "s.map:10: 19 has no tile\n"
                                    "s.map:27: -1 has no tile\n"
                                    "s.map:494: -2147483648 has no tile\n"
                                    "bad.map:1: 'no map' is not a valid integer value.\n"));
    QCOMPARE(strict.err, QByteArray());

    // Alone, without a rejected file beside it, it still fails.
    const RenderRun alone = RunRender({"--check", "--strict", "s.map"}, {}, dir.path());
    QCOMPARE(alone.exitCode, 1);
    QCOMPARE(alone.out.count('\n'), 3);

    const RenderRun drawable = RunRender({"--strict", "--check", "good.map"}, {}, dir.path());
    QCOMPARE(drawable.exitCode, 0);
    QCOMPARE(drawable.out, QByteArray("good.map: ok\n"));

    const RenderRun plain = RunRender({"--check", "s.map"}, {}, dir.path());
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.out, QByteArray("s.map: ok\n"));
}

void TestRenderStrict::strictOnlyWithCheck()
{
    for (const QStringList &args :
         {QStringList{"--strict", "m.map", "m.png"}, QStringList{"--text", "--strict", "m.map"}}) {
        const RenderRun run = RunRender(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("--strict works only with --check"), run.err.constData());
    }
}

QTEST_GUILESS_MAIN(TestRenderStrict)
#include "tst_renderstrict.moc"
