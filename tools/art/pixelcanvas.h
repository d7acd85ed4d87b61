#pragma once

#include <QImage>

namespace vtme::art {

// Pixel-exact drawing on a transparent picture: the small icons are drawn pixel
// by pixel, without smoothing, so they stay sharp at 1:1. Coordinates are in
// design pixels; a canvas of scale 2 or 3 (for screens of that pixel ratio)
// makes each design pixel a 2 x 2 or 3 x 3 block, while arcs are traced at the
// finer grid, so curves get rounder and edges stay sharp.
class PixelCanvas
{
public:
    PixelCanvas(int width, int height, int scale = 1);

    void set(int x, int y, QRgb c);
    void hline(int x0, int x1, int y, QRgb c);
    void vline(int x, int y0, int y1, QRgb c);
    void fill(int x0, int y0, int x1, int y1, QRgb c); // inclusive corners
    void frame(int x0, int y0, int x1, int y1, QRgb c);
    void line(int x0, int y0, int x1, int y1, QRgb c); // Bresenham
    // Pixels whose centre lies within [r0, r1) of (cx, cy) and whose angle, in
    // degrees counter-clockwise from +x with y pointing up, lies in [a0, a1).
    void arc(double cx, double cy, double r0, double r1, double a0, double a1, QRgb c);

    int scale() const { return mScale; }
    const QImage &image() const { return mImage; }

private:
    void setDevice(int x, int y, QRgb c);

    QImage mImage;
    int mScale;
};

} // namespace vtme::art
