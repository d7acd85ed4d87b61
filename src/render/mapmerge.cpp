/*
 * Merges three maps cell by cell and writes conflicts out as text; the merged map is filled
 * completely even when there are conflicts.
 */
#include "render/mapmerge.h"

#include <charconv>

namespace vtme::render {

MapMerge MergeMaps(const MapGrid &base, const MapGrid &ours, const MapGrid &theirs)
{
    MapMerge result;
    // Row order, so that the conflicts come out in the order the list shows them.
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            const int32_t was = base.GetCell(c, r);
            const int32_t mine = ours.GetCell(c, r);
            const int32_t other = theirs.GetCell(c, r);
            int32_t value = mine;
            // Ours left the cell alone, so theirs holds whether it changed or not: 4, 4, 7 gives
            // 7.
            if (mine == was) {
                value = other;
            } else if (other != was && other != mine) {
                // Base 4, ours 5, theirs 7 keeps 5 and is listed; theirs 4 or 5 keeps 5 without a
                // conflict.
                result.conflicts.push_back({c, r, was, mine, other});
            }
            result.merged.SetCell(c, r, value);
        }
    }
    return result;
}

std::string FormatConflicts(const std::vector<MergeConflict> &conflicts)
{
    std::string text;
    // The longest int32_t, -2147483648, takes 11 characters, so to_chars cannot run out of room.
    char number[16];
    const auto put = [&](int32_t value) {
        text.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    };
    for (const MergeConflict &conflict : conflicts) {
        put(conflict.c);
        text += ',';
        put(conflict.r);
        text += ": ";
        put(conflict.base);
        text += " -> ";
        put(conflict.ours);
        text += " | ";
        put(conflict.theirs);
        text += '\n';
    }
    return text;
}

} // namespace vtme::render
