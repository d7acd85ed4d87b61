#pragma once

#include <QPalette>
#include <QRgb>

#include <cstdint>

namespace vtme {

// Turns a color value into RGB: 0x00BBGGRR (red in the low byte) when the top
// byte is 0; a negative value names a desktop system color by its low byte,
// taken from the palette.
//
// A top byte of 1 to 0x7F is ignored: the low 24 bits are read as 0x00BBGGRR.
// (On the desktop such values were palette references that resolve to plain RGB
// on a true-color screen.) The result is always opaque.
//
// System colors, by low byte (other bytes of a negative value are ignored):
//
//   index  desktop color                palette group / role
//   -----  ---------------------------  -----------------------------
//     0    scroll bar                   Active   Midlight
//     1    desktop background           Active   Dark
//     2    active caption               Active   Highlight
//     3    inactive caption             Disabled Highlight
//     4    menu                         Active   Window
//     5    window background            Active   Base
//     6    window frame                 Active   Shadow
//     7    menu text                    Active   WindowText
//     8    window text                  Active   Text
//     9    caption text                 Active   HighlightedText
//    10    active border                Active   Button
//    11    inactive border              Inactive Button
//    12    application workspace        Active   Mid
//    13    selection                    Active   Highlight
//    14    selected text                Active   HighlightedText
//    15    button face                  Active   Button
//    16    button shadow                Active   Dark
//    17    grey (disabled) text         Disabled Text
//    18    button text                  Active   ButtonText
//    19    inactive caption text        Disabled HighlightedText
//    20    button highlight (3D light)  Active   Light
//    21    3D dark shadow               Active   Shadow
//    22    3D light                     Active   Midlight
//    23    tool tip text                Active   ToolTipText
//    24    tool tip background          Active   ToolTipBase
//    26    hot-tracked item (link)      Active   Link
//    27    active caption gradient      Active   Highlight
//    28    inactive caption gradient    Disabled Highlight
//    29    menu highlight               Active   Highlight
//    30    menu bar                     Active   Window
//
// Any other index (25, 31 to 255) is black, which is what the desktop answers
// for a system color it does not know.
QRgb ColorValueToRgb(int32_t value, const QPalette &palette);

} // namespace vtme
