#pragma once

#include <QImage>

namespace vtme {

// The picture a cell shows when its value names no tile (anything but 0..18).
// A magenta square framed by a black-and-magenta dashed border, with a black
// question mark in the middle: no terrain uses magenta, so it never passes for
// a tile, and the dashed frame cannot be confused with grid lines. Drawn from a
// pixel pattern (no fonts), so it is identical on every machine. RGB32, 32 x 32.
QImage MakeUnknownTile();

} // namespace vtme
