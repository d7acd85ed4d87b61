#pragma once

#include <QImage>

#include <vector>

namespace vtme::art {

struct ArtSet
{
    std::vector<QImage> tiles;
    std::vector<QImage> icons;
    QImage banner;
    std::vector<QImage> appIcons; // 32, 48, 256
};

// Everything enlarged on one sheet, each tile with its index.
QImage DrawContactSheet(const ArtSet &art);

// A small map that puts every tile beside the neighbours it is made to meet,
// enlarged `scale` times.
QImage DrawTestMap(const std::vector<QImage> &tiles, int scale);

} // namespace vtme::art
