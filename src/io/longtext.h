#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtme {

// The integer syntax of ParseInt, fed a text piece by piece in constant memory:
// leading blanks, one sign, then decimal digits in the int32 range or hexadecimal
// digits after "$", "x", "X", "0x" or "0X" worth at most eight F digits. Runs of
// leading blanks and leading zeros, however long, cost no more than reading them.
class IntScanner
{
public:
    void feed(const char *p, std::size_t n);
    void fail() { mState = State::Failed; }
    // The value of the whole text fed so far; false when it is no number.
    bool value(int32_t &value) const;
    void reset() { *this = IntScanner(); }

private:
    enum class State { Lead, AfterSign, Zero, HexStart, Hex, Decimal, Failed };
    State mState = State::Lead;
    bool mNegative = false;
    uint32_t mMagnitude = 0;
};

// The text of one line (or one settings value) in bounded memory, whatever its
// length: up to WholeLimit bytes are kept whole, a longer text keeps its first
// and its last EndSize bytes. The text's integer value is found on the way.
class LongText
{
public:
    static constexpr std::size_t WholeLimit = std::size_t{1} << 20;
    static constexpr std::size_t EndSize = WholeLimit / 2;

    void append(const char *p, std::size_t n);
    // Appends another text: its kept bytes, and the count of those it dropped.
    void append(const LongText &other);
    void clear();

    uint64_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    // The text as a message quotes it: whole up to WholeLimit bytes, else its first
    // and last EndSize bytes with "…" between them.
    std::string quoted() const;
    // The text is no number, whatever follows (the map reader's inner blanks).
    void notANumber() { mScanner.fail(); }
    bool value(int32_t &value) const { return mScanner.value(value); }

private:
    void keepTail(const char *p, std::size_t n);

    std::string mHead; // the first EndSize bytes
    std::string mTail; // the last bytes after the head; EndSize of them count
    uint64_t mSize = 0;
    IntScanner mScanner;
};

// "'<text>' is not a valid integer value" for a text kept by LongText.
std::string NotAnIntegerMessage(const LongText &text);

} // namespace vtme
