#pragma once

#include "mapgrid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtme::render {

// The map as 19 lines of 26 values, one line per row, each value in the map
// file's decimal form, one blank between values, LF after each line.
std::string MapText(const MapGrid &map);

struct CellChange
{
    int32_t c = 0;
    int32_t r = 0;
    int32_t before = 0;
    int32_t after = 0;

    bool operator==(const CellChange &) const = default;
};

// The cells whose values differ, in row order (row 0 from column 0 to 25, ...).
std::vector<CellChange> DiffMaps(const MapGrid &before, const MapGrid &after);

// One line "c,r: before -> after" LF per change.
std::string FormatChanges(const std::vector<CellChange> &changes);

// What --text and --diff do with their files: read with the editor's reader,
// then the text or the changes. Throw FileError naming the file that failed.
std::string MapTextOfFile(const std::string &path);
std::vector<CellChange> DiffMapFiles(const std::string &before, const std::string &after,
                                     MapGrid *afterMap = nullptr);

} // namespace vtme::render
