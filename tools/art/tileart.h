#pragma once

#include <QImage>

#include <vector>

namespace vtme::art {

// The 19 tiles of the game in index order, each 32 x 32, opaque RGB.
std::vector<QImage> DrawTiles();

} // namespace vtme::art
