#pragma once

#include "render/report.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtme {
class ByteSource;
} // namespace vtme

namespace vtme::render {

// A file that is no map prints unchanged up to this size when it is text (no
// NUL byte); a larger one, or any binary file, prints a stand-in.
inline constexpr std::size_t TextConvWhole = std::size_t(8) << 20;
// How much of a larger text file the stand-in shows.
inline constexpr std::size_t TextConvHead = std::size_t(64) << 10;

// The last line of a stand-in: the size and SHA-256 of the whole file.
std::string StandInLine(uint64_t size, std::string_view sha256Hex);

struct TextConvResult
{
    std::string text;                  // what --textconv prints
    std::optional<FileError> rejected; // why it is no map, naming path
};

// --textconv of what source holds: a map as its numbered rows; anything else
// unchanged when it is small text, else the stand-in (its head when text, then
// StandInLine). The source is read once, in bounded memory, whatever its
// size. A failing read is thrown (EditorError).
TextConvResult TextConvOf(ByteSource &source, const std::string &path);

} // namespace vtme::render
