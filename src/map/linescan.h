#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Finding line breaks in the reader's buffer, shared by the line reader and the
// map reader, which takes its lines where they lie.
namespace vtme::linescan {

constexpr char CtrlZ = 26; // the byte that ends the text

constexpr uint64_t Ones = 0x0101010101010101u;

// Flags, in the top bit of each byte, where a word holds LF, CR or Ctrl-Z. Each of
// the three tests is exact for its lowest flag (a borrow only runs upwards), so the
// lowest flag of all is exactly the first line break byte; flags above it may be
// false and are never used.
constexpr uint64_t LineBreakFlags(uint64_t word)
{
    constexpr uint64_t Highs = Ones * 0x80;
    const auto zeroFlags = [](uint64_t x) { return (x - Ones) & ~x & Highs; };
    return zeroFlags(word ^ (Ones * '\n')) | zeroFlags(word ^ (Ones * '\r')) |
           zeroFlags(word ^ (Ones * CtrlZ));
}

inline uint64_t LoadWord(const char *p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// First LF, CR or Ctrl-Z in [p, end), or end; eight bytes at a time.
inline const char *FindLineBreak(const char *p, const char *end)
{
    for (; end - p >= 8; p += 8)
        if (const uint64_t flags = LineBreakFlags(LoadWord(p)))
            return p + std::countr_zero(flags) / 8;
    for (; p < end; ++p)
        if (*p == '\n' || *p == '\r' || *p == CtrlZ)
            return p;
    return end;
}

// The line that starts at pos, when it ends inside the buffer with LF or CR LF and
// holds no CR or Ctrl-Z; pos then moves past its line end. The line break is found
// in registers, eight bytes at a time.
[[gnu::always_inline]] inline bool FindBufferedLine(const char *buffer, std::size_t &pos,
                                                    std::size_t len, std::string_view &line)
{
    const char *begin = buffer + pos;
    const char *end = buffer + len;
    for (const char *p = begin; end - p >= 8; p += 8) {
        const uint64_t word = LoadWord(p);
        const uint64_t flags = LineBreakFlags(word);
        if (flags == 0)
            continue;
        const int shift = std::countr_zero(flags) & ~7;
        const char *stop = p + shift / 8;
        const auto ch = static_cast<char>(word >> shift);
        std::size_t endLength = 0;
        if (ch == '\n')
            endLength = 1;
        else if (ch == '\r' && (shift < 56 ? static_cast<char>(word >> (shift + 8)) == '\n'
                                           : stop + 1 < end && stop[1] == '\n'))
            endLength = 2;
        if (endLength == 0)
            return false;
        pos = static_cast<std::size_t>(stop - buffer) + endLength;
        line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
        return true;
    }
    return false;
}

} // namespace vtme::linescan
