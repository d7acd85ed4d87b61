#include "view/mapsurface.h"

#include "map/mapgrid.h"
#include "view/colorvalue.h"
#include "view/tileset.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace vtme {

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr size_t TileRowBytes = TileSize * sizeof(QRgb);

// Pixels per surface row, for stepping through the raw bits.
qsizetype PixelStride(const QImage &image)
{
    return image.bytesPerLine() / qsizetype(sizeof(QRgb));
}

// The surface's pixels start on a cache line, so each tile row written is
// exactly two cache lines instead of straddling three (rows are 3328 bytes, a
// whole number of lines). Someone keeping a copy of image() makes the next
// draw detach into an ordinary buffer, which need not be aligned: still correct.
QImage MakeSurfaceImage()
{
    constexpr size_t CacheLine = 64;
    constexpr qsizetype RowBytes = qsizetype(MapWidth) * qsizetype(sizeof(QRgb));
    static_assert(RowBytes % CacheLine == 0);
    void *pixels = std::aligned_alloc(CacheLine, size_t(RowBytes) * MapHeight);
    if (pixels == nullptr) {
        throw std::bad_alloc();
    }
    return QImage(
        static_cast<uchar *>(pixels), MapWidth, MapHeight, RowBytes, QImage::Format_RGB32,
        [](void *p) { std::free(p); }, pixels);
}

} // namespace

MapSurface::MapSurface(const TileSet &tiles) : mTiles(tiles), mImage(MakeSurfaceImage())
{
    mImage.fill(White);
}

void MapSurface::setChangeListener(std::function<void(const QRect &)> listener)
{
    mChanged = std::move(listener);
}

void MapSurface::changed(const QRect &rect) const
{
    if (mChanged) {
        mChanged(rect);
    }
}

void MapSurface::copyTile(uint32_t *bits, qsizetype stride, int32_t c, int32_t r,
                          int32_t tile) const
{
    const QImage &image = mTiles.prepared(tile);
    const auto *src = reinterpret_cast<const uint32_t *>(image.constBits());
    const qsizetype srcStride = PixelStride(image);
    uint32_t *dst = bits + qsizetype(CellToPixel(r)) * stride + CellToPixel(c);
    for (int y = 0; y < TileSize; ++y, dst += stride, src += srcStride) {
        std::memcpy(dst, src, TileRowBytes);
    }
}

MapSurface::Shown &MapSurface::shown(int32_t c, int32_t r)
{
    return mShown[size_t(r) * MapCols + size_t(c)];
}

void MapSurface::DrawCell(int32_t c, int32_t r, int32_t tile)
{
    if (!IsOnMap(c, r)) {
        return;
    }
    copyTile(reinterpret_cast<uint32_t *>(mImage.bits()), PixelStride(mImage), c, r, tile);
    shown(c, r) = {tile, 0, true, false};
    changed(QRect(CellToPixel(c), CellToPixel(r), TileSize, TileSize));
}

void MapSurface::drawAllCells(const MapGrid &grid)
{
    drawCells(grid, std::nullopt);
}

void MapSurface::drawAllCellsWithGrid(const MapGrid &grid, int32_t gridColor,
                                      const QPalette &palette)
{
    const QRgb color = ColorValueToRgb(gridColor, palette) | 0xFF000000;
    drawCells(grid, color);
}

void MapSurface::drawCells(const MapGrid &grid, std::optional<QRgb> lineColor)
{
    const bool lines = lineColor.has_value();
    const uint32_t color = lineColor.value_or(0);
    auto *bits = reinterpret_cast<uint32_t *>(mImage.bits());
    const qsizetype stride = PixelStride(mImage);
    // Row by row, and within a row of cells one pixel row at a time, so the
    // surface is written front to back in a single pass. A line pixel is set
    // right after its tile row, while that row is still in the nearest cache.
    // A square that already shows its tile is left alone, or only its line
    // pixels change: Refresh of a map as it is shown writes nothing, and the
    // Grid switch writes only where the lines go.
    for (int32_t r = 0; r < MapRows; ++r) {
        std::array<const uint32_t *, MapCols> src{};
        std::array<qsizetype, MapCols> srcStride{};
        std::array<Redraw, MapCols> redraw{};
        bool any = false;
        for (int32_t c = 0; c < MapCols; ++c) {
            const int32_t tile = grid.GetCell(c, r);
            const QImage &picture = mTiles.prepared(tile);
            src[c] = reinterpret_cast<const uint32_t *>(picture.constBits());
            srcStride[c] = PixelStride(picture);
            Shown &now = shown(c, r);
            if (!now.known || now.tile != tile) {
                redraw[c] = Redraw::Square;
            } else if (now.lines != lines || (lines && now.lineColor != color)) {
                redraw[c] = Redraw::Lines;
            } else {
                redraw[c] = Redraw::Nothing;
            }
            any = any || redraw[c] != Redraw::Nothing;
            now = {tile, color, true, lines};
        }
        if (!any) {
            continue;
        }
        uint32_t *line = bits + qsizetype(CellToPixel(r)) * stride;
        for (int y = 0; y < TileSize; ++y, line += stride) {
            const bool topRow = y == 0 && r != 0; // a line when lines are on
            for (int32_t c = 0; c < MapCols; ++c) {
                if (redraw[c] == Redraw::Nothing) {
                    continue;
                }
                uint32_t *square = line + CellToPixel(c);
                const uint32_t *from = src[c] + y * srcStride[c];
                if (topRow && lines) {
                    std::fill_n(square, TileSize, color);
                } else if (redraw[c] == Redraw::Square || topRow) {
                    std::memcpy(square, from, TileRowBytes);
                    if (lines && c != 0) {
                        *square = color;
                    }
                } else if (c != 0) {
                    *square = lines ? color : from[0]; // the square's left line pixel
                }
            }
        }
    }
    changed(mImage.rect());
}

void MapSurface::drawGridLines(int32_t gridColor, const QPalette &palette)
{
    const QRgb color = ColorValueToRgb(gridColor, palette) | 0xFF000000;
    auto *bits = reinterpret_cast<uint32_t *>(mImage.bits());
    const qsizetype stride = PixelStride(mImage);
    // Only squares that do not show these lines yet; the lines of a square are
    // its top row (below the first row of cells) and its left column (right of
    // the first column).
    std::array<bool, CellCount> needs{};
    bool any = false;
    for (size_t i = 0; i < size_t(CellCount); ++i) {
        needs[i] = !mShown[i].lines || mShown[i].lineColor != color;
        any = any || needs[i];
        mShown[i].lines = true;
        mShown[i].lineColor = color;
    }
    // Bottom to top: a full redraw has just written the surface top to bottom,
    // so its last rows are the ones still in the nearest cache.
    for (int32_t y = MapHeight - 1; any && y >= 0; --y) {
        uint32_t *line = bits + qsizetype(y) * stride;
        const bool *rowNeeds = needs.data() + size_t(y / TileSize) * MapCols;
        if (y % TileSize == 0 && y != 0) {
            for (int32_t c = 0; c < MapCols; ++c) {
                if (rowNeeds[c]) {
                    std::fill_n(line + CellToPixel(c), TileSize, color);
                }
            }
            continue;
        }
        for (int32_t c = 1; c < MapCols; ++c) {
            if (rowNeeds[c]) {
                line[CellToPixel(c)] = color;
            }
        }
    }
    changed(mImage.rect());
}

} // namespace vtme
