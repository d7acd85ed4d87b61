#pragma once

// The 19 tile names as the tile buttons and the map's cells say them, written
// out here rather than taken from the program, so that a wrong table in the
// program shows. tilenames.py holds the same list for the Python tests.

namespace vtme::test {

inline constexpr const char *TileNameOracle[] = {
    "Bare ground",
    "Grass",
    "Water",
    "Grass with a pale object",
    "Grass with a large rock",
    "Grass with a flat rock",
    "Grass with a patch of ground",
    "Water, grass in the top-left corner",
    "Water, grass in the top-right corner",
    "Water, grass mound, left half",
    "Water, grass mound, right half",
    "Ground, grass in the bottom-left corner",
    "Ground, grass in the top-left corner",
    "Ground, grass in the top-right corner",
    "Ground, grass in the bottom-right corner",
    "Water, tongue of ground, left half",
    "Water, tongue of ground, right half",
    "Water, mound of ground, left half",
    "Water, mound of ground, right half",
};

} // namespace vtme::test
