#pragma once

#include "pixelcanvas.h"

namespace vtme::art {

struct PageColors
{
    QRgb outline;
    QRgb paper;
    QRgb shade; // inner edge along the right and bottom
    QRgb flap;  // the folded-over corner
};

// A sheet of paper from (x0, y0) to (x1, y1), inclusive, with its top-right
// corner folded over by `fold` pixels.
void DrawPage(PixelCanvas &c, int x0, int y0, int x1, int y1, int fold, const PageColors &col);

} // namespace vtme::art
