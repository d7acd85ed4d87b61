#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtme {

// The common case of map files, small enough to inline: one to nine plain digits,
// which cannot leave the range. False for anything else, which TryParseInt decides.
inline bool TryParsePlainDigits(std::string_view text, int32_t &value) noexcept
{
    if (text.empty() || text.size() > 9) {
        return false;
    }
    uint32_t plain = 0;
    for (const char ch : text) {
        const auto digit = static_cast<uint32_t>(static_cast<unsigned char>(ch)) - '0';
        if (digit > 9) {
            return false;
        }
        plain = plain * 10 + digit;
    }
    value = static_cast<int32_t>(plain);
    return true;
}

// The value of a hexadecimal digit in either case, or -1; shared by ParseInt and
// the piecewise reading of long lines.
inline int HexDigit(char ch) noexcept
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// ParseInt without the exception, for callers that build the message themselves.
bool TryParseInt(std::string_view text, int32_t &value) noexcept;

// The message ParseInt fails with.
std::string NotAnIntegerMessage(std::string_view text);

} // namespace vtme
