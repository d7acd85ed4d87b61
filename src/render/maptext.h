#pragma once

#include "render/mapdiff.h"

#include <string>
#include <vector>

namespace vtme {
class MapGrid;
} // namespace vtme

namespace vtme::render {

enum class RowForm {
    Plain,    // --text, for scripts
    Numbered, // --textconv: "row N: " first (N from 0), so that git tells equal rows apart
};

// The map as 19 lines of 26 values, one line per row, each value in the map
// file's decimal form, one blank between values, LF after each line.
std::string MapText(const MapGrid &map, RowForm form = RowForm::Plain);

// One line "c,r: before -> after" LF per change.
std::string FormatChanges(const std::vector<CellChange> &changes);

} // namespace vtme::render
