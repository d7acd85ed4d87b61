/*
 * Builds synthetic tile pictures from a colour formula and compares a square of a surface with a
 * tile, pixel by pixel.
 */
#include "testtiles.h"

namespace vtme::test {

QRgb TestPixel(int tile, int x, int y)
{
    // Red runs from 10 for tile 0 to 226 for tile 18, and column or row 31 gives 248, so no
    // channel passes 255.
    return qRgb(10 + tile * 12, x * 8, y * 8);
}

std::array<QImage, TileCount> TestTiles()
{
    std::array<QImage, TileCount> tiles;
    for (int t = 0; t < TileCount; ++t) {
        QImage image(TileSize, TileSize, QImage::Format_RGB32);
        for (int y = 0; y < TileSize; ++y) {
            for (int x = 0; x < TileSize; ++x) {
                image.setPixel(x, y, TestPixel(t, x, y));
            }
        }
        tiles[t] = image;
    }
    return tiles;
}

bool SquareEquals(const QImage &surface, int left, int top, const QImage &tile)
{
    for (int y = 0; y < TileSize; ++y) {
        for (int x = 0; x < TileSize; ++x) {
            if (surface.pixel(left + x, top + y) != tile.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace vtme::test
