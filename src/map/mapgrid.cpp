/*
 * Sets every map cell to one value.
 */
#include "map/mapgrid.h"

namespace vtme {

void MapGrid::FillMap(int32_t value)
{
    for (int32_t c = 0; c < MapCols; ++c) {
        // Rows run innermost, following CellIndex's storage order.
        for (int32_t r = 0; r < MapRows; ++r) {
            SetCell(c, r, value);
        }
    }
}

} // namespace vtme
