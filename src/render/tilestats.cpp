#include "tilestats.h"

#include "tilenames.h"

#include <array>

namespace vtme::render {

void TileCounts::add(const MapGrid &map)
{
    // Most maps hold a few tiles: count those in an array, the rest one by one.
    std::array<int64_t, TileCount> tiles{};
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            const int32_t value = map.GetCell(c, r);
            if (HasTileImage(value)) {
                ++tiles[std::size_t(value)];
            } else {
                ++mCounts[value];
            }
        }
    }
    for (int32_t tile = 0; tile < TileCount; ++tile) {
        if (tiles[std::size_t(tile)] != 0) {
            mCounts[tile] += tiles[std::size_t(tile)];
        }
    }
}

void TileCounts::add(const TileCounts &other)
{
    for (const auto &[value, count] : other.mCounts) {
        mCounts[value] += count;
    }
}

std::string TileCounts::lines(const std::string &label) const
{
    std::string text;
    for (const auto &[value, count] : mCounts) {
        text += label + ": " + std::to_string(value) + ' ' + CellName(value) + ": " +
                std::to_string(count) + '\n';
    }
    return text;
}

std::string TileCounts::unusedLine() const
{
    std::string text;
    for (int32_t tile = 0; tile < TileCount; ++tile) {
        if (!mCounts.contains(tile)) {
            text += (text.empty() ? "" : ", ") + std::to_string(tile);
        }
    }
    return "unused: " + (text.empty() ? std::string("none") : text) + '\n';
}

} // namespace vtme::render
