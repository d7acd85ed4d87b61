/*
 * Turns tile numbers into words from one table indexed by tile, with HasTileImage deciding in both
 * functions whether a number may be looked up.
 */
#include "tilenames.h"

namespace vtme {

namespace {

// In palette order: name i belongs to tile i.
const char *const TileNames[TileCount] = {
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

QString TileName(int32_t tile)
{
    // The check must come before the lookup: a number below 0 or from TileCount up would read
    // outside the table. A refused number gives a null string.
    return HasTileImage(tile) ? QString::fromLatin1(TileNames[tile]) : QString();
}

QString CellName(int32_t value)
{
    if (HasTileImage(value)) {
        return QString::fromLatin1(TileNames[value]);
    }
    // A value of 200 without a tile gives "No tile (value 200)".
    return QStringLiteral("No tile (value ") + QString::number(value) + QLatin1Char(')');
}

} // namespace vtme
