#pragma once

#include "tiled/importmodel.h"

#include <string>

namespace vtme::tiled {

// The XML reader: a TMX map and a TSX tileset as the checks take them. Any
// document type declaration is refused, so no entity can expand. For
// src/tiled alone.
TiledMap ReadTmx(const std::string &bytes);
TilesetInfo ReadTsx(const std::string &bytes);

} // namespace vtme::tiled
