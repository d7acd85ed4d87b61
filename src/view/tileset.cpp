#include "view/tileset.h"

#include "view/artpng.h"
#include "view/unknowntile.h"

#include <QString>

namespace vtme {

namespace {

constexpr QRgb KeyColor = 0x00FF00;     // lime, compared without alpha
constexpr QRgb Background = 0xFFFFFFFF; // white, the surface's color

// A pixel that is not fully opaque shows the white background through it.
QRgb OverWhite(QRgb argb)
{
    const int a = qAlpha(argb);
    const auto blend = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(blend(qRed(argb)), blend(qGreen(argb)), blend(qBlue(argb)));
}

// The copy DrawCell reads: RGB32, lime turned white. Art of the wrong size (or
// art that failed to load) gets the unknown picture, so the fault is visible
// and no copy ever reads past a 32 x 32 image.
QImage Prepare(const QImage &art, const QImage &unknown)
{
    if (art.isNull() || art.width() != TileSize || art.height() != TileSize) {
        return unknown;
    }
    const QImage argb = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(TileSize, TileSize, QImage::Format_RGB32);
    for (int y = 0; y < TileSize; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < TileSize; ++x) {
            const QRgb s = src[x];
            if ((s & 0xFFFFFF) == KeyColor) {
                dst[x] = Background;
            } else {
                dst[x] = qAlpha(s) == 255 ? (s | 0xFF000000) : OverWhite(s);
            }
        }
    }
    return out;
}

} // namespace

TileSet::TileSet()
{
    for (int32_t i = 0; i < TileCount; ++i) {
        mOriginal[i] =
            ReadArtPng(QStringLiteral(":/tiles/tile%1.png").arg(i, 2, 10, QLatin1Char('0')));
    }
    prepareAll();
}

TileSet::TileSet(const std::array<QImage, TileCount> &images) : mOriginal(images)
{
    prepareAll();
}

void TileSet::prepareAll()
{
    mUnknown = MakeUnknownTile();
    for (int32_t i = 0; i < TileCount; ++i) {
        mPrepared[i] = Prepare(mOriginal[i], mUnknown);
    }
}

const QImage &TileSet::original(int32_t tile) const
{
    return HasTileImage(tile) ? mOriginal[tile] : mUnknown;
}

const QImage &TileSet::prepared(int32_t tile) const
{
    return HasTileImage(tile) ? mPrepared[tile] : mUnknown;
}

} // namespace vtme
