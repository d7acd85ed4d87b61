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

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry)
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
TerrainShape Corner(double cx, double cy, Terrain inner, Terrain outer)
{
    return [=](double x, double y) {
        const bool farRight = cx == 0 && x >= 31.0;
        const bool farLeft = cx != 0 && x < 1;
        const double sx = farRight ? x - 1 : (farLeft ? x + 1 : x);
        return InEllipse(sx, y, cx, cy, Reach, Reach) ? inner : outer;
    };
}

// Half an ellipse standing on (or hanging from) the shared edge of two tiles,
// drawn on the 64 pixels of the pair at once so that both halves agree.
TerrainShape PairMound(double baseY, Terrain inner)
{
    return [=](double x, double y) {
        return InEllipse(x, y, 32.0, baseY, Reach, MoundHeight) ? inner : Terrain::Water;
    };
}

void SplitPair(const QImage &pair, std::vector<QImage> &tiles)
{
    tiles.push_back(pair.copy(0, 0, 32, 32));
    tiles.push_back(pair.copy(32, 0, 32, 32));
}

TerrainShape Plain(Terrain t)
{
    return [=](double, double) { return t; };
}

} // namespace

std::vector<QImage> DrawTiles()
{
    const TerrainTextures tex;
    std::vector<QImage> tiles;
    tiles.push_back(PaintTerrain(tex, 32, Plain(Terrain::Ground)));
    tiles.push_back(PaintTerrain(tex, 32, Plain(Terrain::Grass)));
    tiles.push_back(PaintTerrain(tex, 32, Plain(Terrain::Water)));

    const QImage grassTile = tiles[1];
    tiles.push_back(grassTile);
    DrawBone(tiles.back());
    tiles.push_back(grassTile);
    DrawRoundRock(tiles.back());
    tiles.push_back(grassTile);
    DrawFlatRock(tiles.back());
    tiles.push_back(grassTile);
    DrawDirtSplash(tiles.back(), tex);

    tiles.push_back(PaintTerrain(tex, 32, Corner(0, 0, Terrain::Grass, Terrain::Water)));
    tiles.push_back(PaintTerrain(tex, 32, Corner(32, 0, Terrain::Grass, Terrain::Water)));
    SplitPair(PaintTerrain(tex, 64, PairMound(32, Terrain::Grass)), tiles);

    tiles.push_back(PaintTerrain(tex, 32, Corner(0, 32, Terrain::Grass, Terrain::Ground)));
    tiles.push_back(PaintTerrain(tex, 32, Corner(0, 0, Terrain::Grass, Terrain::Ground)));
    tiles.push_back(PaintTerrain(tex, 32, Corner(32, 0, Terrain::Grass, Terrain::Ground)));
    tiles.push_back(PaintTerrain(tex, 32, Corner(32, 32, Terrain::Grass, Terrain::Ground)));

    SplitPair(PaintTerrain(tex, 64, PairMound(0, Terrain::Ground)), tiles);
    SplitPair(PaintTerrain(tex, 64, PairMound(32, Terrain::Ground)), tiles);
    return tiles;
}

} // namespace vtme::art
