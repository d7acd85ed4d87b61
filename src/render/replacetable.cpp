/*
 * Keeps replacement pairs sorted by their from value, so that adding and looking up are binary
 * searches, and runs a whole map through them.
 */
#include "render/replacetable.h"

#include <algorithm>

namespace vtme::render {

bool ReplaceTable::add(int32_t from, int32_t to)
{
    // The first pair not below from is either its duplicate or the place that keeps the order:
    // with 2 and 7 present, 5 goes in before 7.
    const auto at =
        std::lower_bound(mPairs.begin(), mPairs.end(), from,
                         [](const Pair &pair, int32_t value) { return pair.from < value; });
    if (at != mPairs.end() && at->from == from) {
        return false;
    }
    mPairs.insert(at, Pair{from, to});
    return true;
}

std::optional<int32_t> ReplaceTable::replacementOf(int32_t value) const
{
    const auto at = std::lower_bound(mPairs.begin(), mPairs.end(), value,
                                     [](const Pair &pair, int32_t v) { return pair.from < v; });
    if (at == mPairs.end() || at->from != value) {
        return std::nullopt;
    }
    return at->to;
}

int ApplyReplacements(const ReplaceTable &table, MapGrid &map)
{
    int changed = 0;
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            // Each cell is looked up once, so replacements do not chain: with 1=2,2=3 a 1 ends as
            // 2.
            const int32_t value = map.GetCell(c, r);
            const std::optional<int32_t> to = table.replacementOf(value);
            if (to && *to != value) {
                map.SetCell(c, r, *to);
                ++changed;
            }
        }
    }
    return changed;
}

} // namespace vtme::render
