#pragma once

#include <cstdint>
#include <string_view>

namespace vtme {

// Converts the whole text to a signed 32-bit integer: leading blanks, one optional
// sign, then decimal digits in the int32 range, or hexadecimal digits after "$",
// "x", "X", "0x" or "0X" worth at most eight F digits, taken as two's complement.
// Anything else throws EditorError "'<text>' is not a valid integer value".
int32_t ParseInt(std::string_view text);

} // namespace vtme
