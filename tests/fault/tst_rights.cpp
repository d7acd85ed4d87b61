// Saving keeps every right of the old map: mode, owner, the access ACL and the
// extended attributes, on ext4 and on tmpfs; nobody gains access, and where the
// saver cannot give the new file those rights the map is written in place.

#include "faultkit.h"
#include "map/mapfile.h"
#include "missingneed.h"

#include <QProcess>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

constexpr uid_t Nobody = 65534;

// Output of a tool, or the empty text with ok false when it cannot run.
QByteArray Run(const QString &tool, const QStringList &args, bool *ok = nullptr)
{
    QProcess process;
    process.start(tool, args);
    const bool ran = process.waitForFinished(10000) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok) {
        *ok = ran;
    }
    return ran ? process.readAllStandardOutput() : QByteArray();
}

QByteArray Acl(const std::string &path)
{
    return Run("getfacl",
               {"--omit-header", "--absolute-names", "--numeric", QString::fromStdString(path)});
}

// Every extended attribute of every namespace the caller may read, with values.
QByteArray Xattrs(const std::string &path)
{
    return Run("getfattr",
               {"--absolute-names", "--dump", "--match=-", QString::fromStdString(path)});
}

bool KernelAtLeast(int major, int minor)
{
    utsname name{};
    int haveMajor = 0;
    int haveMinor = 0;
    return ::uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &haveMajor, &haveMinor) == 2 &&
           (haveMajor > major || (haveMajor == major && haveMinor >= minor));
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rightsKept_data();
    void rightsKept();

private:
    bool mTools = false;
};

void TestRights::initTestCase()
{
    bool acl = false;
    bool attr = false;
    Run("getfacl", {"--version"}, &acl);
    Run("getfattr", {"--version"}, &attr);
    mTools = acl && attr;
}

void TestRights::rightsKept_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::addColumn<bool>("asNobody"); // saved by a user who cannot give the file away
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("acl");  // setfacl -m argument, or empty
    QTest::addColumn<QString>("note"); // an extended attribute note=keep, or empty

    for (const bool tmpfs : {false, true}) {
        const QByteArray fs = tmpfs ? "tmpfs: " : "ext4: ";
        // The ACL mask (rw) is wider than the group's own entry (r).
        QTest::newRow(fs + "named user in the ACL, user.note")
            << tmpfs << false << 0640 << QString("u:%1:rw").arg(Nobody) << QString("user.note");
        QTest::newRow(fs + "named group in the ACL only")
            << tmpfs << false << 0600 << QString("g:%1:r").arg(Nobody) << QString();
        QTest::newRow(fs + "plain mode 0604 and user.note")
            << tmpfs << false << 0604 << QString() << QString("user.note");
        QTest::newRow(fs + "trusted.note, which root may set")
            << tmpfs << false << 0644 << QString() << QString("trusted.note");
        QTest::newRow(fs + "security.note, where the system takes it")
            << tmpfs << false << 0644 << QString() << QString("security.note");
        QTest::newRow(fs + "set-group-id bit kept")
            << tmpfs << false << 02640 << QString() << QString();
        // Nobody may write root's map through the ACL but cannot make a file of root's.
        QTest::newRow(fs + "saver cannot keep the owner: in place")
            << tmpfs << true << 0640 << QString("u:%1:rw").arg(Nobody) << QString("user.note");
    }
}

void TestRights::rightsKept()
{
    QFETCH(bool, tmpfs);
    QFETCH(bool, asNobody);
    QFETCH(int, mode);
    QFETCH(QString, acl);
    QFETCH(QString, note);
    if (!mTools) {
        VTME_SKIP_MISSING(
            "needs getfacl/setfacl and getfattr/setfattr (the acl and attr packages)");
    }
    if (::geteuid() != 0) {
        QSKIP("needs root to make a file of another user and to act as uid 65534");
    }
    if (tmpfs && note.startsWith("user.") && !KernelAtLeast(6, 6)) {
        QSKIP("needs kernel 6.6 for user.* xattrs on tmpfs");
    }

    // tmpfs: the system's shared memory folder; ext4 (or whatever the build
    // folder lies on): beside this program.
    const vtme::test::ScratchDir dir(tmpfs ? vtme::test::ScratchDir::SharedMemory
                                           : vtme::test::ScratchDir::BesideBinary);
    QVERIFY(dir.isValid());
    const std::string folder = dir.path();
    if (tmpfs && !faultkit::OnTmpfs(folder)) {
        QSKIP("/dev/shm is no tmpfs on this machine");
    }
    // Nobody may create files here, so only the owner stands in the way.
    QCOMPARE(::chmod(folder.c_str(), 01777), 0);

    const std::string map = folder + "/m.map";
    WriteAll(map, MapText(faultkit::Filled(1)), 0600);
    QCOMPARE(::chmod(map.c_str(), mode_t(mode)), 0);
    const QString qmap = QString::fromStdString(map);
    if (!acl.isEmpty() && QProcess::execute("setfacl", {"-m", acl, qmap}) != 0) {
        QSKIP("this file system takes no ACL");
    }
    if (!note.isEmpty() && QProcess::execute("setfattr", {"-n", note, "-v", "keep", qmap}) != 0) {
        // A security module may reserve the whole security.* name space.
        if (note.startsWith("security.")) {
            QSKIP("this system refuses security.* attributes it does not know");
        }
        QFAIL("setfattr refused the attribute");
    }
    const QByteArray aclBefore = Acl(map);
    const QByteArray xattrsBefore = Xattrs(map);
    const struct stat before = StatOf(map);

    const MapGrid grid = faultkit::Numbered(100);
    const std::string result = RunInChild([&]() -> std::string {
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
                         ::setresuid(Nobody, Nobody, Nobody) != 0)) {
            return "cannot become uid 65534";
        }
        WriteMapFile(map, grid);
        return "ok";
    });
    QCOMPARE(Q(result), QByteArray("ok"));

    QCOMPARE(Q(ReadAll(map)), Q(MapText(grid)));
    const struct stat after = StatOf(map);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(Acl(map), aclBefore);
    QCOMPARE(Xattrs(map), xattrsBefore);
    if (!acl.isEmpty()) {
        QVERIFY2(aclBefore.contains(acl.section(':', 0, 0) == "u" ? "user:65534:rw-"
                                                                  : "group:65534:r--"),
                 aclBefore.constData());
    }
    if (!note.isEmpty()) {
        QVERIFY2(xattrsBefore.contains(note.toUtf8() + "=\"keep\""), xattrsBefore.constData());
    }
    // Written in place where the owner could not be kept: the same file.
    if (asNobody) {
        QCOMPARE(after.st_ino, before.st_ino);
    }
    QCOMPARE(Q(ListFolder(folder)), QByteArray("m.map"));
}

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
