#pragma once

#include <cstdint>
#include <string>

namespace vtme::tiled {

// Every byte of the regular file at path, refused (EditorError) when the file
// is not a regular file or holds more than limit bytes; never reads more than
// limit + 1 bytes, whatever the file claims.
std::string ReadBoundedFile(const std::string &path, std::int64_t limit);

} // namespace vtme::tiled
