#pragma once

// Maps the tests build and the bytes their files must hold, written out here so
// that no test takes the map writer under test as its own oracle.

#include "map/mapgrid.h"
#include "map/tiles.h"

#include <string>

namespace vtme::test {

// The file a map should give: its cells in row order, each on a line of its
// own in the form " <value>  " CR LF.
inline std::string MapText(const MapGrid &map)
{
    std::string text;
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            text += ' ' + std::to_string(map.GetCell(c, r)) + "  \r\n";
        }
    }
    return text;
}

// A busy map with no two neighbours alike: values -2 to 20, so also cells that
// no tile shows (-2, -1, 19, 20). seed shifts every value.
inline MapGrid PatternMap(int seed = 0)
{
    MapGrid map;
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            map.SetCell(c, r, (c * 5 + r * 11 + seed) % 23 - 2);
        }
    }
    return map;
}

} // namespace vtme::test
