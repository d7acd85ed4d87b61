#pragma once

#include <QImage>
#include <QPalette>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "map/tiles.h"

namespace vtme {

class MapGrid;
class TileSet;

// The 832 x 608 RGB32 raster the map is drawn on. Drawing never repaints by
// itself: each step reports the rectangle it changed to the change listener
// (the widget showing the surface marks just that for repainting). The surface
// remembers what each cell's square shows (its tile, its grid lines), so that
// a full redraw or the lines write only the pixels that change; the pixels are
// those of drawing everything anew, and the whole surface is still reported.
class MapSurface
{
public:
    explicit MapSurface(const TileSet &tiles); // all white
    const QImage &image() const { return mImage; }
    void setChangeListener(std::function<void(const QRect &)> listener);

    // Copies the tile (or the unknown-tile picture) into cell (c, r)'s square;
    // nothing outside the square changes. Cells off the map draw nothing.
    void DrawCell(int32_t c, int32_t r, int32_t tile);
    // DrawCell for every cell, row by row.
    void drawAllCells(const MapGrid &grid);
    // The 43 one-pixel grid lines in the color that gridColor names.
    void drawGridLines(int32_t gridColor, const QPalette &palette);
    // drawAllCells then drawGridLines, with the same pixels, in one pass over
    // the surface: each line pixel is set while its row is being written.
    void drawAllCellsWithGrid(const MapGrid &grid, int32_t gridColor, const QPalette &palette);

private:
    // Copies one tile's rows into the square; no bounds check, no report.
    void copyTile(uint32_t *bits, qsizetype stride, int32_t c, int32_t r, int32_t tile) const;
    // The full redraw; with lineColor, the grid lines go in as each row is written.
    void drawCells(const MapGrid &grid, std::optional<QRgb> lineColor);
    void changed(const QRect &rect) const;

    // What a cell's square shows: nothing drawn yet (white, maybe lines), or
    // the picture of tile, with or without lines of lineColor.
    struct Shown
    {
        int32_t tile = 0;
        QRgb lineColor = 0;
        bool known = false;
        bool lines = false;
    };
    enum class Redraw : uint8_t { Nothing, Lines, Square };
    Shown &shown(int32_t c, int32_t r);

    const TileSet &mTiles;
    QImage mImage;
    std::array<Shown, CellCount> mShown{};
    std::function<void(const QRect &)> mChanged;
};

} // namespace vtme
