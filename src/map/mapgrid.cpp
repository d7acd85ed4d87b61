#include "mapgrid.h"

namespace vtme {

int32_t MapGrid::GetCell(int32_t c, int32_t r) const
{
    if (!IsOnMap(c, r)) {
        return 0;
    }
    return mCells[static_cast<std::size_t>(CellIndex(c, r))];
}

void MapGrid::SetCell(int32_t c, int32_t r, int32_t value)
{
    if (!IsOnMap(c, r)) {
        return;
    }
    mCells[static_cast<std::size_t>(CellIndex(c, r))] = value;
}

void MapGrid::FillMap(int32_t value)
{
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            SetCell(c, r, value);
        }
    }
}

} // namespace vtme
