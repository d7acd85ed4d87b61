#pragma once

#include "render/options.h"

#include <QImage>

namespace vtme {
class TileSet;
} // namespace vtme

namespace vtme::render {

// --export FORMAT MAP OUT and --export FORMAT --out-dir DIR MAP...: each map
// as TMX or TMJ, with the shared tileset (TSX and PNG) beside the output.
// Returns the exit status; throws UsageError, FileError or EditorError.
int ExportMaps(const Options &options);

// --import FILE OUT.map: a TMX or TMJ map of ours back to a map file.
int ImportMap(const Options &options);

// The tileset's picture: the 19 tiles as a cell shows them, then the picture
// of a value without a tile, side by side. RGB32, 640 x 32.
QImage TilesetPicture(const TileSet &tiles);

} // namespace vtme::render
