/*
 * Counts the cells of one or many maps by value and turns the counts into text lines. A value with
 * a tile image is counted in a fixed array indexed by the value, and any other value in an ordered
 * map. Both add overloads only accumulate, so maps can be counted separately and their totals
 * merged in any order.
 */
#include "render/tilestats.h"

#include "map/tilenames.h"

#include <charconv>

namespace vtme::render {

namespace {

template<typename Number> void AppendNumber(std::string &out, Number number)
{
    // An int64_t takes at most 20 characters, sign included, so to_chars always has room and its
    // error code needs no test.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

void AppendLine(std::string &out, std::string_view label, int32_t value, int64_t count)
{
    out += label;
    out += ": ";
    AppendNumber(out, value);
    out += ' ';
    if (HasTileImage(value)) {
        out += TileName(value);
    } else {
        out += CellName(value);
    }
    out += ": ";
    AppendNumber(out, count);
    out += '\n';
}

} // namespace

void TileCounts::add(const MapGrid &map)
{
    for (int32_t c = 0; c < MapCols; ++c) {
        for (int32_t r = 0; r < MapRows; ++r) {
            const int32_t value = map.GetCell(c, r);
            if (HasTileImage(value)) {
                // The value is the index, so this relies on HasTileImage accepting nothing outside
                // 0 to TileCount - 1.
                ++mTiles[std::size_t(value)];
            } else {
                ++mOthers[value];
            }
        }
    }
}

void TileCounts::add(const TileCounts &other)
{
    for (std::size_t tile = 0; tile < mTiles.size(); ++tile) {
        mTiles[tile] += other.mTiles[tile];
    }
    for (const auto &[value, count] : other.mOthers) {
        mOthers[value] += count;
    }
}

void TileCounts::appendLines(std::string &out, std::string_view label) const
{
    // Negative values come before the tiles, those above them after.
    auto other = mOthers.begin();
    // The iterator outlives this loop so that the last one resumes where it stopped: -1, 3 and 25
    // come out in that order.
    for (; other != mOthers.end() && other->first < 0; ++other) {
        AppendLine(out, label, other->first, other->second);
    }
    for (int32_t tile = 0; tile < TileCount; ++tile) {
        if (mTiles[std::size_t(tile)] != 0) {
            AppendLine(out, label, tile, mTiles[std::size_t(tile)]);
        }
    }
    for (; other != mOthers.end(); ++other) {
        AppendLine(out, label, other->first, other->second);
    }
}

std::string TileCounts::unusedLine() const
{
    std::string text;
    for (int32_t tile = 0; tile < TileCount; ++tile) {
        if (mTiles[std::size_t(tile)] == 0) {
            text += (text.empty() ? "" : ", ") + std::to_string(tile);
        }
    }
    return "unused: " + (text.empty() ? std::string("none") : text) + '\n';
}

} // namespace vtme::render
