#pragma once

#include <QRgb>

namespace vtme::art {

// The game's terrain colors. Ground, grass and water use these and nothing else,
// so a pixel's color alone tells which terrain it belongs to.
namespace ground {
inline constexpr QRgb Dark = 0xFF6C4000;
inline constexpr QRgb Light = 0xFF744404;
} // namespace ground

namespace grass {
inline constexpr QRgb Mid = 0xFF28540C;
inline constexpr QRgb Darkest = 0xFF244804;
inline constexpr QRgb Base = 0xFF2C5C10;
inline constexpr QRgb Light = 0xFF3C6414;
inline constexpr QRgb Lightest = 0xFF4C6C1C;
} // namespace grass

namespace water {
inline constexpr QRgb Deep = 0xFF043470;
inline constexpr QRgb Base = 0xFF043874;
inline constexpr QRgb Ripple1 = 0xFF084078;
inline constexpr QRgb Ripple2 = 0xFF0C4C80;
inline constexpr QRgb Ripple3 = 0xFF08447C;
inline constexpr QRgb Ripple4 = 0xFF0C4880;
} // namespace water

enum class Terrain { Ground, Grass, Water };

} // namespace vtme::art
