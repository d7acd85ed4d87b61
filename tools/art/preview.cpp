#include "preview.h"

#include <QPainter>

#include "pixelfont.h"

namespace vtme::art {

namespace {

QImage enlarged(const QImage &img, int scale)
{
    return img.scaled(img.width() * scale, img.height() * scale, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

// Light and dark squares behind transparent art, so its holes show.
void checker(QPainter &p, const QRect &r)
{
    constexpr int sq = 8;
    for (int y = r.top(); y <= r.bottom(); y += sq)
        for (int x = r.left(); x <= r.right(); x += sq)
            p.fillRect(QRect(x, y, sq, sq).intersected(r),
                       ((x - r.left()) / sq + (y - r.top()) / sq) % 2 ? QColor(0xB0B0B0)
                                                                      : QColor(0xE0E0E0));
}

// Shore pieces each with the neighbours they must meet; -1 leaves a cell empty.
constexpr int LayoutCols = 16, LayoutRows = 10;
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

QImage drawContactSheet(const ArtSet &art)
{
    constexpr int scale = 4, cell = 32 * scale, gap = 16, label = 22, cols = 5;
    const int rows = (static_cast<int>(art.tiles.size()) + cols - 1) / cols;
    const int tilesHeight = rows * (cell + label + gap) + gap;
    const int iconsY = tilesHeight;
    const int bannerY = iconsY + 24 * scale + gap + 8;
    const int appY = bannerY + 31 * scale + gap;
    const int width = cols * (cell + gap) + gap;
    const int height = appY + 256 + gap;

    QImage sheet(std::max(width, 48 * scale + 32 * scale + 256 + 4 * gap), height,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0x70, 0x70, 0x78));
    QPainter p(&sheet);
    for (int i = 0; i < static_cast<int>(art.tiles.size()); ++i) {
        const int x = gap + (i % cols) * (cell + gap);
        const int y = gap + (i / cols) * (cell + label + gap);
        drawText(sheet, x, y, PixelFont::Slogan, QString::number(i), 0xFFFFFFFF, 2);
        p.drawImage(x, y + label, enlarged(art.tiles[i], scale));
    }
    for (int i = 0; i < static_cast<int>(art.icons.size()); ++i) {
        const QRect r(gap + i * (23 * scale + gap), iconsY, 23 * scale, 24 * scale);
        checker(p, r);
        p.drawImage(r.topLeft(), enlarged(art.icons[i], scale));
    }
    p.drawImage(gap, bannerY, enlarged(art.banner, scale));
    int x = gap;
    for (const QImage &icon : art.appIcons) {
        const int s = icon.width() >= 256 ? 1 : scale;
        const QRect r(x, appY, icon.width() * s, icon.height() * s);
        checker(p, r);
        p.drawImage(r.topLeft(), enlarged(icon, s));
        x += r.width() + gap;
    }
    return sheet;
}

QImage drawTestMap(const std::vector<QImage> &tiles, int scale)
{
    QImage map(LayoutCols * 32, LayoutRows * 32, QImage::Format_RGB32);
    map.fill(Qt::white);
    QPainter p(&map);
    for (int r = 0; r < LayoutRows; ++r)
        for (int c = 0; c < LayoutCols; ++c)
            if (Layout[r][c] >= 0)
                p.drawImage(c * 32, r * 32, tiles[Layout[r][c]]);
    p.end();
    return enlarged(map, scale);
}

} // namespace vtme::art
