#pragma once

#include "io/intparse.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtme {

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
