/*
 * Looks up tile names in a table indexed by tile number, with HasTileImage guarding each access to
 * it.
 */
#include "map/tilenames.h"

namespace vtme {

namespace {

// In palette order: name i belongs to tile i.
constexpr std::string_view TileNames[TileCount] = {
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

} // namespace

std::string_view TileName(int32_t tile)
{
    // The range check must come before the indexing: 18 reads the last entry, while 19 or -1 would
    // read outside the table.
    return HasTileImage(tile) ? TileNames[tile] : std::string_view();
}

std::string CellName(int32_t value)
{
    if (HasTileImage(value)) {
        return std::string(TileNames[value]);
    }
    // The number is kept in the text, so cells with different stray values stay distinguishable:
    // -1 gives "No tile (value -1)".
    return "No tile (value " + std::to_string(value) + ")";
}

} // namespace vtme
