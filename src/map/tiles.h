#pragma once

#include <cstdint>

namespace vtme {

// Shape of every Vantrel map: a fixed grid of square tiles.
inline constexpr int32_t MapCols = 26;   // columns, 0 to 25 from the left
inline constexpr int32_t MapRows = 19;   // rows, 0 to 18 from the top
inline constexpr int32_t TileSize = 32;  // edge of a tile and of a cell's square, in pixels
inline constexpr int32_t TileCount = 19; // tile indices 0 to 18 have an image

inline constexpr int32_t CellCount = MapCols * MapRows;  // 494
inline constexpr int32_t MapWidth = MapCols * TileSize;  // 832 pixels
inline constexpr int32_t MapHeight = MapRows * TileSize; // 608 pixels

// True for a tile index that names an image of the tile set.
constexpr bool HasTileImage(int32_t tile)
{
    return tile >= 0 && tile < TileCount;
}

constexpr bool IsOnMap(int32_t c, int32_t r)
{
    return c >= 0 && c < MapCols && r >= 0 && r < MapRows;
}

// Pixel <-> cell maths, shared by drawing and painting. Division truncates toward
// zero, so pixels -31 to -1 still fall in cell 0 and -32 is the first of cell -1.
constexpr int32_t PixelToCell(int32_t pixel)
{
    return pixel / TileSize;
}
// First pixel of a cell's square; defined for cells on the map.
constexpr int32_t CellToPixel(int32_t cell)
{
    return cell * TileSize;
}

} // namespace vtme
