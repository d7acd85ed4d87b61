// Saves on a disk that fills up while the new map is being written: a tiny tmpfs
// in a private mount namespace of a forked child, so nothing outside the test sees
// it. The map already there must come through whole, and no partial or temporary
// file may stay behind.

#include "faultkit.h"
#include "map/mapfile.h"

#include <QtTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vtme;
using namespace faultkit;
using namespace vtme::test;

namespace {

constexpr long Page = 4096;
const std::string Skip = "skip";

// Fills the file system at folder, then gives back exactly freePages pages.
bool LeaveFree(const std::string &folder, int freePages)
{
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    const std::string block(Page, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) {
        size += n;
    }
    const bool ok = errno == ENOSPC && ::ftruncate(fd, size - freePages * Page) == 0;
    ::close(fd);
    return ok;
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void saveWhileTheDiskFills_data();
    void saveWhileTheDiskFills();
};

void TestFullDisk::saveWhileTheDiskFills_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("hardLinked");
    QTest::addColumn<int>("freePages");
    QTest::addColumn<QByteArray>("outcome");
    QTest::addColumn<bool>("newContent");
    QTest::addColumn<QByteArray>("listing");
    const QByteArray full = "I/O error " + QByteArray::number(ENOSPC);
    // The old map takes one page, the new one (every cell -2147483648) two.
    QTest::newRow("over a map, one page left for two")
        << true << false << 1 << full << false << QByteArray("filler m.map");
    QTest::newRow("over a map, two pages left")
        << true << false << 2 << QByteArray("ok") << true << QByteArray("filler m.map");
    QTest::newRow("a new map, one page left for two")
        << false << false << 1 << full << false << QByteArray("filler");
    QTest::newRow("a new map, two pages left")
        << false << false << 2 << QByteArray("ok") << true << QByteArray("filler m.map");
    // Written in place to keep the link, so the space for the new map and for
    // the copy of the old one kept meanwhile must be there before the old
    // content goes.
    QTest::newRow("over a hard-linked map, no page left")
        << true << true << 0 << full << false << QByteArray("filler link.map m.map");
    QTest::newRow("over a hard-linked map, one page left, none for the copy")
        << true << true << 1 << full << false << QByteArray("filler link.map m.map");
    QTest::newRow("over a hard-linked map, two pages left")
        << true << true << 2 << QByteArray("ok") << true << QByteArray("filler link.map m.map");
}

void TestFullDisk::saveWhileTheDiskFills()
{
    QFETCH(bool, existing);
    QFETCH(bool, hardLinked);
    QFETCH(int, freePages);
    QFETCH(QByteArray, outcome);
    QFETCH(bool, newContent);
    QFETCH(QByteArray, listing);

    ScratchDir scratch(ScratchDir::SystemTemp);
    QVERIFY(scratch.isValid());
    const std::string disk = scratch.file("small");
    QCOMPARE(::mkdir(disk.c_str(), 0755), 0);
    const std::string oldMap = MapText(Filled(1));
    const MapGrid bigger = Filled(INT32_MIN);
    QCOMPARE(MapText(bigger).size(), std::size_t(494 * 16));

    const std::string result = RunInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("vtme-fault", disk.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0) {
            return Skip;
        }
        const std::string map = disk + "/m.map";
        if (existing) {
            WriteAll(map, oldMap);
        }
        if (hardLinked && ::link(map.c_str(), (disk + "/link.map").c_str()) != 0) {
            return "no link";
        }
        if (!LeaveFree(disk, freePages)) {
            return "cannot fill the disk";
        }
        std::string text = Outcome([&] { WriteMapFile(map, bigger); });
        const std::string now = ReadAll(map);
        text += now == MapText(bigger) ? "|new"
                : now == oldMap        ? "|old"
                : now.empty()          ? "|none"
                                       : "|damaged";
        if (hardLinked) {
            text += ReadAll(disk + "/link.map") == now ? "|linked" : "|unlinked";
        }
        return text + "|" + ListFolder(disk);
    });
    if (result == Skip) {
        QSKIP("needs a private mount namespace with a tmpfs (unshare -m, as root); this machine "
              "refuses it");
    }

    QByteArray expected = outcome + (newContent ? "|new" : existing ? "|old" : "|none");
    if (hardLinked) {
        expected += "|linked";
    }
    QCOMPARE(QByteArray::fromStdString(result), expected + "|" + listing);
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
