#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtme::render {

// PNG bytes of an opaque picture given as rows of 32-bit 0xffRRGGBB words (the
// layout of QImage::Format_RGB32; the top byte is ignored), each row
// strideBytes after the one before. At most 256 colors: 8-bit palette indices
// (colors in order of first appearance); more: 8-bit RGB. No row filter and
// zlib level 1: tile art repeats exactly, so filtering gains nothing, and the
// fastest level already finds the repeats. The same pixels always give the same
// bytes. Throws EditorError.
std::string EncodePngRgb32(const uint32_t *pixels, int width, int height, std::size_t strideBytes);

} // namespace vtme::render
