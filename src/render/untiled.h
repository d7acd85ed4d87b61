#pragma once

#include "map/mapgrid.h"

#include <string>

namespace vtme::render {

// What --check adds for a map that reads, a line "path:LINE: finding" LF per
// finding in the order of the file's lines, LINE being the cell's line in the
// map file. strict: "V has no tile" for every cell whose value has no tile
// image; pairs: an edge half without its other half (see MissingHalf). Empty
// when nothing is found. path is shown as given; the caller escapes it.
std::string CellFindings(const std::string &path, const MapGrid &map, bool strict, bool pairs);

} // namespace vtme::render
