#include "icons.h"

#include "paperpage.h"
#include "pixelcanvas.h"

namespace vtme::art {

namespace {

constexpr int W = 23, H = 24;

constexpr QRgb Outline = 0xFF202020;
constexpr QRgb Paper = 0xFFFFFFFF;
constexpr QRgb PaperShade = 0xFFD8D8D8;
constexpr QRgb FoldFace = 0xFFB8B8C0;
constexpr QRgb PaleBlue = 0xFF9CB8E8;

const PageColours Page = {Outline, Paper, PaperShade, FoldFace};

} // namespace

QImage drawNewIcon(int scale)
{
    PixelCanvas c(W, H, scale);
    drawPage(c, 4, 1, 18, 22, 6, Page);
    c.hline(7, 12, 6, PaleBlue);
    for (int y = 9; y <= 18; y += 3)
        c.hline(7, 15, y, PaleBlue);
    return c.image();
}

QImage drawOpenIcon(int scale)
{
    PixelCanvas c(W, H, scale);
    const QRgb back = 0xFFD8A820, backDark = 0xFFB08010, front = 0xFFFFD850,
               frontLight = 0xFFFFF0A0;
    const QRgb edge = 0xFF705000;
    // Back of the folder with its tab.
    c.fill(2, 8, 15, 20, back);
    c.fill(3, 6, 7, 7, back);
    c.hline(3, 7, 5, edge);
    c.vline(2, 6, 20, edge);
    c.set(8, 6, edge);
    c.hline(8, 15, 7, edge);
    c.vline(15, 7, 10, edge);
    c.hline(3, 14, 8, backDark);
    // Front flap, tilted open towards the viewer.
    for (int y = 11; y <= 20; ++y) {
        const int shift = (20 - y) / 3;
        c.hline(2 + shift + 1, 17 + shift, y, front);
    }
    c.line(5, 11, 20, 11, edge);
    c.line(5, 11, 2, 20, edge);
    c.line(20, 11, 17, 20, edge);
    c.hline(2, 17, 20, edge);
    c.hline(6, 19, 12, frontLight);

    // Green arrow: an arc over the top bending down into the folder.
    const QRgb green = 0xFF20A828, greenDark = 0xFF0C5C10;
    c.arc(15.0, 8.0, 3.0, 5.5, 10.0, 180.0, green);
    c.arc(15.0, 8.0, 5.5, 6.5, 10.0, 180.0, greenDark);
    // Arrow head pointing down at x 18..22 below the arc's right end.
    for (int i = 0; i < 4; ++i)
        c.hline(16 + i, 22 - i, 8 + i, green);
    c.line(15, 8, 19, 12, greenDark);
    c.line(23, 8, 19, 12, greenDark);
    c.hline(15, 22, 8, greenDark);
    return c.image();
}

QImage drawSaveIcon(int scale)
{
    PixelCanvas c(W, H, scale);
    const QRgb body = 0xFF2858C8, bodyLight = 0xFF5080E0, bodyDark = 0xFF183C90;
    const QRgb edge = 0xFF0C1C50, metal = 0xFFC8CCD4, metalDark = 0xFF7C8088;
    // Disk body with the cut corner at the top right.
    c.fill(2, 2, 20, 21, body);
    c.vline(3, 3, 20, bodyLight);
    c.hline(3, 19, 3, bodyLight);
    c.vline(19, 4, 20, bodyDark);
    c.hline(3, 19, 20, bodyDark);
    c.frame(2, 2, 20, 21, edge);
    c.set(20, 2, 0);
    c.set(19, 3, edge);
    c.set(20, 3, edge);
    // Metal shutter at the top, with its slot.
    c.fill(6, 2, 16, 8, metal);
    c.frame(6, 2, 16, 8, metalDark);
    c.fill(12, 3, 14, 7, bodyDark);
    // White label at the bottom with two ruled lines.
    c.fill(5, 12, 17, 21, Paper);
    c.frame(5, 12, 17, 21, edge);
    c.hline(7, 15, 15, PaleBlue);
    c.hline(7, 15, 18, PaleBlue);
    return c.image();
}

QImage drawRefreshIcon(int scale)
{
    PixelCanvas c(W, H, scale);
    drawPage(c, 3, 1, 18, 22, 6, Page);
    const QRgb blue = 0xFF1C58D8, blueDark = 0xFF0C2C80;
    // Two arcs chasing each other clockwise round the centre, each ending in a
    // head: the upper one pointing down on the right, the lower one up on the left.
    const double cx = 11.5, cy = 12.5;
    for (const double a0 : {35.0, 215.0}) {
        c.arc(cx, cy, 4.2, 6.2, a0, a0 + 130.0, blue);
        c.arc(cx, cy, 6.2, 7.0, a0, a0 + 130.0, blueDark);
        c.arc(cx, cy, 3.4, 4.2, a0, a0 + 130.0, blueDark);
    }
    // Heads: the upper arc's on the right pointing down, the lower's on the left
    // pointing up; dark only along their slanted sides, so they join the arcs.
    for (int i = 0; i < 4; ++i) {
        c.hline(13 + i, 19 - i, 10 + i, blue);
        c.set(12 + i, 10 + i, blueDark);
        c.set(20 - i, 10 + i, blueDark);
        c.hline(4 + i, 10 - i, 15 - i, blue);
        c.set(3 + i, 15 - i, blueDark);
        c.set(11 - i, 15 - i, blueDark);
    }
    c.set(16, 14, blueDark);
    c.set(7, 11, blueDark);
    return c.image();
}

QImage drawGridIcon(int scale)
{
    PixelCanvas c(W, H, scale);
    const QRgb ink = 0xFF202020, shade = 0xFF8C8C8C, edge = 0xFFF4F4F4;
    // A light edge round every line and its shadow: the dark lines read on a light
    // tool bar, the edge on a dark one.
    for (const int v : {8, 14})
        c.fill(v - 1, 2, v + 2, 22, edge);
    for (const int h : {8, 15})
        c.fill(2, h - 1, 21, h + 2, edge);
    for (const int v : {8, 14}) {
        c.vline(v, 3, 20, ink);
        c.vline(v + 1, 4, 21, shade);
    }
    for (const int h : {8, 15}) {
        c.hline(3, 19, h, ink);
        c.hline(4, 20, h + 1, shade);
    }
    // Keep the lines dark where they cross the shadows.
    for (const int v : {8, 14})
        for (const int h : {8, 15})
            c.set(v, h + 1, ink), c.set(v + 1, h, ink);
    return c.image();
}

} // namespace vtme::art
