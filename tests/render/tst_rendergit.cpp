// vtme-render --textconv with real git in a scratch repository, set up as the
// README shows: a one-cell change shows as exactly one changed row, and a .map
// file that is no map (a linker map) still diffs as its text.
#include "renderrun.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vtme::test;

namespace {

QByteArray mapFile(int changedValue)
{
    QByteArray bytes;
    for (int k = 0; k < 494; ++k) {
        // Cell (5, 3) is line 3 * 26 + 5 + 1.
        const int value = k == 3 * 26 + 5 ? changedValue : k % 19;
        bytes += ' ' + QByteArray::number(value) + "  \r\n";
    }
    return bytes;
}

// Row r of the text --text gives for mapFile(changedValue).
QByteArray row(int r, int changedValue)
{
    QList<QByteArray> values;
    for (int c = 0; c < 26; ++c) {
        const int k = r * 26 + c;
        values << QByteArray::number(k == 3 * 26 + 5 ? changedValue : k % 19);
    }
    return values.join(' ');
}

const QByteArray LinkerMap = "Memory Configuration\n\nName Origin Length\n"
                             ".text 0x0000000000401000 0x1a2\n*(.text)\n";

} // namespace

class TestRenderGit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textconvDiffsRows();

private:
    // Runs git in the repository; its output, or a failure of the test.
    QByteArray git(const QStringList &args, bool *ok);

    QString mGit;
    QTemporaryDir mRepo;
};

void TestRenderGit::initTestCase()
{
    mGit = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (mGit.isEmpty())
        QSKIP("git is not installed (scripts/setup.sh --tests brings it)");
    QVERIFY(mRepo.isValid());
}

QByteArray TestRenderGit::git(const QStringList &args, bool *ok)
{
    QProcess process;
    QProcessEnvironment env = noDisplayEnvironment();
    // Only the repository's own settings: no user or system configuration.
    env.insert("HOME", mRepo.path());
    env.insert("GIT_CONFIG_NOSYSTEM", "1");
    env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(mRepo.path());
    process.start(mGit, QStringList{"-c", "core.pager=cat", "-c", "color.ui=false"} + args);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    if (!*ok)
        qWarning() << args << process.readAllStandardError();
    return process.readAllStandardOutput();
}

void TestRenderGit::textconvDiffsRows()
{
    bool ok = false;
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(mRepo.filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    };
    git({"init", "-q"}, &ok);
    QVERIFY(ok);
    git({"config", "user.email", "maps@example.org"}, &ok);
    git({"config", "user.name", "Map Maker"}, &ok);
    // The README's set-up; the linker map lies among the maps, so that it meets
    // the textconv too.
    git({"config", "diff.vtme.textconv", QStringLiteral(VTME_RENDER " --textconv")}, &ok);
    QVERIFY(ok);
    QVERIFY(QDir(mRepo.path()).mkdir("maps"));
    QVERIFY(write(".gitattributes", "maps/*.map diff=vtme\n"));
    QVERIFY(write("maps/island.map", mapFile(1)));
    QVERIFY(write("maps/linker.map", LinkerMap));
    git({"add", "."}, &ok);
    git({"commit", "-q", "-m", "maps"}, &ok);
    QVERIFY(ok);

    QVERIFY(write("maps/island.map", mapFile(4)));
    QByteArray changedLinker = LinkerMap;
    changedLinker.replace("0x1a2", "0x1b0");
    QVERIFY(write("maps/linker.map", changedLinker));

    const QByteArray mapDiff = git({"diff", "--", "maps/island.map"}, &ok);
    QVERIFY(ok);
    QByteArrayList removed;
    QByteArrayList added;
    for (const QByteArray &line : mapDiff.split('\n')) {
        if (line.startsWith("-") && !line.startsWith("---"))
            removed << line.mid(1);
        if (line.startsWith("+") && !line.startsWith("+++"))
            added << line.mid(1);
    }
    QCOMPARE(removed, QByteArrayList{row(3, 1)});
    QCOMPARE(added, QByteArrayList{row(3, 4)});
    // The rows around it as context, in the text's own form.
    QVERIFY2(mapDiff.contains(' ' + row(2, 1) + '\n'), mapDiff.constData());

    const QByteArray linkerDiff = git({"diff", "--", "maps/linker.map"}, &ok);
    QVERIFY(ok);
    QVERIFY2(linkerDiff.contains("\n-.text 0x0000000000401000 0x1a2\n"), linkerDiff.constData());
    QVERIFY2(linkerDiff.contains("\n+.text 0x0000000000401000 0x1b0\n"), linkerDiff.constData());

    // git log -p reads committed blobs through the same textconv.
    git({"commit", "-q", "-a", "-m", "one cell"}, &ok);
    QVERIFY(ok);
    const QByteArray log = git({"log", "-p", "--", "maps/island.map"}, &ok);
    QVERIFY(ok);
    QVERIFY(log.contains("\n-" + row(3, 1) + '\n'));
    QVERIFY(log.contains("\n+" + row(3, 4) + '\n'));
}

QTEST_GUILESS_MAIN(TestRenderGit)
#include "tst_rendergit.moc"
