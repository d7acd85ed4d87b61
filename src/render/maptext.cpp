#include "render/maptext.h"

#include "map/mapgrid.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace vtme::render {

namespace {

// Longest decimal form of a signed 32-bit value: "-2147483648".
constexpr std::size_t LongestNumber = 11;

char *PutAnyNumber(char *out, int32_t value)
{
    return std::to_chars(out, out + LongestNumber, value).ptr;
}

// Columns, rows and tile indices are below 100: those take the short way,
// small enough to be inlined into the loops below.
inline char *PutNumber(char *out, int32_t value)
{
    if (value >= 0 && value < 100) {
        if (value >= 10) {
            *out++ = char('0' + value / 10);
        }
        *out++ = char('0' + value % 10);
        return out;
    }
    return PutAnyNumber(out, value);
}

} // namespace

// Both texts are written into a buffer sized for the longest values and cut to
// length once: reviewing tools call them for every map of a history.
std::string MapText(const MapGrid &map, RowForm form)
{
    constexpr std::string_view Row = "row ";
    std::string text(std::size_t(CellCount) * (LongestNumber + 1) +
                         std::size_t(MapRows) * (Row.size() + 4),
                     '\0');
    char *out = text.data();
    for (int32_t r = 0; r < MapRows; ++r) {
        if (form == RowForm::Numbered) {
            out = std::copy(Row.begin(), Row.end(), out);
            out = PutNumber(out, r);
            *out++ = ':';
            *out++ = ' ';
        }
        for (int32_t c = 0; c < MapCols; ++c) {
            out = PutNumber(out, map.GetCell(c, r));
            *out++ = c + 1 < MapCols ? ' ' : '\n';
        }
    }
    text.resize(std::size_t(out - text.data()));
    return text;
}

std::string FormatChanges(const std::vector<CellChange> &changes)
{
    // "25,18: -2147483648 -> -2147483648" and a line end.
    constexpr std::size_t LongestLine = 2 + 1 + 2 + 2 + LongestNumber + 4 + LongestNumber + 1;
    std::string text(changes.size() * LongestLine, '\0');
    char *out = text.data();
    for (const CellChange &change : changes) {
        out = PutNumber(out, change.c);
        *out++ = ',';
        out = PutNumber(out, change.r);
        *out++ = ':';
        *out++ = ' ';
        out = PutNumber(out, change.before);
        std::memcpy(out, " -> ", 4);
        out = PutNumber(out + 4, change.after);
        *out++ = '\n';
    }
    text.resize(std::size_t(out - text.data()));
    return text;
}

} // namespace vtme::render
