// Costs of the map document beside their floors: the least work the system needs
// for the same job, measured in the same run. Each pair prints its two medians and
// the ratio against the target. The files live beside this program, so run it from
// a build folder on a real disk.
#include "floorreporter.h"
#include "io/editorerror.h"
#include "io/inputfile.h"
#include "io/intsyntax.h"
#include "io/textreader.h"
#include "map/mapfile.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// With the minimum time of 0.005 s set in Register(), 200 repetitions take at least about 1 s for
// each benchmark.
constexpr int Repetitions = 200;
// ReadParseFloor puts the whole map into one such buffer and keeps a byte for the closing NUL, so
// the map may have at most 65535 bytes there.
constexpr std::size_t ReadBufferSize = 64 * 1024;
constexpr std::size_t BigTextSize = 64u << 20;
// The cast comes before the shift, since 4 << 30 is 2^32 and does not fit a 32-bit int.
constexpr off_t HugeLineSize = off_t(4) << 30;
constexpr int HugeRepetitions = 5; // each run reads 4 GiB

// MakeInputs() fills these globals; the benchmark bodies only use them, so it has to run before
// any benchmark does.
std::string gFolder;  // scratch folder beside the program
std::string gMapPath; // a 494-line map
std::string gBigPath; // 64 MiB of map lines
std::string gWritePath;
std::string gFloorWritePath;
std::string gHugePath; // 4 GiB, one line of NULs, sparse
vtme::MapGrid gGrid;
std::string gMapText;
std::vector<std::string> gValueTexts; // the trimmed texts of the map's lines

// Ends the program with status 1, which keeps a broken run apart from the 2 that main() returns
// for a missed target.
void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_map: %s: %s\n", what, std::strerror(errno));
        std::exit(1);
    }
}

void WriteWhole(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "create");
    Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "write");
    // stdio may hold bytes back until the close, so a full disk may show only here.
    Check(std::fclose(file) == 0, "close");
}

// A map as users draw them: mostly grass and ground, some water and edges.
void MakeInputs()
{
    // readlink adds no terminating NUL; the zeroed array and the byte kept free at its end supply
    // it.
    char exe[4096] = {};
    Check(readlink("/proc/self/exe", exe, sizeof exe - 1) > 0, "find the program");
    gFolder = std::string(exe).substr(0, std::string(exe).rfind('/')) + "/bench-files";
    // The result is not checked because the folder may exist already. If it could not be made, the
    // first WriteWhole() fails and stops the program.
    mkdir(gFolder.c_str(), 0755);
    gMapPath = gFolder + "/read.map";
    gBigPath = gFolder + "/big.txt";
    gWritePath = gFolder + "/write.map";
    gFloorWritePath = gFolder + "/floor.map";
    gHugePath = gFolder + "/huge.map";

    // A fixed start value gives the same map in every run, so results can be compared.
    unsigned seed = 12345;
    for (int32_t c = 0; c < vtme::MapCols; ++c) {
        for (int32_t r = 0; r < vtme::MapRows; ++r) {
            // Unsigned arithmetic wraps at 2^32 by definition. The cell takes the upper 16 bits,
            // as the low bits of such a generator repeat after short cycles. The first step gives
            // 3554416254, the upper bits 54236, and 54236 % 19 = 10; all values lie in 0 to 18.
            seed = seed * 1103515245u + 12345u;
            gGrid.SetCell(c, r, int32_t(seed >> 16) % 19);
        }
    }
    gMapText = vtme::FormatMap(gGrid);
    WriteWhole(gMapPath, gMapText);
    // Both write targets exist before timing starts, so the floor's first rename replaces a file
    // just as the later ones do.
    WriteWhole(gWritePath, gMapText);
    WriteWhole(gFloorWritePath, gMapText);

    std::string big;
    big.reserve(BigTextSize + gMapText.size());
    while (big.size() < BigTextSize) {
        big += gMapText;
    }
    // Cuts the last copy of the map, maybe inside a line, so that the size is exactly the one
    // passed to SetBytesProcessed.
    big.resize(BigTextSize);
    WriteWhole(gBigPath, big);

    // ftruncate extends the empty file without writing data. The hole reads as NULs, and with no
    // line feed among them the file is a single line.
    const int huge = open(gHugePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(huge >= 0 && ftruncate(huge, HugeLineSize) == 0 && close(huge) == 0, "huge line");

    for (int32_t r = 0; r < vtme::MapRows; ++r) {
        for (int32_t c = 0; c < vtme::MapCols; ++c) {
            gValueTexts.push_back(std::to_string(gGrid.GetCell(c, r)));
        }
    }
}

// --- reading a map ---------------------------------------------------------

void ReadMapFileBench(benchmark::State &state)
{
    vtme::MapGrid grid;
    for (auto _ : state) {
        vtme::ReadMapFile(gMapPath, grid);
        benchmark::DoNotOptimize(grid);
    }
}

// The least a map reader must do: open, read, close, then find the 494 line
// ends and convert each line's number.
void ReadParseFloor(benchmark::State &state)
{
    // Allocated outside the loop, so the timed part holds only the system calls and the parsing.
    std::vector<char> buffer(ReadBufferSize);
    int32_t values[vtme::CellCount];
    for (auto _ : state) {
        const int fd = open(gMapPath.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        ssize_t got = 0;
        // Reads until read() returns 0 at the end of the file, or -1. A failed open or read
        // therefore shows as too few lines in the check below.
        while ((got = read(fd, buffer.data() + total, buffer.size() - 1 - total)) > 0) {
            total += std::size_t(got);
        }
        close(fd);
        buffer[total] = '\0'; // strtol stops at the latest there
        const char *p = buffer.data();
        const char *end = p + total;
        int cells = 0;
        while (cells < vtme::CellCount) {
            const auto *lf = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
            if (lf == nullptr) {
                break;
            }
            // strtol stops at the line feed, so the line needs no copy: in "10\n7\n" it gives 10,
            // and p then moves on to the 7.
            values[cells++] = int32_t(std::strtol(p, nullptr, 10));
            p = lf + 1;
        }
        if (cells != vtme::CellCount) {
            state.SkipWithError("the floor did not find 494 lines");
            break;
        }
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
    }
}

// --- writing a map ---------------------------------------------------------

void WriteMapFileBench(benchmark::State &state)
{
    for (auto _ : state) {
        vtme::WriteMapFile(gWritePath, gGrid);
    }
}

// The order is what makes the replacement atomic and durable: the data is synced before the rename
// gives it the final name, and the folder sync then makes the rename itself last through a crash.
void AtomicWriteFloor(benchmark::State &state)
{
    const std::string temp = gFolder + "/.floor-temp";
    for (auto _ : state) {
        // O_EXCL demands that the name is free; the rename at the end of each round frees it for
        // the next.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        Check(fd >= 0, "floor create");
        Check(write(fd, gMapText.data(), gMapText.size()) == ssize_t(gMapText.size()),
              "floor write");
        Check(fsync(fd) == 0, "floor fsync");
        close(fd);
        Check(rename(temp.c_str(), gFloorWritePath.c_str()) == 0, "floor rename");
        const int dir = open(gFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Check(fsync(dir) == 0, "floor folder fsync");
        close(dir);
    }
}

// --- a line of 4 GiB ------------------------------------------------------

// The whole line is read, trimmed to nothing and rejected, in bounded memory.
void HugeLineBench(benchmark::State &state)
{
    // The rejection arrives as an EditorError, so throwing and catching it are part of the
    // measured time.
    vtme::MapGrid grid;
    for (auto _ : state) {
        try {
            vtme::ReadMapFile(gHugePath, grid);
        } catch (const vtme::EditorError &error) {
            benchmark::DoNotOptimize(error.message().data());
        }
    }
}

// cat FILE >/dev/null, the program itself.
void CatFloor(benchmark::State &state)
{
    for (auto _ : state) {
        // Starting the process and waiting for its end are part of this floor's time.
        const pid_t child = fork();
        Check(child >= 0, "fork");
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execlp("cat", "cat", gHugePath.c_str(), static_cast<char *>(nullptr));
            // Reached only if cat could not be started. _exit leaves the parent's exit handlers
            // and its copied stdio buffers alone, and the status 127 makes the check below stop
            // the run.
            _exit(127);
        }
        int status = 0;
        Check(waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
              "cat");
    }
}

// --- reading lines ---------------------------------------------------------

void ReadTextLineBench(benchmark::State &state)
{
    for (auto _ : state) {
        // A new file and reader in each round, so that every round starts at the first byte.
        vtme::InputFile file(gBigPath);
        vtme::TextReader reader(file);
        std::size_t lines = 0;
        while (!reader.TextAtEnd()) {
            // Each line becomes a string of its own, while the floor only counts line feeds; the
            // limit of 2.0 has to cover that difference.
            const std::string line = reader.ReadTextLine();
            benchmark::DoNotOptimize(line.data());
            ++lines;
        }
        file.close();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BigTextSize));
}

void MemchrLinesFloor(benchmark::State &state)
{
    std::vector<char> buffer(ReadBufferSize);
    for (auto _ : state) {
        const int fd = open(gBigPath.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t lines = 0;
        ssize_t got = 0;
        while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
            const char *p = buffer.data();
            const char *end = p + got;
            // Only line feeds count, so a line split between two buffers needs no care, and a last
            // line without one is not counted.
            while (const void *lf = std::memchr(p, '\n', std::size_t(end - p))) {
                ++lines;
                p = static_cast<const char *>(lf) + 1;
            }
        }
        close(fd);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BigTextSize));
}

// --- converting values -----------------------------------------------------

void ParseIntBench(benchmark::State &state)
{
    // One iteration converts all the texts, so the time is for the whole map and not for one
    // value. The sum keeps the calls from being optimized away.
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string &text : gValueTexts) {
            sum += vtme::ParseInt(text);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void StrtolFloor(benchmark::State &state)
{
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string &text : gValueTexts) {
            char *end = nullptr;
            sum += std::strtol(text.c_str(), &end, 10);
            benchmark::DoNotOptimize(end);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// --- pairing ---------------------------------------------------------------

struct Pair
{
    // This name and the floor's must match the registered ones exactly; main() silently leaves out
    // a pair whose median it cannot find.
    const char *figure;
    const char *floor;
    double limit; // figure / floor in time must stay at or below this
    const char *target;
};

const Pair Pairs[] = {
    {"ReadMapFile", "ReadParseFloor", 1.5,
     "at most 1.5x open + read + close, memchr 494 line ends, strtol each"},
    {"WriteMapFile", "AtomicWriteFloor", 1.3, "at most 1.3x temp + fsync + rename + fsync folder"},
    {"ReadTextLine64MiB", "MemchrLinesFloor64MiB", 2.0,
     "at least half the read + memchr throughput (at most 2x its time)"},
    {"ParseInt494", "Strtol494", 2.0, "at most 2x strtol"},
    {"ReadMapFile4GiBLine", "Cat4GiBLine", 6.0, "at most 6x cat FILE >/dev/null"},
};

// Keeps the medians while the console shows every aggregate as usual.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name == "median") {
                // function_name is the bare registered name, without the suffixes for repetitions
                // or minimum time that the full name carries, so the names in Pairs find it. The
                // time is in the unit set at registration, microseconds for all of them.
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians; // microseconds per iteration
};

void Register(const char *name, void (*function)(benchmark::State &))
{
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(Repetitions)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.005);
}

} // namespace

int main(int argc, char **argv)
{
    vtme::bench::InitializeInterleaved(argc, argv);

    MakeInputs();
    Register("ReadMapFile", ReadMapFileBench);
    Register("ReadParseFloor", ReadParseFloor);
    Register("WriteMapFile", WriteMapFileBench);
    Register("AtomicWriteFloor", AtomicWriteFloor);
    Register("ReadTextLine64MiB", ReadTextLineBench);
    Register("MemchrLinesFloor64MiB", MemchrLinesFloor);
    Register("ParseInt494", ParseIntBench);
    Register("Strtol494", StrtolFloor);

    using Body = void (*)(benchmark::State &);
    for (const auto &[name, function] :
         {std::pair<const char *, Body>{"ReadMapFile4GiBLine", HugeLineBench},
          std::pair<const char *, Body>{"Cat4GiBLine", CatFloor}}) {
        // One fixed iteration per repetition: left to choose the count itself, the library could
        // read the 4 GiB more often. With 5 repetitions each of the two benchmarks reads 20 GiB.
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(HugeRepetitions)
            ->ReportAggregatesOnly(true)
            ->Iterations(1);
    }

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-20s %14s %24s %14s %8s  %s\n", "figure", "median (us)", "floor", "median (us)",
                "ratio", "target");
    // Pairs without both medians do not count, so a run in which a filter leaves out every pair
    // still returns 0.
    bool allMet = true;
    for (const Pair &pair : Pairs) {
        const auto figure = reporter.medians.find(pair.figure);
        const auto floor = reporter.medians.find(pair.floor);
        if (figure == reporter.medians.end() || floor == reporter.medians.end()) {
            continue;
        }
        // Below 1 the editor's code beat its floor. Medians of 30 and 20 us give 1.5, which still
        // meets a limit of 1.5.
        const double ratio = figure->second / floor->second;
        const bool met = ratio <= pair.limit;
        allMet = allMet && met;
        std::printf("%-20s %14.2f %24s %14.2f %7.2fx  %s: %s\n", pair.figure, figure->second,
                    pair.floor, floor->second, ratio, pair.target, met ? "met" : "MISSED");
    }
    for (const std::string &path : {gBigPath, gMapPath, gWritePath, gFloorWritePath, gHugePath}) {
        std::remove(path.c_str());
    }
    // rmdir removes only an empty folder, so it stays if anything else lies in it.
    rmdir(gFolder.c_str());
    // Exit status 2 tells a script that a target was missed.
    return allMet ? 0 : 2;
}
