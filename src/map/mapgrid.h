#pragma once

#include "map/tiles.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vtme {

// Position of cell (c, r) in the flat, column-major storage.
constexpr int32_t CellIndex(int32_t c, int32_t r)
{
    return c * MapRows + r;
}

// The map: 26 x 19 cells of signed 32-bit tile indices. Any value is stored as it
// is; only 0 to 18 have a tile image. A new grid holds 0 in every cell.
//
// Positions outside the map (column not 0..25 or row not 0..18) are ignored:
// GetCell answers 0 and SetCell changes nothing. Callers that want the nearest
// edge cell choose it themselves before the call.
class MapGrid
{
public:
    // In the header: every whole-map pass (reading, drawing, comparing) calls
    // these once per cell.
    int32_t GetCell(int32_t c, int32_t r) const
    {
        return IsOnMap(c, r) ? mCells[static_cast<std::size_t>(CellIndex(c, r))] : 0;
    }
    void SetCell(int32_t c, int32_t r, int32_t value)
    {
        if (IsOnMap(c, r)) {
            mCells[static_cast<std::size_t>(CellIndex(c, r))] = value;
        }
    }
    void FillMap(int32_t value);

    bool operator==(const MapGrid &) const = default;

private:
    std::array<int32_t, CellCount> mCells{};
};

} // namespace vtme
