#pragma once

#include <cstdint>

namespace vtme {

class MapImage;

// Makes screen readers meet the palette buttons as push buttons and imgWork
// as a table of its cells (tileaccessible.h, mapaccessible.h). Call once the
// application object exists; later calls do nothing.
void InstallEditorAccessibility();

// Tell an assistive technology that cells changed. Both return at once while
// none is active, so painting without one costs nothing more.
// One cell's tile changed (a painting move): its name changed.
void AnnounceCell(MapImage *image, int32_t c, int32_t r);
// Any number of cells changed (New, Open, an Open that failed part of the way).
void AnnounceAllCells(MapImage *image);

} // namespace vtme
