#include "io/longtext.h"

#include <algorithm>

namespace vtme {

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
