#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// First LF, CR or Ctrl-Z in [p, end), or end; 32 bytes at a time where the
// processor has SSE2 (every x86-64 one), else eight. Long lines are crossed here.
inline const char *FindLineBreak(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i eof = _mm_set1_epi8(CtrlZ);
    const auto breaks = [&](const char *at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                            _mm_cmpeq_epi8(v, eof));
    };
    for (; end - p >= 32; p += 32) {
        const __m128i low = breaks(p);
        const __m128i high = breaks(p + 16);
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) {
            continue;
        }
        const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(low)) |
                          static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16;
        return p + std::countr_zero(mask);
    }
#endif
    for (; end - p >= 8; p += 8) {
        if (const uint64_t flags = LineBreakFlags(LoadWord(p))) {
            return p + std::countr_zero(flags) / 8;
        }
    }
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r' || *p == CtrlZ) {
            return p;
        }
    }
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
        if (flags == 0) {
            continue;
        }
        const int shift = std::countr_zero(flags) & ~7;
        const char *stop = p + shift / 8;
        const auto ch = static_cast<char>(word >> shift);
        std::size_t endLength = 0;
        if (ch == '\n') {
            endLength = 1;
        } else if (ch == '\r' && (shift < 56 ? static_cast<char>(word >> (shift + 8)) == '\n'
                                             : stop + 1 < end && stop[1] == '\n')) {
            endLength = 2;
        }
        if (endLength == 0) {
            return false;
        }
        pos = static_cast<std::size_t>(stop - buffer) + endLength;
        line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
        return true;
    }
    return false;
}

} // namespace vtme::linescan
