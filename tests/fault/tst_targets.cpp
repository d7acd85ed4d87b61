// Where a save's path leads: the kernel follows links as a plain open does (a
// magic link to a pipe, a link another user planted in a sticky shared folder),
// a FIFO whose reader stopped reading holds the editor for a second at most, and
// a folder sync that fails after the new map is in place is reported.

#include "faultkit.h"
#include "io/danglinglink.h"
#include "io/editorerror.h"
#include "map/mapfile.h"
#include "syscallfaults.h"
#include "watchdog.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

constexpr uid_t Nobody = 65534;

bool BecomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
           ::setresuid(Nobody, Nobody, Nobody) == 0;
}

// The message, NUL bytes and all, or "ok".
std::string SaveOutcome(const std::string &path, const MapGrid &grid)
{
    try {
        WriteMapFile(path, grid);
        return "ok";
    } catch (const EditorError &error) {
        return error.message();
    }
}

// What a plain open for writing of path by this process meets.
std::string PlainOpen(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return "errno " + std::to_string(errno);
    }
    ::close(fd);
    return "ok";
}

} // namespace

class TestTargets : public QObject
{
    Q_OBJECT

private slots:
    void magicLinkToAPipe();
    void linkPlantedInASharedFolder_data();
    void linkPlantedInASharedFolder();
    void danglingLinkUnderTheRule_data();
    void danglingLinkUnderTheRule();
    void stalledFifo();
    void readerQuitsMidWrite();
    void folderSyncFailsAfterTheRename();
};

// /proc/self/fd/N of a pipe is a link the kernel follows to the pipe itself: the
// map goes through it as through any pipe.
void TestTargets::magicLinkToAPipe()
{
    // The map fits the pipe: nothing here may wait.
    const Watchdog watchdog(5, "magicLinkToAPipe");
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    const MapGrid grid = faultkit::Numbered(5);
    const std::string outcome = SaveOutcome("/proc/self/fd/" + std::to_string(ends[1]), grid);
    ::close(ends[1]);
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, std::size_t(n));
    }
    ::close(ends[0]);
    QCOMPARE(Q(outcome), QByteArray("ok"));
    QCOMPARE(Q(got), Q(MapText(grid)));
}

void TestTargets::linkPlantedInASharedFolder_data()
{
    QTest::addColumn<bool>("saverIsNobody");
    // Root saves through uid 65534's link to root's own map; uid 65534 saves
    // through it to a map it may not write.
    QTest::newRow("root saves through another user's link") << false;
    QTest::newRow("uid 65534 saves through its own link to root's map") << true;
}

// A link in a folder of mode 1777 that uid 65534 planted, pointing at a map of
// root's. Save must succeed or fail exactly as a plain open for writing of the
// same path by the same user does, whatever fs.protected_symlinks holds; and a
// refused save leaves the map as it was.
void TestTargets::linkPlantedInASharedFolder()
{
    QFETCH(bool, saverIsNobody);
    if (::geteuid() != 0) {
        QSKIP("needs root to act as two users (root and uid 65534)");
    }
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/shared-XXXXXX");
    QVERIFY(dir.isValid());
    const std::string base = QFile::encodeName(dir.path()).toStdString();
    const std::string shared = base + "/shared";
    const std::string victim = base + "/victim.map";
    const std::string link = shared + "/planted.map";
    QCOMPARE(::chmod(base.c_str(), 0755), 0);
    QCOMPARE(::mkdir(shared.c_str(), 0755), 0);
    QCOMPARE(::chmod(shared.c_str(), 01777), 0);
    const std::string oldText = MapText(faultkit::Filled(2));
    WriteAll(victim, oldText, 0644);
    QCOMPARE(Q(RunInChild([&]() -> std::string {
                 if (!BecomeNobody())
                     return "cannot become uid 65534";
                 return ::symlink(victim.c_str(), link.c_str()) == 0 ? "ok" : "symlink failed";
             })),
             QByteArray("ok"));

    const MapGrid grid = faultkit::Numbered(40);
    const std::string result = RunInChild([&]() -> std::string {
        if (saverIsNobody && !BecomeNobody()) {
            return "cannot become uid 65534";
        }
        const std::string plain = PlainOpen(link);
        return plain + "|" + SaveOutcome(link, grid);
    });
    const QList<QByteArray> parts = Q(result).split('|');
    QCOMPARE(parts.size(), 2);
    qInfo("fs.protected_symlinks here: %s; a plain open gives %s",
          Q(ReadAll("/proc/sys/fs/protected_symlinks")).trimmed().constData(),
          parts[0].constData());
    if (parts[0] == "ok") {
        QCOMPARE(parts[1], QByteArray("ok"));
        QCOMPARE(Q(ReadAll(victim)), Q(MapText(grid)));
    } else {
        QCOMPARE(parts[0], "errno " + QByteArray::number(EACCES));
        QCOMPARE(parts[1], QByteArray("File access denied"));
        QCOMPARE(Q(ReadAll(victim)), Q(oldText));
    }
    // The link stays a link, and nothing else appears in either folder.
    QVERIFY(S_ISLNK(StatOf(link).st_mode));
    QCOMPARE(Q(ListFolder(shared)), QByteArray("planted.map"));
    QCOMPARE(Q(ListFolder(base)), QByteArray("shared victim.map"));
}

void TestTargets::danglingLinkUnderTheRule_data()
{
    QTest::addColumn<int>("setting"); // fs.protected_symlinks as given to the rule
    QTest::addColumn<uid_t>("linkOwner");
    QTest::addColumn<mode_t>("folderMode");
    QTest::addColumn<uid_t>("folderOwner");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link in a sticky shared folder")
        << 1 << Nobody << mode_t(01777) << uid_t(0) << false;
    QTest::newRow("the same, the rule off") << 0 << Nobody << mode_t(01777) << uid_t(0) << true;
    QTest::newRow("the follower's own link") << 1 << uid_t(0) << mode_t(01777) << uid_t(0) << true;
    QTest::newRow("the folder owner's link") << 1 << Nobody << mode_t(01777) << Nobody << true;
    QTest::newRow("a folder that is not sticky") << 1 << Nobody << mode_t(0777) << uid_t(0) << true;
    QTest::newRow("a folder others may not write")
        << 1 << Nobody << mode_t(01755) << uid_t(0) << true;
}

// The rule of fs.protected_symlinks that a save follows for a link whose
// target does not exist yet (the kernel cannot be asked), given its setting
// by the test, so that it shows whatever the machine's setting is.
void TestTargets::danglingLinkUnderTheRule()
{
    QFETCH(int, setting);
    QFETCH(uid_t, linkOwner);
    QFETCH(mode_t, folderMode);
    QFETCH(uid_t, folderOwner);
    QFETCH(bool, followed);
    if (::geteuid() != 0) {
        QSKIP("needs root to give a link to uid 65534");
    }
    ScratchDir dir;
    const std::string shared = dir.file("shared");
    const std::string link = shared + "/planted.map";
    const std::string target = dir.file("new.map");
    QCOMPARE(::mkdir(shared.c_str(), 0755), 0);
    QCOMPARE(::chown(shared.c_str(), folderOwner, folderOwner), 0);
    QCOMPARE(::chmod(shared.c_str(), folderMode), 0);
    QCOMPARE(::symlink(target.c_str(), link.c_str()), 0);
    QCOMPARE(::lchown(link.c_str(), linkOwner, linkOwner), 0);
    const std::string outcome =
        Outcome([&] { QCOMPARE(FollowDanglingLink(link, setting), target); });
    QCOMPARE(Q(outcome), followed ? QByteArray("ok") : QByteArray("File access denied"));
}

// A reader that opened the FIFO and never reads: a save that finds room in the
// pipe goes through; once the pipe is full each save gives up after about a
// second with "I/O error 11", and the next save still returns; once the reader
// has taken the bytes, saving works again. The pipe is filled by hand, so only
// two saves wait. The watchdog ends the test if one hangs.
void TestTargets::stalledFifo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string fifo = QFile::encodeName(dir.filePath("out.map")).toStdString();
    QCOMPARE(::mkfifo(fifo.c_str(), 0644), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(filler >= 0);
    const MapGrid grid = faultkit::Filled(3);
    const auto fill = [&] {
        const std::string block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        while (::write(filler, "x", 1) > 0) {
        }
        return errno == EAGAIN;
    };
    const auto drain = [&] {
        char block[4096];
        std::size_t taken = 0;
        for (ssize_t got; (got = ::read(reader, block, sizeof block)) > 0;) {
            taken += std::size_t(got);
        }
        return taken;
    };
    // Each save waits a second at most: a few seconds bound each one.
    const auto boundedSave = [&](const char *what) {
        const Watchdog watchdog(5, what);
        return QString::fromStdString(SaveOutcome(fifo, grid));
    };
    QStringList outcomes;
    outcomes << boundedSave("stalledFifo, the save with room in the pipe");
    QCOMPARE(drain(), std::size_t(2964));
    QVERIFY(fill());
    outcomes << boundedSave("stalledFifo, the first save into a full pipe");
    outcomes << boundedSave("stalledFifo, the second save into a full pipe");
    drain();
    outcomes << boundedSave("stalledFifo, the save after the reader took the bytes");
    QCOMPARE(drain(), std::size_t(2964));
    ::close(filler);
    ::close(reader);
    QCOMPARE(outcomes, QStringList({"ok", "I/O error 11", "I/O error 11", "ok"}));
}

// A reader that quits while the map is on its way through a FIFO (the pipe
// holds 4 KiB, the map 7,904 bytes): the save fails with "I/O error 32" and
// the saver lives on: SIGPIPE was held back, and the one raised meanwhile is
// taken out before the old mask returns (else it would end the child there).
// Every wait is bounded; a hung save is ended by the child's own watchdog.
void TestTargets::readerQuitsMidWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string fifo = QFile::encodeName(dir.filePath("out.map")).toStdString();
    QCOMPARE(::mkfifo(fifo.c_str(), 0644), 0);
    const MapGrid grid = faultkit::Filled(-2147483647 - 1);
    QCOMPARE(MapText(grid).size(), std::size_t(7904));
    const std::string result = RunInChild([&]() -> std::string {
        const Watchdog watchdog(5, "readerQuitsMidWrite");
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader < 0 || ::fcntl(reader, F_SETPIPE_SZ, 4096) != 4096) {
            return "no reader with a 4 KiB pipe";
        }
        std::string seen = "the reader saw no bytes";
        std::thread quitter([&] {
            pollfd wait{reader, POLLIN, 0};
            if (::poll(&wait, 1, 5000) == 1) {
                seen = "the reader saw bytes";
            }
            ::close(reader);
        });
        const std::string outcome = SaveOutcome(fifo, grid);
        quitter.join();
        return seen + "|" + outcome;
    });
    QCOMPARE(Q(result), "the reader saw bytes|I/O error " + QByteArray::number(EPIPE));
}

// The new map is renamed into place, then the folder's sync fails: the save
// reports "I/O error 5", and the map already holds the new content. The child
// fails fsync of the one descriptor the folder will get.
void TestTargets::folderSyncFailsAfterTheRename()
{
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    WriteAll(map, MapText(faultkit::Filled(1)));
    const MapGrid grid = faultkit::Numbered(9);
    const std::string result = RunInChild([&]() -> std::string {
        // The save opens the map, then its folder, then the new file: the
        // folder takes the second free descriptor number.
        const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int second = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(first);
        ::close(second);
        if (first < 0 || second < 0 || !FailFsyncOf(second)) {
            return "skip";
        }
        return SaveOutcome(map, grid);
    });
    if (result == "skip") {
        QSKIP("cannot install a seccomp filter in a child process here");
    }
    QCOMPARE(Q(result), "I/O error " + QByteArray::number(EIO));
    QCOMPARE(Q(ReadAll(map)), Q(MapText(grid)));
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("m.map"));
}

QTEST_GUILESS_MAIN(TestTargets)
#include "tst_targets.moc"
