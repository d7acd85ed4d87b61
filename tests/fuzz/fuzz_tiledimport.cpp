// The Tiled importer on arbitrary file content, TMX or TMJ: no crash, leak or
// unbounded memory; a refusal always says what is wrong; a refused input
// leaves the map untouched; whatever imports is exported again (TMX and TMJ)
// and imports to the same map.

#include "io/editorerror.h"
#include "map/mapgrid.h"
#include "tiled/tiledexport.h"
#include "tiled/tiledimport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace vtme;

namespace {

// A folder holding our tileset, so that inputs naming it get past the tileset.
std::string MapPath()
{
    static const std::string path = [] {
        char folder[] = "/tmp/fuzz-tiled-XXXXXX";
        if (!::mkdtemp(folder)) {
            std::abort();
        }
        const std::string tsx = std::string(folder) + "/vtme-tiles.tsx";
        std::FILE *file = std::fopen(tsx.c_str(), "wb");
        const std::string bytes = tiled::ExportTsx("vtme-tiles.png");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0) {
            std::abort();
        }
        return std::string(folder) + "/m.tmx";
    }();
    return path;
}

MapGrid Marked()
{
    MapGrid grid;
    for (int32_t k = 0; k < CellCount; ++k) {
        grid.SetCell(k % MapCols, k / MapCols, 7000 + k);
    }
    return grid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    MapGrid map = Marked();
    try {
        tiled::ImportTiledBytes(MapPath(), bytes, map);
    } catch (const EditorError &error) {
        if (error.message().empty() || !(map == Marked())) {
            std::abort();
        }
        return 0;
    }
    for (const bool tmx : {true, false}) {
        const std::string again =
            tmx ? tiled::ExportTmx(map, "vtme-tiles.tsx") : tiled::ExportTmj(map, "vtme-tiles.tsx");
        MapGrid back = Marked();
        tiled::ImportTiledBytes(MapPath(), again, back); // must not throw
        if (!(back == map)) {
            std::abort();
        }
    }
    return 0;
}
