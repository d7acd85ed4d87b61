"""The 19 tile names as the tile buttons and the map's cells say them, written
out here rather than taken from the program, so that a wrong table in the
program shows (tilenameoracle.h holds the same list for the C++ tests)."""

TILES = [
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
]


def cell_name(value):
    """A cell's name: its tile's, or the name of a value without a tile."""
    return TILES[value] if 0 <= value < len(TILES) else "No tile (value %d)" % value
