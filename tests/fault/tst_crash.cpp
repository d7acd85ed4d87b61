// A child that saves in a loop is killed with SIGKILL at random moments, a few
// hundred times, and the map is checked after each kill: it is whole (the old or
// the new map), or, for a map written in place, a whole copy of the old one lies
// beside it. Files left behind are counted: a kill may leave the hidden name of
// a save by rename only in the short step between linking the new, whole file
// in and renaming it, so every such file holds a whole map, and on ext4 fewer
// than 20 kills in 100 leave one (about 1 to 6 even on a machine under heavy
// load; a saver that named its file from the start leaves one after about 40).

#include "faultkit.h"
#include "map/mapfile.h"

#include <QtTest>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

constexpr int Kills = 300;

struct Tally
{
    int torn = 0;     // the map neither old nor new, and no whole copy beside it
    int strays = 0;   // files other than the map (and its copy) left behind
    int partial = 0;  // of those, files that hold no whole map
    int copies = 0;   // whole copies of the old map left by in-place saves
    int bad = 0;      // a copy that is not whole
    int unlinked = 0; // the second name no longer sees the map
};

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving_data();
    void killedWhileSaving();
};

void TestCrash::killedWhileSaving_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::addColumn<QString>("kind"); // "rename", "hard link" or "new name"
    for (const bool tmpfs : {false, true}) {
        const QByteArray fs = tmpfs ? "tmpfs: " : "ext4: ";
        QTest::newRow(fs + "save by rename") << tmpfs << QString("rename");
        QTest::newRow(fs + "hard-linked map, in place") << tmpfs << QString("hard link");
        QTest::newRow(fs + "a new name") << tmpfs << QString("new name");
    }
}

void TestCrash::killedWhileSaving()
{
    QFETCH(bool, tmpfs);
    QFETCH(QString, kind);
    const vtme::test::ScratchDir dir(tmpfs ? vtme::test::ScratchDir::SharedMemory
                                           : vtme::test::ScratchDir::BesideBinary);
    QVERIFY(dir.isValid());
    const std::string folder = dir.path();
    if (tmpfs && !faultkit::OnTmpfs(folder)) {
        QSKIP("/dev/shm is no tmpfs on this machine");
    }

    const std::string map = folder + "/m.map";
    const std::string link = folder + "/link.map";
    const std::string copy = map + ".vtme-backup";
    // Two maps of different lengths, so that a torn file is told from both.
    const MapGrid first = faultkit::Filled(1);
    const MapGrid second = faultkit::Numbered(-1000000);
    const std::string firstText = MapText(first);
    const std::string secondText = MapText(second);
    const auto whole = [&](const std::string &text) {
        return text == firstText || text == secondText;
    };

    std::mt19937 random(12345);
    Tally tally;
    for (int kill = 0; kill < Kills; ++kill) {
        if (kind == "new name") {
            ::unlink(map.c_str());
        } else if (StatOf(map).st_ino == 0) {
            WriteAll(map, firstText);
        }
        if (kind == "hard link" && StatOf(link).st_ino == 0) {
            QCOMPARE(::link(map.c_str(), link.c_str()), 0);
        }

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (unsigned n = 0;; ++n) {
                try {
                    if (kind == "new name") {
                        ::unlink(map.c_str());
                    }
                    WriteMapFile(map, n % 2 ? first : second);
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        // Anywhere in the first few saves: a save here takes about 0.1 to 5 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), "the saving child ended by itself: a save failed");

        const struct stat st = StatOf(map);
        const std::string now = st.st_ino ? ReadAll(map) : std::string();
        const struct stat copySt = StatOf(copy);
        if (copySt.st_ino != 0) {
            ++tally.copies;
            // Whole, and for the saver's eyes only.
            if (!whole(ReadAll(copy)) || (copySt.st_mode & 077) != 0) {
                ++tally.bad;
            }
        }
        const bool absentNew = kind == "new name" && st.st_ino == 0;
        if (!absentNew && !whole(now) && !(copySt.st_ino != 0 && whole(ReadAll(copy)))) {
            ++tally.torn;
        }
        if (kind == "hard link" && StatOf(link).st_ino != st.st_ino) {
            ++tally.unlinked;
        }

        // Whatever else lies in the folder was left by the kill.
        QStringList left =
            QString::fromStdString(ListFolder(folder)).split(' ', Qt::SkipEmptyParts);
        left.removeAll("m.map");
        left.removeAll("link.map");
        left.removeAll("m.map.vtme-backup");
        tally.strays += int(left.size());
        for (const QString &name : left) {
            const std::string path = folder + "/" + name.toStdString();
            tally.partial += !whole(ReadAll(path));
            ::unlink(path.c_str());
        }
        // As a user would: a map the kill left incomplete is restored from its
        // copy (in place, so the second name stays), then the copy goes.
        if (!absentNew && !whole(now) && copySt.st_ino != 0) {
            WriteAll(map, ReadAll(copy));
        }
        ::unlink(copy.c_str());
    }

    qInfo("%s, %s: %d kills, %d left a stray file, %d left a copy of the old map",
          tmpfs ? "tmpfs" : "ext4", qPrintable(kind), Kills, tally.strays, tally.copies);
    QCOMPARE(tally.torn, 0);
    QCOMPARE(tally.bad, 0);
    QCOMPARE(tally.unlinked, 0);
    if (kind != "hard link") {
        QCOMPARE(tally.copies, 0);
    }
    // An in-place save may leave its copy of the old map, and nothing else.
    if (kind == "hard link") {
        QCOMPARE(tally.strays, 0);
    }
    // A new name is linked in whole in one step: nothing can stay behind.
    if (kind == "new name") {
        QCOMPARE(tally.strays, 0);
    }
    // Linked in only once it is whole.
    QCOMPARE(tally.partial, 0);
    // A coarse bound, far from both the count of a right save under load and that
    // of a file named from the start: the count depends on the machine's speed.
    if (kind == "rename" && !tmpfs) {
        QVERIFY2(tally.strays * 100 < 20 * Kills, "20 kills in 100 or more left a file behind");
    }
    // tmpfs writes quicker, so the step before the rename weighs more: 15 to 19 in
    // 100 were seen.
    if (kind == "rename" && tmpfs) {
        QVERIFY2(tally.strays * 100 < 35 * Kills, "35 kills in 100 or more left a file behind");
    }
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
