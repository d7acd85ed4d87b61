#pragma once

#include "map/mapgrid.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vtme::render {

// How many cells hold each value, over one map or many.
class TileCounts
{
public:
    void add(const MapGrid &map);
    void add(const TileCounts &other);

    // Appends "label: VALUE NAME: COUNT" LF for each value held, in value
    // order, NAME as a screen reader says the cell. label is shown as given;
    // the caller escapes it.
    void appendLines(std::string &out, std::string_view label) const;

    // "unused: V, V, ..." LF for the tiles no cell holds, "unused: none" LF
    // when every tile is used.
    std::string unusedLine() const;

private:
    std::array<int64_t, TileCount> mTiles{};
    std::map<int32_t, int64_t> mOthers; // values without a tile: few, if any
};

} // namespace vtme::render
