// vtme-render's costs beside their floors, from one run.
// First, Google Benchmark pairs, their repetitions shuffled together (medians):
// - EncodePng of a drawn map beside the least encoders (libpng, no filter,
//   zlib level 1, into memory; leastpng.h): 8-bit RGB, and palette indices;
// - one --merge process (every cell changed on one side, half of them alike on
//   the other) beside a process that reads three maps with ReadMapFile and
//   writes one with WriteMapFile (mergefloor.cpp);
// - one --replace 4=5,5=4 process over 100 maps (every map changes, each run
//   swaps back) beside a process that reads each with ReadMapFile, swaps the
//   cells and writes it with WriteMapFile, and one --stats process over the
//   same 100 beside one that reads and counts them (batchfloor.cpp).
// Then whole processes, alternately:
// - --out-dir per map beside a plain loop that reads each map with
//   ReadMapFile, draws it, encodes it with the least palette encoder and
//   writes it with one write, fsync and rename; and its CPU time per map;
// - --check per map beside a plain loop of ReadMapFile;
// - --out-dir of 100 maps beside tmxrasterizer drawing the same 100 maps from
//   TMX files (one process per map, as it takes them), when it is installed.
// Per-map figures come from runs of 1,000 and 2,000 maps ((t2000 - t1000) /
// 1000), so that the program's start-up, printed apart beside a program that
// links the same libraries and does nothing, does not hide in the ratio.
// Run from the build folder (a real disk): bench/render/bench_render
// [benchmark options] [rounds], 3 rounds by default (some minutes); 0 runs
// the Google Benchmark pairs only.
#include "benchkit.h"

#include "floorreporter.h"
#include "leastpng.h"
#include "render/picture.h"
#include "view/mapsurface.h"
#include "view/tileset.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

using namespace vtme;
using namespace vtme::bench;

namespace {

constexpr double Limit = 1.3;
constexpr double CpuPerMapLimitMs = 12;
constexpr double TmxLimit = 0.15;

const std::string Data = "bench-render-data";

const QImage &DrawnMap()
{
    static const QImage Image = [] {
        MapGrid map;
        for (int c = 0; c < MapCols; ++c) {
            for (int r = 0; r < MapRows; ++r) {
                map.SetCell(c, r, (c * 5 + r * 11) % 21 - 1);
            }
        }
        const TileSet tiles;
        MapSurface surface(tiles);
        surface.drawAllCells(map);
        return surface.image().copy();
    }();
    return Image;
}

void BM_EncodePng(benchmark::State &state)
{
    const QImage &image = DrawnMap();
    for (auto _ : state) {
        benchmark::DoNotOptimize(render::EncodePng(image));
    }
}

template<std::string (*Encode)(const uint32_t *, int, int, std::size_t)>
void LeastEncoder(benchmark::State &state)
{
    const QImage &image = DrawnMap();
    const auto *pixels = reinterpret_cast<const uint32_t *>(image.constBits());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Encode(pixels, image.width(), image.height(), std::size_t(image.bytesPerLine())));
    }
}

void BM_LeastRgbPng(benchmark::State &state)
{
    LeastEncoder<LeastRgbPng>(state);
}

void BM_LeastPalettePng(benchmark::State &state)
{
    LeastEncoder<LeastPalettePng>(state);
}

// BASE, OURS and THEIRS: every cell changed in OURS, half of them alike in
// THEIRS. The merge gives OURS again, so each run writes the same bytes.
const std::vector<std::string> &MergeMaps()
{
    static const std::vector<std::string> Paths = [] {
        const std::string folder = Data + "/merge";
        ::mkdir(Data.c_str(), 0777);
        ::mkdir(folder.c_str(), 0777);
        MapGrid base, ours, theirs;
        for (int c = 0; c < MapCols; ++c) {
            for (int r = 0; r < MapRows; ++r) {
                base.SetCell(c, r, (c + r) % 19);
                ours.SetCell(c, r, (c + r + 1) % 19);
                theirs.SetCell(c, r, (c + r) % 2 == 0 ? ours.GetCell(c, r) : base.GetCell(c, r));
            }
        }
        std::vector<std::string> names = {folder + "/base.map", folder + "/ours.map",
                                          folder + "/theirs.map"};
        WriteMapFile(names[0], base);
        WriteMapFile(names[1], ours);
        WriteMapFile(names[2], theirs);
        return names;
    }();
    return Paths;
}

void BM_Merge(benchmark::State &state)
{
    const auto &maps = MergeMaps();
    for (auto _ : state) {
        SpawnSeconds({VTME_RENDER, "--merge", maps[0], maps[1], maps[2]});
    }
}

void BM_MergeFloor(benchmark::State &state)
{
    const auto &maps = MergeMaps();
    for (auto _ : state) {
        SpawnSeconds({VTME_MERGE_FLOOR, maps[0], maps[1], maps[2]});
    }
}

// 100 maps, each holding 4s and 5s, for --replace and --stats.
const std::vector<std::string> &BatchMaps()
{
    static const std::vector<std::string> Paths = [] {
        ::mkdir(Data.c_str(), 0777);
        return MakeMaps(Data + "/batch", 100);
    }();
    return Paths;
}

// One process over the 100 maps per iteration.
void SpawnOverBatch(benchmark::State &state, std::vector<std::string> command)
{
    const auto &maps = BatchMaps();
    command.insert(command.end(), maps.begin(), maps.end());
    for (auto _ : state) {
        SpawnSeconds(command);
    }
}

void BM_Replace(benchmark::State &state)
{
    SpawnOverBatch(state, {VTME_RENDER, "--replace", "4=5,5=4"});
}

void BM_ReplaceFloor(benchmark::State &state)
{
    SpawnOverBatch(state, {VTME_BATCH_FLOOR, "replace"});
}

void BM_Stats(benchmark::State &state)
{
    SpawnOverBatch(state, {VTME_RENDER, "--stats"});
}

void BM_StatsFloor(benchmark::State &state)
{
    SpawnOverBatch(state, {VTME_BATCH_FLOOR, "stats"});
}

BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK(BM_LeastRgbPng)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK(BM_LeastPalettePng)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_MergeFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
// A synced save per map: the jitter of a disk shared with the machine wants more samples.
BENCHMARK(BM_Replace)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(30);
BENCHMARK(BM_ReplaceFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(30);
BENCHMARK(BM_Stats)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_StatsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);

void WriteSynced(const std::string &folder, const std::string &name, const std::string &bytes)
{
    std::string temp = folder + "/.benchXXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(temp.c_str(), (folder + "/" + name).c_str()) != 0) {
        std::perror("floor write");
        std::exit(1);
    }
}

// The floor of --out-dir: read, draw, encode, write; nothing else.
double FloorRender(const std::vector<std::string> &maps, std::size_t count,
                   const std::string &folder)
{
    ::mkdir(folder.c_str(), 0777);
    const TileSet tiles;
    const double begin = Now();
    for (std::size_t i = 0; i < count; ++i) {
        MapGrid map;
        ReadMapFile(maps[i], map);
        MapSurface surface(tiles);
        surface.drawAllCells(map);
        const QImage &image = surface.image();
        char name[32];
        std::snprintf(name, sizeof name, "m%05zu.png", i);
        WriteSynced(folder, name,
                    LeastPalettePng(reinterpret_cast<const uint32_t *>(image.constBits()),
                                    image.width(), image.height(),
                                    std::size_t(image.bytesPerLine())));
    }
    return Now() - begin;
}

double FloorCheck(const std::vector<std::string> &maps, std::size_t count)
{
    const double begin = Now();
    for (std::size_t i = 0; i < count; ++i) {
        MapGrid map;
        ReadMapFile(maps[i], map);
    }
    return Now() - begin;
}

// The first count maps as TMX files beside one tile set picture: gid v + 1 for
// a tile v, the unknown-value picture for every other value.
std::vector<std::string> MakeTmx(const std::vector<std::string> &maps, std::size_t count,
                                 const std::string &folder)
{
    ::mkdir(folder.c_str(), 0777);
    const TileSet tiles;
    QImage sheet((TileCount + 1) * TileSize, TileSize, QImage::Format_RGB32);
    {
        QPainter painter(&sheet);
        for (int t = 0; t <= TileCount; ++t) {
            painter.drawImage(t * TileSize, 0, tiles.prepared(t < TileCount ? t : -1));
        }
    }
    sheet.save(QString::fromStdString(folder + "/tiles.png"), "png");
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) {
        MapGrid map;
        ReadMapFile(maps[i], map);
        std::string csv;
        for (int r = 0; r < MapRows; ++r) {
            for (int c = 0; c < MapCols; ++c) {
                const int32_t v = map.GetCell(c, r);
                csv += std::to_string(HasTileImage(v) ? v + 1 : TileCount + 1);
                csv += r + 1 < MapRows || c + 1 < MapCols ? "," : "";
            }
            csv += '\n';
        }
        char name[32];
        std::snprintf(name, sizeof name, "/m%05zu.tmx", i);
        paths.push_back(folder + name);
        std::ofstream(paths.back())
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" "
               "width=\"26\" height=\"19\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n"
               " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"32\" tileheight=\"32\" "
               "tilecount=\"20\" columns=\"20\">\n"
               "  <image source=\"tiles.png\" width=\"640\" height=\"32\"/>\n </tileset>\n"
               " <layer id=\"1\" name=\"cells\" width=\"26\" height=\"19\">\n"
               "  <data encoding=\"csv\">\n"
            << csv << "  </data>\n </layer>\n</map>\n";
    }
    return paths;
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress lines as they come
    const std::vector<char *> args = InitializeInterleaved(argc, argv);
    const int rounds = args.size() > 1 ? std::max(0, std::atoi(args[1])) : 3;
    FloorReporter reporter({{"BM_EncodePng", "BM_LeastRgbPng", Limit},
                            {"BM_EncodePng", "BM_LeastPalettePng", Limit},
                            {"BM_Merge", "BM_MergeFloor", Limit},
                            {"BM_Replace", "BM_ReplaceFloor", Limit},
                            {"BM_Stats", "BM_StatsFloor", Limit}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool within = reporter.allWithinLimits();
    if (rounds == 0) {
        return within ? 0 : 1; // the pairs only
    }

    std::printf("making 2,000 maps in %s/maps ...\n", Data.c_str());
    ::mkdir(Data.c_str(), 0777);
    const std::vector<std::string> maps = MakeMaps(Data + "/maps", 2000);
    const std::string tmxrasterizer = "/usr/bin/tmxrasterizer";
    const bool haveTmx = ::access(tmxrasterizer.c_str(), X_OK) == 0;
    const std::vector<std::string> tmx =
        haveTmx ? MakeTmx(maps, 100, Data + "/tmx") : std::vector<std::string>();

    Best render1, render2, floorRender1, floorRender2, cpu1, cpu2;
    Best check1, check2, floorCheck1, floorCheck2, startUp, noop, hundred, tmxHundred;
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d of %d: rendering ...\n", round + 1, rounds);
        const std::string out = Data + "/out";
        for (const std::size_t n : {std::size_t(1000), std::size_t(2000)}) {
            Best &program = n == 1000 ? render1 : render2;
            Best &floor = n == 1000 ? floorRender1 : floorRender2;
            EmptyFolder(out);
            const SpawnCost cost = SpawnCosts(Command({VTME_RENDER, "--out-dir", out}, maps, n));
            program.add(cost.wall);
            (n == 1000 ? cpu1 : cpu2).add(cost.cpu);
            EmptyFolder(out);
            floor.add(FloorRender(maps, n, out));
        }
        if (haveTmx) {
            EmptyFolder(out);
            hundred.add(SpawnSeconds(Command({VTME_RENDER, "--out-dir", out}, maps, 100)));
            EmptyFolder(out);
            double total = 0;
            for (std::size_t i = 0; i < tmx.size(); ++i) {
                char name[48];
                std::snprintf(name, sizeof name, "/m%05zu.png", i);
                total += SpawnCosts({tmxrasterizer, tmx[i], out + name}, 0,
                                    {"QT_QPA_PLATFORM=offscreen"})
                             .wall;
            }
            tmxHundred.add(total);
        }
        // Checking is cheap: more rounds of it keep the start-up's jitter out.
        for (int i = 0; i < 10; ++i) {
            check1.add(SpawnSeconds(Command({VTME_RENDER, "--check"}, maps, 1000)));
            floorCheck1.add(FloorCheck(maps, 1000));
            check2.add(SpawnSeconds(Command({VTME_RENDER, "--check"}, maps, 2000)));
            floorCheck2.add(FloorCheck(maps, 2000));
            startUp.add(SpawnSeconds({VTME_RENDER, "--version"}));
            noop.add(SpawnSeconds({VTME_NOOP}));
        }
    }

    const auto perMap = [](const Best &t1000, const Best &t2000) {
        return (t2000.value - t1000.value) / 1000 * 1e6;
    };
    const double renderPerMap = perMap(render1, render2);
    const double checkPerMap = perMap(check1, check2);
    std::printf("\n%-34s %14s  %-40s %14s %6s %6s\n", "measured", "", "floor", "", "ratio",
                "limit");
    within = PrintBesideFloor("vtme-render --out-dir, per map", renderPerMap,
                              "read, draw, least encoder, 1 write+fsync+rename",
                              perMap(floorRender1, floorRender2), Limit, "us") &&
             within;
    within = PrintBesideFloor("vtme-render --check, per map", checkPerMap, "ReadMapFile loop",
                              perMap(floorCheck1, floorCheck2), Limit, "us") &&
             within;
    if (haveTmx) {
        within = PrintBesideFloor("--out-dir of 100 maps, per map", hundred.value * 10,
                                  "tmxrasterizer, per map of the same 100", tmxHundred.value * 10,
                                  TmxLimit, "ms") &&
                 within;
    } else {
        std::printf("(tmxrasterizer is not installed: Debian's tiled package has it)\n");
    }
    const double cpuPerMap = (cpu2.value - cpu1.value) / 1000 * 1e3;
    const bool cpuWithin = cpuPerMap <= CpuPerMapLimitMs;
    within = within && cpuWithin;
    std::printf("vtme-render --out-dir CPU per map: %.2f ms (limit %.0f ms) %s\n", cpuPerMap,
                CpuPerMapLimitMs, cpuWithin ? "ok" : "OVER");
    std::printf("\nstart-up, apart from the per-map work:\n");
    PrintBesideFloor("vtme-render --version", startUp.value * 1e3,
                     "program linking the same, doing nothing", noop.value * 1e3, 0, "ms");
    PrintBesideFloor("--check: 1,000 maps less their work",
                     (check1.value * 1e6 - 1000 * checkPerMap) / 1e3,
                     "program linking the same, doing nothing", noop.value * 1e3, 0, "ms");
    // Drawing takes seconds per thousand maps, so the disk's jitter hides the
    // start-up there; the totals are printed as measured.
    std::printf(
        "--out-dir totals: %.1f s for 1,000 maps, %.1f s for 2,000 (floor %.1f s, %.1f s)\n",
        render1.value, render2.value, floorRender1.value, floorRender2.value);
    std::printf("(best of %d rounds of rendering and %d of checking)\n", rounds, rounds * 10);
    return within ? 0 : 1;
}
