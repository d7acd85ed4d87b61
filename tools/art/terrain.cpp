/*
 * Generates three repeating terrain textures once and then paints pictures by looking them up. The
 * constructor fills the arrays from fixed seeds; drawing goes through Put and reading through Get,
 * which both wrap coordinates, so strokes leaving one side re-enter on the other. PaintTerrain
 * decides the terrain of each pixel by sampling the shape, then takes the color from that
 * terrain's texture, so colors are never blended along a border.
 */
#include "terrain.h"

#include <cmath>
#include <numbers>

#include "prng.h"

namespace vtme::art {

namespace {

constexpr int N = 32;

int Wrap(int v)
{
    // The remainder of a negative number is negative in C++, so N is added before the second one:
    // -1 becomes 31, and 32 becomes 0.
    return ((v % N) + N) % N;
}

template<typename T> void Put(T &tex, int x, int y, QRgb c)
{
    tex[Wrap(y) * N + Wrap(x)] = c;
}

template<typename T> QRgb Get(const T &tex, int x, int y)
{
    return tex[Wrap(y) * N + Wrap(x)];
}

// Bare earth: the lighter brown, crossed by long wavy streaks of the darker one
// that thicken in their middle.
void DrawGround(std::array<QRgb, N * N> &tex)
{
    tex.fill(ground::Light);
    Prng rng(0x6C4000u);
    for (int s = 0; s < 7; ++s) {
        const int x0 = rng.below(N);
        // Spreads the streaks over the height: they start at rows 0, 4, 9, 13, 18, 22 and 27, each
        // moved down by 0 to 2.
        const int y0 = s * N / 7 + rng.below(3);
        const int len = rng.between(11, 19);
        const double phase = rng.below(628) / 100.0;
        const double period = rng.between(9, 14);
        for (int i = 0; i < len; ++i) {
            const double w = std::sin(phase + i * 2 * std::numbers::pi / period);
            const int dy = static_cast<int>(std::lround(1.6 * w));
            Put(tex, x0 + i, y0 + dy, ground::Dark);
            // The second row is added in the middle half of the streak, and there just where the
            // wave dips low enough, so the thickening comes in patches.
            if (i > len / 4 && i < len - len / 4 && w > 0.3) {
                Put(tex, x0 + i, y0 + dy + 1, ground::Dark);
            }
        }
    }
    // Loose grit keeps the flat areas from looking painted.
    for (int g = 0; g < 14; ++g) {
        Put(tex, rng.below(N), rng.below(N), ground::Dark);
    }
}

// Grass: a dithered mix of the two middle greens with tufts, a bright blade tip
// above a dark root, scattered over it.
void DrawGrass(std::array<QRgb, N * N> &tex)
{
    // The sequence of draws from this generator shapes the picture: adding or removing one changes
    // everything drawn after it.
    Prng rng(0x2C5C10u);
    for (QRgb &c : tex) {
        c = rng.chance(55) ? grass::Base : grass::Mid;
    }
    for (int t = 0; t < 70; ++t) {
        const int x = rng.below(N);
        const int y = rng.below(N);
        Put(tex, x, y, rng.chance(40) ? grass::Lightest : grass::Light);
        Put(tex, x, y + 1, grass::Darkest);
        if (rng.chance(35)) {
            Put(tex, x + (rng.chance(50) ? 1 : -1), y - 1, grass::Light);
        }
    }
}

// Water: the two deep blues in gentle horizontal bands, with a few short ripples.
void DrawWater(std::array<QRgb, N * N> &tex)
{
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const int wave =
                static_cast<int>(std::lround(1.5 * std::sin(x * 2 * std::numbers::pi / N)));
            // The pattern repeats every 8 rows, 3 deep and 5 base, and the sine makes one full
            // turn in 32 columns. Both divide the tile evenly, so the bands meet across its edges.
            Put(tex, x, y, Wrap(y + wave) % 8 < 3 ? water::Deep : water::Base);
        }
    }
    Prng rng(0x043874u);
    const QRgb centres[] = {water::Ripple2, water::Ripple4};
    const QRgb ends[] = {water::Ripple1, water::Ripple3};
    for (int r = 0; r < 5; ++r) {
        const int x0 = rng.below(N);
        const int y0 = rng.below(N);
        const int len = rng.between(4, 6);
        // The ends sit one row below the centre pixels, which makes the ripple a shallow arch.
        Put(tex, x0, y0 + 1, ends[rng.below(2)]);
        for (int i = 1; i < len - 1; ++i) {
            Put(tex, x0 + i, y0, centres[rng.below(2)]);
        }
        Put(tex, x0 + len - 1, y0 + 1, ends[rng.below(2)]);
    }
}

} // namespace

TerrainTextures::TerrainTextures()
{
    DrawGround(mGround);
    DrawGrass(mGrass);
    DrawWater(mWater);
}

QRgb TerrainTextures::at(Terrain t, int x, int y) const
{
    switch (t) {
    case Terrain::Ground:
        return Get(mGround, x, y);
    case Terrain::Grass:
        return Get(mGrass, x, y);
    case Terrain::Water:
        // Water leaves the switch and shares the final return, so every path yields a color.
        break;
    }
    return Get(mWater, x, y);
}

QImage PaintTerrain(const TerrainTextures &tex, int width, const TerrainShape &shape)
{
    QImage img(width, N, QImage::Format_RGB32);
    constexpr int S = 4; // samples along each axis of a pixel
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < width; ++x) {
            int votes[3] = {0, 0, 0};
            for (int sy = 0; sy < S; ++sy) {
                for (int sx = 0; sx < S; ++sx) {
                    // The enum value is the index, so votes needs one slot per terrain. Samples
                    // sit at 0.125, 0.375, 0.625 and 0.875 of the pixel.
                    ++votes[static_cast<int>(shape(x + (sx + 0.5) / S, y + (sy + 0.5) / S))];
                }
            }
            int best = 0;
            for (int k = 1; k < 3; ++k) {
                // A tie keeps the terrain that comes first in the enum: 8 votes for ground and 8
                // for water give ground.
                if (votes[k] > votes[best]) {
                    best = k;
                }
            }
            // In a picture 64 wide, column 32 reads texture column 0 again, so each half lines up
            // with a single tile.
            img.setPixel(x, y, tex.at(static_cast<Terrain>(best), x, y));
        }
    }
    return img;
}

} // namespace vtme::art
