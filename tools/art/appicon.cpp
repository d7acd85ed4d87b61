#include "appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegularExpression>
#include <QStringList>
#include <QTransform>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "paperpage.h"
#include "pixelcanvas.h"

namespace vtme::art {

namespace {

struct IconShape
{
    QPainterPath path;
    QPen pen;
    QBrush brush;
};

// Pen widths in icon units (1/256 of the edge), never thinner than one pixel.
QPen Pen(QColor c, double units, double scale)
{
    QPen p(c, std::max(units, 1.0 / scale));
    p.setJoinStyle(Qt::MiterJoin);
    p.setCapStyle(Qt::SquareCap);
    return p;
}

// A length fitted at 32 pixels, for an icon of `size` pixels.
int U32(int at32, int size)
{
    return static_cast<int>(std::lround(at32 * std::min(size, 32) / 32.0));
}

// Snaps a coordinate in icon units to the pixel grid, so edges stay sharp at
// the small sizes.
double Snap(double units, double scale)
{
    return std::round(units * scale) / scale;
}

// The large icon's drawing as shapes in 256 units, snapped for an icon of
// `s` pixels per unit. The same shapes make the PNGs and the SVG.
std::vector<IconShape> VectorShapes(double s)
{
    std::vector<IconShape> shapes;
    const auto add = [&shapes](const QPainterPath &path, const QPen &pen, const QBrush &brush) {
        shapes.push_back({path, pen, brush});
    };
    const auto sn = [s](double v) { return Snap(v, s) + 0.5 / s; };

    // Page with its top-right corner folded over.
    const double l = sn(28), t = sn(14), r = sn(196), b = sn(242), fold = 52;
    QPainterPath page;
    page.moveTo(l, t);
    page.lineTo(r - fold, t);
    page.lineTo(r, t + fold);
    page.lineTo(r, b);
    page.lineTo(l, b);
    page.closeSubpath();
    const QPen outline = Pen(QColor(0x40, 0x40, 0x48), 8, s);
    add(page, outline, QColor(0xFF, 0xFF, 0xFF));
    QPainterPath flap;
    flap.moveTo(r - fold, t);
    flap.lineTo(r - fold, t + fold);
    flap.lineTo(r, t + fold);
    flap.closeSubpath();
    add(flap, outline, QColor(0xC8, 0xCC, 0xD4));

    // Grey dashed selection frame with square handles at corners and midpoints.
    const double fl = sn(56), ft = sn(84), fr = sn(168), fb = sn(196);
    QPen dash = Pen(QColor(0x78, 0x78, 0x80), 6, s);
    dash.setCapStyle(Qt::FlatCap);
    dash.setDashPattern({3.0, 2.0});
    QPainterPath frame;
    frame.addRect(QRectF(fl, ft, fr - fl, fb - ft));
    add(frame, dash, Qt::NoBrush);
    const double h = 20;
    for (const double x : {fl, (fl + fr) / 2, fr}) {
        for (const double y : {ft, (ft + fb) / 2, fb}) {
            if (x != (fl + fr) / 2 || y != (ft + fb) / 2) {
                QPainterPath handle;
                handle.addRect(QRectF(x - h / 2, y - h / 2, h, h));
                add(handle, Pen(QColor(0x40, 0x40, 0x48), 4, s), QColor(0xA0, 0xA0, 0xA8));
            }
        }
    }

    // The line the pencil has drawn, from the lower left up to its point.
    const QPointF tip(150, 126);
    QPainterPath drawn;
    drawn.moveTo(70, 206);
    drawn.lineTo(tip);
    add(drawn, Pen(QColor(0x10, 0x30, 0x90), 10, s), Qt::NoBrush);

    // Blue pencil lying along the same diagonal, point down-left at `tip`.
    QTransform along;
    along.translate(tip.x(), tip.y());
    along.rotate(-45);
    const auto placed = [&along](const QPainterPath &path) { return along.map(path); };
    const auto box = [](double x, double y, double w, double hh) {
        QPainterPath path;
        path.addRect(QRectF(x, y, w, hh));
        return path;
    };
    const double len = 88, half = 18, cone = 36;
    const QPen wood = Pen(QColor(0x30, 0x20, 0x10), 5, s);
    QPainterPath point;
    point.moveTo(0, 0);
    point.lineTo(cone, -half);
    point.lineTo(cone, half);
    point.closeSubpath();
    add(placed(point), wood, QColor(0xF0, 0xC8, 0x88));
    QPainterPath lead;
    lead.moveTo(0, 0);
    lead.lineTo(cone * 0.35, -half * 0.35);
    lead.lineTo(cone * 0.35, half * 0.35);
    lead.closeSubpath();
    add(placed(lead), wood, QColor(0x10, 0x30, 0x90));
    add(placed(box(cone, -half, len - cone, 2 * half)), wood, QColor(0x28, 0x60, 0xE0));
    add(placed(box(cone + 2, -half + 4, len - cone - 4, half * 0.6)), Qt::NoPen,
        QColor(0x80, 0xA8, 0xFF));
    add(placed(box(len, -half, 16, 2 * half)), wood, QColor(0xB0, 0xB0, 0xB8));
    add(placed(box(len + 16, -half, 18, 2 * half)), wood, QColor(0xE8, 0x80, 0x90));
    return shapes;
}

// The large icon: the drawing in 256 units, smoothed.
QImage DrawVectorIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 256.0;
    p.scale(s, s);
    for (const IconShape &shape : VectorShapes(s)) {
        p.setPen(shape.pen);
        p.setBrush(shape.brush);
        p.drawPath(shape.path);
    }
    return img;
}

QString SvgNumber(double v)
{
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString SvgColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString SvgPathData(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = SvgNumber(e.x) + QLatin1Char(' ') + SvgNumber(e.y);
        if (e.isMoveTo()) {
            parts << QStringLiteral("M") + xy;
        } else if (e.isLineTo()) {
            parts << QStringLiteral("L") + xy;
        } else {
            parts << xy; // curve points (none in this drawing)
        }
    }
    return parts.join(QLatin1Char(' '));
}

// The same drawing fitted to the pixel grid of the window icons (32 and 48):
// smoothing turns their one-pixel outlines into grey smears. Coordinates are in
// units of 1/32 of the edge.
QImage DrawPixelIcon(int size, int scale)
{
    PixelCanvas c(size, size, scale);
    const auto u = [size](double v) { return static_cast<int>(std::lround(v * size / 32.0)); };
    const QRgb ink = 0xFF404048;

    DrawPage(c, u(3.5), u(1.75), u(24.5), u(30.25), u(6.5),
             {ink, 0xFFFFFFFF, 0xFFE4E4E8, 0xFFC8CCD4});

    // Dashed selection frame, then its eight handles.
    const int fl = u(7), ft = u(10.5), fr = u(21), fb = u(24.5);
    const int dash = size >= 48 ? 3 : 2;
    const QRgb frame = 0xFF78787F;
    for (int x = fl; x <= fr; ++x) {
        if ((x - fl) % (dash + 1) < dash) {
            c.set(x, ft, frame), c.set(x, fb, frame);
        }
    }
    for (int y = ft; y <= fb; ++y) {
        if ((y - ft) % (dash + 1) < dash) {
            c.set(fl, y, frame), c.set(fr, y, frame);
        }
    }
    const int h = size >= 48 ? 2 : (size >= 24 ? 1 : 0); // handle half size
    for (const int x : {fl, (fl + fr) / 2, fr}) {
        for (const int y : {ft, (ft + fb) / 2, fb}) {
            if (x == (fl + fr) / 2 && y == (ft + fb) / 2) {
                continue;
            }
            c.fill(x - h, y - h, x + h, y + h, 0xFFA0A0A8);
            c.frame(x - h, y - h, x + h, y + h, ink);
        }
    }

    // The drawn line and the pencil, both at 45 degrees up to the right. Along
    // that diagonal, a = (x - y) grows and b = (x + y) stays constant, so the
    // pencil is a band of b values: pixel-exact at any length.
    const int tx = u(18.75), ty = u(15.75);
    const int lineWidth = size >= 48 ? 1 : 0;
    for (int i = 0; i <= tx - u(8.75); ++i) {
        for (int d = -lineWidth; d <= 0; ++d) {
            c.set(tx - i + d, ty + i, 0xFF103090);
        }
    }
    // The pencil's parts in a and b units (2 per pixel step), fitted by hand at
    // 32 and 48; below 32 the 32-pixel ones shrink with the icon.
    const auto small = [size](int at32) { return std::max(1, U32(at32, size)); };
    const int w = size >= 48 ? 3 : small(2);      // half width of the pencil
    const int cone = size >= 48 ? 8 : small(6);   // wooden point
    const int body = size >= 48 ? 26 : small(18); // end of the blue body
    const int ferrule = body + (size >= 48 ? 3 : small(2));
    const int end = ferrule + (size >= 48 ? 5 : std::max(2, U32(4, size)));
    const QRgb outline = 0xFF302010;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int a = (x - y) - (tx - ty);
            const int b = (x + y) - (tx + ty);
            if (a < 0 || a > end + 1) {
                continue;
            }
            const int reach = a < cone ? (a * (w + 1)) / cone : w; // point tapers
            const int off = std::abs(b);
            if (off > reach + 1) {
                continue;
            }
            QRgb col;
            if (off == reach + 1 || a > end) {
                col = outline;
            } else if (a < cone) {
                col = a < cone / 3 + 1 ? 0xFF103090 : 0xFFF0C888;
            } else if (a < body) {
                col = b < -w / 2 ? 0xFF80A8FF : (b > w / 2 ? 0xFF1840A0 : 0xFF2860E0);
            } else if (a < ferrule) {
                col = 0xFFB8B8C0;
            } else {
                col = 0xFFE88090;
            }
            c.set(x, y, col);
        }
    }
    return c.image();
}

} // namespace

QImage DrawAppIcon(int size, int scale)
{
    return size >= 128 ? DrawVectorIcon(size * scale) : DrawPixelIcon(size, scale);
}

QByteArray DrawAppIconSvg()
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" "
                                 "height=\"256\" viewBox=\"0 0 256 256\">\n");
    for (const IconShape &shape : VectorShapes(1.0)) {
        QString attributes =
            QStringLiteral(" fill=\"%1\"")
                .arg(shape.brush.style() == Qt::NoBrush ? QStringLiteral("none")
                                                        : SvgColor(shape.brush.color()));
        if (shape.pen.style() == Qt::NoPen) {
            attributes += QStringLiteral(" stroke=\"none\"");
        } else {
            const double width = shape.pen.widthF();
            attributes += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                              .arg(SvgColor(shape.pen.color()), SvgNumber(width));
            attributes += shape.pen.capStyle() == Qt::FlatCap
                              ? QStringLiteral(" stroke-linecap=\"butt\"")
                              : QStringLiteral(" stroke-linecap=\"square\"");
            attributes += QStringLiteral(" stroke-linejoin=\"miter\"");
            if (shape.pen.style() == Qt::CustomDashLine) {
                QStringList dashes; // Qt's pattern counts in pen widths
                for (const qreal d : shape.pen.dashPattern()) {
                    dashes << SvgNumber(d * width);
                }
                attributes += QStringLiteral(" stroke-dasharray=\"%1\"").arg(dashes.join(' '));
            }
        }
        const int count = shape.path.elementCount();
        const bool closed = count > 2 && QPointF(shape.path.elementAt(0)) ==
                                             QPointF(shape.path.elementAt(count - 1));
        svg += QStringLiteral("  <path d=\"%1%2\"%3/>\n")
                   .arg(SvgPathData(shape.path), closed ? QStringLiteral(" Z") : QString(),
                        attributes);
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace vtme::art
