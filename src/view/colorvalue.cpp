#include "view/colorvalue.h"

#include <array>
#include <optional>

namespace vtme {

namespace {

struct SystemColor
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr QPalette::ColorGroup A = QPalette::Active;
constexpr QPalette::ColorGroup D = QPalette::Disabled;
constexpr QPalette::ColorGroup I = QPalette::Inactive;

// Indexed by the low byte of a negative color value; the table in the header
// explains each line.
constexpr std::array<std::optional<SystemColor>, 31> SystemColors = {{
    SystemColor{A, QPalette::Midlight},        // 0 scroll bar
    SystemColor{A, QPalette::Dark},            // 1 desktop
    SystemColor{A, QPalette::Highlight},       // 2 active caption
    SystemColor{D, QPalette::Highlight},       // 3 inactive caption
    SystemColor{A, QPalette::Window},          // 4 menu
    SystemColor{A, QPalette::Base},            // 5 window
    SystemColor{A, QPalette::Shadow},          // 6 window frame
    SystemColor{A, QPalette::WindowText},      // 7 menu text
    SystemColor{A, QPalette::Text},            // 8 window text
    SystemColor{A, QPalette::HighlightedText}, // 9 caption text
    SystemColor{A, QPalette::Button},          // 10 active border
    SystemColor{I, QPalette::Button},          // 11 inactive border
    SystemColor{A, QPalette::Mid},             // 12 application workspace
    SystemColor{A, QPalette::Highlight},       // 13 selection
    SystemColor{A, QPalette::HighlightedText}, // 14 selected text
    SystemColor{A, QPalette::Button},          // 15 button face
    SystemColor{A, QPalette::Dark},            // 16 button shadow
    SystemColor{D, QPalette::Text},            // 17 grey text
    SystemColor{A, QPalette::ButtonText},      // 18 button text
    SystemColor{D, QPalette::HighlightedText}, // 19 inactive caption text
    SystemColor{A, QPalette::Light},           // 20 button highlight
    SystemColor{A, QPalette::Shadow},          // 21 3D dark shadow
    SystemColor{A, QPalette::Midlight},        // 22 3D light
    SystemColor{A, QPalette::ToolTipText},     // 23 tool tip text
    SystemColor{A, QPalette::ToolTipBase},     // 24 tool tip background
    std::nullopt,                              // 25 not a system color
    SystemColor{A, QPalette::Link},            // 26 hot-tracked item
    SystemColor{A, QPalette::Highlight},       // 27 active caption gradient
    SystemColor{D, QPalette::Highlight},       // 28 inactive caption gradient
    SystemColor{A, QPalette::Highlight},       // 29 menu highlight
    SystemColor{A, QPalette::Window},          // 30 menu bar
}};

constexpr QRgb Black = 0xFF000000;

QRgb SystemColorRgb(uint32_t index, const QPalette &palette)
{
    if (index >= SystemColors.size() || !SystemColors[index]) {
        return Black;
    }
    const SystemColor &s = *SystemColors[index];
    return palette.color(s.group, s.role).rgb();
}

} // namespace

QRgb ColorValueToRgb(int32_t value, const QPalette &palette)
{
    const auto bits = static_cast<uint32_t>(value);
    if (value < 0) {
        return SystemColorRgb(bits & 0xFF, palette);
    }
    return qRgb(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

} // namespace vtme
