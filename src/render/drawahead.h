#pragma once

#include "map/mapgrid.h"
#include "render/pictureoptions.h"
#include "render/report.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vtme {
class TileSet;
} // namespace vtme

namespace vtme::render {

// A map read, drawn and encoded as PNG, or the reason it could not be read.
struct DrawnMap
{
    MapGrid map;
    std::string png;
    std::optional<FileError> error;
};

// Reads, draws and encodes each map of paths (as --out-dir draws it) on a few
// worker threads, a few maps ahead at most, and hands each to use on the
// calling thread in the order given: use writes and reports. A system grid
// color needs SystemPalette() called on this thread first.
void DrawAhead(const std::vector<std::string> &paths, const PictureOptions &picture,
               const TileSet &tiles, const std::function<void(std::size_t, const DrawnMap &)> &use);

} // namespace vtme::render
