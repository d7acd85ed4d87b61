// vtme-render's costs beside their floors, from one run:
// - --out-dir per map against a plain loop that reads each map with
//   ReadMapFile, draws it, encodes the PNG with the same settings and writes it
//   by temporary file, fsync and rename;
// - --check per map against a plain loop of ReadMapFile.
// Per-map figures come from runs of 1,000 and 2,000 maps ((t2000 - t1000) /
// 1000), so that the program's start-up, printed apart beside a program that
// links the same libraries and does nothing, does not hide in the ratio.
// Run from the build folder (a real disk): bench/render/bench_render [rounds],
// 3 rounds by default (some minutes: each round draws 6,000 pictures).
#include "benchkit.h"

#include "mapsurface.h"
#include "picture.h"
#include "tileset.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

using namespace vtme;
using namespace vtme::bench;

namespace {

constexpr double Limit = 1.3;

void WriteSynced(const std::string &folder, const std::string &name, const std::string &bytes)
{
    std::string temp = folder + "/.benchXXXXXX";
    const int fd = ::mkstemp(temp.data());
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    if (fd < 0 || done != bytes.size() || ::fsync(fd) != 0 || ::close(fd) != 0 ||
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
        char name[32];
        std::snprintf(name, sizeof name, "m%05zu.png", i);
        WriteSynced(folder, name, render::EncodePng(surface.image()));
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

// Every timed run writes into an empty folder, so that all of them create
// their pictures afresh and no run pays for replacing another's.
void EmptyFolder(const std::string &folder)
{
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.' || std::strlen(entry->d_name) > 2)
                ::unlink((folder + "/" + entry->d_name).c_str());
        }
        ::closedir(dir);
    }
    ::mkdir(folder.c_str(), 0777);
    // The removals reach the disk now, not during the next run's fsyncs.
    ::sync();
}

std::vector<std::string> Command(std::vector<std::string> head,
                                 const std::vector<std::string> &maps, std::size_t count)
{
    head.insert(head.end(), maps.begin(), maps.begin() + long(count));
    return head;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress lines as they come
    const std::string data = "bench-render-data";
    std::printf("making 2,000 maps in %s/maps ...\n", data.c_str());
    ::mkdir(data.c_str(), 0777);
    const std::vector<std::string> maps = MakeMaps(data + "/maps", 2000);

    Best render1, render2, floorRender1, floorRender2;
    Best check1, check2, floorCheck1, floorCheck2, startUp, noop;
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d of %d: rendering ...\n", round + 1, rounds);
        const std::string out = data + "/out";
        for (const std::size_t count : {std::size_t(1000), std::size_t(2000)}) {
            Best &program = count == 1000 ? render1 : render2;
            Best &floor = count == 1000 ? floorRender1 : floorRender2;
            EmptyFolder(out);
            program.add(SpawnSeconds(Command({VTME_RENDER, "--out-dir", out}, maps, count)));
            EmptyFolder(out);
            floor.add(FloorRender(maps, count, out));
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
    bool within = PrintBesideFloor("vtme-render --out-dir, per map", renderPerMap,
                                   "read, draw, encode, temp+fsync+rename",
                                   perMap(floorRender1, floorRender2), Limit, "us");
    within = PrintBesideFloor("vtme-render --check, per map", checkPerMap, "ReadMapFile loop",
                              perMap(floorCheck1, floorCheck2), Limit, "us") &&
             within;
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
