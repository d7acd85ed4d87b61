#pragma once

#include <QPalette>
#include <QRgb>

#include <cstdint>

namespace vtme {

// Turns a colour value into RGB: 0x00BBGGRR (red in the low byte) when the top
// byte is 0; a negative value names a desktop system colour by its low byte,
// taken from the palette.
QRgb ColorValueToRgb(int32_t value, const QPalette &palette);

} // namespace vtme
