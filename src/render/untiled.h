#pragma once

#include "mapgrid.h"

#include <string>

namespace vtme::render {

// What --check --strict adds for a map that reads: "path:LINE: V has no tile"
// LF for every cell whose value has no tile image, LINE being the cell's line
// in the map file. Empty when every cell is drawable. path is shown as given;
// the caller escapes it.
std::string UntiledCells(const std::string &path, const MapGrid &map);

} // namespace vtme::render
