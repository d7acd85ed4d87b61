#pragma once

#include <cstddef>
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

// The one implementation of ParseInt's syntax (intsyntax.h), fed a text piece by
// piece in constant memory, so the short path (TryParseInt) and the long lines of
// LongText read numbers alike. Runs of leading blanks and leading zeros, however
// long, cost no more than reading them; all arithmetic is unsigned and stops at
// the range, so no text can overflow it.
class IntScanner
{
public:
    void feed(const char *p, std::size_t n) noexcept;
    void fail() noexcept { mState = State::Failed; }
    // The value of the whole text fed so far; false when it is no number.
    bool value(int32_t &value) const noexcept;
    void reset() noexcept { *this = IntScanner(); }

private:
    enum class State { Lead, AfterSign, Zero, HexStart, Hex, Decimal, Failed };
    State mState = State::Lead;
    bool mNegative = false;
    uint32_t mMagnitude = 0;
};

// ParseInt without the exception, for callers that build the message themselves.
bool TryParseInt(std::string_view text, int32_t &value) noexcept;

// The message ParseInt fails with.
std::string NotAnIntegerMessage(std::string_view text);

} // namespace vtme
