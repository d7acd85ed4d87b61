#pragma once

#include "map/mapgrid.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vtme::render {

// --replace's FROM=TO pairs, applied all at once: a cell is looked up by the
// value it held before, so 4=5,5=4 swaps.
class ReplaceTable
{
public:
    // False, and nothing added, when from is in the table already.
    bool add(int32_t from, int32_t to);
    std::optional<int32_t> replacementOf(int32_t value) const;
    bool empty() const { return mPairs.empty(); }

private:
    struct Pair
    {
        int32_t from;
        int32_t to;
    };
    std::vector<Pair> mPairs; // sorted by from
};

// Replaces every cell the table names; returns how many cells now hold
// another value (a pair 4=4 changes nothing).
int ApplyReplacements(const ReplaceTable &table, MapGrid &map);

} // namespace vtme::render
