#pragma once

#include <QImage>

namespace vtme::art {

class TerrainTextures;

// The things standing on grass (tiles 3 to 6), drawn over a plain grass tile.
void DrawBone(QImage &tile);
void DrawRoundRock(QImage &tile);
void DrawFlatRock(QImage &tile);
void DrawDirtSplash(QImage &tile, const TerrainTextures &tex);

} // namespace vtme::art
