// vtme-render --replace FROM=TO,... MAP...: judged by the program's other modes
// (--text of the old map, --diff of old and new) and by bytes written out here;
// a changed map is saved as the window's Save saves it (the same WriteMapFile,
// compared on a twin file), a kill leaves every map whole, and a dry run or a
// map without a FROM is left alone to the last byte and time.
#include "batchmaps.h"
#include "map/mapfile.h"
#include "missingneed.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vtme::test;

namespace {

// With follow the result describes the file a symbolic link leads to, without it the link itself,
// which is how a test sees whether a link is still a link. A path that cannot be looked up gives
// inode 0.
struct stat StatOf(const QString &path, bool follow = true)
{
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        st.st_ino = 0;
    }
    return st;
}

// Leaving out the header drops the file's name and owner, so the lists of two files in different
// folders can be equal, and numeric ids keep user 65534 from being printed by name. A failed
// getfacl gives a marker text. Two failures would still compare equal, so the caller also looks
// for the entry it set.
QByteArray Acl(const QString &path)
{
    QProcess getfacl;
    getfacl.start("getfacl", {"--omit-header", "--numeric", path});
    return getfacl.waitForFinished(10000) && getfacl.exitCode() == 0
               ? getfacl.readAllStandardOutput()
               : QByteArray("<getfacl failed>");
}

// One tool sets the list and the other reads it back, so either one missing rules the test out.
// Whether the file system takes an ACL shows later, when setfacl runs.
bool HaveAclTools()
{
    return !QStandardPaths::findExecutable("getfacl").isEmpty() &&
           !QStandardPaths::findExecutable("setfacl").isEmpty();
}

vtme::MapGrid GridOf(const Cells &cells)
{
    vtme::MapGrid grid;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols; ++c) {
            // Cells lie row by row, so with 26 columns cell (7,3) is at index 3 * 26 + 7 = 85.
            // SetCell takes the column first.
            grid.SetCell(c, r, cells[std::size_t(r * Cols + c)]);
        }
    }
    return grid;
}

// Cells mostly 0 to 9, with a few values far outside the tiles.
Cells RandomCells(std::mt19937 &random)
{
    // Both ends of the 32-bit range are here, so reading and writing the extreme values is tested
    // along with the replacing.
    static const int Odd[] = {-1, 19, 255, INT32_MAX, INT32_MIN, -65536};
    Cells cells = Filled();
    for (int &value : cells) {
        // About one cell in twenty is odd. The rest spread over ten values, so a FROM between 0
        // and 9 can be expected to occur dozens of times in a map of 494 cells.
        value = random() % 20 == 0 ? Odd[random() % 6] : int(random() % 10);
    }
    return cells;
}

// Both pairs apply to the value a cell held at first: a 4 becomes 5 and stays 5. Done one after
// the other, the pairs would turn each 4 into 5 and back, and no 5 would be left.
const char *const Swap = "4=5,5=4";

} // namespace

// Qt Test runs the private slots in the order declared and fills a test's table from the slot of
// the same name ending in _data. The class has no fields and each test makes its own temporary
// folder, so no test depends on what another one left behind.
class TestRenderReplace : public QObject
{
    Q_OBJECT

private slots:
    void replacesWhatTextShows();
    void swapTwiceGivesTheSameBytes();
    void savesAsSaveDoes_data();
    void savesAsSaveDoes();
    void killedAtAnyMomentLeavesMapsWhole();
    void dryRunAndUnchangedMapsAreNotTouched();
    void rejectedMapsDoNotStopTheRest();
    void usageErrorsWriteNothing_data();
    void usageErrorsWriteNothing();
};

// Random maps in every syntax, random pairs (chains and swaps among them): what
// --diff OLD NEW lists is exactly the cells where --text OLD holds a FROM, each
// "-> TO", and the new file is the editor's form of that map.
void TestRenderReplace::replacesWhatTextShows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The fixed seed gives the same series of random numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(31);
    for (int round = 0; round < 8; ++round) {
        std::map<int, int> pairs;
        QStringList text;
        // The bound is drawn anew before each pass. The first pass is certain, a second follows in
        // 3 of 4 cases, a third in 2 of 4 and a fourth in 1 of 4; k = 4 can never pass.
        for (int k = 0; k < 1 + int(random() % 4); ++k) {
            // INT32_MIN is among the odd values of RandomCells, so this FROM can really be met in
            // a map.
            const int from = random() % 6 == 0 ? INT32_MIN : int(random() % 10);
            const int to = random() % 6 == 0 ? -1 : int(random() % 10);
            // emplace refuses a FROM that was drawn before, and its pair is then left out of the
            // text as well, since vtme-render takes a repeated FROM as a usage error. A pair with
            // equal sides stays in and must change nothing.
            if (pairs.emplace(from, to).second) {
                // The pairs in the maps' own syntax too: "$4=0X05", "-1=+07".
                text << QString::fromLatin1(AnySyntax(from, random).trimmed() + '=' +
                                            AnySyntax(to, random).trimmed());
            }
        }
        QStringList maps;
        for (int m = 0; m < 3; ++m) {
            const QString name = dir.filePath(QString("r%1-%2.map").arg(round).arg(m));
            QVERIFY(WriteFile(name, MixedBytes(RandomCells(random), random)));
            // The replacing overwrites the map, so the copy is what the later steps read as OLD
            // and what an unchanged map is compared with.
            QVERIFY(QFile::copy(name, name + ".old"));
            maps << name;
        }

        // All three maps go into one run, which must report them in the order given; lines
        // collects the expected report in that same order.
        const RenderRun run = RunRender(QStringList{"--replace", text.join(',')} + maps);
        QVERIFY(run.finished);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QByteArray lines;
        for (const QString &name : maps) {
            const Cells old = CellsOfFile(name + ".old");
            // The loop below indexes all the cells, so a map that did not read fully has to stop
            // the test here.
            QCOMPARE(old.size(), std::size_t(Cols * Rows));
            QByteArray changes;
            Cells now = old;
            for (int i = 0; i < Cols * Rows; ++i) {
                // The value looked up is the old one, never one just written, so with 1=2,2=3 a
                // cell of 1 ends as 2 and not as 3. A pair with equal sides counts as no change,
                // as it does for --diff.
                const auto pair = pairs.find(old[std::size_t(i)]);
                if (pair != pairs.end() && pair->second != pair->first) {
                    now[std::size_t(i)] = pair->second;
                    // Index 85 in rows of 26 gives column 85 % 26 = 7 and row 85 / 26 = 3, written
                    // "7,3". Going up by index lists the changes row by row, the order --diff has
                    // to match.
                    changes += QByteArray::number(i % Cols) + ',' + QByteArray::number(i / Cols) +
                               ": " + QByteArray::number(pair->first) + " -> " +
                               QByteArray::number(pair->second) + '\n';
                }
            }
            const RenderRun diff = RunRender({"--diff", name + ".old", name});
            QCOMPARE(diff.out, changes);
            // Each change ended in one newline, so the newlines count the changed cells, from
            // which the wording follows: none is "unchanged", one is "1 cell changed", two are "2
            // cells changed".
            const int count = int(changes.count('\n'));
            lines += QFile::encodeName(name) + ": " +
                     (count == 0 ? QByteArray("unchanged")
                                 : QByteArray::number(count) + (count == 1 ? " cell" : " cells") +
                                       " changed") +
                     '\n';
            // A changed map is in the editor's form; an unchanged one kept its own.
            QCOMPARE(ReadFile(name), count == 0 ? ReadFile(name + ".old") : EditorBytes(now));
        }
        QCOMPARE(run.out, lines);
    }
}

// Swapping is its own inverse, so a second run must bring the first bytes back. That holds because
// the map starts in the editor's form, the form a changed map is saved in; a map in mixed syntax
// would come back with the same values but other bytes.
void TestRenderReplace::swapTwiceGivesTheSameBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::mt19937 random(7);
    Cells cells = RandomCells(random);
    const QByteArray original = EditorBytes(cells);
    // A swap keeps the sum of fours and fives, so this one number is right for both runs and their
    // output can be compared as it stands.
    const int swapped =
        int(std::count(cells.begin(), cells.end(), 4) + std::count(cells.begin(), cells.end(), 5));
    // A name that would drive a terminal is printed escaped.
    const QString name = QString::fromLatin1("m\x1b]0;x\x07.map");
    QVERIFY(WriteFile(dir.filePath(name), original));
    const RenderRun once = RunRender({"--replace", Swap, name}, {}, dir.path());
    QCOMPARE(once.exitCode, 0);
    QCOMPARE(once.out, "m\\x1b]0;x\\x07.map: " + QByteArray::number(swapped) + " cells changed\n");
    // Without this check, two runs that wrote nothing would also pass the last comparison.
    QVERIFY(ReadFile(dir.filePath(name)) != original);
    const RenderRun twice = RunRender({"--replace", Swap, name}, {}, dir.path());
    QCOMPARE(twice.exitCode, 0);
    QCOMPARE(twice.out, once.out);
    QCOMPARE(ReadFile(dir.filePath(name)), original);
}

// Two twin maps with the same rights and links: one replaced by vtme-render, the
// other saved in this process with WriteMapFile, the call the window's Save
// makes. Afterwards both hold the same bytes and agree in mode, owner, ACL,
// links and whether the file is still the one it was.
void TestRenderReplace::savesAsSaveDoes_data()
{
    // The kind selects the branches in the test. A kind without a branch of its own would run just
    // like the plain row.
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain") << "plain";
    QTest::newRow("mode 0604, owner 65534") << "owner";
    QTest::newRow("ACL for user 65534") << "acl";
    QTest::newRow("second hard link") << "hard link";
    QTest::newRow("symbolic link") << "symlink";
}

void TestRenderReplace::savesAsSaveDoes()
{
    QFETCH(QString, kind);
    if (kind == "owner" && ::geteuid() != 0) {
        QSKIP("needs root to give the map to user 65534");
    }
    if (kind == "acl" && !HaveAclTools()) {
        VTME_SKIP_MISSING("needs getfacl and setfacl (the acl package)");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::mt19937 random(3);
    Cells cells = RandomCells(random);
    // One 4 is certain, so there is a change to save whatever the random cells hold.
    At(cells, 0, 0) = 4;
    QByteArray old = MixedBytes(cells, random);
    Cells replaced = cells;
    for (int &value : replaced) {
        // One expression chooses from the old value, so a 4 just turned into 5 is not turned back.
        value = value == 4 ? 5 : value == 5 ? 4 : value;
    }

    // The state of each twin after its rights and links are set and before it is saved, kept to
    // tell whether saving put a new file in its place.
    std::map<QString, struct stat> before;
    for (const QString twin : {"ours", "save"}) {
        QVERIFY(QDir(dir.path()).mkdir(twin));
        const QString map = dir.filePath(twin + "/m.map");
        // For the symbolic link row, m.map is the link and the rights belong to real.map; in the
        // other rows both names are the same path. The saving later goes through m.map in each
        // row.
        const QString real = kind == "symlink" ? dir.filePath(twin + "/real.map") : map;
        QVERIFY(WriteFile(real, old));
        const QByteArray name = QFile::encodeName(real);
        if (kind == "symlink") {
            // The target is relative and so resolved from the link's own folder, which leads each
            // twin to its own real.map.
            QVERIFY(QFile::link("real.map", map));
        }
        if (kind == "owner") {
            // A file made anew under a umask of 022 would get 0644, so 0604 shows whether the old
            // mode was carried over.
            QCOMPARE(::chmod(name.constData(), 0604), 0);
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        }
        if (kind == "acl" && QProcess::execute("setfacl", {"-m", "u:65534:rw-", real}) != 0) {
            QSKIP("this file system takes no ACL");
        }
        if (kind == "hard link") {
            // With a second name on the file, putting a new file in place of m.map would leave
            // second.map with the old bytes. Both names keep one content only if the file itself
            // is written.
            const QByteArray second = QFile::encodeName(dir.filePath(twin + "/second.map"));
            QCOMPARE(::link(name.constData(), second.constData()), 0);
        }
        before[twin] = StatOf(real);
    }

    const RenderRun run = RunRender({"--replace", Swap, "ours/m.map"}, {}, dir.path());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    vtme::WriteMapFile(QFile::encodeName(dir.filePath("save/m.map")).toStdString(),
                       GridOf(replaced));

    // The bytes are first held against the expected form and then against the twin: two saves with
    // the same mistake would agree with each other.
    QCOMPARE(ReadFile(dir.filePath("ours/m.map")), EditorBytes(replaced));
    QCOMPARE(ReadFile(dir.filePath("ours/m.map")), ReadFile(dir.filePath("save/m.map")));
    const struct stat ours = StatOf(dir.filePath("ours/m.map"));
    const struct stat save = StatOf(dir.filePath("save/m.map"));
    QCOMPARE(ours.st_mode, save.st_mode);
    QCOMPARE(ours.st_uid, save.st_uid);
    QCOMPARE(ours.st_gid, save.st_gid);
    QCOMPARE(ours.st_nlink, save.st_nlink);
    // The twins are different files, so their inodes cannot be compared directly. What must agree
    // is whether each one kept its inode, that is, was written in place, or got a new one.
    QCOMPARE(ours.st_ino == before["ours"].st_ino, save.st_ino == before["save"].st_ino);
    // The lookup does not follow links here, so a link turned into a regular file would show as
    // another file type.
    QCOMPARE(StatOf(dir.filePath("ours/m.map"), false).st_mode & S_IFMT,
             StatOf(dir.filePath("save/m.map"), false).st_mode & S_IFMT);
    // Agreement is not enough here, as both twins could have lost the owner and mode in the same
    // way.
    if (kind == "owner") {
        QCOMPARE(ours.st_uid, uid_t(65534));
        QCOMPARE(ours.st_mode & 07777, mode_t(0604));
    }
    if (kind == "acl") {
        QCOMPARE(Acl(dir.filePath("ours/m.map")), Acl(dir.filePath("save/m.map")));
        QVERIFY2(Acl(dir.filePath("ours/m.map")).contains("user:65534:rw-"),
                 Acl(dir.filePath("ours/m.map")).constData());
    }
    if (kind == "hard link") {
        QCOMPARE(ours.st_nlink, nlink_t(2));
        QCOMPARE(ReadFile(dir.filePath("ours/second.map")), EditorBytes(replaced));
    }
    if (kind == "symlink") {
        QCOMPARE(StatOf(dir.filePath("ours/m.map"), false).st_mode & S_IFMT, mode_t(S_IFLNK));
    }
    // Nothing else left in either folder: no temporary file, no copy.
    const auto names = [&](const char *twin) {
        // Hidden brings in names that begin with a dot, and System brings in broken links and
        // special files, so such leftovers are listed too.
        return QDir(dir.filePath(twin))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    };
    QCOMPARE(names("ours"), names("save"));
}

// vtme-render swapping 4 and 5 in twelve maps (one of them hard-linked, so
// written in place), killed at random moments: every map holds either its old
// or its new bytes, or a whole copy of the old lies beside it; anything else
// left in the folder holds a whole map.
void TestRenderReplace::killedAtAnyMomentLeavesMapsWhole()
{
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/kill-XXXXXX"); // on disk
    QVERIFY(dir.isValid());
    constexpr int Maps = 12;
    std::mt19937 random(99);
    Cells first = RandomCells(random);
    // With at least one 4, the old and new bytes differ and each run has something to write.
    At(first, 3, 3) = 4;
    Cells second = first;
    // Swapping the second form gives the first again, so however many runs finish or are cut
    // short, a map that is whole holds one of just these two contents, and later rounds still have
    // work to do.
    for (int &value : second) {
        value = value == 4 ? 5 : value == 5 ? 4 : value;
    }
    const QByteArray firstBytes = EditorBytes(first);
    const QByteArray secondBytes = EditorBytes(second);
    const auto whole = [&](const QByteArray &bytes) {
        return bytes == firstBytes || bytes == secondBytes;
    };
    QStringList names;
    for (int m = 0; m < Maps; ++m) {
        names << QString("m%1.map").arg(m);
        QVERIFY(WriteFile(dir.filePath(names.last()), firstBytes));
    }
    QCOMPARE(::link(QFile::encodeName(dir.filePath("m0.map")).constData(),
                    QFile::encodeName(dir.filePath("link.map")).constData()),
             0);

    std::vector<std::string> storage{VTME_RENDER, "--replace", Swap};
    for (const QString &name : names) {
        storage.push_back(QFile::encodeName(dir.filePath(name)).toStdString());
    }
    // The pointers are taken once storage has its final size, since adding a string may move the
    // others and their characters with them.
    std::vector<char *> argv;
    for (std::string &arg : storage) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            // Between fork and exec the child makes plain system calls alone. If the program
            // cannot be started, _exit ends the child with 127 without running the test's own exit
            // handlers, and the timing runs below fail on that status.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return child;
    };

    // Whole runs, to learn how long one takes here: the shortest of three, since
    // the first start of a freshly built program may be many times slower.
    long long took = std::numeric_limits<long long>::max();
    // Each of these runs swaps all the maps, so after three they hold the second bytes. The rounds
    // below accept either form and need no reset.
    for (int run = 0; run < 3; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        int status = 0;
        const pid_t timed = start();
        QVERIFY(timed > 0);
        QCOMPARE(::waitpid(timed, &status, 0), timed);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        took = std::min<long long>(took, std::chrono::duration_cast<std::chrono::microseconds>(
                                             std::chrono::steady_clock::now() - begin)
                                             .count());
    }

    // torn counts maps that are broken with no whole copy beside them, partial counts other
    // leftovers that are no whole map, and both must end at 0. copies is just reported, and killed
    // shows how many rounds really cut a run short.
    int torn = 0;
    int partial = 0;
    int copies = 0;
    int killed = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = start();
        QVERIFY(child > 0);
        // The wait is anywhere from 0 to the whole measured time, both included, so the kills
        // spread over the run. A child that has ended already keeps its process id until waitpid
        // below, so the signal cannot reach some other process.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (took + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // This adds 1 if the signal ended the run and 0 if the program finished first.
        killed += WIFSIGNALED(status);
        for (const QString &name : names) {
            const QByteArray now = ReadFile(dir.filePath(name));
            const QString copy = dir.filePath(name + ".vtme-backup");
            const bool copied = QFileInfo::exists(copy);
            copies += copied;
            // A broken map is acceptable so long as its copy holds a whole one, since the content
            // can then be brought back.
            if (!whole(now)) {
                if (!copied || !whole(ReadFile(copy))) {
                    ++torn;
                }
                // As a user would: the map back from its copy, in place.
                QFile file(dir.filePath(name));
                // Opening for writing empties the file but keeps its inode, so m0.map stays one
                // file with link.map, as the check after this loop demands. Removing and making it
                // anew would break the link.
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(ReadFile(copy));
            }
            // The copy goes after the map has been restored from it, and goes even if it was not
            // needed, so that the next round cannot take an old copy for its own.
            QFile::remove(copy);
        }
        // The two names must still share one inode after a kill, so the map with a second link was
        // never swapped for a new file.
        QCOMPARE(StatOf(dir.filePath("link.map")).st_ino, StatOf(dir.filePath("m0.map")).st_ino);
        // What is left now is neither a map nor its copy. Such a file has to be whole too, and is
        // removed so that it is not counted again in the next round.
        for (const QString &left : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (!names.contains(left) && left != "link.map") {
                partial += !whole(ReadFile(dir.filePath(left)));
                QFile::remove(dir.filePath(left));
            }
        }
    }
    qInfo("one run %lld us; %d of 60 runs killed before they ended, %d copies left", took, killed,
          copies);
    QCOMPARE(torn, 0);
    QCOMPARE(partial, 0);
    // A run that ended before its signal says nothing about being killed, so too few real kills
    // would make the zeros above worthless.
    QVERIFY2(killed > 10, "too few runs were killed in mid-run to judge anything");
}

void TestRenderReplace::dryRunAndUnchangedMapsAreNotTouched()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::mt19937 random(5);
    // The fill values 2 and 3 are no FROM of the swap, so the cells set by hand are the ones that
    // count: one in one.map, two in two.map and none in none.map.
    Cells one = Filled(2);
    At(one, 7, 11) = 4;
    Cells two = Filled(2);
    At(two, 0, 0) = 5;
    At(two, 25, 18) = 4;
    Cells none = Filled(3);
    const std::map<QString, QByteArray> files = {{"one.map", MixedBytes(one, random)},
                                                 {"two.map", MixedBytes(two, random)},
                                                 {"none.map", MixedBytes(none, random)}};
    // The first entry is the access time and the second the modification time. The odd nanoseconds
    // reveal a file that was rewritten and had its time put back in whole seconds.
    const timespec old[2] = {{978307200, 123456789}, {978307200, 123456789}}; // 2001
    std::map<QString, struct stat> before;
    for (const auto &[name, bytes] : files) {
        QVERIFY(WriteFile(dir.filePath(name), bytes));
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(name)).constData(), old, 0),
                 0);
        // Setting the times moves the change time, so the state is recorded after that.
        before[name] = StatOf(dir.filePath(name));
    }
    // The change time is compared as well, because utimensat cannot set it: a file rewritten with
    // the same bytes and its old modification time would still be found out.
    const auto untouched = [&](const QString &name) {
        const struct stat now = StatOf(dir.filePath(name));
        return ReadFile(dir.filePath(name)) == files.at(name) &&
               now.st_ino == before[name].st_ino && now.st_mtim.tv_sec == old[1].tv_sec &&
               now.st_mtim.tv_nsec == old[1].tv_nsec &&
               now.st_ctim.tv_sec == before[name].st_ctim.tv_sec &&
               now.st_ctim.tv_nsec == before[name].st_ctim.tv_nsec;
    };

    const RenderRun dry = RunRender(
        {"--replace", Swap, "--dry-run", "one.map", "two.map", "none.map"}, {}, dir.path());
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(dry.out, QByteArray("one.map: 1 cell would change\n"
                                 "two.map: 2 cells would change\n"
                                 "none.map: unchanged\n"));
    for (const auto &entry : files) {
        QVERIFY2(untouched(entry.first), qPrintable(entry.first));
    }
    // Three names, the maps themselves, mean that the dry run left no copy or temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // two.map is not named here, so it is still in its first state for the last run.
    const RenderRun real = RunRender({"--replace", Swap, "one.map", "none.map"}, {}, dir.path());
    QCOMPARE(real.exitCode, 0);
    QCOMPARE(real.out, QByteArray("one.map: 1 cell changed\nnone.map: unchanged\n"));
    QVERIFY(untouched("none.map"));
    QVERIFY(!untouched("one.map"));
    // A pair that maps a value to itself changes nothing either.
    const RenderRun same = RunRender({"--replace", "2=2,$3=3", "two.map"}, {}, dir.path());
    QCOMPARE(same.out, QByteArray("two.map: unchanged\n"));
    QVERIFY(untouched("two.map"));
}

// A map that does not read, a file that is missing and a map that cannot be
// written each print their message; the maps after them are still replaced.
void TestRenderReplace::rejectedMapsDoNotStopTheRest()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Root may write whatever the permission bits say, so shut/ro.map would not be refused. The
    // program is then run as user 65534, for whom the bits count.
    const bool root = ::geteuid() == 0;
    // Under a folder user 65534 can reach when root runs the program as that user.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QVERIFY(QDir(dir.path()).mkdir("open"));
    QVERIFY(QDir(dir.path()).mkdir("shut"));
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath("open")).constData(), 0777), 0);
    Cells cells = Filled(4);
    QVERIFY(WriteFile(dir.filePath("open/a.map"), EditorBytes(cells)));
    QVERIFY(WriteFile(dir.filePath("open/bad.map"), " 4  \r\n 4.5  \r\n"));
    QVERIFY(WriteFile(dir.filePath("shut/ro.map"), EditorBytes(cells)));
    QVERIFY(WriteFile(dir.filePath("open/z.map"), EditorBytes(cells)));
    // When root makes these files, the other user needs write permission for all to replace them.
    for (const char *name : {"open/a.map", "open/bad.map", "open/z.map"}) {
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(name)).constData(), 0666), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath("shut/ro.map")).constData(), 0444), 0);
    // The folder is closed after ro.map has been written into it. With the file and the folder
    // both read-only, neither writing in place nor putting a new file there can succeed.
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath("shut")).constData(), 0555), 0);

    // The three maps that fail stand between two good ones, so z.map shows that the run went on
    // after each of them.
    QStringList args{"--replace",        "4=5",         "open/a.map", "open/bad.map",
                     "open/missing.map", "shut/ro.map", "open/z.map"};
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment(NoDisplayEnvironment());
    if (root) {
        // Clearing the supplementary groups matters because those of root would otherwise stay
        // with the process and could still grant access.
        process.start("setpriv",
                      QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", VTME_RENDER} +
                          args);
    } else {
        process.start(VTME_RENDER, args);
    }
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(),
             QByteArray("open/a.map: 494 cells changed\nopen/z.map: 494 cells changed\n"));
    QCOMPARE(process.readAllStandardError(),
             QByteArray("vtme-render: open/bad.map:2: '4.5' is not a valid integer value.\n"
                        "vtme-render: open/missing.map: File not found.\n"
                        "vtme-render: shut/ro.map: File access denied.\n"));
    QCOMPARE(ReadFile(dir.filePath("shut/ro.map")), EditorBytes(cells));
    QCOMPARE(ReadFile(dir.filePath("open/bad.map")), QByteArray(" 4  \r\n 4.5  \r\n"));
    QCOMPARE(ReadFile(dir.filePath("open/z.map")), EditorBytes(Filled(5)));
    // Removing a file needs write permission on its folder, so the temporary folder could not be
    // cleaned up by an ordinary user while this one is closed.
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath("shut")).constData(), 0755), 0);
}

void TestRenderReplace::usageErrorsWriteNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    // The message becomes a QByteArray because Qt Test requires the type of a value to match its
    // column exactly.
    const auto row = [](const char *name, const QStringList &args, const char *message) {
        QTest::newRow(name) << args << QByteArray(message);
    };
    row("no pairs", {"--replace", "", "m.map"}, "--replace: '' is not FROM=TO");
    row("no equals sign", {"--replace", "4", "m.map"}, "--replace: '4' is not FROM=TO");
    row("empty TO", {"--replace", "4=", "m.map"}, "--replace: '' is not a valid integer value");
    row("empty FROM", {"--replace", "=4", "m.map"}, "--replace: '' is not a valid integer value");
    // The pair is split at its first equals sign, so all of "5=6" is taken as TO.
    row("two equals signs", {"--replace", "4=5=6", "m.map"},
        "--replace: '5=6' is not a valid integer value");
    row("a comma at the end", {"--replace", "4=5,", "m.map"}, "--replace: '' is not FROM=TO");
    row("an empty pair", {"--replace", "4=5,,6=7", "m.map"}, "--replace: '' is not FROM=TO");
    // 2147483648 is one more than the largest 32-bit signed integer.
    row("out of range", {"--replace", "4=2147483648", "m.map"},
        "--replace: '2147483648' is not a valid integer value");
    // $4 is hexadecimal for 4, so repeats are judged by value and not by spelling.
    row("FROM twice in two forms", {"--replace", "4=5,$4=6", "m.map"},
        "--replace: 4 is replaced twice");
    // $FFFFFFFF has all 32 bits set and so reads as -1, the FROM of the first pair. The pair
    // between them has another value, so the repeat is found even when the two are not neighbours.
    row("FROM twice, negative", {"--replace", "-1=5,x7fffffff=1,$FFFFFFFF=2", "m.map"},
        "--replace: -1 is replaced twice");
    row("standard input", {"--replace", "4=5", "m.map", "-"},
        "--replace: a MAP must be a file, not standard input");
    row("no map", {"--replace", "4=5"}, "no map named");
    row("dry run alone", {"--dry-run", "m.map", "m.png"}, "--dry-run works only with --replace");
    row("dry run with check", {"--check", "--dry-run", "m.map"},
        "--dry-run works only with --replace");
    row("the same map twice", {"--replace", "4=5", "m.map", "./m.map"},
        "--replace: './m.map' names a file given before");
    // The two paths have nothing in common but the file they name, so comparing paths, however
    // tidied, would not find this repeat.
    row("one map by two names", {"--replace", "4=5", "m.map", "hard.map"},
        "--replace: 'hard.map' names a file given before");
    row("picture options", {"--replace", "4=5", "--grid", "m.map"},
        "picture options have no effect with --replace");
}

void TestRenderReplace::usageErrorsWriteNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray bytes = EditorBytes(Filled(4));
    QVERIFY(WriteFile(dir.filePath("m.map"), bytes));
    QVERIFY(QFile::link(dir.filePath("m.map"), dir.filePath("soft.map")));
    QCOMPARE(::link(QFile::encodeName(dir.filePath("m.map")).constData(),
                    QFile::encodeName(dir.filePath("hard.map")).constData()),
             0);
    const struct stat before = StatOf(dir.filePath("m.map"));
    const RenderRun run = RunRender(args, {}, dir.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // The newline makes the message match as a complete first line, while further text may follow
    // it.
    QVERIFY2(run.err.startsWith("vtme-render: " + message + "\n"), run.err.constData());
    QCOMPARE(ReadFile(dir.filePath("m.map")), bytes);
    QCOMPARE(StatOf(dir.filePath("m.map")).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The three names are m.map, soft.map and hard.map, as a link to a file is listed like a file.
    // A picture written as m.png or a leftover copy would make four.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// The main function made here creates a QCoreApplication, which needs no display and which
// applicationDirPath in the kill test relies on.
QTEST_GUILESS_MAIN(TestRenderReplace)
#include "tst_renderreplace.moc"
