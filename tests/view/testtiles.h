#pragma once

#include "view/tileset.h"

#include <QImage>
#include <QRgb>

#include <array>

namespace vtme::test {

// Nineteen tiles in which every pixel is different from every other pixel of
// every tile (red names the tile, green the column, blue the row), none of them
// lime or white: a doubled, dropped or misplaced pixel always shows.
QRgb TestPixel(int tile, int x, int y);
std::array<QImage, TileCount> TestTiles();

// True when the 32 x 32 square at (left, top) of surface holds exactly tile.
bool SquareEquals(const QImage &surface, int left, int top, const QImage &tile);

} // namespace vtme::test
