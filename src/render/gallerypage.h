#pragma once

#include <string>

namespace vtme {
class MapGrid;
} // namespace vtme

namespace vtme::render {

// The page of one map in a gallery, beside its picture: the picture at its
// pixel size, the cell under the pointer framed and named by a small inline
// script ("column C, row R: NAME (VALUE)"), and every cell's name in a table
// of 19 rows and 26 columns for screen readers, which stays without the
// script. name is the map's file name without .map; the picture is name.png
// in the same folder, scale times 832 x 608 pixels. No external file is used.
std::string MapPage(const std::string &name, const MapGrid &map, int scale);

} // namespace vtme::render
