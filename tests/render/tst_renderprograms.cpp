// vtme-render is two programs: the command itself, which links no Qt library,
// and the picture program it runs in its place for a mode that draws. Which
// libraries each mode loads (the dynamic loader's own log), how the picture
// program is found (beside the real program, never on the PATH), and what a
// missing one says.
#include "filekit.h"
#include "renderrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <optional>

using namespace vtme::test;

namespace {

QByteArray MapFile(int seed)
{
    QByteArray bytes;
    for (int k = 0; k < 494; ++k) {
        bytes += ' ' + QByteArray::number((k + seed) % 19) + "  \r\n";
    }
    return bytes;
}

struct LoaderRun
{
    RenderRun run;
    QByteArray log; // what the dynamic loader told of every library it loaded
};

// Runs program with LD_DEBUG=libs, the log in a file of its own so that
// standard error stays the program's.
LoaderRun RunLogged(const QString &program, const QStringList &args, const QString &dir,
                    const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment env = NoDisplayEnvironment();
    env.insert("LD_DEBUG", "libs");
    env.insert("LD_DEBUG_OUTPUT", dir + "/loader");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    process.start(program, args);
    LoaderRun result;
    if (!process.waitForStarted(30000)) {
        return result;
    }
    const qint64 pid = process.processId();
    process.write(input);
    process.closeWriteChannel();
    result.run.finished = process.waitForFinished(60000);
    result.run.exitCode = process.exitCode();
    result.run.out = process.readAllStandardOutput();
    result.run.err = process.readAllStandardError();
    // One file per process id; exec keeps the id, so both programs write the same one.
    const QString logName = QStringLiteral("loader.%1").arg(pid);
    QFile log(QDir(dir).filePath(logName));
    if (log.open(QIODevice::ReadOnly)) {
        result.log = log.readAll();
    }
    QFile::remove(log.fileName());
    return result;
}

// The libraries the loader opened ("calling init: /path/lib.so"), by file name.
QByteArrayList Loaded(const QByteArray &log)
{
    QByteArrayList names;
    for (const QByteArray &line : log.split('\n')) {
        const int at = line.indexOf("calling init: ");
        if (at >= 0) {
            names << line.mid(line.lastIndexOf('/') + 1).trimmed();
        }
    }
    return names;
}

bool AnyQt(const QByteArrayList &names)
{
    for (const QByteArray &name : names) {
        if (name.startsWith("libQt6")) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestRenderPrograms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void textModesLoadNoQt_data();
    void textModesLoadNoQt();
    void picturesComeFromThePictureProgram();
    void pictureProgramFoundFromTheRealPath();
    void missingPictureProgram();

private:
    QString path(const QString &name) const { return mDir->filePath(name); }
    std::optional<QTemporaryDir> mDir;
};

void TestRenderPrograms::init()
{
    mDir.emplace();
    QVERIFY(mDir->isValid());
    QVERIFY(WriteFile(path("a.map"), MapFile(0)));
    QVERIFY(WriteFile(path("b.map"), MapFile(1)));
    QVERIFY(WriteFile(path("notes.txt"), "not a map\n"));
    QVERIFY(WriteFile(path("notes.map"), MapFile(2)));
}

void TestRenderPrograms::textModesLoadNoQt_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("--check") << QStringList{"--check", "a.map", "notes.txt"} << 1;
    QTest::newRow("--text") << QStringList{"--text", "a.map"} << 0;
    QTest::newRow("--textconv of a map") << QStringList{"--textconv", "a.map"} << 0;
    QTest::newRow("--textconv of a text") << QStringList{"--textconv", "notes.txt"} << 0;
    QTest::newRow("--diff without a picture") << QStringList{"--diff", "a.map", "b.map"} << 1;
    QTest::newRow("--check --strict") << QStringList{"--check", "--strict", "a.map"} << 0;
    // Every cell differs on both sides: 494 conflicts, OURS replaced.
    QTest::newRow("--merge without a picture")
        << QStringList{"--merge", "notes.map", "a.map", "b.map"} << 1;
    QTest::newRow("--merge of a non-map")
        << QStringList{"--merge", "notes.txt", "a.map", "b.map"} << 2;
    QTest::newRow("--replace") << QStringList{"--replace", "4=5,5=4", "notes.map"} << 0;
    QTest::newRow("--stats") << QStringList{"--stats", "a.map", "notes.txt"} << 1;
    QTest::newRow("--check --pairs") << QStringList{"--check", "--pairs", "a.map"} << 1;
    QTest::newRow("--help") << QStringList{"--help"} << 0;
    QTest::newRow("-V") << QStringList{"-V"} << 0;
    QTest::newRow("usage error") << QStringList{"--scale", "9", "a.map", "x.png"} << 2;
}

void TestRenderPrograms::textModesLoadNoQt()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const LoaderRun result = RunLogged(QStringLiteral(VTME_RENDER), args, mDir->path());
    QVERIFY(result.run.finished);
    QCOMPARE(result.run.exitCode, exitCode);
    const QByteArrayList names = Loaded(result.log);
    // The log is there and names what a C++ program loads ...
    QVERIFY2(names.contains("libc.so.6"), result.log.left(2000).constData());
    QVERIFY(names.contains("libstdc++.so.6"));
    // ... and no Qt library at all.
    QVERIFY2(!AnyQt(names), names.join(' ').constData());
}

// The same log shows Qt once a picture is asked for, and the picture program
// gets the arguments and the standard streams as they were.
void TestRenderPrograms::picturesComeFromThePictureProgram()
{
    const LoaderRun piped =
        RunLogged(QStringLiteral(VTME_RENDER), {"--scale=2", "-", "-"}, mDir->path(), MapFile(0));
    QVERIFY(piped.run.finished);
    QCOMPARE(piped.run.err, QByteArray());
    QCOMPARE(piped.run.exitCode, 0);
    QCOMPARE(DecodePng(piped.run.out).size(), QSize(2 * 832, 2 * 608));
    QVERIFY2(Loaded(piped.log).contains("libQt6Gui.so.6"), piped.log.left(2000).constData());

    const LoaderRun diff =
        RunLogged(QStringLiteral(VTME_RENDER), {"--diff", "a.map", "b.map", "d.png"}, mDir->path());
    QCOMPARE(diff.run.exitCode, 1);
    QCOMPARE(diff.run.out.count('\n'), 494); // every cell differs
    QVERIFY(!LoadPng(path("d.png")).isNull());
    QVERIFY(AnyQt(Loaded(diff.log)));
}

// A link on the PATH leads to the program; the picture program lies beside
// the real one, whatever folder the link is in.
void TestRenderPrograms::pictureProgramFoundFromTheRealPath()
{
    QVERIFY(QFile::link(QStringLiteral(VTME_RENDER), path("vtme-render")));
    const LoaderRun result = RunLogged(path("vtme-render"), {"a.map", "a.png"}, mDir->path());
    QCOMPARE(result.run.err, QByteArray());
    QCOMPARE(result.run.exitCode, 0);
    QVERIFY(!LoadPng(path("a.png")).isNull());
}

// A copy of the program alone: the text modes work, a picture is a clear error.
void TestRenderPrograms::missingPictureProgram()
{
    QVERIFY(QDir(mDir->path()).mkpath("bin"));
    QVERIFY(QDir(mDir->path()).mkpath("lib/vantrel-map-editor"));
    QVERIFY(QFile::copy(QStringLiteral(VTME_RENDER), path("bin/vtme-render")));
    // A picture program on the PATH is never taken for the missing one.
    QVERIFY(QDir(mDir->path()).mkpath("path"));
    QVERIFY(WriteFile(path("path/vtme-render-pictures"), "#!/bin/sh\necho wrong one\n"));
    QVERIFY(QFile::setPermissions(path("path/vtme-render-pictures"),
                                  QFile::ReadOwner | QFile::ExeOwner));
    QProcess process;
    QProcessEnvironment env = NoDisplayEnvironment();
    env.insert("PATH", path("path") + ":" + env.value("PATH"));
    const auto run = [&](const QStringList &args) {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(mDir->path());
        process.start(path("bin/vtme-render"), args);
        process.waitForFinished(60000);
        return std::make_pair(process.exitCode(), process.readAllStandardError());
    };
    QCOMPARE(run({"--check", "a.map"}), std::make_pair(0, QByteArray()));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("a.map: ok\n"));

    // Named as the program looks for it: the installed layout, from the real program's folder.
    const QByteArray expected = "vtme-render: " + QFile::encodeName(path("bin")) +
                                "/../lib/vantrel-map-editor/vtme-render-pictures: File not "
                                "found; vtme-render needs it to draw pictures.\n";
    QCOMPARE(run({"a.map", "a.png"}), std::make_pair(1, expected));
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QVERIFY(!QFileInfo::exists(path("a.png")));
}

QTEST_GUILESS_MAIN(TestRenderPrograms)
#include "tst_renderprograms.moc"
