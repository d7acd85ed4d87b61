// A line of any length costs bounded memory: a 4 GB sparse map file of one line
// is read in a child under a 1 GB memory limit (a memory cgroup where root can
// make one, else RLIMIT_AS) and fails with its message at a peak of at most
// 64 MB; a long line that trims to a number still gives that number.

#include "faultkit.h"
#include "io/bytesource.h"
#include "io/editorerror.h"
#include "map/mapfile.h"
#include "settings/inisettings.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

// The file is four times the limit, so a reader that kept the whole line in memory could not
// finish inside the child.
constexpr off_t FourGB = off_t(4) << 30;
constexpr uint64_t Limit = uint64_t(1) << 30;
const std::string Ellipsis = "\xE2\x80\xA6";

// Rebuilds the error text the tests compare with. The quoted part goes in unchanged, and NUL bytes
// survive because std::string carries its length.
std::string Message(const std::string &quoted)
{
    return "'" + quoted + "' is not a valid integer value";
}

bool WriteText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// A child cgroup of this process's own memory cgroup, limited to Limit bytes;
// cgroup v1 (memory.limit_in_bytes) or v2 (memory.max). Removed when this ends.
class MemoryCgroup
{
public:
    // Each line has the form id:controllers:path. "4:memory:/x" is a v1 entry with the path "/x",
    // and "0::/x" is the v2 entry with an empty controller list. Any step that fails moves on to
    // the next line, and mDir stays empty when no line works out.
    MemoryCgroup()
    {
        std::ifstream self("/proc/self/cgroup");
        std::string line;
        while (std::getline(self, line)) {
            const auto colon = line.find(':');
            // With no first colon, colon + 1 wraps to 0 and this search merely starts at the
            // front; the check below then drops the line.
            const auto second = line.find(':', colon + 1);
            if (colon == std::string::npos || second == std::string::npos) {
                continue;
            }
            const std::string controllers = line.substr(colon + 1, second - colon - 1);
            const std::string path = line.substr(second + 1);
            std::string base;
            std::string limitFile;
            if (controllers == "memory") {
                base = "/sys/fs/cgroup/memory" + path;
                limitFile = "memory.limit_in_bytes";
            } else if (controllers.empty() && line.rfind("0::", 0) == 0) {
                base = "/sys/fs/cgroup" + path;
                // In v2 a child group gets a memory.max file only if its parent passes the memory
                // controller on, so a group that does not is passed over.
                std::ifstream subtree(base + "/cgroup.subtree_control");
                std::string enabled;
                std::getline(subtree, enabled);
                if (enabled.find("memory") == std::string::npos) {
                    continue;
                }
                limitFile = "memory.max";
            } else {
                continue;
            }
            // The process id keeps test programs that run at the same time out of each other's
            // groups.
            const std::string dir = base + "/vtme-hugeline-" + std::to_string(::getpid());
            if (::mkdir(dir.c_str(), 0755) != 0) {
                continue;
            }
            if (!WriteText(dir + "/" + limitFile, std::to_string(Limit))) {
                ::rmdir(dir.c_str());
                continue;
            }
            WriteText(dir + "/memory.swap.max", "0"); // v2 only; v1 has no such file
            // Set last, because a non-empty mDir is what valid() reports and what the destructor
            // removes.
            mDir = dir;
            return;
        }
    }
    // The kernel removes a group only once no process is left in it. ReadLimited therefore reaps
    // its child before its MemoryCgroup goes out of scope.
    ~MemoryCgroup()
    {
        if (!mDir.empty()) {
            ::rmdir(mDir.c_str());
        }
    }
    bool valid() const { return !mDir.empty(); }
    bool take(pid_t pid) const { return WriteText(mDir + "/cgroup.procs", std::to_string(pid)); }

private:
    std::string mDir;
};

// What the parent learns from the child. When the child gives no usable report, peakKiB stays 0
// and the message says why or stays empty, so the comparison in the test fails.
struct HugeRead
{
    std::string message;
    MapGrid grid;
    long peakKiB = 0;
    // Wording for the test's log line; no check depends on it.
    std::string limit; // "cgroup" or "RLIMIT_AS"
};

// Reads path in a child held under the memory limit; the child reports the
// message, the cells and its peak resident size.
HugeRead ReadLimited(const std::string &path)
{
    HugeRead out;
    MemoryCgroup cgroup;
    out.limit = cgroup.valid() ? "a 1 GB memory cgroup" : "a 1 GB RLIMIT_AS";
    // go carries one byte that releases the child and names its kind of limit; back carries the
    // report.
    int go[2];
    int back[2];
    if (::pipe(go) != 0 || ::pipe(back) != 0) {
        return out;
    }
    const pid_t child = ::fork();
    // Both exits written in this branch are _exit, which runs no destructors. The child's copy of
    // cgroup thus leaves the directory to the parent.
    if (child == 0) {
        ::close(go[1]);
        ::close(back[0]);
        char ready = 0;
        // The child waits here until the parent has tried to move it into the cgroup, so no part
        // of the file is read before then. End of file instead of a byte ends it with status 2.
        if (::read(go[0], &ready, 1) != 1) {
            ::_exit(2);
        }
#ifndef __SANITIZE_ADDRESS__
        // In mode 'r' the child limits its own address space. This is left out under the address
        // sanitizer, which reserves far more address space than 1 GB.
        if (ready == 'r') {
            const rlimit limit{Limit, Limit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
#endif
        std::string report;
        // Cells the read never stores keep the 3, so the parent can tell how far it got.
        MapGrid grid = faultkit::Filled(3);
        try {
            ReadMapFile(path, grid);
            report = "no error";
        } catch (const EditorError &error) {
            report = error.message();
        } catch (const std::exception &error) {
            report = std::string("exception: ") + error.what();
        }
        // Taken before the report is put together, so the peak does not include those strings.
        // Linux gives ru_maxrss in KiB.
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::string cells;
        for (int32_t k = 0; k < CellCount; ++k) {
            // Row by row: k % MapCols is the column and k / MapCols the row. Every number ends in
            // a comma, the last one too, which the parent's loop relies on.
            cells += std::to_string(grid.GetCell(k % MapCols, k / MapCols)) + ",";
        }
        const std::string text = std::to_string(usage.ru_maxrss) + "\n" + cells + "\n" + report;
        // A report with about 1 MiB of quote is larger than a pipe usually holds, so one write may
        // take just a part of it.
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(back[1], text.data() + done, text.size() - done);
            if (n <= 0) {
                break;
            }
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(back[1]);
    // The move is tried before the byte is sent. If there is no group or the move is refused, 'r'
    // tells the child to use RLIMIT_AS.
    const char mode = cgroup.valid() && cgroup.take(child) ? 'c' : 'r';
    if (mode == 'r') {
        out.limit = "a 1 GB RLIMIT_AS";
    }
    [[maybe_unused]] const ssize_t sent = ::write(go[1], &mode, 1);
    ::close(go[1]);
    std::string text;
    char buffer[65536];
    // Read to the end before waitpid: a child blocked on a full pipe would never exit. The end
    // arrives because the parent has closed its own copy of the write end.
    for (ssize_t n; (n = ::read(back[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, std::size_t(n));
    }
    ::close(back[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by the kernel for going over its cgroup limit shows up here as signal 9.
    if (!WIFEXITED(status)) {
        out.message = "killed by signal " + std::to_string(WTERMSIG(status));
        return out;
    }
    const auto first = text.find('\n');
    const auto second = text.find('\n', first + 1);
    if (first == std::string::npos || second == std::string::npos) {
        out.message = "no report";
        return out;
    }
    out.peakKiB = std::stol(text.substr(0, first));
    std::size_t at = first + 1;
    for (int32_t k = 0; k < CellCount; ++k) {
        const auto comma = text.find(',', at);
        out.grid.SetCell(k % MapCols, k / MapCols, std::stoi(text.substr(at, comma - at)));
        at = comma + 1;
    }
    // The message comes last and is taken whole, so NULs or line ends in it do no harm.
    out.message = text.substr(second + 1);
    return out;
}

// A sparse file of size bytes, NUL everywhere except the given pieces.
bool MakeSparse(const std::string &path, off_t size,
                const std::vector<std::pair<off_t, std::string>> &pieces)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // Sets the length without writing data; the holes read back as NULs.
    bool ok = ::ftruncate(fd, size) == 0;
    for (const auto &[offset, bytes] : pieces) {
        // Pieces must end within size, as a write past the end would lengthen the file.
        ok = ok && ::pwrite(fd, bytes.data(), bytes.size(), offset) == ssize_t(bytes.size());
    }
    // close stands first so that the descriptor is released even when an earlier step failed.
    return ::close(fd) == 0 && ok;
}

// Bytes made on the way: the head, then count blanks, then the tail.
class BlankRun final : public ByteSource
{
public:
    BlankRun(std::string head, uint64_t count, std::string tail)
        : mHead(std::move(head)), mCount(count), mTail(std::move(tail))
    {}
    // One call may cross from head to blanks to tail. It returns less than size only when the tail
    // is used up, and 0 from then on.
    std::size_t read(char *buffer, std::size_t size) override
    {
        std::size_t done = 0;
        while (done < size && mPos < mHead.size()) {
            buffer[done++] = mHead[mPos++];
        }
        const uint64_t blanksEnd = mHead.size() + mCount;
        if (done < size && mPos < blanksEnd) {
            // The minimum is taken in 64 bits, since the blanks left may be 3 GB; the result is at
            // most size and fits size_t.
            const auto n =
                static_cast<std::size_t>(std::min<uint64_t>(size - done, blanksEnd - mPos));
            std::memset(buffer + done, ' ', n);
            done += n;
            mPos += n;
        }
        // The mPos >= blanksEnd test must precede the subtraction, which is unsigned and would
        // wrap.
        while (done < size && mPos >= blanksEnd && mPos - blanksEnd < mTail.size()) {
            buffer[done++] = mTail[static_cast<std::size_t>(mPos++ - blanksEnd)];
        }
        return done;
    }

private:
    std::string mHead;
    uint64_t mCount;
    std::string mTail;
    uint64_t mPos = 0;
};

} // namespace

class TestHugeLine : public QObject
{
    Q_OBJECT

private slots:
    void fourGigabyteLine_data();
    void fourGigabyteLine();
    void longLineStillANumber_data();
    void longLineStillANumber();
    void threeGigabytesOfBlanks();
};

void TestHugeLine::fourGigabyteLine_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("cellsStored"); // cells read before the failing line
    QTest::addColumn<QByteArray>("message");
    // One byte short of 512 KiB: with the x or the y, each quoted end is exactly 524288 bytes. The
    // NULs outside x and y are trimmed like blanks.
    const std::string end(512 * 1024 - 1, '\0');
    QTest::newRow("one line of NULs: nothing left after trimming")
        << QByteArray("nuls") << 0 << Q(Message(""));
    QTest::newRow("NULs, then 7 CR LF: the second line is empty")
        << QByteArray("seven") << 1 << Q(Message(""));
    QTest::newRow("x at 1 GiB, y at 3 GiB: the two ends quoted")
        << QByteArray("x and y") << 0 << Q(Message("x" + end + Ellipsis + end + "y"));
}

void TestHugeLine::fourGigabyteLine()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, cellsStored);
    QFETCH(QByteArray, message);
    ScratchDir dir;
    const std::string path = dir.file("huge.map");
    std::vector<std::pair<off_t, std::string>> pieces;
    if (kind == "seven") {
        // Three bytes at FourGB - 3 end exactly at the end of the file, so nothing follows the
        // first line.
        pieces = {{FourGB - 3, "7\r\n"}};
    } else if (kind == "x and y") {
        pieces = {{off_t(1) << 30, "x"}, {off_t(3) << 30, "y"}};
    }
    if (!MakeSparse(path, FourGB, pieces)) {
        QSKIP("the build folder's file system takes no 4 GB sparse file");
    }

    const HugeRead read = ReadLimited(path);
    QCOMPARE(Q(read.message), message);
    MapGrid expected = faultkit::Filled(3);
    if (cellsStored == 1) {
        expected.SetCell(0, 0, 7);
    }
    // A failed read keeps the cells stored before the bad line, so the whole grid is compared, not
    // just the first cell.
    QVERIFY(read.grid == expected);
    qInfo("peak %ld KiB under %s", read.peakKiB, read.limit.c_str());
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the address sanitizer's shadow memory and quarantine make the peak meaningless, and "
          "no limit can be set under it: only the message was checked");
#endif
    QVERIFY(read.peakKiB > 0);
    // Both sides are in KiB: 64 * 1024 KiB is 64 MiB.
    QVERIFY(read.peakKiB <= 64 * 1024);
}

void TestHugeLine::longLineStillANumber_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("message"); // empty when the line is a number
    const std::string zeros(1000000, '0');
    const std::string blanks = std::string(3 << 20, ' ') + std::string(100000, '\t');
    QTest::newRow("a million leading zeros") << Q(zeros + "7") << 7 << QByteArray();
    QTest::newRow("3 MiB of blanks and tabs on both sides")
        << Q(blanks + "-12" + blanks) << -12 << QByteArray();
    // FFFFFFFF fills all 32 bits and reads as the signed value -1.
    QTest::newRow("hex after a million zeros")
        << Q("0x" + zeros + "FFFFFFFF") << -1 << QByteArray();
    // One more than the largest int32_t. The quote has 1000010 characters, below 1 MiB (1048576),
    // so it is not shortened.
    QTest::newRow("a million zeros, then a value out of range")
        << Q(zeros + "2147483648") << 0 << Q(Message(zeros + "2147483648"));
    QTest::newRow("a blank inside a long number")
        << Q(zeros + " 7") << 0 << Q(Message(zeros + " 7"));
    // The limit of a whole quote, exactly.
    const std::string mib(1 << 20, 'q');
    QTest::newRow("exactly 1 MiB of letters: quoted whole") << Q(mib) << 0 << Q(Message(mib));
    // 1048577 letters: the first 524288, then the last 524288, which are 524287 q and the r. A
    // single q is lost to the ellipsis.
    QTest::newRow("1 MiB and one letter: shortened")
        << Q(mib + "r") << 0
        << Q(Message(mib.substr(0, 512 * 1024) + Ellipsis + mib.substr(0, 512 * 1024 - 1) + "r"));
    const std::string xs(2 << 20, 'x');
    const std::string end(512 * 1024, 'x');
    // The blanks do not count towards the quote: its ends start at a and finish at b, each 524288
    // letters long.
    QTest::newRow("2 MiB of letters, trimmed, then quoted by their ends")
        << Q(blanks + "a" + xs + "b" + blanks) << 0
        << Q(Message("a" + end.substr(1) + Ellipsis + end.substr(1) + "b"));
}

// Through a real file, so the line crosses many read buffers.
void TestHugeLine::longLineStillANumber()
{
    QFETCH(QByteArray, line);
    QFETCH(int, value);
    QFETCH(QByteArray, message);
    ScratchDir dir;
    const std::string path = dir.file("long.map");
    std::string text = line.toStdString() + "\r\n";
    for (int k = 1; k < CellCount; ++k) {
        text += " 4  \r\n";
    }
    WriteAll(path, text);
    // The old cells are 3 and the file's other lines give 4, so an untouched grid and a fully read
    // one cannot be confused.
    MapGrid grid = faultkit::Filled(3);
    std::string got = "ok";
    try {
        ReadMapFile(path, grid);
    } catch (const EditorError &error) {
        got = error.message();
    }
    if (message.isEmpty()) {
        QCOMPARE(Q(got), QByteArray("ok"));
        MapGrid expected = faultkit::Filled(4);
        expected.SetCell(0, 0, value);
        QVERIFY(grid == expected);
    } else {
        QCOMPARE(Q(got), message);
        // The bad line is the first, so no cell may have changed.
        QVERIFY(grid == faultkit::Filled(3));
    }
}

// 3 GB of blanks before 7, made on the way: the map's first cell and the grid
// color of a settings line both still read as 7.
void TestHugeLine::threeGigabytesOfBlanks()
{
    constexpr uint64_t Blanks = uint64_t(3) << 30;
    std::string rest;
    for (int k = 1; k < CellCount; ++k) {
        rest += "4\r\n";
    }
    // The source holds just the short strings and a count, so the 3 GB never exist in this process
    // at once.
    BlankRun map("", Blanks, "7\r\n" + rest);
    TextReader mapReader(map);
    MapGrid grid;
    ReadMap(mapReader, grid);
    MapGrid expected = faultkit::Filled(4);
    expected.SetCell(0, 0, 7);
    QVERIFY(grid == expected);

    BlankRun ini("grid=true\r\ngridcolor=", Blanks, "7\r\n");
    TextReader iniReader(ini);
    IniEffects effects;
    ReadIni(iniReader, "5096417720385564913", effects);
    QCOMPARE(effects.gridColor, std::optional<int32_t>(7));
    // The line before the long one must have taken effect as well.
    QCOMPARE(effects.gridOn, std::optional<bool>(true));
}

QTEST_GUILESS_MAIN(TestHugeLine)
#include "tst_hugeline.moc"
