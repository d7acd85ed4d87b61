#pragma once

// Plain reference models for the fuzz targets: written for clarity, not speed, and
// deliberately shaped differently from the editor's own code, so that a mistake
// in one does not hide the same mistake in the other.

#include "io/bytesource.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtme::ref {

inline std::string BadIntegerMessage(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

inline int HexValue(char ch)
{
    const std::string_view digits = "0123456789abcdef";
    const char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    const auto at = digits.find(lower);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The integer syntax: blanks, a sign, then hex after a prefix or decimal.
// Significant digits are counted first, so the arithmetic stays in 64 bits.
inline std::optional<int32_t> ParseInt(std::string_view text)
{
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    bool minus = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        minus = s.front() == '-';
        s.remove_prefix(1);
    }
    bool hex = false;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    } else if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X')) {
        hex = true;
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    const int base = hex ? 16 : 10;
    for (const char ch : s) {
        const int d = HexValue(ch);
        if (d < 0 || d >= base)
            return std::nullopt;
    }
    const auto firstNonZero = s.find_first_not_of('0');
    const std::string_view significant =
        firstNonZero == std::string_view::npos ? std::string_view() : s.substr(firstNonZero);
    if (significant.size() > (hex ? 8u : 10u))
        return std::nullopt;
    int64_t magnitude = 0;
    for (const char ch : significant)
        magnitude = magnitude * base + HexValue(ch);
    if (hex) {
        // 32 bits as two's complement; a minus negates modulo 2^32.
        uint32_t bits = static_cast<uint32_t>(magnitude);
        if (minus)
            bits = ~bits + 1u;
        return static_cast<int32_t>(bits);
    }
    const int64_t value = minus ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// The text's lines: everything from the first Ctrl-Z on is gone, LF separates
// lines, a final LF opens no further line, and every CR vanishes.
inline std::vector<std::string> Lines(std::string_view bytes)
{
    const auto ctrlZ = bytes.find('\x1a');
    if (ctrlZ != std::string_view::npos)
        bytes = bytes.substr(0, ctrlZ);
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (const char ch : bytes) {
        open = true;
        if (ch == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
        } else if (ch != '\r') {
            current += ch;
        }
    }
    if (open)
        lines.push_back(current);
    return lines;
}

// Line i of the text, or the empty line that reading past the end gives.
inline std::string LineAt(const std::vector<std::string> &lines, std::size_t i)
{
    return i < lines.size() ? lines[i] : std::string();
}

inline std::string Trim(const std::string &line)
{
    std::size_t first = 0;
    std::size_t last = line.size();
    while (first < last && static_cast<unsigned char>(line[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(line[last - 1]) <= 32)
        --last;
    return line.substr(first, last - first);
}

// Hands the bytes out a few at a time, so that line ends, CR LF pairs and Ctrl-Z
// fall on every possible refill boundary of a reader.
class ChunkSource final : public ByteSource
{
public:
    ChunkSource(std::string_view bytes, std::size_t chunk) : mBytes(bytes), mChunk(chunk) {}
    std::size_t read(char *buffer, std::size_t size) override
    {
        const std::size_t count = std::min({size, mChunk, mBytes.size() - mPos});
        std::copy_n(mBytes.data() + mPos, count, buffer);
        mPos += count;
        return count;
    }

private:
    std::string_view mBytes;
    std::size_t mChunk;
    std::size_t mPos = 0;
};

// Stops the fuzzer with a message when a property does not hold.
#define VTME_FUZZ_CHECK(condition)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

} // namespace vtme::ref
