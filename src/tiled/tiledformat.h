#pragma once

#include "map/tiles.h"

#include <cstdint>
#include <string_view>

namespace vtme::tiled {

// The shared tileset every export points at: tile id N is palette index N for
// 0..18, and one more tile, the picture a value without a tile shows.
inline constexpr std::string_view TilesetName = "vtme-tiles";
inline constexpr std::string_view TsxFileName = "vtme-tiles.tsx";
inline constexpr std::string_view PngFileName = "vtme-tiles.png";
inline constexpr int32_t StandInId = TileCount;        // 19
inline constexpr int32_t TilesetCount = TileCount + 1; // 20
inline constexpr uint32_t FirstGid = 1;

// The layer property that holds every raw value when some value has no tile.
inline constexpr std::string_view RawProperty = "vtme-raw";

// Bits 31 to 28 of a gid flip or rotate the tile; the rest is the tile's gid.
inline constexpr uint32_t FlipFlags = 0xF0000000u;

// No file the importer reads may be larger: a map as Tiled writes it, with
// every property, is under 30 KiB, so 1 MiB is ample and keeps memory small.
inline constexpr std::int64_t MaxFileBytes = 1 << 20;

} // namespace vtme::tiled
