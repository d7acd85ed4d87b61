#include "intsyntax.h"

#include "editorerror.h"
#include "intparse.h"

namespace vtme {

namespace {

// Both forms collect the magnitude in unsigned arithmetic and stop as soon as it
// leaves the allowed range, so no text, however long, can overflow anything.
bool ParseHex(std::string_view digits, uint32_t &magnitude)
{
    if (digits.empty()) {
        return false;
    }
    uint32_t value = 0;
    for (const char ch : digits) {
        const int digit = HexDigit(ch);
        if (digit < 0 || value > 0x0FFFFFFFu) {
            return false;
        }
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    magnitude = value;
    return true;
}

bool ParseDecimal(std::string_view digits, uint32_t limit, uint32_t &magnitude)
{
    if (digits.empty()) {
        return false;
    }
    uint32_t value = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        const auto digit = static_cast<uint32_t>(ch - '0');
        if (value > (limit - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    magnitude = value;
    return true;
}

} // namespace

bool TryParseInt(std::string_view text, int32_t &value) noexcept
{
    if (TryParsePlainDigits(text, value)) {
        return true;
    }

    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }

    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }

    std::string_view rest = text.substr(pos);
    uint32_t magnitude = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        if (!ParseHex(rest.substr(1), magnitude)) {
            return false;
        }
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        if (!ParseHex(rest.substr(2), magnitude)) {
            return false;
        }
    } else {
        const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
        if (!ParseDecimal(rest, limit, magnitude)) {
            return false;
        }
    }

    // Negation and the step to signed are both modulo 2^32.
    const uint32_t bits = negative ? 0u - magnitude : magnitude;
    value = static_cast<int32_t>(bits);
    return true;
}

std::string NotAnIntegerMessage(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    return message;
}

int32_t ParseInt(std::string_view text)
{
    int32_t value = 0;
    if (!TryParseInt(text, value)) {
        throw EditorError(NotAnIntegerMessage(text));
    }
    return value;
}

} // namespace vtme
