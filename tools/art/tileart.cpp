#include "tileart.h"

#include "terrain.h"
#include "tileobjects.h"

namespace vtme::art {

namespace {

// The shore pieces meet plain tiles on whole edges, so their curves end a hair
// inside the tile corners: the corner pixel then belongs to the straight side.
constexpr double Reach = 31.2;
// Height of the mounds and the tongue: a little water stays above them.
constexpr double MoundHeight = 27.0;

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry)
{
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    return dx * dx + dy * dy < 1.0;
}

// A quarter disc of `inner` around the tile corner (cx, cy) on `outer`. Two
// corner pieces side by side (7|8, 12|13, 11|14) would leave a one-pixel
// sliver of `outer` in each of the touching columns, where the discs come
// closest: the column on the far side from the corner takes the terrain of its
// neighbour, so the discs join there without a spike.
TerrainShape corner(double cx, double cy, Terrain inner, Terrain outer)
{
    return [=](double x, double y) {
        const bool farRight = cx == 0 && x >= 31.0;
        const bool farLeft = cx != 0 && x < 1;
        const double sx = farRight ? x - 1 : (farLeft ? x + 1 : x);
        return inEllipse(sx, y, cx, cy, Reach, Reach) ? inner : outer;
    };
}

// Half an ellipse standing on (or hanging from) the shared edge of two tiles,
// drawn on the 64 pixels of the pair at once so that both halves agree.
TerrainShape pairMound(double baseY, Terrain inner)
{
    return [=](double x, double y) {
        return inEllipse(x, y, 32.0, baseY, Reach, MoundHeight) ? inner : Terrain::Water;
    };
}

void splitPair(const QImage &pair, std::vector<QImage> &tiles)
{
    tiles.push_back(pair.copy(0, 0, 32, 32));
    tiles.push_back(pair.copy(32, 0, 32, 32));
}

TerrainShape plain(Terrain t)
{
    return [=](double, double) { return t; };
}

} // namespace

std::vector<QImage> drawTiles()
{
    const TerrainTextures tex;
    std::vector<QImage> tiles;
    tiles.push_back(paintTerrain(tex, 32, plain(Terrain::Ground)));
    tiles.push_back(paintTerrain(tex, 32, plain(Terrain::Grass)));
    tiles.push_back(paintTerrain(tex, 32, plain(Terrain::Water)));

    const QImage grassTile = tiles[1];
    tiles.push_back(grassTile);
    drawBone(tiles.back());
    tiles.push_back(grassTile);
    drawRoundRock(tiles.back());
    tiles.push_back(grassTile);
    drawFlatRock(tiles.back());
    tiles.push_back(grassTile);
    drawDirtSplash(tiles.back(), tex);

    tiles.push_back(paintTerrain(tex, 32, corner(0, 0, Terrain::Grass, Terrain::Water)));
    tiles.push_back(paintTerrain(tex, 32, corner(32, 0, Terrain::Grass, Terrain::Water)));
    splitPair(paintTerrain(tex, 64, pairMound(32, Terrain::Grass)), tiles);

    tiles.push_back(paintTerrain(tex, 32, corner(0, 32, Terrain::Grass, Terrain::Ground)));
    tiles.push_back(paintTerrain(tex, 32, corner(0, 0, Terrain::Grass, Terrain::Ground)));
    tiles.push_back(paintTerrain(tex, 32, corner(32, 0, Terrain::Grass, Terrain::Ground)));
    tiles.push_back(paintTerrain(tex, 32, corner(32, 32, Terrain::Grass, Terrain::Ground)));

    splitPair(paintTerrain(tex, 64, pairMound(0, Terrain::Ground)), tiles);
    splitPair(paintTerrain(tex, 64, pairMound(32, Terrain::Ground)), tiles);
    return tiles;
}

} // namespace vtme::art
