/*
 * Paints the banner in layers, where later calls cover earlier ones: field and border, smiley,
 * computer, then the dark strip over rows 23 to 30. The shapes use design pixels on a PixelCanvas
 * that is given the scale. Text goes on last, straight onto the finished image, so its positions
 * are multiplied by the scale here.
 */
#include "banner.h"

#include "pixelcanvas.h"
#include "pixelfont.h"

namespace vtme::art {

namespace {

// Must run before DrawComputer, whose keyboard covers the end of the arm at x 14 and 15 and whose
// desk line replaces the body's bottom row, 22.
void DrawSmiley(PixelCanvas &c)
{
    const QRgb yellow = 0xFFFFE030, yellowDark = 0xFFC89000, ink = 0xFF302000;
    // Body leaning towards the keyboard, then the head on top.
    c.fill(4, 16, 10, 22, yellow);
    c.frame(4, 16, 10, 22, yellowDark);
    c.hline(10, 15, 19, yellow);
    c.hline(10, 15, 20, yellowDark);
    c.arc(7.5, 10.5, 0.0, 4.6, 0.0, 360.0, yellow);
    c.arc(7.5, 10.5, 4.6, 5.5, 0.0, 360.0, yellowDark);
    c.set(6, 9, ink);
    c.set(9, 9, ink);
    c.set(5, 11, ink);
    c.set(10, 11, ink);
    c.hline(6, 9, 12, ink);
}

void DrawComputer(PixelCanvas &c)
{
    const QRgb casing = 0xFFD0D0C8, casingDark = 0xFF808078, screen = 0xFF103080, glow = 0xFF60C0FF;
    c.fill(15, 6, 27, 16, casing);
    c.frame(15, 6, 27, 16, casingDark);
    c.fill(17, 8, 25, 14, screen);
    c.hline(18, 22, 9, glow);
    c.hline(18, 20, 11, glow);
    c.hline(18, 23, 13, glow);
    c.fill(19, 17, 23, 18, casingDark);
    // Keyboard on the desk.
    c.fill(14, 19, 28, 20, casing);
    c.hline(14, 28, 21, casingDark);
    c.hline(1, 30, 22, 0xFF6C4020); // the desk
}

} // namespace

QImage DrawBanner(const QString &siteName, int scale)
{
    PixelCanvas c(88, 31, scale);
    const QRgb field = 0xFF1848B0, fieldLight = 0xFF3868D0, strip = 0xFF101828;
    c.fill(0, 0, 87, 30, field);
    c.frame(0, 0, 87, 30, fieldLight);
    DrawSmiley(c);
    DrawComputer(c);
    // The dark strip along the bottom, for the site name.
    c.fill(0, 23, 87, 30, strip);

    QImage img = c.image();
    const QRgb white = 0xFFFFFFFF;
    const int textX = 33;
    const int s = scale;
    DrawText(img, textX * s, 2 * s, PixelFont::Slogan, QStringLiteral("Maps for"), white, s);
    DrawText(img, (textX + 3) * s, 12 * s, PixelFont::Slogan, QStringLiteral("Vantrel"), white, s);
    const int w = TextWidth(PixelFont::Tiny, siteName);
    // Halving before scaling keeps the text on the design grid: a width of 51 gives 37 / 2 = 18,
    // so x is 36 at scale 2, not 37.
    DrawText(img, (88 - w) / 2 * s, 24 * s, PixelFont::Tiny, siteName, 0xFFE0E8FF, s);
    return img;
}

} // namespace vtme::art
