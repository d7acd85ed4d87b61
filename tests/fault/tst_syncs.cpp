// What a save owes to the disk and to the name: every fsync failing (a failing
// disk, seccomp in a child), or close() failing (the hooks of faulthooks.cpp),
// fails the save before the map or a new name changes;
// a map of another group keeps that group; and a file that another program
// renames onto the name while the save runs is left as it is.

#include "faulthooks.h"
#include "faultkit.h"
#include "map/mapfile.h"
#include "syscallfaults.h"

#include <QtTest>

#include <cerrno>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

constexpr gid_t Nogroup = 65534;

} // namespace

class TestSyncs : public QObject
{
    Q_OBJECT

private slots:
    void everyFsyncFails_data();
    void everyFsyncFails();
    void closeFails_data();
    void closeFails();
    void otherGroupIsKept();
    void fileRenamedOntoTheNameIsLeft();
};

void TestSyncs::everyFsyncFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("listing");
    QTest::newRow("an existing map") << "existing" << QByteArray("m.map");
    QTest::newRow("a hard-linked map") << "hard link" << QByteArray("link.map m.map");
    QTest::newRow("a new name") << "new name" << QByteArray();
}

// The new file, the copy of an in-place save and a new name's file are each
// synced before anything under a name changes: the save fails with "I/O error
// 5", the old map's bytes stay, and no other file is left.
void TestSyncs::everyFsyncFails()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, listing);
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    const std::string oldText = FormatMap(faultkit::Filled(1));
    if (kind != "new name") {
        WriteAll(map, oldText);
    }
    if (kind == "hard link") {
        QCOMPARE(::link(map.c_str(), dir.file("link.map").c_str()), 0);
    }
    const MapGrid grid = faultkit::Numbered(9);
    const std::string result = RunInChild([&]() -> std::string {
        if (!FailEveryFsync()) {
            return "skip";
        }
        return Outcome([&] { WriteMapFile(map, grid); });
    });
    if (result == "skip") {
        QSKIP("cannot install a seccomp filter in a child process here");
    }
    QCOMPARE(Q(result), "I/O error " + QByteArray::number(EIO));
    QCOMPARE(Q(ReadAll(map)), kind == "new name" ? QByteArray() : Q(oldText));
    if (kind == "hard link") {
        QCOMPARE(StatOf(dir.file("link.map")).st_ino, StatOf(map).st_ino);
    }
    QCOMPARE(Q(ListFolder(dir.path())), listing);
}

void TestSyncs::closeFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("an existing map") << "existing";
    QTest::newRow("a new name") << "new name";
}

// close() reporting EIO for the new file (as NFS or a full quota may, only
// then): the save fails with "I/O error 5", the old map stays, and no file is
// left, neither a hidden one nor a new map that may lack bytes.
void TestSyncs::closeFails()
{
    QFETCH(QString, kind);
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    const std::string oldText = FormatMap(faultkit::Filled(1));
    if (kind == "existing") {
        WriteAll(map, oldText);
    }
    faulthooks::FailWriterClosesIn(dir.path(), EIO);
    const std::string result = Outcome([&] { WriteMapFile(map, faultkit::Numbered(9)); });
    faulthooks::Disarm();
    QCOMPARE(Q(result), "I/O error " + QByteArray::number(EIO));
    QCOMPARE(Q(ReadAll(map)), kind == "existing" ? Q(oldText) : QByteArray());
    QCOMPARE(Q(ListFolder(dir.path())), kind == "existing" ? QByteArray("m.map") : QByteArray());
}

// The saver's own map with another group: the new file takes that group too,
// though the owner needs no change.
void TestSyncs::otherGroupIsKept()
{
    if (::geteuid() != 0) {
        QSKIP("needs root to give a map the group 65534");
    }
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    WriteAll(map, FormatMap(faultkit::Filled(1)), 0640);
    QCOMPARE(::chown(map.c_str(), 0, Nogroup), 0);
    const ino_t oldInode = StatOf(map).st_ino;
    const MapGrid grid = faultkit::Numbered(3);
    QCOMPARE(Q(Outcome([&] { WriteMapFile(map, grid); })), QByteArray("ok"));
    const struct stat st = StatOf(map);
    QVERIFY(st.st_ino != oldInode); // by rename, so the rights were carried over
    QCOMPARE(st.st_uid, uid_t(0));
    QCOMPARE(st.st_gid, Nogroup);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(Q(ReadAll(map)), Q(FormatMap(grid)));
}

// Another program renames its file onto the map's name while the save writes
// (at the save's first fsync). The save must not rename over that file: the name
// keeps the other program's bytes; the save writes the file it opened, as a
// plain write would.
void TestSyncs::fileRenamedOntoTheNameIsLeft()
{
    ScratchDir dir;
    const std::string map = dir.file("m.map");
    const std::string theirs = FormatMap(faultkit::Filled(7));
    WriteAll(map, FormatMap(faultkit::Filled(1)));
    WriteAll(dir.file("theirs"), theirs);
    const MapGrid grid = faultkit::Numbered(3);
    faulthooks::AtNextFsync([&] { ::rename(dir.file("theirs").c_str(), map.c_str()); });
    const std::string outcome = Outcome([&] { WriteMapFile(map, grid); });
    faulthooks::Disarm();
    QCOMPARE(Q(outcome), QByteArray("ok"));
    QCOMPARE(Q(ReadAll(map)), Q(theirs));
    QCOMPARE(Q(ListFolder(dir.path())), QByteArray("m.map"));
}

QTEST_GUILESS_MAIN(TestSyncs)
#include "tst_syncs.moc"
