// The copy of the old map that an in-place save keeps while it overwrites a
// hard-linked map: it goes under the first free name of its row and touches
// nothing that is there already, never takes the map's own name, outlives every
// later save, belongs to the map's owner, keeps the map's holes, and a failed
// save's error box names it. Writes to the map are torn by a hook (as a failing
// disk tears them) so that the copy stays where a crash would leave it.

#include "app/mainfrm.h"
#include "faulthooks.h"
#include "faultkit.h"
#include "io/backupname.h"
#include "io/editorerror.h"
#include "map/mapfile.h"
#include "syscallfaults.h"
#include "windowharness.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

constexpr uid_t Nobody = 65534;
constexpr std::size_t TearAfter = 1500;

const std::string OldText = MapText(faultkit::Filled(1));

// The message, then "|" and the note where there is one; "ok" for success.
std::string Save(const std::string &path, const MapGrid &grid)
{
    try {
        WriteMapFile(path, grid);
        return "ok";
    } catch (const EditorError &error) {
        return error.note().empty() ? error.message() : error.message() + "|" + error.note();
    }
}

// The same save with every write to the map failing with EIO after TearAfter bytes.
std::string TornSave(const std::string &path, const MapGrid &grid)
{
    faulthooks::TearWritesTo(path, TearAfter, EIO);
    const std::string result = Save(path, grid);
    faulthooks::Disarm();
    return result;
}

std::string CopyNote(const std::string &copy)
{
    return "A whole copy of the map as it was is in " + copy + ".";
}

// The old map at folder/name with a second name folder/link.map.
void LinkedMap(const std::string &folder, const std::string &name)
{
    WriteAll(folder + "/" + name, OldText);
    QCOMPARE(::link((folder + "/" + name).c_str(), (folder + "/link.map").c_str()), 0);
}

bool BecomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
           ::setresuid(Nobody, Nobody, Nobody) == 0;
}

} // namespace

class TestCopies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void namesOfTheCopy_data();
    void namesOfTheCopy();
    void mapNamedLikeACopy();
    void somethingHoldsTheCopyName_data();
    void somethingHoldsTheCopyName();
    void sharedMapInAStickyFolder();
    void withoutUnnamedFiles();
    void everyCopyNameTaken();
    void tornTwiceThroughTheWindow();
    void longNamesSharingTheirStart();
    void copyBelongsToTheMapsOwner();
    void copyTakesNoAclOfTheFolder();
    void sparseMapOnASmallDisk();
    void sparseCopyHoldsEveryRun();
};

void TestCopies::initTestCase()
{
    QVERIFY(WriteIni(DefaultIni));
}

void TestCopies::cleanupTestCase()
{
    RemoveIni();
}

void TestCopies::namesOfTheCopy_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("first");
    const QByteArray p243(243, 'a');
    QTest::newRow("short") << QByteArray("m.map") << QByteArray("m.map.vtme-backup");
    QTest::newRow("243 bytes, the copy just fits") << p243 << p243 + ".vtme-backup";
    QTest::newRow("255 bytes, named like a copy") << p243 + ".vtme-backup" << QByteArray();
    QTest::newRow("244 bytes") << p243 + "b" << QByteArray();
    QTest::newRow("255 bytes, cut inside a character")
        << QByteArray(200, 'a') + QByteArray("\xc3\xa9").repeated(27) + "b" << QByteArray();
}

// Every name of the row: at most 255 bytes, never the map's own name, all
// different; the first is "<name>.vtme-backup" where that fits, and a cut name
// keeps its start, whole characters only, and ends in ".vtme-backup[-N]".
void TestCopies::namesOfTheCopy()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, first);
    const std::string name = base.toStdString();
    QSet<QByteArray> seen;
    for (int number = 1; number <= BackupNameCount; ++number) {
        const QByteArray copy = Q(BackupName(name, number));
        QVERIFY2(copy.size() <= 255, copy.constData());
        QVERIFY(copy != base);
        const QByteArray ending =
            number == 1 ? QByteArray(".vtme-backup") : ".vtme-backup-" + QByteArray::number(number);
        QVERIFY2(copy.endsWith(ending), copy.constData());
        if (base.size() + ending.size() > 255) {
            QVERIFY(copy.size() < base.size());
            const qsizetype cut = copy.indexOf('~');
            QVERIFY(cut > 200);
            QVERIFY(base.startsWith(copy.left(cut)));
            QVERIFY(QString::fromUtf8(copy).toUtf8() == copy); // valid UTF-8
        }
        seen.insert(copy);
    }
    QCOMPARE(seen.size(), qsizetype(BackupNameCount));
    if (!first.isEmpty()) {
        QCOMPARE(Q(BackupName(name, 1)), first);
    }
    // The same name always gives the same row.
    QCOMPARE(BackupName(name, 7), BackupName(name, 7));
}

// A map whose 255-byte name ends in ".vtme-backup", saved in place: the name is
// there afterwards and holds the new map, and only the two names are left.
void TestCopies::mapNamedLikeACopy()
{
    ScratchDir dir;
    const std::string name = std::string(243, 'a') + ".vtme-backup";
    const std::string map = dir.file(name);
    const MapGrid first = faultkit::Numbered(10);
    const MapGrid second = faultkit::Numbered(20);
    QCOMPARE(Q(Save(map, first)), QByteArray("ok"));
    QCOMPARE(::link(map.c_str(), dir.file("other.map").c_str()), 0);
    QCOMPARE(Q(Save(map, second)), QByteArray("ok"));
    QCOMPARE(Q(ReadAll(map)), Q(MapText(second)));
    QCOMPARE(StatOf(dir.file("other.map")).st_ino, StatOf(map).st_ino);
    QCOMPARE(Q(ListFolder(dir.path())), Q(name + " other.map"));
    // Torn, the copy takes a name of its own.
    const std::string copy = BackupName(name, 1);
    QCOMPARE(Q(TornSave(map, first)),
             "I/O error " + QByteArray::number(EIO) + "|" + Q(CopyNote(dir.file(copy))));
    QCOMPARE(Q(ReadAll(dir.file(copy))), Q(MapText(second)));
}

void TestCopies::somethingHoldsTheCopyName_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("the user's own unrelated file") << "file";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("another user's file in a shared group folder") << "other user's file";
    QTest::newRow("another user's symbolic link") << "symlink";
}

// Whatever already stands at "<name>.vtme-backup" is left exactly as it is: a
// torn save keeps its copy under "-2" and names that one, and the next, good,
// save succeeds, removes only its own copy and leaves the torn save's.
void TestCopies::somethingHoldsTheCopyName()
{
    QFETCH(QString, what);
    const bool otherUser = what.startsWith("other") || what == "symlink";
    if (otherUser && ::geteuid() != 0) {
        QSKIP("needs root to make a file of uid 65534");
    }
    ScratchDir dir;
    const std::string folder = dir.file("shared");
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    QCOMPARE(::chmod(folder.c_str(), 02775), 0);
    const std::string map = folder + "/m.map";
    const std::string planted = map + ".vtme-backup";
    LinkedMap(folder, "m.map");
    const std::string theirs = "not a copy of m.map\n";
    if (what == "folder") {
        QCOMPARE(::mkdir(planted.c_str(), 0755), 0);
        WriteAll(planted + "/inside", theirs);
    } else if (what == "symlink") {
        WriteAll(dir.file("target"), theirs);
        QCOMPARE(::symlink(dir.file("target").c_str(), planted.c_str()), 0);
        QCOMPARE(::lchown(planted.c_str(), Nobody, Nobody), 0);
    } else {
        WriteAll(planted, theirs, 0644);
        if (otherUser) {
            QCOMPARE(::chown(planted.c_str(), Nobody, Nobody), 0);
        }
    }
    const struct stat before = StatOf(planted);

    const std::string second = map + ".vtme-backup-2";
    const MapGrid grid = faultkit::Numbered(4);
    QCOMPARE(Q(TornSave(map, grid)),
             "I/O error " + QByteArray::number(EIO) + "|" + Q(CopyNote(second)));
    QCOMPARE(Q(ReadAll(second)), Q(OldText));
    QCOMPARE(StatOf(second).st_mode & 07777, mode_t(0600));
    QCOMPARE(Q(Save(map, grid)), QByteArray("ok"));
    QCOMPARE(Q(ReadAll(map)), Q(MapText(grid)));
    QCOMPARE(Q(ReadAll(folder + "/link.map")), Q(MapText(grid)));
    QCOMPARE(Q(ReadAll(second)), Q(OldText));
    QCOMPARE(Q(ListFolder(folder)),
             QByteArray("link.map m.map m.map.vtme-backup m.map.vtme-backup-2"));

    const struct stat after = StatOf(planted);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    if (what == "folder") {
        QCOMPARE(Q(ReadAll(planted + "/inside")), Q(theirs));
    } else if (what == "symlink") {
        QCOMPARE(Q(ReadAll(dir.file("target"))), Q(theirs));
    } else {
        QCOMPARE(Q(ReadAll(planted)), Q(theirs));
    }
}

// uid 65534 saves root's 0666 map in a 1777 folder (in place: the new file could
// not be given to root) while root's file stands at the copy's name, which
// 65534 may not remove: the save still succeeds, under another name for its
// copy, and root's file stays.
void TestCopies::sharedMapInAStickyFolder()
{
    if (::geteuid() != 0) {
        QSKIP("needs root to act as two users (root and uid 65534)");
    }
    ScratchDir dir;
    const std::string folder = dir.file("tmp");
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    QCOMPARE(::chmod(folder.c_str(), 01777), 0);
    QCOMPARE(::chmod(dir.path().c_str(), 0755), 0);
    const std::string map = folder + "/m.map";
    WriteAll(map, OldText, 0666);
    QCOMPARE(::chmod(map.c_str(), 0666), 0);
    WriteAll(map + ".vtme-backup", "root's\n", 0644);
    const MapGrid grid = faultkit::Numbered(5);
    const std::string result = RunInChild([&]() -> std::string {
        if (!BecomeNobody()) {
            return "cannot become uid 65534";
        }
        return Save(map, grid);
    });
    QCOMPARE(Q(result), QByteArray("ok"));
    QCOMPARE(Q(ReadAll(map)), Q(MapText(grid)));
    QCOMPARE(StatOf(map).st_uid, uid_t(0));
    QCOMPARE(Q(ReadAll(map + ".vtme-backup")), QByteArray("root's\n"));
    QCOMPARE(Q(ListFolder(folder)), QByteArray("m.map m.map.vtme-backup"));
}

// Where the folder takes no unnamed file, the copy starts under a hidden name
// and is renamed to its own without replacing what holds the first name; no
// hidden name is left.
void TestCopies::withoutUnnamedFiles()
{
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    LinkedMap(dir.path(), "m.map");
    WriteAll(map + ".vtme-backup", "not a copy\n");
    const MapGrid grid = faultkit::Numbered(4);
    const std::string result = RunInChild([&]() -> std::string {
        if (!RefuseUnnamedFiles()) {
            return "skip";
        }
        const std::string torn = TornSave(map, grid);
        return torn + "|" + Save(map, grid) + "|" + ListFolder(dir.path());
    });
    if (result == "skip") {
        QSKIP("cannot install a seccomp filter in a child process here");
    }
    QCOMPARE(Q(result), "I/O error " + QByteArray::number(EIO) + "|" +
                            Q(CopyNote(map + ".vtme-backup-2")) +
                            "|ok|link.map m.map m.map.vtme-backup m.map.vtme-backup-2");
    QCOMPARE(Q(ReadAll(map + ".vtme-backup")), QByteArray("not a copy\n"));
    QCOMPARE(Q(ReadAll(map + ".vtme-backup-2")), Q(OldText));
    QCOMPARE(Q(ReadAll(dir.file("link.map"))), Q(MapText(grid)));
}

// With every name of the row taken, an in-place save fails with its own message
// before the map changes, and leaves the folder as it was.
void TestCopies::everyCopyNameTaken()
{
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    LinkedMap(dir.path(), "m.map");
    for (int number = 1; number <= BackupNameCount; ++number) {
        WriteAll(dir.file(BackupName("m.map", number)), "taken\n");
    }
    const std::string listing = ListFolder(dir.path());
    QCOMPARE(
        Q(Save(map, faultkit::Numbered(2))),
        QByteArray("No free name for a copy of the map: m.map.vtme-backup and 99 more are taken"));
    QCOMPARE(Q(ReadAll(map)), Q(OldText));
    QCOMPARE(Q(ListFolder(dir.path())), Q(listing));
    QCOMPARE(Q(ReadAll(dir.file("m.map.vtme-backup-100"))), QByteArray("taken\n"));
}

// Save pressed twice in the real window on a failing disk (EIO after 1,500 bytes
// each time): each box shows "I/O error 5." and then names the copy that save
// made; the first copy still holds the whole old map after the second failure.
// Once the disk works again, Save succeeds and both copies stay.
void TestCopies::tornTwiceThroughTheWindow()
{
    ScratchDir scratch(ScratchDir::SystemTemp);
    const std::string folder = scratch.path();
    const std::string map = folder + "/m.map";
    LinkedMap(folder, "m.map");
    EditorWindow w(DefaultIni);
    QVERIFY(w.ok);
    w->map = faultkit::Numbered(-40);
    const QString typed = QFile::decodeName(QByteArray::fromStdString(map));
    const std::string io = "I/O error " + std::to_string(EIO) + ".\n";
    for (const char *copy : {"/m.map.vtme-backup", "/m.map.vtme-backup-2"}) {
        ModalDriver driver({{typed}});
        faulthooks::TearWritesTo(map, TearAfter, EIO);
        w.click(w->tbbSave);
        faulthooks::Disarm();
        QVERIFY(driver.clean());
        QCOMPARE(driver.texts, QStringList{QString::fromStdString(io + CopyNote(folder + copy))});
    }
    const std::string torn = ReadAll(map);
    QVERIFY(torn != OldText && torn != MapText(w->map));
    QCOMPARE(Q(ReadAll(map + ".vtme-backup")), Q(OldText));
    QCOMPARE(Q(ReadAll(map + ".vtme-backup-2")), Q(torn));

    ModalDriver driver({{typed}});
    w.click(w->tbbSave);
    QVERIFY(driver.clean());
    QCOMPARE(driver.texts, QStringList());
    QCOMPARE(Q(ReadAll(folder + "/link.map")), Q(MapText(w->map)));
    QCOMPARE(Q(ReadAll(map + ".vtme-backup")), Q(OldText));
    QCOMPARE(Q(ListFolder(folder)),
             QByteArray("link.map m.map m.map.vtme-backup m.map.vtme-backup-2"));
}

// Two hard-linked maps whose names share their first 243 bytes: the copy that
// a save of one left when it crashed in mid-write survives a save of the other,
// which makes and removes a copy of its own.
void TestCopies::longNamesSharingTheirStart()
{
    ScratchDir dir;
    const std::string start(243, 'q');
    const std::string one = start + "-one.map";
    const std::string two = start + "-two.map";
    WriteAll(dir.file(one), OldText);
    WriteAll(dir.file(two), MapText(faultkit::Filled(2)));
    QCOMPARE(::link(dir.file(one).c_str(), dir.file("1.map").c_str()), 0);
    QCOMPARE(::link(dir.file(two).c_str(), dir.file("2.map").c_str()), 0);
    const std::string copy = BackupName(one, 1);
    QVERIFY(copy != BackupName(two, 1));

    const MapGrid grid = faultkit::Numbered(8);
    const std::string crash = RunInChild([&] {
        faulthooks::TearWritesTo(dir.file(one), TearAfter, 0);
        return Save(dir.file(one), grid);
    });
    QVERIFY2(crash.find("crash:") == 0, crash.c_str());
    QVERIFY(ReadAll(dir.file(one)) != OldText); // torn

    QCOMPARE(Q(Save(dir.file(two), grid)), QByteArray("ok"));
    QCOMPARE(Q(ReadAll(dir.file("2.map"))), Q(MapText(grid)));
    QCOMPARE(Q(ReadAll(dir.file(copy))), Q(OldText));
    QCOMPARE(Q(ListFolder(dir.path())), Q("1.map 2.map " + one + " " + two + " " + copy));
}

// Root saves a hard-linked map of uid 65534: the copy a torn save leaves is
// 65534's, mode 0600, so the map's owner can read the only whole copy.
void TestCopies::copyBelongsToTheMapsOwner()
{
    if (::geteuid() != 0) {
        QSKIP("needs root to save a map of uid 65534");
    }
    ScratchDir dir;
    QCOMPARE(::chmod(dir.path().c_str(), 0777), 0);
    const std::string map = dir.file("m.map");
    LinkedMap(dir.path(), "m.map");
    QCOMPARE(::chown(map.c_str(), Nobody, Nobody), 0);
    QCOMPARE(Q(TornSave(map, faultkit::Numbered(6))),
             "I/O error " + QByteArray::number(EIO) + "|" + Q(CopyNote(map + ".vtme-backup")));
    const struct stat copy = StatOf(map + ".vtme-backup");
    QCOMPARE(copy.st_uid, Nobody);
    QCOMPARE(copy.st_gid, gid_t(Nobody));
    QCOMPARE(copy.st_mode & 07777, mode_t(0600));
    const std::string read = RunInChild([&]() -> std::string {
        return BecomeNobody() ? ReadAll(map + ".vtme-backup") : "cannot become uid 65534";
    });
    QCOMPARE(Q(read), Q(OldText));
}

// A folder whose default ACL lets another user read new files: the copy is
// still for its owner only, with no ACL.
void TestCopies::copyTakesNoAclOfTheFolder()
{
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    LinkedMap(dir.path(), "m.map");
    if (QProcess::execute("setfacl",
                          {"-d", "-m", "u:1234:rw", QString::fromStdString(dir.path())}) != 0) {
        QSKIP("needs setfacl (the acl package) and a file system with ACLs");
    }
    QCOMPARE(Q(TornSave(map, faultkit::Numbered(6))),
             "I/O error " + QByteArray::number(EIO) + "|" + Q(CopyNote(map + ".vtme-backup")));
    const std::string copy = map + ".vtme-backup";
    QCOMPARE(::getxattr(copy.c_str(), "system.posix_acl_access", nullptr, 0), ssize_t(-1));
    QCOMPARE(errno, ENODATA);
    QCOMPARE(StatOf(copy).st_mode & 07777, mode_t(0600));
}

// A hard-linked map with a 1 GiB hole after its lines, on a 1 MiB tmpfs: the
// copy keeps the hole, so the save succeeds and the map is the new one.
void TestCopies::sparseMapOnASmallDisk()
{
    ScratchDir scratch(ScratchDir::SystemTemp);
    const std::string disk = scratch.file("small");
    QCOMPARE(::mkdir(disk.c_str(), 0755), 0);
    const MapGrid grid = faultkit::Numbered(12);
    const std::string result = RunInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("vtme-fault", disk.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
            return "skip";
        }
        const std::string map = disk + "/m.map";
        WriteAll(map, OldText);
        if (::truncate(map.c_str(), off_t(1) << 30) != 0 ||
            ::link(map.c_str(), (disk + "/link.map").c_str()) != 0) {
            return "cannot make the sparse map";
        }
        const std::string outcome = Save(map, grid);
        return outcome + "|" + (ReadAll(disk + "/link.map") == MapText(grid) ? "new" : "not new") +
               "|" + ListFolder(disk);
    });
    if (result == "skip") {
        QSKIP("needs a private mount namespace with a tmpfs (unshare -m, as root); this machine "
              "refuses it");
    }
    QCOMPARE(Q(result), QByteArray("ok|new|link.map m.map"));
}

// A hard-linked map of data, a hole, data, a hole, data and a hole to its end,
// torn as it is written in place: the copy holds every run of data at its
// place (not only the first), and the holes as holes.
void TestCopies::sparseCopyHoldsEveryRun()
{
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    constexpr off_t MiB = off_t(1) << 20;
    std::string whole(std::size_t(3 * MiB), '\0');
    {
        const int fd = ::open(map.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        for (const auto &[at, fill] : {std::pair{off_t(0), 'a'}, {MiB, 'b'}, {2 * MiB, 'c'}}) {
            const std::string run(4096, fill);
            QCOMPARE(::pwrite(fd, run.data(), run.size(), at), ssize_t(run.size()));
            whole.replace(std::size_t(at), run.size(), run);
        }
        QCOMPARE(::ftruncate(fd, 3 * MiB), 0);
        QCOMPARE(::close(fd), 0);
    }
    QCOMPARE(::link(map.c_str(), dir.file("link.map").c_str()), 0);
    const std::string copy = map + ".vtme-backup";
    QCOMPARE(Q(TornSave(map, faultkit::Numbered(3))),
             "I/O error 5|A whole copy of the map as it was is in " + Q(copy) + ".");
    QVERIFY2(ReadAll(copy) == whole, "the copy differs from the old map");
    QVERIFY2(StatOf(copy).st_blocks * 512 <= 256 * 1024, "the copy's holes were filled");
}

QTEST_MAIN(TestCopies)
#include "tst_copies.moc"
