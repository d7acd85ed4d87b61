/*
 * Draws a map into an image, marks changed cells, enlarges the result and encodes it as PNG. The
 * steps run in that order on map pixels, so frames and grid lines grow with the picture: at scale
 * 3 a frame 2 pixels wide becomes 6.
 */
#include "render/picture.h"

#include "io/editorerror.h"
#include "map/mapgrid.h"
#include "render/pngencode.h"
#include "render/systempalette.h"
#include "view/mapsurface.h"
#include "view/tileset.h"

#include <algorithm>
#include <cstring>

namespace vtme::render {

QImage RenderPicture(const MapGrid &map, const PictureOptions &picture, const TileSet &tiles,
                     const std::vector<CellChange> &frames)
{
    QImage image;
    {
        // The block ends the surface's life before the frames are drawn. While it still shared the
        // pixels, the first scanLine for writing would copy the whole image.
        MapSurface surface(tiles);
        surface.drawAllCells(map);
        if (picture.grid) {
            // Only a system color needs the palette, and with it the toolkit's platform.
            surface.drawGridLines(picture.gridColor,
                                  picture.gridColor < 0 ? SystemPalette() : QPalette());
        }
        // Shares the surface's pixels, which outlive the surface: no copy.
        image = surface.image();
    }
    if (!frames.empty()) {
        DrawChangeFrames(image, frames);
    }
    return picture.scale > 1 ? ScaleUp(image, picture.scale) : image;
}

void DrawChangeFrames(QImage &image, const std::vector<CellChange> &cells)
{
    for (const CellChange &cell : cells) {
        // A cell off the map would put the writes below outside the image.
        if (!IsOnMap(cell.c, cell.r)) {
            continue;
        }
        const int left = CellToPixel(cell.c);
        const int top = CellToPixel(cell.r);
        for (int y = 0; y < TileSize; ++y) {
            // Treats each pixel as one QRgb, so the image must have a 32-bit format.
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(top + y)) + left;
            // With squares of 32 and a width of 2, rows 0, 1, 30 and 31 are filled whole; the
            // other rows get only columns 0, 1, 30 and 31.
            const bool edgeRow = y < FrameWidth || y >= TileSize - FrameWidth;
            for (int x = 0; x < TileSize; ++x) {
                if (edgeRow || x < FrameWidth || x >= TileSize - FrameWidth) {
                    line[x] = FrameColor;
                }
            }
        }
    }
}

QImage ScaleUp(const QImage &image, int scale)
{
    // A fixed 32-bit format lets the loops copy whole QRgb values, whatever format came in.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage out(source.width() * scale, source.height() * scale, QImage::Format_RGB32);
    const std::size_t rowBytes = std::size_t(out.width()) * sizeof(QRgb);
    for (int y = 0; y < source.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *first = reinterpret_cast<QRgb *>(out.scanLine(y * scale));
        for (int x = 0; x < source.width(); ++x) {
            // Widens one row: at scale 3 the source pixel x = 2 fills columns 6 to 8. The finished
            // row is then copied to the scale - 1 rows below it.
            std::fill_n(first + qsizetype(x) * scale, scale, src[x]);
        }
        for (int copy = 1; copy < scale; ++copy) {
            std::memcpy(out.scanLine(y * scale + copy), first, rowBytes);
        }
    }
    return out;
}

std::string EncodePng(const QImage &image)
{
    // libpng itself, not Qt's writer: Qt sets no filter, so libpng would try all
    // five on every row, and Qt's image I/O loads its plugins.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Passes the row length in bytes separately, as a QImage row may be longer than its pixels.
    return EncodePngRgb32(reinterpret_cast<const uint32_t *>(rgb.constBits()), rgb.width(),
                          rgb.height(), std::size_t(rgb.bytesPerLine()));
}

} // namespace vtme::render
