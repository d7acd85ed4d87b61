#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtme::tiled {

// The layer data decoders both readers share. For src/tiled alone.

// The 494 gids of layer data written as text: encoding "csv" (never
// compressed) or "base64", plain or with compression "zlib" or "gzip". Refuses
// (EditorError) any other encoding or compression, and data that is not 494 gids.
std::vector<uint32_t> DecodeLayerText(const std::string &text, const std::string &encoding,
                                      const std::string &compression);

// The 494 values of the vtme-raw property: integers in the 32-bit range
// separated by commas, blanks and line ends beside them. Refuses anything else.
std::vector<int32_t> ParseRaw(const std::string &text);

} // namespace vtme::tiled
