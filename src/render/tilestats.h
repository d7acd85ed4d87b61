#pragma once

#include "mapgrid.h"

#include <cstdint>
#include <map>
#include <string>

namespace vtme::render {

// How many cells hold each value, over one map or many.
class TileCounts
{
public:
    void add(const MapGrid &map);
    void add(const TileCounts &other);

    // "label: VALUE NAME: COUNT" LF for each value held, in value order, NAME
    // as a screen reader says the cell. label is shown as given; the caller
    // escapes it.
    std::string lines(const std::string &label) const;

    // "unused: V, V, ..." LF for the tiles no cell holds, "unused: none" LF
    // when every tile is used.
    std::string unusedLine() const;

private:
    std::map<int32_t, int64_t> mCounts;
};

} // namespace vtme::render
