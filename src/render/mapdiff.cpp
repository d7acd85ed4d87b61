/*
 * Compares two maps cell by cell and collects the cells that differ, with both values.
 */
#include "render/mapdiff.h"

namespace vtme::render {

std::vector<CellChange> DiffMaps(const MapGrid &before, const MapGrid &after)
{
    std::vector<CellChange> changes;
    // Room for every cell, so that push_back never has to reallocate.
    changes.reserve(CellCount);
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            const int32_t old = before.GetCell(c, r);
            const int32_t now = after.GetCell(c, r);
            if (old != now) {
                changes.push_back({c, r, old, now});
            }
        }
    }
    return changes;
}

} // namespace vtme::render
