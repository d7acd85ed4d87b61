#pragma once

#include "tiles.h"

#include <QString>

#include <cstdint>

namespace vtme {

// What a screen reader says for a tile: the name of its palette button and of
// every map cell that holds it.
QString TileName(int32_t tile);

// What a screen reader says for a map cell holding `value`: its tile's name, or
// "No tile (value N)" for a value without a tile.
QString CellName(int32_t value);

} // namespace vtme
