#pragma once

#include <QImage>
#include <QString>

namespace vtme::art {

// Hand-drawn bitmap fonts: system fonts blur at the banner's size and are not
// the same on every machine.
enum class PixelFont {
    Slogan, // 5 px wide, 7 px above the baseline, 1 below: the banner's slogan, digits
    Tiny    // 1 to 5 px wide, 2 above the x-height of 4, 1 below: the site name
};

// Width in pixels of `text`, one pixel between glyphs.
int TextWidth(PixelFont font, const QString &text);

// Draws `text` with its top-left at (x, y), each font pixel `scale` x `scale`.
void DrawText(QImage &img, int x, int y, PixelFont font, const QString &text, QRgb color,
              int scale = 1);

} // namespace vtme::art
