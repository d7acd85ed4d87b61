#include "appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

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

} // namespace

QImage drawAppIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Smoothing blurs the one-pixel outlines of the small sizes; they are drawn
    // hard on the pixel grid instead.
    const bool smooth = size >= 128;
    p.setRenderHint(QPainter::Antialiasing, smooth);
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
    const double dashPx = size >= 48 ? 3.0 : 2.0; // at small sizes, in pixels
    if (smooth)
        dash.setDashPattern({3.0, 2.0});
    else
        dash.setDashPattern({dashPx / (dash.widthF() * s), 1.0 / (dash.widthF() * s)});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(fl, ft, fr - fl, fb - ft));
    const double h = size >= 48 ? 20 : 24;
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

} // namespace vtme::art
