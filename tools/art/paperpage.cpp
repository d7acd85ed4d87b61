/*
 * Draws the sheet back to front: paper first, then the shade, then outlines and flap, so each
 * later stroke covers the ends of earlier ones.
 */
#include "paperpage.h"

namespace vtme::art {

void DrawPage(PixelCanvas &c, int x0, int y0, int x1, int y1, int fold, const PageColors &col)
{
    const int fx = x1 - fold;
    for (int y = y0; y <= y1; ++y) {
        // Rows beside the fold stop on the diagonal: with x1 = 20 and fold = 5, row y0 ends at 15
        // and row y0 + 4 at 19.
        const int right = y < y0 + fold ? fx + (y - y0) : x1;
        c.hline(x0, right, y, col.paper);
    }
    c.vline(x1 - 1, y0 + fold + 1, y1 - 1, col.shade);
    c.hline(x0 + 1, x1 - 1, y1 - 1, col.shade);
    c.hline(x0, fx, y0, col.outline);
    c.vline(x0, y0, y1, col.outline);
    c.hline(x0, x1, y1, col.outline);
    c.vline(x1, y0 + fold, y1, col.outline);
    c.line(fx, y0, x1, y0 + fold, col.outline);
    // The flap: the triangle below the fold line, left of the page's edge.
    for (int y = y0 + 2; y < y0 + fold; ++y) {
        c.hline(fx + 1, fx + (y - y0) - 1, y, col.flap);
    }
    c.vline(fx, y0, y0 + fold, col.outline);
    c.hline(fx, x1, y0 + fold, col.outline);
}

} // namespace vtme::art
