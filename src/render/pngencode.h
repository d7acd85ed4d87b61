#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtme::render {

// PNG bytes of an opaque picture given as rows of 32-bit 0xffRRGGBB words (the
// layout of QImage::Format_RGB32), each row strideBytes after the one before.
// Written as 8-bit RGB with no filter and zlib level 1: tile art repeats
// exactly, so filtering gains nothing and the fastest level already finds the
// repeats. Always the same bytes for the same pixels. Throws EditorError.
std::string EncodePngRgb32(const uint32_t *pixels, int width, int height, std::size_t strideBytes);

} // namespace vtme::render
