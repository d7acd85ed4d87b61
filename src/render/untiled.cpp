#include "untiled.h"

namespace vtme::render {

std::string UntiledCells(const std::string &path, const MapGrid &map)
{
    std::string text;
    // The file holds the cells row by row, one a line from line 1.
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            const int32_t value = map.GetCell(c, r);
            if (!HasTileImage(value)) {
                text += path + ':' + std::to_string(r * MapCols + c + 1) + ": " +
                        std::to_string(value) + " has no tile\n";
            }
        }
    }
    return text;
}

} // namespace vtme::render
