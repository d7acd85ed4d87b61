/*
 * Makes reading and saving maps fail through real system faults, then checks the message the
 * caller gets and what is left on disk. ReadOutcome() and WriteOutcome() turn one call into a
 * short text, which the tests compare with the expected one. Faults that would cripple the test
 * process itself, such as a private mount, a low descriptor limit or a dropped user id, are set up
 * in a child process; it returns its findings as one string with parts joined by "|". Tests that
 * need rights the machine does not grant are skipped. The last test leaves files aside and checks
 * how memory failures are reported.
 */
#include "childrun.h"
#include "filekit.h"
#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "map/mapfile.h"
#include "scratchdir.h"
#include "testmaps.h"

#include <QtTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <new>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

// The old content throughout. It differs from the saved grid of ones in its fill and has one odd
// cell, so the two cannot be mistaken for each other.
MapGrid Marked()
{
    MapGrid grid;
    grid.FillMap(5);
    grid.SetCell(3, 3, -9);
    return grid;
}

// The text that a successful save by WriteOutcome() leaves. The fill value must stay the same in
// both, and in the grid that tooManyOpenFiles() saves.
std::string NewMapText()
{
    MapGrid grid;
    grid.FillMap(1);
    return MapText(grid);
}

// What a file holds before a save, and must still hold after a failed one.
const std::string OldMap = MapText(Marked());

// What a read gives: its outcome and whether the grid kept its content.
std::string ReadOutcome(const std::string &path)
{
    MapGrid grid = Marked();
    const std::string outcome = Outcome([&] {
        MapGrid target = Marked();
        ReadMapFile(path, target);
        grid = target;
    });
    return outcome + (grid == Marked() ? "" : " (grid changed)");
}

// Saves a grid filled with 1 and gives the outcome as text, so that a test can join it with other
// findings.
std::string WriteOutcome(const std::string &path)
{
    MapGrid grid;
    grid.FillMap(1);
    return Outcome([&] { WriteMapFile(path, grid); });
}

// The steps of an unprivileged user; a child drops to nobody before running them.
std::string AsNobody(const std::function<std::string()> &body)
{
    // Rights given up cannot be taken back, so only the child drops them and the test process
    // stays root for the checks that follow.
    return RunInChild([&]() -> std::string {
        // The order matters: the user id goes last, because after setuid() the process may no
        // longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            return "crash: cannot drop privileges";
        }
        return body();
    });
}

} // namespace

// Each slot that touches files builds its fault in a ScratchDir of its own, so no row depends on
// what an earlier one left.
class TestFileFaults : public QObject
{
    Q_OBJECT

private slots:
    void readFailures_data();
    void readFailures();
    void writeFailures_data();
    void writeFailures();
    void fullDeviceInPlace();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void readOnlyFileSystem();
    void tooManyOpenFiles_data();
    void tooManyOpenFiles();
    void accessDenied_data();
    void accessDenied();
    void memoryFailures_data();
    void memoryFailures();
};

// `kind` is a name inside the scratch folder, except for the empty name and one that begins with a
// slash, which are used as they stand.
void TestFileFaults::readFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("missing file") << "missing" << QByteArray("File not found");
    // The system reports ENOENT both for a missing file and for a missing folder on the way to it.
    // The two rows ask for different messages, so the reader has to tell the cases apart.
    QTest::newRow("missing folder") << "nofolder/x.map" << QByteArray("Invalid filename");
    QTest::newRow("file used as folder") << "plain.map/x.map" << QByteArray("Invalid filename");
    QTest::newRow("folder as the file") << "folder" << QByteArray("File access denied");
    // A plain blocking open of a FIFO waits until a writer comes, and none ever does here, so a
    // reader that just opened it would hang the test.
    QTest::newRow("FIFO, never waited on") << "fifo" << QByteArray("File access denied");
    QTest::newRow("socket") << "socket" << QByteArray("File access denied");
    // Reading this device never reaches an end, so it must be refused by its type and not by its
    // content.
    QTest::newRow("device") << "/dev/zero" << QByteArray("File access denied");
    QTest::newRow("link to a folder") << "folderlink" << QByteArray("File access denied");
    // The link exists but its target does not; the message is that of the target.
    QTest::newRow("dangling link") << "dangling" << QByteArray("File not found");
    QTest::newRow("empty name") << "" << QByteArray("File not found");
    QTest::newRow("link loop") << "loop"
                               << "I/O error " + QByteArray::number(ELOOP);
}

void TestFileFaults::readFailures()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, message);
    ScratchDir dir;
    // Every row gets the full set of files, though it reads only one of them.
    WriteAll(dir.file("plain.map"), OldMap);
    QCOMPARE(::mkdir(dir.file("folder").c_str(), 0755), 0);
    QCOMPARE(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    QCOMPARE(::symlink("folder", dir.file("folderlink").c_str()), 0);
    QCOMPARE(::symlink("nothing", dir.file("dangling").c_str()), 0);
    // A link that names itself, so following it never arrives and the system gives up with ELOOP.
    QCOMPARE(::symlink("loop", dir.file("loop").c_str()), 0);
    // Binding a Unix socket to a path creates the socket's entry in the folder, which is all this
    // test needs of it.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    // The path field of a socket address is short. Strictly smaller leaves room for the closing
    // zero, which comes from the zeroed address because copy() adds none.
    QVERIFY(socketPath.size() < sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const std::string name = kind.toStdString();
    // The empty name must reach the reader as it is; joined to the folder it would name something
    // that exists.
    const std::string path = name.empty() || name[0] == '/' ? name : dir.file(name);
    // The outcome is kept and compared only after the socket is closed, as a failed comparison
    // returns at once.
    const std::string outcome = ReadOutcome(path);
    ::close(sock);
    QCOMPARE(Q(outcome), message);
}

void TestFileFaults::writeFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("missing folder") << "nofolder/x.map" << QByteArray("Invalid filename");
    QTest::newRow("file used as folder") << "plain.map/x.map" << QByteArray("Invalid filename");
    QTest::newRow("folder as the file") << "folder" << QByteArray("File access denied");
    QTest::newRow("folder with a slash") << "folder/" << QByteArray("File access denied");
    // Here the link leads to gone/t.map, so it is the folder of the target that is missing, not
    // just the file.
    QTest::newRow("dangling link into a missing folder")
        << "dangling" << QByteArray("Invalid filename");
    // 300 characters are more than the 255 bytes that common Linux file systems allow in one name.
    QTest::newRow("name too long")
        << QString(300, 'n') << "I/O error " + QByteArray::number(ENAMETOOLONG);
    // Saving calls the empty name invalid, where reading says that the file was not found.
    QTest::newRow("empty name") << "" << QByteArray("Invalid filename");
    QTest::newRow("link loop") << "loop"
                               << "I/O error " + QByteArray::number(ELOOP);
}

// Nothing may appear or change in the folder after any of these.
void TestFileFaults::writeFailures()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, message);
    ScratchDir dir;
    WriteAll(dir.file("plain.map"), OldMap);
    QCOMPARE(::mkdir(dir.file("folder").c_str(), 0755), 0);
    QCOMPARE(::symlink("gone/t.map", dir.file("dangling").c_str()), 0);
    QCOMPARE(::symlink("loop", dir.file("loop").c_str()), 0);
    // Taken after the set-up and before the save, so a temporary file left behind shows as a
    // difference.
    const std::string listing = ListFolder(dir.path());

    const std::string name = kind.toStdString();
    QCOMPARE(Q(WriteOutcome(name.empty() ? name : dir.file(name))), message);
    QCOMPARE(Q(ListFolder(dir.path())), Q(listing));
    // The rows that name the folder itself must not leave anything inside it either.
    QCOMPARE(Q(ListFolder(dir.file("folder"))), QByteArray());
    // Also covers the row that uses this file as if it were a folder.
    QCOMPARE(Q(ReadAll(dir.file("plain.map"))), Q(OldMap));
}

// A private full device: a save that wrongly renamed would only replace this node.
void TestFileFaults::fullDeviceInPlace()
{
    ScratchDir dir;
    const std::string node = dir.file("full");
    // On Linux the device number 1, 7 is that of /dev/full, where every write fails with ENOSPC. A
    // node of the test's own keeps the system's /dev/full out of reach.
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        QSKIP("needs the right to make device nodes (root with CAP_MKNOD)");
    }
    QCOMPARE(Q(WriteOutcome(node)), "I/O error " + QByteArray::number(ENOSPC));
    // Still a character device, and below still with the same number: the save wrote to the node
    // and did not put a regular file in its place.
    QVERIFY(S_ISCHR(StatOf(node).st_mode));
    QCOMPARE(StatOf(node).st_rdev, makedev(1, 7));
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("full"));
}

void TestFileFaults::fullDiskKeepsTheOldFile_data()
{
    // With a second name on the file, a rename would leave link.map with the old map and break the
    // link, so the save has to write in place. The two rows cover both ways of saving.
    QTest::addColumn<bool>("hardLinked");
    QTest::addColumn<QByteArray>("listing");
    QTest::newRow("through a temporary file") << false << QByteArray("filler m.map");
    QTest::newRow("in place, to keep a hard link") << true << QByteArray("filler link.map m.map");
}

// A tiny tmpfs in a private mount namespace fills up during the save of a map that
// needs more room than the old one; the old map must come through untouched (the
// temporary file removed, or the in-place write refused before it begins).
void TestFileFaults::fullDiskKeepsTheOldFile()
{
    QFETCH(bool, hardLinked);
    QFETCH(QByteArray, listing);
    ScratchDir dir;
    const std::string mountPoint = dir.file("small");
    QCOMPARE(::mkdir(mountPoint.c_str(), 0755), 0);
    // INT_MIN has the longest decimal form of an int, 11 characters with its sign, which is what
    // makes this map outgrow the old one.
    MapGrid wide;
    wide.FillMap(INT_MIN); // two pages, where the old map takes one
    // The mount exists only in the child's namespace and goes away with it, so there is nothing to
    // unmount, even after a failure.
    const std::string result = RunInChild([&]() -> std::string {
        // Making every mount private comes before mounting anything. Where the root is shared, the
        // new mount would otherwise spread to the rest of the system.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("vtme-test", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0) {
            // The child can only report this; QSKIP has to run in the test function itself.
            return "skip";
        }
        const std::string map = mountPoint + "/m.map";
        // The old map and its second name must be in place before the filler, which leaves no room
        // for them.
        WriteAll(map, OldMap);
        if (hardLinked && ::link(map.c_str(), (mountPoint + "/link.map").c_str()) != 0) {
            return "cannot make the second link";
        }
        // Fill every block that is left.
        const int filler = ::open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        // Whole blocks go first, then single bytes use up what a partly written block left. Each
        // loop ends when write() fails because the disk is full.
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        while (::write(filler, block.data(), 1) > 0) {
        }
        ::close(filler);
        // The result is looked at here in the child, because the parent does not see this mount
        // and would find an empty folder.
        const std::string outcome = Outcome([&] { WriteMapFile(map, wide); });
        return outcome + "|" + (ReadAll(map) == OldMap ? "same" : "changed") + "|" +
               ListFolder(mountPoint);
    });
    if (result == "skip") {
        QSKIP("needs a private mount namespace with tmpfs (unshare -m), which this machine "
              "refuses");
    }
    // With ENOSPC as 28, the value on Linux, the first row expects "I/O error 28|same|filler
    // m.map".
    QCOMPARE(Q(result), "I/O error " + QByteArray::number(ENOSPC) + "|same|" + listing);
}

// A read-only bind mount in a private mount namespace: both kinds of save fail
// with the system's number and nothing changes; reading still works.
void TestFileFaults::readOnlyFileSystem()
{
    ScratchDir dir;
    const std::string folder = dir.file("ro");
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    const std::string map = folder + "/m.map";
    // Written before the folder becomes read-only, since nothing could be put there afterwards.
    WriteAll(map, OldMap);
    const std::string result = RunInChild([&]() -> std::string {
        // Two mount calls are needed for the folder: Linux ignores the read-only flag when a bind
        // mount is made and honours it only in a remount.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                0) {
            return "skip";
        }
        MapGrid grid;
        // The parts are a save over the present file, a save under a new name, and a read.
        return WriteOutcome(map) + "|" + WriteOutcome(folder + "/new.map") + "|" +
               Outcome([&] { ReadMapFile(map, grid); });
    });
    if (result == "skip") {
        QSKIP("needs a private mount namespace (unshare -m), which this machine refuses");
    }
    const QByteArray readOnly = "I/O error " + QByteArray::number(EROFS);
    QCOMPARE(Q(result), readOnly + "|" + readOnly + "|ok");
    // The bind mount showed the same files that the parent sees here, so any change made by the
    // child would be visible.
    QCOMPARE(Q(ReadAll(map)), Q(OldMap));
    QCOMPARE(Q(ListFolder(folder)), QByteArray("m.map"));
}

void TestFileFaults::tooManyOpenFiles_data()
{
    QTest::addColumn<int>("spare");
    QTest::addColumn<QByteArray>("expected");
    // Saving over a file, saving a new file, reading. With no descriptor left
    // nothing opens and nothing changes. A save holds the file, its folder and
    // the new file at once: with one descriptor left it fails before anything
    // changes, and three are enough. The free numbers are counted, whatever
    // the child inherited (its pipe to this test, what the test's threads
    // had open at the fork), so the rows mean what they say.
    QTest::newRow("no descriptor left")
        << 0 << QByteArray("Too many open files|Too many open files|Too many open files");
    QTest::newRow("one descriptor left")
        << 1 << QByteArray("Too many open files|Too many open files|ok");
    QTest::newRow("three descriptors left") << 3 << QByteArray("ok|ok|ok");
}

// Lowers the descriptor limit in a child so that exactly `spare` more files can be open, then
// tries a save, a new file and a read.
void TestFileFaults::tooManyOpenFiles()
{
    QFETCH(int, spare);
    QFETCH(QByteArray, expected);
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    const std::string fresh = dir.file("new.map");
    WriteAll(map, OldMap);
    const std::string result = RunInChild([&]() -> std::string {
        // The limit below which exactly `spare` descriptor numbers are free.
        int limit = 0;
        // Counts the free numbers from 0 upwards and stops at the free one that already has
        // `spare` free below it. With 0 to 4 open and spare 1, number 5 is counted and the loop
        // stops at 6, so 5 is the only number left to use. Gaps among the open numbers count as
        // free too.
        for (int free = 0;; ++limit) {
            // F_GETFD changes nothing and fails with EBADF exactly when the number is not open.
            if (::fcntl(limit, F_GETFD) == -1 && errno == EBADF) {
                if (free == spare) {
                    break;
                }
                ++free;
            }
        }
        // Keeps the usual limits, so they can be put back after each step.
        rlimit wide{};
        ::getrlimit(RLIMIT_NOFILE, &wide);
        // Only while the step runs: the undefined-behaviour checker needs
        // descriptors of its own the first time it meets an object's type, so
        // every type the steps use is met once before the limit, too.
        const auto limited = [&](const std::function<void()> &step) -> std::string {
            // Only the soft limit goes down. The hard limit stays, because an unprivileged process
            // that lowered it could not raise it again.
            const rlimit narrow{rlim_t(limit), wide.rlim_max};
            if (::setrlimit(RLIMIT_NOFILE, &narrow) != 0) {
                return "crash: setrlimit";
            }
            try {
                step();
                ::setrlimit(RLIMIT_NOFILE, &wide);
                return "ok";
            } catch (const EditorError &error) {
                ::setrlimit(RLIMIT_NOFILE, &wide);
                // The limit is back before the message is copied, so only the step itself runs
                // short of descriptors.
                return error.message();
            }
        };
        MapGrid grid;
        grid.FillMap(1);
        MapGrid warmUp;
        ReadMapFile(map, warmUp);
        // This file does not exist yet, so the call takes the failing path once, with its
        // exception, before the limit is lowered.
        Outcome([&] { ReadMapFile(fresh, warmUp); });
        const std::string save = limited([&] { WriteMapFile(map, grid); });
        const std::string create = limited([&] { WriteMapFile(fresh, grid); });
        // In the row with three descriptors left this reads the map that the first step has just
        // saved.
        const std::string read = limited([&] { ReadMapFile(map, grid); });
        return save + "|" + create + "|" + read;
    });
    QCOMPARE(Q(result), expected);
    // With fewer than three descriptors both saves have failed, so the old text stands and no
    // second file appeared, not even an empty or temporary one.
    if (spare < 3) {
        QCOMPARE(Q(ReadAll(map)), Q(OldMap));
        QCOMPARE(Q(ListFolder(dir.path())), QByteArray("m.map"));
    } else {
        QCOMPARE(Q(ReadAll(map)), Q(NewMapText()));
        QCOMPARE(Q(ReadAll(fresh)), Q(NewMapText()));
        QCOMPARE(Q(ListFolder(dir.path())), QByteArray("m.map new.map"));
    }
}

void TestFileFaults::accessDenied_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("read a file of another user")
        << "read private" << QByteArray("File access denied");
    QTest::newRow("read in a folder it may not enter")
        << "read closed folder" << QByteArray("File access denied");
    // The user owns the folder and could replace the file by a rename, but the file's own
    // read-only mode must still be respected.
    QTest::newRow("save over its read-only file in its own folder")
        << "save read-only" << QByteArray("File access denied|same");
    QTest::newRow("save a new file in a folder it may not write")
        << "save new in locked folder" << QByteArray("File access denied|absent");
    // No temporary file can be made in this folder, so writing into the existing file is the only
    // way to save.
    QTest::newRow("save over its writable file in a locked folder, in place")
        << "save in locked folder" << QByteArray("ok|new|same inode");
    // The folder would allow a rename here, but the new file would then belong to the user who
    // saved. The unchanged inode and owner 0 show that the file itself was written.
    QTest::newRow("save over another user's writable file, in place")
        << "save foreign writable" << QByteArray("ok|new|same inode|owner 0");
    // No copy of a map it cannot read: in place, and nothing left beside it.
    QTest::newRow("save over another user's write-only file, in place, no copy")
        << "save foreign write-only" << QByteArray("ok|same inode|owner 0");
}

// The steps run as nobody (uid 65534) in a forked child; root prepares the files.
void TestFileFaults::accessDenied()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, expected);
    if (geteuid() != 0) {
        QSKIP("needs root, to prepare files for another user and drop to uid 65534 in a child");
    }
    ScratchDir dir;
    // Lets uid 65534 pass through the scratch folder to the three folders inside; otherwise each
    // row would fail for the wrong reason.
    QCOMPARE(::chmod(dir.path().c_str(), 0755), 0);
    const std::string own = dir.file("own");       // nobody's folder
    const std::string locked = dir.file("locked"); // root's folder, open to all but writing
    const std::string closed = dir.file("closed"); // root's folder, closed to others
    QCOMPARE(::mkdir(own.c_str(), 0755), 0);
    QCOMPARE(::chown(own.c_str(), 65534, 65534), 0);
    QCOMPARE(::mkdir(locked.c_str(), 0755), 0);
    QCOMPARE(::mkdir(closed.c_str(), 0700), 0);

    std::string path;
    const std::string k = kind.toStdString();
    if (k == "read private") {
        path = locked + "/private.map";
        // The folder may be entered, so only the file's mode 0600 refuses the read.
        WriteAll(path, OldMap, 0600);
    } else if (k == "read closed folder") {
        path = closed + "/m.map";
        // Here the file is readable by all, and only the folder with mode 0700 stands in the way.
        WriteAll(path, OldMap, 0644);
    } else if (k == "save read-only") {
        path = own + "/ro.map";
        WriteAll(path, OldMap, 0444);
        QCOMPARE(::chown(path.c_str(), 65534, 65534), 0);
    } else if (k == "save new in locked folder") {
        // No file is made: the row checks that none appears.
        path = locked + "/new.map";
    } else if (k == "save in locked folder") {
        path = locked + "/mine.map";
        WriteAll(path, OldMap, 0644);
        QCOMPARE(::chown(path.c_str(), 65534, 65534), 0);
    } else if (k == "save foreign write-only") {
        path = own + "/roots.map";
        // Mode 0222 lets everyone write and nobody but root read.
        WriteAll(path, OldMap, 0222);
    } else {
        path = own + "/roots.map";
        WriteAll(path, OldMap, 0666);
    }
    // A rename brings in another file with another inode, so an equal number afterwards means that
    // the file was written in place.
    const ino_t inode = StatOf(path).st_ino;
    // Both listings are taken before the save and compared by root at the end, so a temporary file
    // left in either folder is noticed.
    const std::string ownBefore = ListFolder(own);
    const std::string lockedBefore = ListFolder(locked);

    const std::string result = AsNobody([&]() -> std::string {
        // True when the name begins with "read": rfind() from position 0 can only match at the
        // start.
        if (k.rfind("read", 0) == 0) {
            return ReadOutcome(path);
        }
        std::string text = WriteOutcome(path);
        if (k == "save foreign write-only") { // unreadable here: root reads it below
            return text + (StatOf(path).st_ino == inode ? "|same inode" : "|new inode") +
                   "|owner " + std::to_string(StatOf(path).st_uid);
        }
        const std::string now = ReadAll(path);
        if (k == "save new in locked folder") {
            // The folder has mode 0755, so this user may look for the name although it cannot
            // create it.
            return text + "|" + (::access(path.c_str(), F_OK) == 0 ? "created" : "absent");
        }
        if (k == "save read-only") {
            return text + "|" + (now == OldMap ? "same" : "changed");
        }
        text += "|" + std::string(now == NewMapText() ? "new" : "wrong content");
        text += StatOf(path).st_ino == inode ? "|same inode" : "|new inode";
        if (k == "save foreign writable") {
            text += "|owner " + std::to_string(StatOf(path).st_uid);
        }
        return text;
    });
    QCOMPARE(Q(result), expected);
    if (k == "save foreign write-only") {
        // Only root can read this file back, so its content is checked here after the child has
        // ended.
        QCOMPARE(Q(ReadAll(path)), Q(NewMapText()));
    }
    QCOMPARE(Q(ListFolder(own)), Q(ownBefore));
    QCOMPARE(Q(ListFolder(locked)), Q(lockedBefore));
}

void TestFileFaults::memoryFailures_data()
{
    QTest::addColumn<int>("thrown");         // 0 none, 1 bad_alloc, 2 length_error, 3 another error
    QTest::addColumn<QByteArray>("message"); // what reaches the caller
    // The 7 is the value the body returns; without a failure it must come through unchanged.
    QTest::newRow("no failure") << 0 << QByteArray("7");
    QTest::newRow("bad_alloc") << 1 << "EditorError I/O error " + QByteArray::number(ENOMEM);
    QTest::newRow("a string past its limit")
        << 2 << "EditorError I/O error " + QByteArray::number(ENOMEM);
    QTest::newRow("another failure passes as it is") << 3 << QByteArray("runtime_error disk");
}

// Memory running out is told as the system failure it is, in one place.
void TestFileFaults::memoryFailures()
{
    QFETCH(int, thrown);
    QFETCH(QByteArray, message);
    QByteArray seen;
    try {
        // The callable throws what the row asks for, and the catch blocks below record what comes
        // out on the caller's side.
        const int value = MemoryFailureAsIoError([&] {
            switch (thrown) {
            case 1:
                throw std::bad_alloc();
            case 2: {
                std::string text;
                // Asking for more than max_size() makes the library throw length_error before it
                // allocates anything, so no real memory is used up.
                text.reserve(text.max_size() + 1);
                return 0;
            }
            case 3:
                throw std::runtime_error("disk");
            }
            return 7;
        });
        seen = QByteArray::number(value);
    } catch (const EditorError &e) {
        // The kind of exception goes in front of its text, so the two kinds cannot pass for each
        // other. Neither block catches bad_alloc or length_error, so one that came through
        // untranslated would leave the slot and fail the test.
        seen = "EditorError " + QByteArray(e.what());
    } catch (const std::runtime_error &e) {
        seen = "runtime_error " + QByteArray(e.what());
    }
    QCOMPARE(seen, message);
}

QTEST_GUILESS_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
