// ReplaceInFolder on file systems with and without unnamed files (O_TMPFILE),
// with every sync passing, the new file's failing and the folder's failing: the
// name holds the old bytes until the new ones are on disk, and no hidden file
// is ever left beside it.

#include "childrun.h"
#include "filekit.h"
#include "io/replacefile.h"
#include "scratchdir.h"
#include "syscallfaults.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

// The descriptor the next open gets: the lowest one free.
int NextDescriptor()
{
    const int fd = ::dup(STDIN_FILENO);
    ::close(fd);
    return fd;
}

} // namespace

class TestReplaceFile : public QObject
{
    Q_OBJECT

private slots:
    void replaced_data();
    void replaced();
};

void TestReplaceFile::replaced_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("outcome");
    QTest::addColumn<QByteArray>("bytes");
    for (const bool unnamed : {true, false}) {
        const char *kind = unnamed ? "unnamed file" : "hidden name";
        QTest::addRow("%s, every sync passes", kind)
            << unnamed << "none" << QByteArray("ok") << QByteArray("new");
        // Before the rename: the old bytes stay.
        QTest::addRow("%s, the file's sync fails", kind)
            << unnamed << "file" << QByteArray("I/O error 5") << QByteArray("old");
        // After the rename: the new file is in place, and the failure is told.
        QTest::addRow("%s, the folder's sync fails", kind)
            << unnamed << "folder" << QByteArray("I/O error 5") << QByteArray("new");
    }
}

void TestReplaceFile::replaced()
{
    QFETCH(bool, unnamed);
    QFETCH(QString, fault);
    QFETCH(QByteArray, outcome);
    QFETCH(QByteArray, bytes);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    WriteAll(dir.file("a.tmx"), "old", 0600);
    const std::string result = RunInChild([&]() -> std::string {
        if (!unnamed && !RefuseUnnamedFiles()) {
            return "skip";
        }
        // The folder is opened first, the new file next.
        const int folder = NextDescriptor();
        if ((fault == "file" && !FailEveryFsync()) || (fault == "folder" && !FailFsyncOf(folder))) {
            return "skip";
        }
        return Outcome([&] { ReplaceInFolder(dir.path(), "a.tmx", "new"); });
    });
    if (result == "skip") {
        QSKIP("cannot install a seccomp filter in a child process here");
    }
    QCOMPARE(Q(result), outcome);
    QCOMPARE(Q(ReadAll(dir.file("a.tmx"))), bytes);
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("a.tmx"));
    // The user's own file keeps its rights.
    QCOMPARE(StatOf(dir.file("a.tmx")).st_mode & 07777, mode_t(0600));
}

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "tst_replacefile.moc"
