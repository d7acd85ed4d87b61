#pragma once

#include <QByteArray>
#include <QImage>

namespace vtme::art {

// The application icon at `size` x `size` design pixels (16 to 512): a page
// with a folded corner, a grey selection frame with handles, a blue pencil
// drawing a line. Below 128 pixels it is fitted to the pixel grid; `scale` 2 or
// 3 draws that for screens of those pixel ratios (each pixel a block).
QImage DrawAppIcon(int size, int scale = 1);

// The large drawing as SVG (256 units), from the same shapes as the PNGs.
QByteArray DrawAppIconSvg();

} // namespace vtme::art
