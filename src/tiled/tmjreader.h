#pragma once

#include "tiled/importmodel.h"

#include <string>

namespace vtme::tiled {

// The JSON reader: a TMJ map and a TSJ tileset as the checks take them. For
// src/tiled alone.
TiledMap ReadTmj(const std::string &bytes);
TilesetInfo ReadTsj(const std::string &bytes);

} // namespace vtme::tiled
