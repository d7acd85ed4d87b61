#include "childrun.h"
#include "filekit.h"
#include "io/editorerror.h"
#include "map/mapfile.h"
#include "scratchdir.h"

#include <QtTest>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace vtme;
using namespace vtme::test;

namespace {

// Far beyond the 1 MiB the message quotes of a line.
constexpr std::size_t BigSize = 8'000'000;

// Writes size bytes of digit, without a line end, in slices.
void WriteDigits(const std::string &path, std::size_t size, char digit)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    QVERIFY(file);
    const std::string slice(1 << 20, digit);
    for (std::size_t left = size; left > 0;) {
        const std::size_t count = std::min(left, slice.size());
        QCOMPARE(std::fwrite(slice.data(), 1, count, file), count);
        left -= count;
    }
    QCOMPARE(std::fclose(file), 0);
}

} // namespace

class TestBigFile : public QObject
{
    Q_OBJECT

private slots:
    void lineWithoutEndFailsAtTheFirstCell();
    void lineBeyondTheMemoryLeftFails();
};

// The whole file is the first line: it is read to its end, and the message
// quotes its first and last 512 KiB. That the line is never held whole shows
// lineBeyondTheMemoryLeftFails, under a cap on the address space.
void TestBigFile::lineWithoutEndFailsAtTheFirstCell()
{
    ScratchDir dir;
    const std::string path = dir.file("big.map");
    WriteDigits(path, BigSize, '7');

    const std::string result = RunInChild([&]() -> std::string {
        MapGrid grid;
        grid.FillMap(3);
        const MapGrid before = grid;
        std::string message;
        try {
            ReadMapFile(path, grid);
        } catch (const EditorError &error) {
            message = error.message();
        }
        const std::string end(512 * 1024, '7');
        const std::string expected =
            "'" + end + "\xE2\x80\xA6" + end + "' is not a valid integer value";
        std::string report = message == expected ? "message ok" : "wrong message";
        report += grid == before ? "|grid unchanged" : "|grid changed";
        return report;
    });
    QCOMPARE(QByteArray::fromStdString(result), QByteArray("message ok|grid unchanged"));
}

// With the address space capped a little above what the program already uses, a
// 64 MB line still fails with its own shortened message, as the line is never
// held whole, and the grid keeps its cells.
void TestBigFile::lineBeyondTheMemoryLeftFails()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer reserves address space far beyond any cap set here");
#endif
    ScratchDir dir;
    const std::string path = dir.file("long.map");
    WriteDigits(path, 64'000'000, '5');
    const std::string result = RunInChild([&]() -> std::string {
        long pages = 0;
        if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        if (pages <= 0) {
            return "skip";
        }
        const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (32u << 20);
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            return "skip";
        }
        MapGrid grid;
        grid.FillMap(4);
        const MapGrid before = grid;
        std::string outcome = Outcome([&] { ReadMapFile(path, grid); });
        return outcome + (grid == before ? "|grid unchanged" : "|grid changed");
    });
    if (result == "skip") {
        QSKIP("cannot read or cap the address space of a child process here");
    }
    const std::string end(512 * 1024, '5');
    QCOMPARE(QByteArray::fromStdString(result),
             QByteArray::fromStdString("'" + end + "\xE2\x80\xA6" + end +
                                       "' is not a valid integer value|grid unchanged"));
}

QTEST_GUILESS_MAIN(TestBigFile)
#include "tst_bigfile.moc"
