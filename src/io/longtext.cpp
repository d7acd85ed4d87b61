#include "longtext.h"

#include "intparse.h"

#include <algorithm>

namespace vtme {

namespace {

const char *SkipRun(const char *p, const char *end, char ch)
{
    while (p < end && *p == ch) {
        ++p;
    }
    return p;
}

} // namespace

void IntScanner::feed(const char *p, std::size_t n)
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
            mState = State::Decimal;
            [[fallthrough]];
        case State::Decimal: {
            if (ch < '0' || ch > '9') {
                mState = State::Failed;
                break;
            }
            const uint32_t limit = mNegative ? 0x80000000u : 0x7FFFFFFFu;
            const auto digit = static_cast<uint32_t>(ch - '0');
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

bool IntScanner::value(int32_t &value) const
{
    if (mState != State::Zero && mState != State::Decimal && mState != State::Hex) {
        return false;
    }
    // Negation and the step to signed are both modulo 2^32.
    value = static_cast<int32_t>(mNegative ? 0u - mMagnitude : mMagnitude);
    return true;
}

void LongText::keepTail(const char *p, std::size_t n)
{
    if (n >= EndSize) {
        mTail.assign(p + (n - EndSize), EndSize);
        return;
    }
    // Dropped in batches, so each byte is moved about once.
    if (mTail.size() + n > 2 * EndSize) {
        mTail.erase(0, mTail.size() + n - EndSize);
    }
    mTail.append(p, n);
}

void LongText::append(const char *p, std::size_t n)
{
    mScanner.feed(p, n);
    mSize += n;
    if (mHead.size() < EndSize) {
        const std::size_t take = std::min(n, EndSize - mHead.size());
        mHead.append(p, take);
        p += take;
        n -= take;
    }
    if (n > 0) {
        keepTail(p, n);
    }
}

void LongText::append(const LongText &other)
{
    append(other.mHead.data(), other.mHead.size());
    const uint64_t tail = std::min<uint64_t>(other.mTail.size(), EndSize);
    const uint64_t dropped = other.mSize - other.mHead.size() - tail;
    if (dropped > 0) {
        // Bytes nobody kept: the head is full by now, and the tail is refilled
        // below, so only the count and the number are affected.
        mSize += dropped;
        mScanner.fail();
        mTail.clear();
    }
    const char *last = other.mTail.data() + (other.mTail.size() - tail);
    append(last, static_cast<std::size_t>(tail));
}

void LongText::clear()
{
    mHead.clear();
    mTail.clear();
    mSize = 0;
    mScanner.reset();
}

std::string LongText::quoted() const
{
    std::string text = mHead;
    if (mSize <= WholeLimit) {
        text += mTail.substr(mTail.size() - static_cast<std::size_t>(mSize - mHead.size()));
        return text;
    }
    text += "\xE2\x80\xA6"; // …
    text += mTail.substr(mTail.size() - EndSize);
    return text;
}

std::string NotAnIntegerMessage(const LongText &text)
{
    return NotAnIntegerMessage(text.quoted());
}

} // namespace vtme
