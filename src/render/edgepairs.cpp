/*
 * Finds a cell's value in EdgePairs and compares the neighbour on its open side with the other
 * half.
 */
#include "render/edgepairs.h"

namespace vtme::render {

std::optional<std::string> MissingHalf(const MapGrid &map, int32_t c, int32_t r)
{
    const int32_t value = map.GetCell(c, r);
    for (const EdgePair &pair : EdgePairs) {
        const bool left = value == pair.left;
        if (!left && value != pair.right) {
            continue;
        }
        const int32_t side = left ? c + 1 : c - 1;
        const int32_t partner = left ? pair.right : pair.left;
        // IsOnMap must come before GetCell: 7 at column 25 would look for 8 at column 26, off the
        // map. On the map, 11 at 4,5 needs 14 at 5,5.
        if (!IsOnMap(side, r) || map.GetCell(side, r) == partner) {
            return std::nullopt;
        }
        return std::to_string(value) + " at " + std::to_string(c) + ',' + std::to_string(r) +
               " lacks its " + (left ? "right" : "left") + " half " + std::to_string(partner);
    }
    return std::nullopt;
}

} // namespace vtme::render
