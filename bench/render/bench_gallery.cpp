// vtme-render --gallery of 100 maps beside --out-dir of the same 100 maps, the
// two processes in turn (which goes first alternates), each into an empty
// folder: the pages are text, so the gallery may cost at most 1.3x the
// pictures alone. A run into a gallery that is already right (nothing
// written) is printed beside them.
// Run from the build folder (a real disk): bench/render/bench_gallery [rounds],
// 15 rounds by default (under a minute).
#include "benchkit.h"

using namespace vtme::bench;

namespace {

constexpr double Limit = 1.3;
constexpr std::size_t MapCount = 100;
const std::string Data = "bench-gallery-data";

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    ::mkdir(Data.c_str(), 0777);
    const std::vector<std::string> maps = MakeMaps(Data + "/maps", int(MapCount));
    const std::string pictures = Data + "/pictures";
    const std::string gallery = Data + "/gallery";
    const auto outDir = [&] {
        EmptyFolder(pictures);
        return SpawnSeconds(Command({VTME_RENDER, "--out-dir", pictures}, maps, MapCount));
    };
    const auto fresh = [&] {
        EmptyFolder(gallery);
        return SpawnSeconds(Command({VTME_RENDER, "--gallery", gallery}, maps, MapCount));
    };
    Median pictureTimes, galleryTimes, againTimes;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            pictureTimes.add(outDir());
            galleryTimes.add(fresh());
        } else {
            galleryTimes.add(fresh());
            pictureTimes.add(outDir());
        }
        againTimes.add(SpawnSeconds(Command({VTME_RENDER, "--gallery", gallery}, maps, MapCount)));
    }
    const double floor = pictureTimes.value() * 1e3;
    std::printf("\n%-34s %14s  %-40s %14s %6s %6s\n", "measured", "", "floor", "", "ratio",
                "limit");
    const bool within = PrintBesideFloor("--gallery of 100 maps", galleryTimes.value() * 1e3,
                                         "--out-dir of the same 100 maps", floor, Limit, "ms");
    PrintBesideFloor("--gallery again, nothing changed", againTimes.value() * 1e3,
                     "--out-dir of the same 100 maps", floor, 0, "ms");
    std::printf("(medians of %d rounds)\n", rounds);
    return within ? 0 : 1;
}
