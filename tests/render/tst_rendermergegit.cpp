// vtme-render --merge as git's merge driver, set up as the README shows, in
// scratch repositories with real git: strokes on two branches merge without a
// conflict; one cell painted differently is a conflict git marks, in a map the
// editor opens; a new map on both branches and a non-map under a .map name are
// conflicts that leave OURS as it was.
#include "mergemaps.h"
#include "missingneed.h"
#include "renderrun.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vtme::test;

class TestRenderMergeGit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void strokesMerge_data();
    void strokesMerge();
    void sameCellConflicts();
    void notMapsConflict_data();
    void notMapsConflict();

private:
    struct Git
    {
        int exitCode = -1;
        QByteArray out; // standard output and error together
    };
    Git run(const QStringList &args);
    // Runs git and fails the test unless it exits 0.
    QByteArray git(const QStringList &args, bool *ok);
    bool write(const QString &name, const QByteArray &bytes)
    {
        return WriteFile(mRepo->filePath(name), bytes);
    }
    // main holds base; branch "theirs" commits theirs, main commits ours.
    bool branches(const QByteArray &base, const QByteArray &ours, const QByteArray &theirs,
                  const QString &name = QStringLiteral("m.map"));

    QString mGit;
    std::unique_ptr<QTemporaryDir> mRepo;
};

void TestRenderMergeGit::initTestCase()
{
    mGit = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (mGit.isEmpty()) {
        VTME_SKIP_MISSING("git is not installed (scripts/setup.sh --tests brings it)");
    }
}

TestRenderMergeGit::Git TestRenderMergeGit::run(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = NoDisplayEnvironment();
    // Only the repository's own settings: no user or system configuration.
    env.insert("HOME", mRepo->path());
    env.insert("GIT_CONFIG_NOSYSTEM", "1");
    env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(mRepo->path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(mGit, QStringList{"-c", "core.pager=cat", "-c", "color.ui=false"} + args);
    Git result;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = process.readAll();
    return result;
}

QByteArray TestRenderMergeGit::git(const QStringList &args, bool *ok)
{
    const Git result = run(args);
    *ok = result.exitCode == 0;
    if (!*ok) {
        qWarning() << args << result.out;
    }
    return result.out;
}

void TestRenderMergeGit::init()
{
    if (mGit.isEmpty()) {
        return;
    }
    mRepo = std::make_unique<QTemporaryDir>();
    QVERIFY(mRepo->isValid());
    bool ok = false;
    git({"init", "-q", "-b", "main"}, &ok);
    QVERIFY(ok);
    git({"config", "user.email", "maps@example.org"}, &ok);
    git({"config", "user.name", "Map Maker"}, &ok);
    // The README's lines.
    git({"config", "diff.vtme.textconv", QStringLiteral(VTME_RENDER " --textconv")}, &ok);
    git({"config", "merge.vtme.driver", QStringLiteral(VTME_RENDER " --merge %O %A %B")}, &ok);
    QVERIFY(ok);
    QVERIFY(write(".gitattributes", "*.map diff=vtme merge=vtme\n"));
    git({"add", ".gitattributes"}, &ok);
    git({"commit", "-q", "-m", "attributes"}, &ok);
    QVERIFY(ok);
}

bool TestRenderMergeGit::branches(const QByteArray &base, const QByteArray &ours,
                                  const QByteArray &theirs, const QString &name)
{
    bool ok = true;
    const auto commit = [&](const QByteArray &bytes, const char *message) {
        if (bytes.isNull()) {
            return; // not on this side
        }
        ok = ok && write(name, bytes);
        git({"add", name}, &ok);
        git({"commit", "-q", "-m", message}, &ok);
    };
    commit(base, "base");
    git({"branch", "theirs"}, &ok);
    commit(ours, "ours");
    git({"checkout", "-q", "theirs"}, &ok);
    commit(theirs, "theirs");
    git({"checkout", "-q", "main"}, &ok);
    return ok;
}

void TestRenderMergeGit::strokesMerge_data()
{
    QTest::addColumn<int>("oc");
    QTest::addColumn<int>("or_");
    QTest::addColumn<int>("tc");
    QTest::addColumn<int>("tr");
    QTest::newRow("neighbours of one row") << 5 << 0 << 6 << 0;
    QTest::newRow("far apart") << 0 << 0 << 25 << 18;
}

void TestRenderMergeGit::strokesMerge()
{
    QFETCH(int, oc);
    QFETCH(int, or_);
    QFETCH(int, tc);
    QFETCH(int, tr);
    const Cells base = Filled();
    Cells ours = base;
    At(ours, oc, or_) = 3;
    Cells theirs = base;
    At(theirs, tc, tr) = 4;
    Cells merged = ours;
    At(merged, tc, tr) = 4;
    QVERIFY(branches(EditorBytes(base), EditorBytes(ours), EditorBytes(theirs)));

    const Git merge = run({"merge", "--no-edit", "theirs"});
    QVERIFY2(merge.exitCode == 0, merge.out.constData());
    QCOMPARE(ReadFile(mRepo->filePath("m.map")), EditorBytes(merged));
    bool ok = false;
    const QByteArray status = git({"status", "--porcelain"}, &ok);
    QVERIFY(ok);
    QCOMPARE(status, QByteArray());

    // Both strokes in the history, each as the row that holds it.
    const QByteArray log = git({"log", "-p", "--", "m.map"}, &ok);
    QVERIFY(ok);
    const auto added = [&](const QByteArray &row) {
        for (const QByteArray &line : log.split('\n')) {
            if (line.startsWith('+') && line.endsWith(row)) {
                return true;
            }
        }
        return false;
    };
    QVERIFY2(added(RowText(ours, or_)), log.constData());
    QVERIFY2(added(RowText(theirs, tr)), log.constData());
}

void TestRenderMergeGit::sameCellConflicts()
{
    const Cells base = Filled();
    Cells ours = base;
    Cells theirs = base;
    At(ours, 7, 3) = 2;
    At(theirs, 7, 3) = 5;
    At(ours, 20, 3) = 6;
    At(theirs, 20, 3) = 8;
    At(theirs, 0, 10) = 9; // merges
    QVERIFY(branches(EditorBytes(base), EditorBytes(ours), EditorBytes(theirs)));

    const Git merge = run({"merge", "--no-edit", "theirs"});
    QVERIFY(merge.exitCode > 0);
    bool ok = false;
    QCOMPARE(git({"status", "--porcelain"}, &ok), QByteArray("UU m.map\n"));
    // The driver's list, and no other line of that form.
    QByteArrayList listed;
    const QRegularExpression cell("^\\d+,\\d+: ");
    for (const QByteArray &line : merge.out.split('\n')) {
        if (cell.match(QString::fromUtf8(line)).hasMatch()) {
            listed << line;
        }
    }
    QCOMPARE(listed, (QByteArrayList{"7,3: 1 -> 2 | 5", "20,3: 1 -> 6 | 8"}));

    // No conflict markers: a map the editor opens, ours kept where they disagree.
    Cells merged = ours;
    At(merged, 0, 10) = 9;
    QCOMPARE(ReadFile(mRepo->filePath("m.map")), EditorBytes(merged));
    const RenderRun check = RunRender({"--check", mRepo->filePath("m.map")});
    QCOMPARE(check.exitCode, 0);

    // Resolved as a user would: paint, save, git add, commit.
    At(merged, 7, 3) = 5;
    QVERIFY(write("m.map", EditorBytes(merged)));
    git({"add", "m.map"}, &ok);
    QVERIFY(ok);
    git({"commit", "-q", "--no-edit"}, &ok);
    QVERIFY(ok);
    QCOMPARE(git({"status", "--porcelain"}, &ok), QByteArray());
    QCOMPARE(git({"show", "HEAD:m.map"}, &ok), EditorBytes(merged));
}

void TestRenderMergeGit::notMapsConflict_data()
{
    QTest::addColumn<QByteArray>("base"); // null: the file is new on both sides
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("role");
    QTest::newRow("new map on both sides")
        << QByteArray() << EditorBytes(Filled(2)) << EditorBytes(Filled(3))
        << QByteArray("AA m.map\n") << QByteArray("BASE");
    QTest::newRow("a text under a .map name")
        << QByteArray(".text 0x401000 0x1a2\n") << QByteArray(".text 0x401000 0x1b0\n")
        << QByteArray(".text 0x401000 0x1c4\n") << QByteArray("UU m.map\n") << QByteArray("BASE");
}

void TestRenderMergeGit::notMapsConflict()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, role);
    QVERIFY(branches(base, ours, theirs));

    const Git merge = run({"merge", "--no-edit", "theirs"});
    QVERIFY(merge.exitCode > 0);
    QVERIFY2(merge.out.contains("CONFLICT"), merge.out.constData());
    // The driver's own word for it: nothing merged, and which file was no map.
    QVERIFY2(merge.out.contains("--merge: " + role + " is not a map"), merge.out.constData());
    bool ok = false;
    QCOMPARE(git({"status", "--porcelain"}, &ok), status);
    QCOMPARE(ReadFile(mRepo->filePath("m.map")), ours);
}

QTEST_GUILESS_MAIN(TestRenderMergeGit)
#include "tst_rendermergegit.moc"
