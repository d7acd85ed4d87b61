#pragma once

#include "map/mapgrid.h"

#include <cstdint>
#include <vector>

namespace vtme::render {

struct CellChange
{
    int32_t c = 0;
    int32_t r = 0;
    int32_t before = 0;
    int32_t after = 0;

    bool operator==(const CellChange &) const = default;
};

// The cells whose values differ, in row order (row 0 from column 0 to 25, ...).
std::vector<CellChange> DiffMaps(const MapGrid &before, const MapGrid &after);

} // namespace vtme::render
