#pragma once

#include "map/mapgrid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtme::render {

// A cell that both sides changed, each to its own value.
struct MergeConflict
{
    int32_t c = 0;
    int32_t r = 0;
    int32_t base = 0;
    int32_t ours = 0;
    int32_t theirs = 0;

    bool operator==(const MergeConflict &) const = default;
};

struct MapMerge
{
    MapGrid merged;
    std::vector<MergeConflict> conflicts; // in row order
};

// The three-way merge, cell by cell: a cell changed on one side takes that
// side's value, one changed alike on both takes it, and one changed
// differently on both is a conflict that keeps ours. Every value is treated
// alike, tiles or not.
MapMerge MergeMaps(const MapGrid &base, const MapGrid &ours, const MapGrid &theirs);

// One line "c,r: base -> ours | theirs" LF per conflict.
std::string FormatConflicts(const std::vector<MergeConflict> &conflicts);

} // namespace vtme::render
