#pragma once

#include "map/mapgrid.h"
#include "tiled/importmodel.h"

#include <string>

namespace vtme::tiled {

// The checks of what is accepted: a map as a reader gave it becomes a grid of
// ours, or a refusal naming what is wrong (an orientation, size, layer or
// tileset not ours, a flipped, empty or foreign cell, a stand-in without its
// raw value). path names the map's file, beside which an external tileset is
// read (TSX or TSJ). For src/tiled alone.
MapGrid ToGrid(const std::string &path, const TiledMap &map);

// Where the external tileset source of the map at mapPath lies.
std::string TilesetPathOf(const std::string &mapPath, const std::string &source);

} // namespace vtme::tiled
