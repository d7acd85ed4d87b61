// vtme-render --check --strict: every cell whose value has no tile is a line
// FILE:LINE: V has no tile, LINE being the cell's line in the file, and the
// exit status is 1; drawable maps stay "ok", rejected files keep --check's
// message, and --check alone still accepts every map the editor reads.
#include "mergemaps.h"
#include "renderrun.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vtme::test;

class TestRenderStrict : public QObject
{
    Q_OBJECT

private slots:
    void strictCheck();
    void strictOnlyWithCheck();
};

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
