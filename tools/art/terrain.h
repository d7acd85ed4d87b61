#pragma once

#include <QImage>

#include <array>
#include <functional>

#include "palette.h"

namespace vtme::art {

// Seamless 32 x 32 textures of the three terrains. Each is drawn on a torus, so a
// texture continues across every tile edge, and all tiles sample it at the same
// position: two tiles side by side show one unbroken ground, grass or water.
class TerrainTextures
{
public:
    TerrainTextures();

    QRgb at(Terrain t, int x, int y) const;

private:
    using Texture = std::array<QRgb, 32 * 32>;
    Texture mGround{};
    Texture mGrass{};
    Texture mWater{};
};

// Which terrain lies at a point of a picture, in pixel units (a pixel spans
// [x, x + 1)). Shapes are smooth; the picture is sampled at 4 x 4 points a pixel
// and each pixel takes the terrain that covers most of it.
using TerrainShape = std::function<Terrain(double x, double y)>;

// A picture of `width` x 32 pixels whose terrains follow `shape` and whose
// colors come from the textures; `width` is 32 or 64 (a pair drawn as one).
QImage PaintTerrain(const TerrainTextures &tex, int width, const TerrainShape &shape);

} // namespace vtme::art
