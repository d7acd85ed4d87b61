#include "appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <cstdlib>

#include "paperpage.h"
#include "pixelcanvas.h"

namespace vtme::art {

namespace {

// Pen widths in icon units (1/256 of the edge), never thinner than one pixel.
QPen pen(QColor c, double units, double scale)
{
    QPen p(c, std::max(units, 1.0 / scale));
    p.setJoinStyle(Qt::MiterJoin);
    p.setCapStyle(Qt::SquareCap);
    return p;
}

// Snaps a coordinate in icon units to the pixel grid, so edges stay sharp at
// the small sizes.
double snap(double units, double scale)
{
    return std::round(units * scale) / scale;
}

// The large icon: the drawing in 256 units, smoothed.
QImage drawVectorIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 256.0;
    p.scale(s, s);
    const auto sn = [s](double v) { return snap(v, s) + 0.5 / s; };

    // Page with its top-right corner folded over.
    const double l = sn(28), t = sn(14), r = sn(196), b = sn(242), fold = 52;
    QPainterPath page;
    page.moveTo(l, t);
    page.lineTo(r - fold, t);
    page.lineTo(r, t + fold);
    page.lineTo(r, b);
    page.lineTo(l, b);
    page.closeSubpath();
    p.setPen(pen(QColor(0x40, 0x40, 0x48), 8, s));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPath(page);
    QPainterPath flap;
    flap.moveTo(r - fold, t);
    flap.lineTo(r - fold, t + fold);
    flap.lineTo(r, t + fold);
    flap.closeSubpath();
    p.setBrush(QColor(0xC8, 0xCC, 0xD4));
    p.drawPath(flap);

    // Grey dashed selection frame with square handles at corners and midpoints.
    const double fl = sn(56), ft = sn(84), fr = sn(168), fb = sn(196);
    QPen dash = pen(QColor(0x78, 0x78, 0x80), 6, s);
    dash.setCapStyle(Qt::FlatCap);
    dash.setDashPattern({3.0, 2.0});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(fl, ft, fr - fl, fb - ft));
    const double h = 20;
    p.setPen(pen(QColor(0x40, 0x40, 0x48), 4, s));
    p.setBrush(QColor(0xA0, 0xA0, 0xA8));
    for (const double x : {fl, (fl + fr) / 2, fr})
        for (const double y : {ft, (ft + fb) / 2, fb})
            if (x != (fl + fr) / 2 || y != (ft + fb) / 2)
                p.drawRect(QRectF(x - h / 2, y - h / 2, h, h));

    // The line the pencil has drawn, from the lower left up to its point.
    const QPointF tip(150, 126);
    p.setPen(pen(QColor(0x10, 0x30, 0x90), 10, s));
    p.drawLine(QPointF(70, 206), tip);

    // Blue pencil lying along the same diagonal, point down-left at `tip`.
    p.save();
    p.translate(tip);
    p.rotate(-45);
    const double len = 88, half = 18, cone = 36;
    QPainterPath wood;
    wood.moveTo(0, 0);
    wood.lineTo(cone, -half);
    wood.lineTo(cone, half);
    wood.closeSubpath();
    p.setPen(pen(QColor(0x30, 0x20, 0x10), 5, s));
    p.setBrush(QColor(0xF0, 0xC8, 0x88));
    p.drawPath(wood);
    QPainterPath lead;
    lead.moveTo(0, 0);
    lead.lineTo(cone * 0.35, -half * 0.35);
    lead.lineTo(cone * 0.35, half * 0.35);
    lead.closeSubpath();
    p.setBrush(QColor(0x10, 0x30, 0x90));
    p.drawPath(lead);
    p.setBrush(QColor(0x28, 0x60, 0xE0));
    p.drawRect(QRectF(cone, -half, len - cone, 2 * half));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0xA8, 0xFF));
    p.drawRect(QRectF(cone + 2, -half + 4, len - cone - 4, half * 0.6));
    p.setPen(pen(QColor(0x30, 0x20, 0x10), 5, s));
    p.setBrush(QColor(0xB0, 0xB0, 0xB8));
    p.drawRect(QRectF(len, -half, 16, 2 * half));
    p.setBrush(QColor(0xE8, 0x80, 0x90));
    p.drawRect(QRectF(len + 16, -half, 18, 2 * half));
    p.restore();
    return img;
}

// The same drawing fitted to the pixel grid of the window icons (32 and 48):
// smoothing turns their one-pixel outlines into grey smears. Coordinates are in
// units of 1/32 of the edge.
QImage drawPixelIcon(int size)
{
    PixelCanvas c(size, size);
    const auto u = [size](double v) { return static_cast<int>(std::lround(v * size / 32.0)); };
    const QRgb ink = 0xFF404048;

    drawPage(c, u(3.5), u(1.75), u(24.5), u(30.25), u(6.5),
             {ink, 0xFFFFFFFF, 0xFFE4E4E8, 0xFFC8CCD4});

    // Dashed selection frame, then its eight handles.
    const int fl = u(7), ft = u(10.5), fr = u(21), fb = u(24.5);
    const int dash = size >= 48 ? 3 : 2;
    const QRgb frame = 0xFF78787F;
    for (int x = fl; x <= fr; ++x)
        if ((x - fl) % (dash + 1) < dash)
            c.set(x, ft, frame), c.set(x, fb, frame);
    for (int y = ft; y <= fb; ++y)
        if ((y - ft) % (dash + 1) < dash)
            c.set(fl, y, frame), c.set(fr, y, frame);
    const int h = size >= 48 ? 2 : 1; // handle half size
    for (const int x : {fl, (fl + fr) / 2, fr}) {
        for (const int y : {ft, (ft + fb) / 2, fb}) {
            if (x == (fl + fr) / 2 && y == (ft + fb) / 2)
                continue;
            c.fill(x - h, y - h, x + h, y + h, 0xFFA0A0A8);
            c.frame(x - h, y - h, x + h, y + h, ink);
        }
    }

    // The drawn line and the pencil, both at 45 degrees up to the right. Along
    // that diagonal, a = (x - y) grows and b = (x + y) stays constant, so the
    // pencil is a band of b values: pixel-exact at any length.
    const int tx = u(18.75), ty = u(15.75);
    const int lineWidth = size >= 48 ? 1 : 0;
    for (int i = 0; i <= tx - u(8.75); ++i)
        for (int d = -lineWidth; d <= 0; ++d)
            c.set(tx - i + d, ty + i, 0xFF103090);
    const int w = size >= 48 ? 3 : 2;      // half width of the pencil, in b units
    const int cone = size >= 48 ? 8 : 6;   // wooden point, in a units (2 per pixel step)
    const int body = size >= 48 ? 26 : 18; // end of the blue body
    const int ferrule = body + (size >= 48 ? 3 : 2);
    const int end = ferrule + (size >= 48 ? 5 : 4);
    const QRgb outline = 0xFF302010;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int a = (x - y) - (tx - ty);
            const int b = (x + y) - (tx + ty);
            if (a < 0 || a > end + 1)
                continue;
            const int reach = a < cone ? (a * (w + 1)) / cone : w; // point tapers
            const int off = std::abs(b);
            if (off > reach + 1)
                continue;
            QRgb col;
            if (off == reach + 1 || a > end)
                col = outline;
            else if (a < cone)
                col = a < cone / 3 + 1 ? 0xFF103090 : 0xFFF0C888;
            else if (a < body)
                col = b < -w / 2 ? 0xFF80A8FF : (b > w / 2 ? 0xFF1840A0 : 0xFF2860E0);
            else if (a < ferrule)
                col = 0xFFB8B8C0;
            else
                col = 0xFFE88090;
            c.set(x, y, col);
        }
    }
    return c.image();
}

} // namespace

QImage drawAppIcon(int size)
{
    return size >= 128 ? drawVectorIcon(size) : drawPixelIcon(size);
}

} // namespace vtme::art
