// The Tiled bridge's costs beside their floors, from one run:
// - --export tmx --out-dir, per map, against a plain loop that reads each map
//   with ReadMapFile and writes the same TMX bytes (made before the clock
//   starts) with one write, fsync and rename;
// - --import's work per map (ImportTiledFile and WriteMapFile, in process)
//   against reading the TMX with one read and writing the same map with
//   WriteMapFile;
// - one --import, and one picture, as processes, beside tmxrasterizer drawing
//   the same map (printed only: most of each is starting the program).
// Per-map export figures come from runs of 200 and 400 maps ((t400 - t200) /
// 200), so the start-up stays out of the ratio. Program and floor alternate in
// every round; the best of the rounds is kept.
// Run from the build folder: bench/render/bench_tiled [rounds], 5 by default.
#include "benchkit.h"

#include "tiled/boundedfile.h"
#include "tiled/tiledexport.h"
#include "tiled/tiledformat.h"
#include "tiled/tiledimport.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

using namespace vtme;
using namespace vtme::bench;

namespace {

constexpr double Limit = 2.0;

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

std::string NameOf(const std::string &map, const char *extension)
{
    std::string name = map.substr(map.rfind('/') + 1);
    return name.substr(0, name.size() - 4) + extension;
}

double FloorExport(const std::vector<std::string> &maps, const std::vector<std::string> &bytes,
                   std::size_t count, const std::string &folder)
{
    const double begin = Now();
    for (std::size_t i = 0; i < count; ++i) {
        MapGrid map;
        ReadMapFile(maps[i], map);
        WriteSynced(folder, NameOf(maps[i], ".tmx"), bytes[i]);
    }
    return Now() - begin;
}

double ImportLoop(const std::vector<std::string> &tmx, const std::string &out)
{
    const double begin = Now();
    for (const std::string &file : tmx) {
        MapGrid map;
        tiled::ImportTiledFile(file, map);
        WriteMapFile(out, map);
    }
    return Now() - begin;
}

double FloorImport(const std::vector<std::string> &tmx, const std::vector<MapGrid> &grids,
                   const std::string &out)
{
    const double begin = Now();
    for (std::size_t i = 0; i < tmx.size(); ++i) {
        const int fd = ::open(tmx[i].c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[64 * 1024];
        if (fd < 0 || ::read(fd, buffer, sizeof buffer) <= 0 || ::close(fd) != 0) {
            std::perror("floor read");
            std::exit(1);
        }
        WriteMapFile(out, grids[i]);
    }
    return Now() - begin;
}

bool OnPath(const char *program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string data = "bench-tiled-data";
    ::mkdir(data.c_str(), 0777);
    const std::vector<std::string> maps = MakeMaps(data + "/maps", 400);
    std::vector<std::string> exported;
    std::vector<MapGrid> grids;
    for (const std::string &path : maps) {
        MapGrid map;
        ReadMapFile(path, map);
        grids.push_back(map);
        exported.push_back(tiled::ExportTmx(map, std::string(tiled::TsxFileName)));
    }
    // The maps to import: what --export wrote, the tileset beside them.
    const std::string tmxFolder = data + "/tmx";
    EmptyFolder(tmxFolder);
    SpawnSeconds([&] {
        std::vector<std::string> args{VTME_RENDER, "--export", "tmx", "--out-dir", tmxFolder};
        args.insert(args.end(), maps.begin(), maps.end());
        return args;
    }());
    std::vector<std::string> tmx;
    for (const std::string &map : maps) {
        tmx.push_back(tmxFolder + "/" + NameOf(map, ".tmx"));
    }

    const bool rasterizer = OnPath("tmxrasterizer");
    Best export1, export2, floor1, floor2, import, floorImport;
    Median importCall, pictureCall, rasterizerCall;
    const std::string out = data + "/out";
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d of %d ...\n", round + 1, rounds);
        for (const std::size_t count : {std::size_t(200), std::size_t(400)}) {
            std::vector<std::string> args{VTME_RENDER, "--export", "tmx", "--out-dir", out};
            args.insert(args.end(), maps.begin(), maps.begin() + long(count));
            EmptyFolder(out);
            (count == 200 ? export1 : export2).add(SpawnSeconds(args));
            EmptyFolder(out);
            (count == 200 ? floor1 : floor2).add(FloorExport(maps, exported, count, out));
        }
        import.add(ImportLoop(tmx, out + "/i.map") / double(tmx.size()));
        floorImport.add(FloorImport(tmx, grids, out + "/f.map") / double(tmx.size()));
        for (int i = 0; i < 4; ++i) {
            importCall.add(SpawnSeconds({VTME_RENDER, "--import", tmx[i], out + "/c.map"}));
            pictureCall.add(SpawnSeconds({VTME_RENDER, maps[i], out + "/c.png"}));
            if (rasterizer) {
                // SpawnSeconds clears the Qt platform; tmxrasterizer needs one.
                rasterizerCall.add(
                    SpawnSeconds({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "tmxrasterizer",
                                  "--no-smoothing", tmx[i], out + "/t.png"}));
            }
        }
    }

    const double exportPerMap = (export2.value - export1.value) / 200 * 1e6;
    const double floorPerMap = (floor2.value - floor1.value) / 200 * 1e6;
    std::printf("\n%-34s %14s  %-40s %14s %6s %6s\n", "measured", "", "floor", "", "ratio",
                "limit");
    bool within =
        PrintBesideFloor("--export tmx --out-dir, per map", exportPerMap,
                         "ReadMapFile, same bytes, 1 write+fsync", floorPerMap, Limit, "us");
    within = PrintBesideFloor("--import's work, per map", import.value * 1e6,
                              "1 read, WriteMapFile of the same map", floorImport.value * 1e6,
                              Limit, "us") &&
             within;
    std::printf("\nwhole processes, one map each (median):\n");
    if (rasterizer) {
        PrintBesideFloor("vtme-render --import", importCall.value() * 1e3,
                         "tmxrasterizer --no-smoothing", rasterizerCall.value() * 1e3, 0, "ms");
        PrintBesideFloor("vtme-render MAP PNG", pictureCall.value() * 1e3,
                         "tmxrasterizer --no-smoothing", rasterizerCall.value() * 1e3, 0, "ms");
    } else {
        std::printf("tmxrasterizer: not installed (Debian's tiled package)\n");
    }
    std::printf("(best of %d rounds; processes: median of %d)\n", rounds, rounds * 4);
    return within ? 0 : 1;
}
