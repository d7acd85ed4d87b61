#pragma once

#include <QImage>

namespace vtme::art {

class TerrainTextures;

// The things standing on grass (tiles 3 to 6), drawn over a plain grass tile.
void drawBone(QImage &tile);
void drawRoundRock(QImage &tile);
void drawFlatRock(QImage &tile);
void drawDirtSplash(QImage &tile, const TerrainTextures &tex);

} // namespace vtme::art
