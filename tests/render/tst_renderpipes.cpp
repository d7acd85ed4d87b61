// Maps from pipes given by name: bash's process substitution (<(...), which
// passes /dev/fd/N) and a named FIFO, read as standard input is read wherever
// vtme-render reads a map; an input that is written back, or whose neighbours
// are looked up, stays a regular file.
#include <QtTest>

#include "filekit.h"
#include "renderrun.h"
#include "testmaps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

// b.map is a.map with cells (3,2) and (25,18) changed.
MapGrid Changed()
{
    MapGrid map = PatternMap(0);
    map.SetCell(3, 2, 7);
    map.SetCell(25, 18, -9);
    return map;
}

// A merge: THEIRS changes one cell that OURS leaves alone.
MapGrid Theirs()
{
    MapGrid map = PatternMap(0);
    map.SetCell(10, 10, 4);
    return map;
}

} // namespace

class TestRenderPipes : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // A folder of its own for one run, holding the maps.
    QString freshFolder(const QString &name)
    {
        const QString folder = mDir.filePath(name);
        if (!QDir().mkpath(folder)) {
            return {};
        }
        const auto put = [&](const char *file, const MapGrid &map) {
            WriteAll((folder + '/' + file).toStdString(), MapText(map));
        };
        put("a.map", PatternMap(0));
        put("b.map", Changed());
        put("base.map", PatternMap(0));
        put("ours.map", PatternMap(0));
        put("theirs.map", Theirs());
        WriteAll((folder + "/bad.map").toStdString(), "1\nabc\n");
        return folder;
    }

    // Runs a bash command line in folder, with the program as $R.
    static RenderRun runBash(const QString &folder, const QString &line)
    {
        QProcess process;
        QProcessEnvironment env = NoDisplayEnvironment();
        env.insert("R", QStringLiteral(VTME_RENDER));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start("bash", {"-c", line});
        RenderRun run;
        process.closeWriteChannel();
        run.finished =
            process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
        run.exitCode = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

private slots:
    void initTestCase() { QVERIFY(mDir.isValid()); }

    // Each command line with pipes against the same line with the files
    // themselves: the same status, output and written file.
    void processSubstitution_data()
    {
        QTest::addColumn<QString>("piped");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("written"); // a file both write, or empty

        QTest::newRow("--diff OLD from a pipe") << "$R --diff <(cat a.map) b.map"
                                                << "$R --diff a.map b.map" << 1 << "";
        QTest::newRow("--diff NEW from a pipe") << "$R --diff a.map <(cat b.map)"
                                                << "$R --diff a.map b.map" << 1 << "";
        QTest::newRow("--diff, both from pipes") << "$R --diff <(cat a.map) <(cat b.map)"
                                                 << "$R --diff a.map b.map" << 1 << "";
        QTest::newRow("--diff with a picture") << "$R --diff <(cat a.map) <(cat b.map) d.png"
                                               << "$R --diff a.map b.map d.png" << 1 << "d.png";
        QTest::newRow("--text") << "$R --text <(cat b.map)"
                                << "$R --text b.map" << 0 << "";
        QTest::newRow("--textconv") << "$R --textconv <(cat b.map)"
                                    << "$R --textconv b.map" << 0 << "";
        QTest::newRow("--merge BASE and THEIRS from pipes")
            << "$R --merge <(cat base.map) ours.map <(cat theirs.map)"
            << "$R --merge base.map ours.map theirs.map" << 0 << "ours.map";
        QTest::newRow("a picture") << "$R <(cat b.map) out.png"
                                   << "$R b.map out.png" << 0 << "out.png";
        // Each line names the map: the pipe's name is written as the file's.
        QTest::newRow("--stats")
            << "set -o pipefail; $R --stats <(cat b.map) | sed -E 's|^/dev/fd/[0-9]+:|b.map:|'"
            << "$R --stats b.map" << 0 << "";
        QTest::newRow("--export") << "$R --export tmx <(cat b.map) out.tmx"
                                  << "$R --export tmx b.map out.tmx" << 0 << "out.tmx";
    }
    void processSubstitution()
    {
        QFETCH(QString, piped);
        QFETCH(QString, plain);
        QFETCH(int, status);
        QFETCH(QString, written);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        const QString pipedFolder = freshFolder(row + " piped");
        const QString plainFolder = freshFolder(row + " plain");
        QVERIFY(!pipedFolder.isEmpty() && !plainFolder.isEmpty());

        const RenderRun fromFiles = runBash(plainFolder, plain);
        QVERIFY(fromFiles.finished);
        QCOMPARE(fromFiles.exitCode, status);
        const RenderRun fromPipes = runBash(pipedFolder, piped);
        QVERIFY(fromPipes.finished);
        QCOMPARE(fromPipes.err, fromFiles.err);
        QCOMPARE(fromPipes.exitCode, status);
        QCOMPARE(fromPipes.out, fromFiles.out);
        if (!written.isEmpty()) {
            const QByteArray expected = ReadFile(plainFolder + '/' + written);
            QVERIFY(!expected.isEmpty());
            QCOMPARE(ReadFile(pipedFolder + '/' + written), expected);
        }
    }

    // What a pipe brings is checked as a file's lines are, and what must stay a
    // file refuses a pipe with the file's own message.
    void refusedAndRejected_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // in standard error, "/dev/fd/N" as "PIPE"

        QTest::newRow("a rejected line names the pipe and the line")
            << "$R --text <(cat bad.map)" << 1
            << "vtme-render: PIPE:2: 'abc' is not a valid integer value.";
        QTest::newRow("--check: the pipe's verdict")
            << "$R --check <(cat bad.map) a.map" << 1 << "";
        QTest::newRow("--merge OURS from a pipe")
            << "$R --merge base.map <(cat ours.map) theirs.map" << 2
            << "vtme-render: PIPE: File access denied.";
        QTest::newRow("--replace of a pipe")
            << "$R --replace 4=5 <(cat a.map)" << 1 << "vtme-render: PIPE: File access denied.";
        QTest::newRow("--import from a pipe")
            << "$R --export tmx a.map t.tmx && $R --import <(cat t.tmx) new.map" << 1
            << "not a regular file";
    }
    void refusedAndRejected()
    {
        QFETCH(QString, line);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString folder = freshFolder(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!folder.isEmpty());
        const QByteArray ours = ReadFile(folder + "/ours.map");

        const RenderRun run = runBash(folder, line);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, status);
        QString err = QString::fromUtf8(run.err);
        err.replace(QRegularExpression("/(dev|proc/self)/fd/[0-9]+"), "PIPE");
        QVERIFY2(err.contains(message), qPrintable(err));
        QCOMPARE(ReadFile(folder + "/ours.map"), ours);
        QVERIFY(!QFile::exists(folder + "/new.map"));
        if (QByteArray(QTest::currentDataTag()).startsWith("--check")) {
            QString out = QString::fromUtf8(run.out);
            out.replace(QRegularExpression("/(dev|proc/self)/fd/[0-9]+"), "PIPE");
            QCOMPARE(out, QString("PIPE:2: 'abc' is not a valid integer value.\na.map: ok\n"));
        }
    }

    // A named FIFO nobody writes yet: vtme-render waits in the open, as it waits
    // on standard input, and reads the map once a writer comes.
    void namedFifoWaitsForItsWriter()
    {
        const QString folder = freshFolder("fifo");
        QVERIFY(!folder.isEmpty());
        const std::string fifo = (folder + "/old.fifo").toStdString();
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);

        QProcess process;
        process.setProcessEnvironment(NoDisplayEnvironment());
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(VTME_RENDER), {"--diff", "old.fifo", "b.map"});
        QVERIFY(process.waitForStarted());
        // Blocked opening the FIFO until a writer comes: the kernel says where it
        // sleeps (wait_for_partner, in fifo_open).
        const QString wchan = QString("/proc/%1/wchan").arg(process.processId());
        QDeadlineTimer deadline(30000);
        QByteArray where;
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            where = ReadFile(wchan);
            if (where == "wait_for_partner") {
                break;
            }
            QTest::qWait(20);
        }
        QVERIFY2(where == "wait_for_partner", where.constData());
        QCOMPARE(process.state(), QProcess::Running);

        const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        QVERIFY(writer >= 0);
        const std::string bytes = MapText(PatternMap(0));
        QCOMPARE(::write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(writer);

        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("3,2: 12 -> 7\n25,18: -1 -> -9\n"));
    }
};

QTEST_GUILESS_MAIN(TestRenderPipes)
#include "tst_renderpipes.moc"
