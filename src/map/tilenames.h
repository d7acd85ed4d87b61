#pragma once

#include "map/tiles.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vtme {

// A tile's name, as its palette button, the screen reader and vtme-render's
// counts say it; empty for a value without a tile.
std::string_view TileName(int32_t tile);

// The name of a map cell holding `value`: its tile's name, or
// "No tile (value N)" for a value without a tile.
std::string CellName(int32_t value);

} // namespace vtme
