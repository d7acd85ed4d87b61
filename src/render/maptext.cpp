#include "maptext.h"

#include "mapinput.h"

#include <charconv>

namespace vtme::render {

namespace {

void AppendNumber(std::string &text, int32_t value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

} // namespace

std::string MapText(const MapGrid &map)
{
    std::string text;
    text.reserve(std::size_t(CellCount) * 3);
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            if (c > 0)
                text += ' ';
            AppendNumber(text, map.GetCell(c, r));
        }
        text += '\n';
    }
    return text;
}

std::vector<CellChange> DiffMaps(const MapGrid &before, const MapGrid &after)
{
    std::vector<CellChange> changes;
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            const int32_t old = before.GetCell(c, r);
            const int32_t now = after.GetCell(c, r);
            if (old != now)
                changes.push_back({c, r, old, now});
        }
    }
    return changes;
}

std::string FormatChanges(const std::vector<CellChange> &changes)
{
    std::string text;
    for (const CellChange &change : changes) {
        AppendNumber(text, change.c);
        text += ',';
        AppendNumber(text, change.r);
        text += ": ";
        AppendNumber(text, change.before);
        text += " -> ";
        AppendNumber(text, change.after);
        text += '\n';
    }
    return text;
}

std::string MapTextOfFile(const std::string &path)
{
    MapGrid map;
    ReadMapFrom(path, map);
    return MapText(map);
}

std::vector<CellChange> DiffMapFiles(const std::string &before, const std::string &after,
                                     MapGrid *afterMap)
{
    MapGrid old;
    MapGrid now;
    ReadMapFrom(before, old);
    ReadMapFrom(after, now);
    if (afterMap != nullptr)
        *afterMap = now;
    return DiffMaps(old, now);
}

} // namespace vtme::render
