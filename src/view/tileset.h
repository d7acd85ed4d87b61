#pragma once

#include <QImage>

#include <array>
#include <cstdint>

#include "map/tiles.h"

namespace vtme {

// The 19 tile images (imlTiles), loaded once from the embedded art, and the
// prepared copies the surface draws from: RGB32 with the key color (lime)
// already replaced by white.
class TileSet
{
public:
    TileSet(); // loads ":/tiles/tileNN.png"
    // Takes the art from the caller (tests and benchmarks use known pixels).
    explicit TileSet(const std::array<QImage, TileCount> &images);

    // The art as shipped (what the palette buttons show); index 0..18, any
    // other index gives the unknown-tile picture.
    const QImage &original(int32_t tile) const;
    // What a cell of this value shows: the prepared tile for 0..18, the fixed
    // "unknown tile" picture for any other value.
    const QImage &prepared(int32_t tile) const;

private:
    void prepareAll();

    std::array<QImage, TileCount> mOriginal;
    std::array<QImage, TileCount> mPrepared;
    QImage mUnknown;
};

} // namespace vtme
