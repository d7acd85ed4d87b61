/*
 * Rasterises hard-edged shapes into an ARGB image that starts fully transparent. Straight shapes
 * are built from set, which turns one design pixel into a block of mScale x mScale device pixels,
 * while arc tests device pixels one by one. Both paths end in setDevice, which drops whatever lies
 * outside the image, so a shape may overhang the canvas.
 */
#include "pixelcanvas.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vtme::art {

PixelCanvas::PixelCanvas(int width, int height, int scale)
    : mImage(width * scale, height * scale, QImage::Format_ARGB32), mScale(scale)
{
    mImage.fill(Qt::transparent);
}

void PixelCanvas::setDevice(int x, int y, QRgb c)
{
    if (mImage.rect().contains(x, y)) {
        mImage.setPixel(x, y, c);
    }
}

void PixelCanvas::set(int x, int y, QRgb c)
{
    for (int dy = 0; dy < mScale; ++dy) {
        for (int dx = 0; dx < mScale; ++dx) {
            setDevice(x * mScale + dx, y * mScale + dy, c);
        }
    }
}

void PixelCanvas::hline(int x0, int x1, int y, QRgb c)
{
    for (int x = x0; x <= x1; ++x) {
        set(x, y, c);
    }
}

void PixelCanvas::vline(int x, int y0, int y1, QRgb c)
{
    for (int y = y0; y <= y1; ++y) {
        set(x, y, c);
    }
}

void PixelCanvas::fill(int x0, int y0, int x1, int y1, QRgb c)
{
    for (int y = y0; y <= y1; ++y) {
        hline(x0, x1, y, c);
    }
}

void PixelCanvas::frame(int x0, int y0, int x1, int y1, QRgb c)
{
    hline(x0, x1, y0, c);
    hline(x0, x1, y1, c);
    vline(x0, y0, y1, c);
    vline(x1, y0, y1, c);
}

void PixelCanvas::line(int x0, int y0, int x1, int y1, QRgb c)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        // Both tests use the error from before the step, so one pass can move in x and y together.
        // From (0, 0) to (2, 1) this plots (0, 0), (1, 1) and (2, 1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void PixelCanvas::arc(double cx, double cy, double r0, double r1, double a0, double a1, QRgb c)
{
    for (int y = 0; y < mImage.height(); ++y) {
        for (int x = 0; x < mImage.width(); ++x) {
            const double dx = (x + 0.5) / mScale - cx;
            const double dy = cy - (y + 0.5) / mScale;
            const double r = std::hypot(dx, dy);
            if (r < r0 || r >= r1) {
                continue;
            }
            double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
            // atan2 yields -180 to 180, so the angle is raised by whole turns to reach a0. An arc
            // from 350 to 370 thus takes a pixel at 5 degrees as 365.
            while (a < a0) {
                a += 360.0;
            }
            if (a < a1) {
                setDevice(x, y, c);
            }
        }
    }
}

} // namespace vtme::art
