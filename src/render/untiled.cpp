/*
 * Turns a map's cells into findings, visiting them in file order so that the lines come out sorted
 * by line number.
 */
#include "render/untiled.h"

#include "render/edgepairs.h"

namespace vtme::render {

std::string CellFindings(const std::string &path, const MapGrid &map, bool strict, bool pairs)
{
    std::string text;
    const auto add = [&](int32_t c, int32_t r, const std::string &finding) {
        text += path + ':' + std::to_string(r * MapCols + c + 1) + ": " + finding + '\n';
    };
    // The file holds the cells row by row, one a line from line 1.
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            const int32_t value = map.GetCell(c, r);
            // One cell can yield two findings, this one first.
            if (strict && !HasTileImage(value)) {
                add(c, r, std::to_string(value) + " has no tile");
            }
            if (pairs) {
                if (const auto missing = MissingHalf(map, c, r)) {
                    add(c, r, *missing);
                }
            }
        }
    }
    return text;
}

} // namespace vtme::render
