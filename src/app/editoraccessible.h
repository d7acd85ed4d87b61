#pragma once

#include "map/mapgrid.h"

#include <cstdint>
#include <optional>

namespace vtme {

class MapImage;

// Makes screen readers meet the palette buttons as radio buttons and imgWork
// as a table of its cells (tileaccessible.h, mapaccessible.h). Call once the
// application object exists; later calls do nothing.
void InstallEditorAccessibility();

// Tell an assistive technology that cells changed. Each returns at once while
// none is active, so painting without one costs nothing more.
// One cell's tile changed (a painting move): its name changed.
void AnnounceCell(MapImage *image, int32_t c, int32_t r);
// Before a command that may change any number of cells (New, Open): the cells
// as they are, or nothing while no assistive technology is active.
std::optional<MapGrid> CellsBefore(const MapGrid &map);
// After it, also when it failed part of the way: a change of the whole
// table, and a name change for each cell that now holds another value
// (Qt's AT-SPI bridge passes the first on to no one).
void AnnounceCells(MapImage *image, const std::optional<MapGrid> &before);

} // namespace vtme
