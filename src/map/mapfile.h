#pragma once

#include "io/textreader.h"
#include "map/mapgrid.h"

#include <string>

namespace vtme {

// The map file: 494 lines in row order, each " <decimal>  " CR LF.
std::string FormatMap(const MapGrid &grid);

// Reads exactly 494 lines, trims bytes of code 32 or less at both ends, converts
// each with ParseInt and stores it at once. A failing line leaves the cells of the
// lines before it stored and all later cells as they were; its error is a
// MapLineError naming the line.
void ReadMap(TextReader &reader, MapGrid &grid);

// Writes the map to path, replacing an existing file. A failed save leaves an
// existing regular file as it was (see safesave.h). Throws EditorError.
void WriteMapFile(const std::string &path, const MapGrid &grid);

// Reads the map from the regular file at path. Throws EditorError.
void ReadMapFile(const std::string &path, MapGrid &grid);

} // namespace vtme
