/*
 * Paints a fixed picture in two passes over one image: a magenta square with a dashed border, then
 * a black question mark taken from a table of text rows. The mark comes second because it
 * overwrites the fill.
 */
#include "view/unknowntile.h"

#include "map/tiles.h"

#include <array>
#include <cstdint>

namespace vtme {

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;
constexpr QRgb MarkBlack = 0xFF000000;

// The question mark, 8 x 10 cells, each drawn as 2 x 2 pixels.
constexpr std::array<const char *, 10> QuestionMark = {
    "..####..", //
    ".##..##.", //
    ".##..##.", //
    ".....##.", //
    "....##..", //
    "...##...", //
    "...##...", //
    "........", //
    "...##...", //
    "...##...", //
};
constexpr int MarkScale = 2;
constexpr int MarkLeft = (TileSize - 8 * MarkScale) / 2;                       // 8
constexpr int MarkTop = (TileSize - int(QuestionMark.size()) * MarkScale) / 2; // 6

// Border: two pixels wide, in 4-pixel dashes alternating black and magenta.
constexpr int BorderWidth = 2;
constexpr int DashLength = 4;

// Meant for border pixels only. Dashes run along y on the left and right edges, corners included,
// and along x elsewhere: (5, 0) gives 5 / 4 = 1, odd, so magenta.
QRgb BorderPixel(int x, int y)
{
    const bool onVerticalEdge = x < BorderWidth || x >= TileSize - BorderWidth;
    const int along = onVerticalEdge ? y : x;
    return (along / DashLength) % 2 == 0 ? MarkBlack : Magenta;
}

} // namespace

QImage MakeUnknownTile()
{
    // The new image's pixels are uninitialized, so the first pass must write every one.
    QImage image(TileSize, TileSize, QImage::Format_RGB32);
    for (int y = 0; y < TileSize; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < TileSize; ++x) {
            const bool border = x < BorderWidth || y < BorderWidth || x >= TileSize - BorderWidth ||
                                y >= TileSize - BorderWidth;
            row[x] = border ? BorderPixel(x, y) : Magenta;
        }
    }
    for (int my = 0; my < int(QuestionMark.size()); ++my) {
        for (int mx = 0; mx < 8; ++mx) {
            if (QuestionMark[my][mx] != '#') {
                continue;
            }
            for (int dy = 0; dy < MarkScale; ++dy) {
                // Cell (mx 2, my 0) covers columns 12 and 13 of rows 6 and 7.
                auto *row = reinterpret_cast<QRgb *>(image.scanLine(MarkTop + my * MarkScale + dy));
                for (int dx = 0; dx < MarkScale; ++dx) {
                    row[MarkLeft + mx * MarkScale + dx] = MarkBlack;
                }
            }
        }
    }
    return image;
}

} // namespace vtme
