#pragma once

#include <string>

namespace vtme {
class MapGrid;
} // namespace vtme

namespace vtme::tiled {

// The map as TMX: orthogonal, 26 x 19 cells of 32 x 32, one tile layer whose
// CSV data has one map row per line, the tileset referenced as tsxSource.
// A value outside 0..18 is written as the stand-in tile, and then the layer
// carries every raw value in its "vtme-raw" property.
std::string ExportTmx(const MapGrid &map, const std::string &tsxSource);

// The same map as TMJ; the data array is wrapped at 26 values a line.
std::string ExportTmj(const MapGrid &map, const std::string &tsxSource);

// The shared tileset: 20 tiles of 32 x 32 in one row of the picture pngSource.
std::string ExportTsx(const std::string &pngSource);

} // namespace vtme::tiled
