/*
 * Composes two overview pictures from finished art. The contact sheet stacks numbered tiles,
 * icons, the banner and the application icons in bands whose positions are computed from one
 * another, top to bottom; the test map lays tiles out by a fixed table of indices. Art is enlarged
 * without smoothing, and icons get a checkerboard behind them before they are drawn.
 */
#include "preview.h"

#include <QPainter>

#include "pixelfont.h"

namespace vtme::art {

namespace {

QImage Enlarged(const QImage &img, int scale)
{
    // Fast transformation repeats pixels instead of blending them, so every source pixel stays a
    // crisp square.
    return img.scaled(img.width() * scale, img.height() * scale, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

// Light and dark squares behind transparent art, so its holes show.
void Checker(QPainter &p, const QRect &r)
{
    constexpr int Sq = 8;
    for (int y = r.top(); y <= r.bottom(); y += Sq) {
        for (int x = r.left(); x <= r.right(); x += Sq) {
            // Squares are cut at the rectangle's border: an icon slot 92 wide ends in a column of
            // 4 pixels. Parity is counted from the slot's own corner, so each slot starts with the
            // same shade.
            p.fillRect(QRect(x, y, Sq, Sq).intersected(r),
                       ((x - r.left()) / Sq + (y - r.top()) / Sq) % 2 ? QColor(0xB0B0B0)
                                                                      : QColor(0xE0E0E0));
        }
    }
}

// Shore pieces each with the neighbours they must meet; -1 leaves a cell empty.
constexpr int LayoutCols = 16, LayoutRows = 10;
// Entries are indices into the tile vector. The highest is 18 and DrawTestMap looks them up
// unchecked, so it must be given at least 19 tiles.
constexpr int Layout[LayoutRows][LayoutCols] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0},
    {2, 9, 10, 2, 2, 17, 18, 2, 2, 0, 14, 11, 0, 14, 1, 11},
    {2, 1, 1, 2, 2, 0, 0, 2, 2, 0, 13, 12, 0, 1, 1, 1},
    {2, 1, 1, 2, 2, 0, 0, 2, 2, 0, 0, 0, 0, 13, 1, 12},
    {2, 8, 7, 2, 2, 15, 16, 2, 2, 0, 0, 0, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 14, 1, 1, 1, 11, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 0},
    {1, 3, 1, 4, 1, 5, 1, 6, 1, 1, 4, 1, 1, 5, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 13, 1, 6, 1, 12, 0},
};

} // namespace

QImage DrawContactSheet(const ArtSet &art)
{
    constexpr int Scale = 4, Cell = 32 * Scale, Gap = 16, Label = 22, Cols = 5;
    // Rounds up so that a partly filled last row still gets its space: 19 tiles give (19 + 4) / 5
    // = 4 rows.
    const int rows = (static_cast<int>(art.tiles.size()) + Cols - 1) / Cols;
    const int tilesHeight = rows * (Cell + Label + Gap) + Gap;
    const int iconsY = tilesHeight;
    const int bannerY = iconsY + 24 * Scale + Gap + 8;
    const int appY = bannerY + 31 * Scale + Gap;
    const int width = Cols * (Cell + Gap) + Gap;
    const int height = appY + 256 + Gap;

    // The width must hold both the five tile columns, 736 pixels, and the row of application icons
    // with its gaps, 640 pixels.
    QImage sheet(std::max(width, 48 * Scale + 32 * Scale + 256 + 4 * Gap), height,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0x70, 0x70, 0x78));
    QPainter p(&sheet);
    for (int i = 0; i < static_cast<int>(art.tiles.size()); ++i) {
        const int x = Gap + (i % Cols) * (Cell + Gap);
        const int y = Gap + (i / Cols) * (Cell + Label + Gap);
        // At scale 2 the 8 font rows take 16 pixels, which fits the 22 pixel label strip above the
        // tile.
        DrawText(sheet, x, y, PixelFont::Slogan, QString::number(i), 0xFFFFFFFF, 2);
        p.drawImage(x, y + Label, Enlarged(art.tiles[i], Scale));
    }
    for (int i = 0; i < static_cast<int>(art.icons.size()); ++i) {
        const QRect r(Gap + i * (23 * Scale + Gap), iconsY, 23 * Scale, 24 * Scale);
        Checker(p, r);
        p.drawImage(r.topLeft(), Enlarged(art.icons[i], Scale));
    }
    p.drawImage(Gap, bannerY, Enlarged(art.banner, Scale));
    int x = Gap;
    for (const QImage &icon : art.appIcons) {
        // Small icons are enlarged four times, 32 to 128 and 48 to 192, while one of 256 or more
        // is shown at its own size, which is the height reserved for this band.
        const int s = icon.width() >= 256 ? 1 : Scale;
        const QRect r(x, appY, icon.width() * s, icon.height() * s);
        Checker(p, r);
        p.drawImage(r.topLeft(), Enlarged(icon, s));
        x += r.width() + Gap;
    }
    return sheet;
}

QImage DrawTestMap(const std::vector<QImage> &tiles, int scale)
{
    QImage map(LayoutCols * 32, LayoutRows * 32, QImage::Format_RGB32);
    map.fill(Qt::white);
    QPainter p(&map);
    for (int r = 0; r < LayoutRows; ++r) {
        for (int c = 0; c < LayoutCols; ++c) {
            if (Layout[r][c] >= 0) {
                p.drawImage(c * 32, r * 32, tiles[Layout[r][c]]);
            }
        }
    }
    p.end();
    return Enlarged(map, scale);
}

} // namespace vtme::art
