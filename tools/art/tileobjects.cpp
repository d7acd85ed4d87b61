/*
 * Paints small objects in place onto a finished 32 x 32 tile. Each object is an Inside test over
 * continuous coordinates, and its outline, shadow and highlights come from asking that same test
 * about neighbouring pixels, never from reading the tile back. The bone and the rocks cast their
 * shadow first and then paint the body; the dirt patch has no shadow and is filled from the shared
 * ground texture. Irregular shapes and grain come from generators with fixed seeds.
 */
#include "tileobjects.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "palette.h"
#include "prng.h"
#include "terrain.h"

namespace vtme::art {

namespace {

using Inside = std::function<bool(double x, double y)>;

bool At(const Inside &inside, int x, int y)
{
    // Samples the centre of the pixel, so pixel 0 is tested at 0.5.
    return inside(x + 0.5, y + 0.5);
}

// Shadow on the grass below and to the right of an object: the darkest green,
// so the ground under it still reads as grass.
void CastShadow(QImage &tile, const Inside &inside, int dx, int dy)
{
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A pixel is in shadow when it is outside the object but the pixel dx to the left and
            // dy above is inside. With an offset of 2, 2, pixel (20, 20) darkens if (18, 18)
            // belongs to the object and (20, 20) does not.
            if (!At(inside, x, y) && At(inside, x - dx, y - dy)) {
                tile.setPixel(x, y, grass::Darkest);
            }
        }
    }
}

// Meant for a pixel already known to be inside, since it looks at the four direct neighbours
// alone. Neighbours beyond the tile are tested like others, so a shape running off the tile gets
// no outline along the cut.
bool IsEdge(const Inside &inside, int x, int y)
{
    return !At(inside, x - 1, y) || !At(inside, x + 1, y) || !At(inside, x, y - 1) ||
           !At(inside, x, y + 1);
}

// The step of a ramp for a light level in [0, 1], nudged by `grain` steps.
QRgb Ramp(const std::vector<QRgb> &steps, double light, int grain)
{
    const int last = static_cast<int>(steps.size()) - 1;
    const int step = static_cast<int>(std::lround(std::clamp(light, 0.0, 1.0) * last)) + grain;
    // Step 0 is kept for the outline, so the body never goes below step 1: with 7 steps, light
    // 0.22 gives step 1, and a grain of -1 leaves it there. The ramp needs at least two entries,
    // or the clamp bounds would be reversed.
    return steps[std::clamp(step, 1, last)];
}

const std::vector<QRgb> RockGreys = {0xFF3C3C3C, 0xFF545454, 0xFF6C6C6C, 0xFF848484,
                                     0xFF9C9C9C, 0xFFB4B4B4, 0xFFCCCCC8};

// A rock: a lumpy ellipse lit from the upper left, with a dark outline and a
// couple of cracks.
void DrawRock(QImage &tile, double cx, double cy, double rx, double ry, uint32_t seed)
{
    Prng rng(seed);
    const double p1 = rng.below(628) / 100.0;
    const double p2 = rng.below(628) / 100.0;
    // Whole-number wave counts, 3 and 5 per turn, make the outline close where atan2 jumps from pi
    // to -pi. The factor stays between 0.88 and 1.12.
    const auto radius = [=](double a) {
        return 1.0 + 0.07 * std::sin(3 * a + p1) + 0.05 * std::sin(5 * a + p2);
    };
    const Inside inside = [=](double x, double y) {
        const double dx = (x - cx) / rx;
        const double dy = (y - cy) / ry;
        return std::hypot(dx, dy) < radius(std::atan2(dy, dx));
    };
    CastShadow(tile, inside, 2, 2);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (!At(inside, x, y)) {
                continue;
            }
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            // Height of a dome over the ellipse, used as the part of the surface facing the
            // viewer. Lumps can reach past radius 1, where the value under the root would turn
            // negative, hence the max.
            const double z = std::sqrt(std::max(0.0, 1.0 - dx * dx - dy * dy));
            const double lit = (-0.5 * dx - 0.6 * dy + 0.62 * z) / 0.99; // light from upper left
            // The floor of 0.22 keeps the shaded side visible. At the centre, lit is 0.62 / 0.99 =
            // 0.63, so light is 0.71 and the ramp gives step 4 of 6.
            const double light = 0.22 + 0.78 * std::max(0.0, lit);
            // Stone grain: now and then a pixel one step lighter or darker.
            const int grain = rng.chance(14) ? (rng.chance(50) ? 1 : -1) : 0;
            tile.setPixel(x, y,
                          IsEdge(inside, x, y) ? RockGreys[0] : Ramp(RockGreys, light, grain));
        }
    }
    // One crack running in from the shaded side: dark, with a lit lip below.
    int x = static_cast<int>(cx + rx * 0.45);
    int y = static_cast<int>(cy - ry * 0.1);
    for (int i = 0; i < static_cast<int>(rx * 0.5); ++i) {
        // The crack ends before it touches the outline, so the rim stays unbroken.
        if (!At(inside, x, y) || IsEdge(inside, x, y)) {
            break;
        }
        tile.setPixel(x, y, RockGreys[1]);
        if (At(inside, x, y + 1) && !IsEdge(inside, x, y + 1)) {
            tile.setPixel(x, y + 1, RockGreys[4]);
        }
        x -= 1;
        y += rng.chance(45) ? 1 : 0;
    }
}

} // namespace

void DrawBone(QImage &tile)
{
    // A long diagonal bar, widening towards the lower right, with an oval knob
    // at the top centre joined to it.
    const double ax = 4.0, ay = 5.0, bx = 27.0, by = 27.0;
    const double len = std::hypot(bx - ax, by - ay);
    // Position along the bar's axis by projection: 0 at (4, 5), 1 at (27, 27). Values outside that
    // range lie beyond the ends.
    const auto along = [=](double x, double y) {
        return ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / (len * len);
    };
    const Inside bar = [=](double x, double y) {
        const double t = along(x, y);
        if (t < 0.0 || t > 1.0) {
            return false;
        }
        const double dist = std::abs((x - ax) * (by - ay) - (y - ay) * (bx - ax)) / len;
        // The half width grows with the square of t: 1.3 at the upper left, 1.85 halfway and 3.5
        // at the lower right.
        return dist < 1.3 + 2.2 * t * t;
    };
    const Inside knob = [](double x, double y) {
        const double dx = (x - 17.5) / 5.5;
        const double dy = (y - 7.5) / 4.2;
        return dx * dx + dy * dy < 1.0;
    };
    // A small box turned by 45 degrees that overlaps both bar and knob, so the three parts form
    // one shape.
    const Inside neck = [](double x, double y) {
        const double dx = x - 14.5;
        const double dy = y - 11.5;
        return std::abs(dx + dy) < 3.0 && std::abs(dx - dy) < 2.2;
    };
    // Outline and shadow use the union, so no rim is drawn where the parts overlap.
    const Inside inside = [=](double x, double y) { return bar(x, y) || knob(x, y) || neck(x, y); };

    CastShadow(tile, inside, 1, 2);
    const QRgb white = 0xFFF0F0E8, pale = 0xFFDCDCD4, shade = 0xFFB8B8B0, rim = 0xFF8C8C88;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (!At(inside, x, y)) {
                continue;
            }
            QRgb c = pale;
            if (IsEdge(inside, x, y)) {
                c = rim;
            } else if (!At(inside, x + 1, y + 1)) {
                c = shade;
            } else if (!At(inside, x - 1, y - 1) || !At(inside, x - 2, y - 1)) {
                c = white;
            }
            tile.setPixel(x, y, c);
        }
    }
    // Orange-brown tip at the upper-left end, a brown spot at the joint.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Tests the bar alone and runs after the body, so the tip covers its rim as well. The
            // bar is about 32 long, which makes the tip some 3 pixels, the outermost half of it
            // darker.
            if (At(bar, x, y) && along(x + 0.5, y + 0.5) < 0.1) {
                tile.setPixel(x, y, along(x + 0.5, y + 0.5) < 0.05 ? 0xFFA85818 : 0xFFC87830);
            }
        }
    }
    // These positions are fixed and belong to the neck around (14.5, 11.5); they do not follow if
    // the shape is moved.
    tile.setPixel(13, 12, 0xFF7C4C24);
    tile.setPixel(14, 12, 0xFF946038);
    tile.setPixel(13, 13, 0xFF946038);
}

void DrawRoundRock(QImage &tile)
{
    DrawRock(tile, 15.5, 16.5, 11.5, 10.5, 0xA4A4A4u);
}

void DrawFlatRock(QImage &tile)
{
    // With lumps of up to 12 percent the rock spans roughly 0.9 to 31.1 in x, so a wider one would
    // be cut off by the tile.
    DrawRock(tile, 16.0, 18.0, 13.5, 7.5, 0x848484u);
}

void DrawDirtSplash(QImage &tile, const TerrainTextures &tex)
{
    Prng rng(0x744404u);
    double phase[4];
    for (double &p : phase) {
        p = rng.below(628) / 100.0;
    }
    const Inside blob = [=](double x, double y) {
        const double dx = x - 16.0, dy = y - 16.0;
        const double a = std::atan2(dy, dx);
        // The radius stays between 5 and 12, and the whole-number waves close the outline after a
        // full turn. The fourth phase is not used here but turns the ring of droplets.
        const double r = 8.5 + 1.6 * std::sin(5 * a + phase[0]) + 1.1 * std::sin(8 * a + phase[1]) +
                         0.8 * std::sin(13 * a + phase[2]);
        return std::hypot(dx, dy) < r;
    };
    // Droplets thrown out around the patch.
    struct Drop
    {
        double x, y, r;
    };
    std::vector<Drop> drops;
    for (int d = 0; d < 6; ++d) {
        // Droplets are 60 degrees apart plus a random shift of less than 34, so they keep their
        // order around the patch and two never share a direction.
        const double a = d * std::numbers::pi / 3 + phase[3] + rng.below(60) / 100.0;
        const double dist = 11.5 + rng.below(25) / 10.0;
        drops.push_back(
            {16.0 + dist * std::cos(a), 16.0 + dist * std::sin(a), 0.7 + rng.below(6) / 10.0});
    }
    const Inside inside = [=](double x, double y) {
        if (blob(x, y)) {
            return true;
        }
        for (const Drop &d : drops) {
            if (std::hypot(x - d.x, y - d.y) < d.r) {
                return true;
            }
        }
        return false;
    };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (At(inside, x, y)) {
                // Reads the texture at the pixel's own position, so the patch shows the same earth
                // a plain ground tile has there.
                tile.setPixel(x, y,
                              IsEdge(inside, x, y) ? ground::Dark : tex.at(Terrain::Ground, x, y));
            }
        }
    }
}

} // namespace vtme::art
