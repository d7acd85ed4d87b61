#pragma once

#include "map/mapgrid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vtme::render {

// The twelve edge pieces are the halves of six two-cell pieces, each left half
// drawn to continue only into its right half (pond corners, the grass mound,
// the ground corners, the tongue and mound of ground).
struct EdgePair
{
    int32_t left;
    int32_t right;
};
inline constexpr EdgePair EdgePairs[] = {{7, 8}, {9, 10}, {12, 13}, {11, 14}, {15, 16}, {17, 18}};

// For a half at (c, r) whose neighbour on the map is not its other half:
// "V at C,R lacks its right half W" (or "left half"). Nothing for any other
// cell, nor for a half whose other side is the map's edge: the edge cuts it.
std::optional<std::string> MissingHalf(const MapGrid &map, int32_t c, int32_t r);

} // namespace vtme::render
