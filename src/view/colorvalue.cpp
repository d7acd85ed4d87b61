#include "colorvalue.h"

#include <array>
#include <optional>

namespace vtme {

namespace {

struct SystemColour
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr QPalette::ColorGroup A = QPalette::Active;
constexpr QPalette::ColorGroup D = QPalette::Disabled;
constexpr QPalette::ColorGroup I = QPalette::Inactive;

// Indexed by the low byte of a negative colour value; the table in the header
// explains each line.
constexpr std::array<std::optional<SystemColour>, 31> SystemColours = {{
    SystemColour{A, QPalette::Midlight},        // 0 scroll bar
    SystemColour{A, QPalette::Dark},            // 1 desktop
    SystemColour{A, QPalette::Highlight},       // 2 active caption
    SystemColour{D, QPalette::Highlight},       // 3 inactive caption
    SystemColour{A, QPalette::Window},          // 4 menu
    SystemColour{A, QPalette::Base},            // 5 window
    SystemColour{A, QPalette::Shadow},          // 6 window frame
    SystemColour{A, QPalette::WindowText},      // 7 menu text
    SystemColour{A, QPalette::Text},            // 8 window text
    SystemColour{A, QPalette::HighlightedText}, // 9 caption text
    SystemColour{A, QPalette::Button},          // 10 active border
    SystemColour{I, QPalette::Button},          // 11 inactive border
    SystemColour{A, QPalette::Mid},             // 12 application workspace
    SystemColour{A, QPalette::Highlight},       // 13 selection
    SystemColour{A, QPalette::HighlightedText}, // 14 selected text
    SystemColour{A, QPalette::Button},          // 15 button face
    SystemColour{A, QPalette::Dark},            // 16 button shadow
    SystemColour{D, QPalette::Text},            // 17 grey text
    SystemColour{A, QPalette::ButtonText},      // 18 button text
    SystemColour{D, QPalette::HighlightedText}, // 19 inactive caption text
    SystemColour{A, QPalette::Light},           // 20 button highlight
    SystemColour{A, QPalette::Shadow},          // 21 3D dark shadow
    SystemColour{A, QPalette::Midlight},        // 22 3D light
    SystemColour{A, QPalette::ToolTipText},     // 23 tool tip text
    SystemColour{A, QPalette::ToolTipBase},     // 24 tool tip background
    std::nullopt,                               // 25 not a system colour
    SystemColour{A, QPalette::Link},            // 26 hot-tracked item
    SystemColour{A, QPalette::Highlight},       // 27 active caption gradient
    SystemColour{D, QPalette::Highlight},       // 28 inactive caption gradient
    SystemColour{A, QPalette::Highlight},       // 29 menu highlight
    SystemColour{A, QPalette::Window},          // 30 menu bar
}};

constexpr QRgb Black = 0xFF000000;

QRgb SystemColourRgb(uint32_t index, const QPalette &palette)
{
    if (index >= SystemColours.size() || !SystemColours[index]) {
        return Black;
    }
    const SystemColour &s = *SystemColours[index];
    return palette.color(s.group, s.role).rgb();
}

} // namespace

QRgb ColorValueToRgb(int32_t value, const QPalette &palette)
{
    const auto bits = static_cast<uint32_t>(value);
    if (value < 0) {
        return SystemColourRgb(bits & 0xFF, palette);
    }
    return qRgb(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

} // namespace vtme
