/*
 * Runs SaveFile on real files in a scratch folder and checks what becomes of the target. A plain
 * file takes the new content and keeps its mode and owner, while hard-linked files, devices, fifos
 * and mounted files must be written through the object that is already there. A typical case
 * builds the target, saves NewBytes, then compares content, stat data and the folder listing,
 * where a leftover temporary file would show. Cases that need root, device nodes or a private
 * mount namespace are skipped where these are refused.
 */
#include "childrun.h"
#include "filekit.h"
#include "io/editorerror.h"
#include "io/safesave.h"
#include "map/mapfile.h"
#include "scratchdir.h"

#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

// Longer than NewBytes on purpose: a write in place that failed to truncate would leave a tail of
// old bytes and fail the comparison.
const std::string OldBytes = "old content that is longer than the new one\n";
// The CR LF would expose any translation of line ends on the way to the disk.
const std::string NewBytes = "new\r\n";

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesAndKeepsMode_data();
    void replacesAndKeepsMode();
    void newFileTakesTheUmask_data();
    void newFileTakesTheUmask();
    void hardLinkedFileIsWrittenInPlace();
    void symbolicLinkIsFollowed_data();
    void symbolicLinkIsFollowed();
    void ownerIsKept();
    void deviceNodeIsWrittenInPlace();
    void fifoIsWrittenInPlace();
    void fifoWithoutReaderFailsAtOnce();
    void mountedFileIsWrittenInPlace();
};

void TestSaveFile::replacesAndKeepsMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0644") << 0644;
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0755") << 0755;
    // Root may write a read-only file; the plain open lets it, so the save does too.
    QTest::newRow("0444 as root") << 0444;
}

void TestSaveFile::replacesAndKeepsMode()
{
    QFETCH(int, mode);
    if (mode == 0444 && geteuid() != 0) {
        QSKIP("needs root, who may write a read-only file");
    }
    ScratchDir dir;
    const std::string path = dir.file("m.map");
    WriteAll(path, OldBytes, mode_t(mode));
    SaveFile(path, NewBytes);
    QCOMPARE(Q(ReadAll(path)), Q(NewBytes));
    const struct stat st = StatOf(path);
    // The mask drops the file type and keeps the permissions with the setuid, setgid and sticky
    // bits, so a stray special bit fails as well.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("m.map"));
}

void TestSaveFile::newFileTakesTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    // A new file gets 0666 without the bits of the mask: 022 leaves 0644, 077 leaves 0600.
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("077") << 077 << 0600;
    QTest::newRow("002") << 002 << 0664;
    QTest::newRow("000") << 000 << 0666;
}

void TestSaveFile::newFileTakesTheUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    ScratchDir dir;
    const std::string path = dir.file("new.map");
    // The umask belongs to the whole process, so it is put back before the first check can leave
    // the slot. Outcome returns a failure as text, which lets the restoring line run after a
    // failed save too.
    const mode_t old = ::umask(mode_t(mask));
    const std::string outcome = Outcome([&] { SaveFile(path, NewBytes); });
    ::umask(old);
    QCOMPARE(Q(outcome), QByteArray("ok"));
    QCOMPARE(Q(ReadAll(path)), Q(NewBytes));
    QCOMPARE(int(StatOf(path).st_mode & 07777), mode);
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("new.map"));
}

void TestSaveFile::hardLinkedFileIsWrittenInPlace()
{
    ScratchDir dir;
    const std::string path = dir.file("a.map");
    WriteAll(path, OldBytes);
    QCOMPARE(::link(path.c_str(), dir.file("b.map").c_str()), 0);
    // A rename would give a.map a new inode and leave b.map with the old bytes, so both are
    // checked below.
    const ino_t inode = StatOf(path).st_ino;
    SaveFile(path, NewBytes);
    QCOMPARE(Q(ReadAll(path)), Q(NewBytes));
    QCOMPARE(Q(ReadAll(dir.file("b.map"))), Q(NewBytes));
    QCOMPARE(StatOf(path).st_ino, inode);
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("a.map b.map"));
}

void TestSaveFile::symbolicLinkIsFollowed_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute link to a file") << true << false;
    QTest::newRow("relative link to a file") << true << true;
    QTest::newRow("dangling absolute link") << false << false;
    QTest::newRow("dangling relative link") << false << true;
}

// The link stays a link and the file it names gets the content; the temporary
// file is made in the real file's folder, never beside the link.
void TestSaveFile::symbolicLinkIsFollowed()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, relative);
    ScratchDir dir;
    QCOMPARE(::mkdir(dir.file("real").c_str(), 0755), 0);
    QCOMPARE(::mkdir(dir.file("links").c_str(), 0755), 0);
    const std::string target = dir.file("real/t.map");
    if (targetExists) {
        WriteAll(target, OldBytes, 0640);
    }
    // A relative link is resolved from the folder that holds it, here links, hence the step up.
    const std::string linkText = relative ? "../real/t.map" : target;
    const std::string link = dir.file("links/l.map");
    QCOMPARE(::symlink(linkText.c_str(), link.c_str()), 0);
    // A chain of two links ends at the same file.
    const std::string outer = dir.file("links/outer.map");
    QCOMPARE(::symlink("l.map", outer.c_str()), 0);

    SaveFile(outer, NewBytes);
    QCOMPARE(Q(ReadAll(target)), Q(NewBytes));
    // These two checks need StatOf to describe the link itself, as lstat does, and not the file it
    // leads to.
    QVERIFY(S_ISLNK(StatOf(link).st_mode));
    QVERIFY(S_ISLNK(StatOf(outer).st_mode));
    // In the dangling rows the save creates the target, so there is no earlier mode to keep.
    if (targetExists) {
        QCOMPARE(int(StatOf(target).st_mode & 07777), 0640);
    }
    QCOMPARE(Q(ListFolder(dir.file("real"))), QByteArray("t.map"));
    QCOMPARE(Q(ListFolder(dir.file("links"))), QByteArray("l.map outer.map"));
}

void TestSaveFile::ownerIsKept()
{
    if (geteuid() != 0) {
        QSKIP("needs root to give the file to another user");
    }
    ScratchDir dir;
    const std::string path = dir.file("o.map");
    WriteAll(path, OldBytes, 0664);
    // The file now belongs to another user than the one saving, so a replacement whose owner was
    // not set would show up as root's.
    QCOMPARE(::chown(path.c_str(), 65534, 65534), 0);
    SaveFile(path, NewBytes);
    const struct stat st = StatOf(path);
    QCOMPARE(Q(ReadAll(path)), Q(NewBytes));
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));
    // Under a umask of 022 a newly made file would lose the group's write bit, so 0664 shows that
    // the mode was set explicitly.
    QCOMPARE(int(st.st_mode & 07777), 0664);
}

// A private copy of the null device, so that a wrong rename would replace only
// this node and never a system one.
void TestSaveFile::deviceNodeIsWrittenInPlace()
{
    ScratchDir dir;
    const std::string node = dir.file("null");
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        QSKIP("needs the right to make device nodes (root with CAP_MKNOD)");
    }
    SaveFile(node, NewBytes);
    // The null device swallows the bytes and nothing can be read back; the node's type, number and
    // name are what shows it survived.
    const struct stat st = StatOf(node);
    QVERIFY(S_ISCHR(st.st_mode));
    QCOMPARE(st.st_rdev, makedev(1, 3));
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("null"));
}

void TestSaveFile::fifoIsWrittenInPlace()
{
    ScratchDir dir;
    const std::string fifo = dir.file("pipe");
    QCOMPARE(::mkfifo(fifo.c_str(), 0644), 0);
    // The read end must be open before the save, which would otherwise find no reader. O_NONBLOCK
    // lets this open return without waiting for a writer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // The five bytes fit in the pipe's buffer, so the save can finish before anything is read and
    // one thread is enough.
    const std::string outcome = Outcome([&] { SaveFile(fifo, NewBytes); });
    char buffer[64] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    // The checks wait until the reader is closed, since a failing QCOMPARE leaves the slot at
    // once.
    QCOMPARE(Q(outcome), QByteArray("ok"));
    QCOMPARE(QByteArray(buffer, int(got)), Q(NewBytes));
    QVERIFY(S_ISFIFO(StatOf(fifo).st_mode));
}

void TestSaveFile::fifoWithoutReaderFailsAtOnce()
{
    ScratchDir dir;
    const std::string fifo = dir.file("pipe");
    QCOMPARE(::mkfifo(fifo.c_str(), 0644), 0);
    // A blocking open for writing would wait for a reader without end. ENXIO is what a
    // non-blocking one reports when there is none.
    QCOMPARE(Q(Outcome([&] { SaveFile(fifo, NewBytes); })),
             "I/O error " + QByteArray::number(ENXIO));
    QVERIFY(S_ISFIFO(StatOf(fifo).st_mode));
}

// A file with another file mounted over it cannot be renamed over (EBUSY); the
// save then writes through the mount as the plain form does.
void TestSaveFile::mountedFileIsWrittenInPlace()
{
    ScratchDir dir;
    const std::string target = dir.file("target.map");
    const std::string source = dir.file("source.map");
    WriteAll(target, OldBytes);
    WriteAll(source, OldBytes);
    // The mounts are made in a child with its own namespace, so they end with it and the test
    // process never sees them.
    const std::string result = RunInChild([&]() -> std::string {
        // The order matters: first a separate namespace, then private propagation for the whole
        // tree so that no mount travels back to the parent, and only then the bind of source.map
        // over target.map.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return "skip";
        }
        SaveFile(target, NewBytes);
        // Read inside the child, the only place where target.map shows the mounted file.
        return "ok " + ReadAll(target);
    });
    if (result == "skip") {
        QSKIP("needs a private mount namespace (unshare -m), which this machine refuses");
    }
    QCOMPARE(Q(result), Q("ok " + NewBytes));
    QCOMPARE(Q(ReadAll(source)), Q(NewBytes));
    // Outside the child's namespace this name is the covered file, which the save did not reach;
    // the new bytes went to source.map.
    QCOMPARE(Q(ReadAll(target)), Q(OldBytes));
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("source.map target.map"));
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
