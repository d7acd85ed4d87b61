#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vtme::tiled {

enum class Compression { None, Zlib, Gzip };

// The gids of base64 layer data: little-endian 32-bit numbers after decoding
// (and inflating). Inflating stops one byte past count gids, so a bomb costs
// nothing. Throws EditorError when the text is no such data or not count gids.
std::vector<uint32_t> DecodeBase64Gids(std::string_view text, Compression compression,
                                       std::size_t count);

// Gids written as decimal numbers separated by commas and white space.
std::vector<uint32_t> DecodeCsvGids(std::string_view text, std::size_t count);

} // namespace vtme::tiled
