#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtme::render {

struct Options;

// A file that is no map prints unchanged up to this size when it is text (no
// NUL byte); a larger one, or any binary file, prints a stand-in.
inline constexpr std::size_t TextConvWhole = std::size_t(8) << 20;
// How much of a larger text file the stand-in shows.
inline constexpr std::size_t TextConvHead = std::size_t(64) << 10;

// The last line of a stand-in: the size and SHA-256 of the whole file.
std::string StandInLine(uint64_t size, std::string_view sha256Hex);

// --textconv: a map as its numbered rows; anything else unchanged when it is
// small text, else the stand-in (its head when text, then StandInLine). The
// file is streamed once, in bounded memory, whatever its size. Exit status 0
// for every file it can read.
int TextConv(const Options &options);

} // namespace vtme::render
