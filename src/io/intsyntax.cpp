/*
 * Reads a signed 32-bit number with a state machine that takes its text in pieces of any length.
 * feed moves the state and gathers the digits as an unsigned magnitude; value then checks that the
 * text may end in that state and applies the sign. TryParseInt runs the scanner only when the
 * inline digit path declines, and ParseInt turns its false into an exception.
 */
#include "io/intsyntax.h"

#include "io/editorerror.h"
#include "io/intparse.h"

namespace vtme {

namespace {

const char *SkipRun(const char *p, const char *end, char ch)
{
    while (p < end && *p == ch) {
        ++p;
    }
    return p;
}

// The value of a hexadecimal digit in either case, or -1.
int HexDigit(char ch)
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

} // namespace

// State and magnitude outlive the call, so a text may be cut anywhere, even between "0" and "x".
// Failed stays until reset.
void IntScanner::feed(const char *p, std::size_t n) noexcept
{
    const char *end = p + n;
    while (p < end && mState != State::Failed) {
        // The only long texts that can still be numbers: blanks, then zeros.
        if (mState == State::Lead) {
            p = SkipRun(p, end, ' ');
            if (p == end) {
                return;
            }
        } else if (mMagnitude == 0 && (mState == State::Decimal || mState == State::Hex)) {
            // HexStart is left out on purpose: "$" must still meet one digit, even a zero, before
            // it counts as a number.
            p = SkipRun(p, end, '0');
            if (p == end) {
                return;
            }
        }
        const char ch = *p++;
        switch (mState) {
        case State::Lead:
            if (ch == '-' || ch == '+') {
                mNegative = ch == '-';
                mState = State::AfterSign;
                break;
            }
            [[fallthrough]];
        case State::AfterSign:
            if (ch == '$' || ch == 'x' || ch == 'X') {
                mState = State::HexStart;
            } else if (ch == '0') {
                mState = State::Zero;
            } else if (ch >= '1' && ch <= '9') {
                mMagnitude = static_cast<uint32_t>(ch - '0');
                mState = State::Decimal;
            } else {
                mState = State::Failed;
            }
            break;
        case State::Zero:
            if (ch == 'x' || ch == 'X') {
                mState = State::HexStart;
                break;
            }
            // In "007" the second zero arrives here and makes the text decimal, so an "x" after it
            // fails.
            mState = State::Decimal;
            [[fallthrough]];
        case State::Decimal: {
            if (ch < '0' || ch > '9') {
                mState = State::Failed;
                break;
            }
            const uint32_t limit = mNegative ? 0x80000000u : 0x7FFFFFFFu;
            const auto digit = static_cast<uint32_t>(ch - '0');
            // Tests before multiplying, so nothing wraps. After 214748364 a digit 8 gives
            // (2147483647 - 8) / 10 = 214748363, which is smaller, and fails; with a minus the
            // limit is one higher and -2147483648 passes.
            if (mMagnitude > (limit - digit) / 10) {
                mState = State::Failed;
            } else {
                mMagnitude = mMagnitude * 10 + digit;
            }
            break;
        }
        case State::HexStart:
        case State::Hex: {
            const int digit = HexDigit(ch);
            // A magnitude above 0x0FFFFFFF already fills eight digits, and the shift would push
            // its top one out. Leading zeros leave it at 0 and do not count.
            if (digit < 0 || mMagnitude > 0x0FFFFFFFu) {
                mState = State::Failed;
                break;
            }
            mMagnitude = mMagnitude << 4 | static_cast<uint32_t>(digit);
            mState = State::Hex;
            break;
        }
        case State::Failed:
            break;
        }
    }
}

bool IntScanner::value(int32_t &value) const noexcept
{
    // Blanks alone, a lone sign, "$" and "0x" end in other states. The output is left untouched
    // then.
    if (mState != State::Zero && mState != State::Decimal && mState != State::Hex) {
        return false;
    }
    // Negation and the step to signed are both modulo 2^32.
    value = static_cast<int32_t>(mNegative ? 0u - mMagnitude : mMagnitude);
    return true;
}

bool TryParseInt(std::string_view text, int32_t &value) noexcept
{
    if (TryParsePlainDigits(text, value)) {
        return true;
    }
    IntScanner scanner;
    scanner.feed(text.data(), text.size());
    return scanner.value(value);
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
