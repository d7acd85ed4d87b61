// The work behind vtme-render --text and --diff over 1,000 maps in one process
// (the same functions, called in a loop) beside plain loops of ReadMapFile of
// the same maps; then one --textconv process, what git pays per file, beside a
// program that only reads one map with ReadMapFile and beside cat (at most 2x
// its wall time, at most 3 ms of CPU).
// Run from the build folder (a real disk): bench/render/bench_textdiff.
#include "benchkit.h"

#include "floorreporter.h"
#include "render/mapinput.h"
#include "render/maptext.h"

#include <benchmark/benchmark.h>

using namespace vtme;
using namespace vtme::bench;

namespace {

constexpr std::size_t MapCount = 1000;

const std::vector<std::string> &Maps()
{
    static const std::vector<std::string> Maps = MakeMaps("bench-textdiff-data", MapCount);
    return Maps;
}

void BM_TextOfMaps(benchmark::State &state)
{
    const auto &maps = Maps();
    for (auto _ : state) {
        for (const std::string &path : maps) {
            MapGrid map;
            render::ReadMapFrom(path, map);
            benchmark::DoNotOptimize(render::MapText(map));
        }
    }
}

void BM_ReadMaps(benchmark::State &state)
{
    const auto &maps = Maps();
    for (auto _ : state) {
        for (const std::string &path : maps) {
            MapGrid map;
            ReadMapFile(path, map);
            benchmark::DoNotOptimize(map);
        }
    }
}

// Each map against the next: two maps read per diff.
void BM_DiffOfMaps(benchmark::State &state)
{
    const auto &maps = Maps();
    for (auto _ : state) {
        for (std::size_t i = 0; i < maps.size(); ++i) {
            MapGrid before;
            MapGrid after;
            render::ReadMapFrom(maps[i], before);
            render::ReadMapFrom(maps[(i + 1) % maps.size()], after);
            const auto changes = render::DiffMaps(before, after);
            benchmark::DoNotOptimize(render::FormatChanges(changes));
        }
    }
}

void BM_ReadMapPairs(benchmark::State &state)
{
    const auto &maps = Maps();
    for (auto _ : state) {
        for (std::size_t i = 0; i < maps.size(); ++i) {
            MapGrid before;
            MapGrid after;
            ReadMapFile(maps[i], before);
            ReadMapFile(maps[(i + 1) % maps.size()], after);
            benchmark::DoNotOptimize(after);
        }
    }
}

BENCHMARK(BM_TextOfMaps)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(false);
BENCHMARK(BM_ReadMaps)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(false);
BENCHMARK(BM_DiffOfMaps)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(false);
BENCHMARK(BM_ReadMapPairs)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char *argv[])
{
    std::vector<char *> args = InitializeInterleaved(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(int(args.size()), args.data())) {
        return 1;
    }
    FloorReporter reporter(
        {{"BM_TextOfMaps", "BM_ReadMaps", 1.3}, {"BM_DiffOfMaps", "BM_ReadMapPairs", 1.3}});
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // One process per file, as git runs it; alternately, best of 100 each.
    // git's least work for a file without textconv is to copy it: cat.
    Best textconv;
    Best readOne;
    Best cat;
    Median textconvCpu;
    for (int i = 0; i < 100; ++i) {
        const SpawnCost conv = SpawnCosts({VTME_RENDER, "--textconv", Maps()[0]});
        textconv.add(conv.wall);
        textconvCpu.add(conv.cpu);
        readOne.add(SpawnSeconds({VTME_READ_ONE, Maps()[0]}));
        cat.add(SpawnSeconds({"/bin/cat", Maps()[0]}));
    }
    std::printf("\n");
    PrintBesideFloor("vtme-render --textconv MAP", textconv.value * 1e3,
                     "program reading one map with ReadMapFile", readOne.value * 1e3, 0, "ms");
    const bool fastAsCat = PrintBesideFloor("vtme-render --textconv MAP", textconv.value * 1e3,
                                            "cat MAP", cat.value * 1e3, 2.0, "ms");
    const double cpuMs = textconvCpu.value() * 1e3;
    const bool cheap = cpuMs <= 3.0;
    std::printf("%-34s %10.1f %-3s  median CPU per call, at most 3 ms: %s\n",
                "vtme-render --textconv MAP", cpuMs, "ms", cheap ? "ok" : "OVER");
    std::fflush(stdout);
    if (!fastAsCat || !cheap) {
        return 1;
    }
    return reporter.allWithinLimits() ? 0 : 1;
}
