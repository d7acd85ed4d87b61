#pragma once

#include <string>
#include <string_view>

namespace vtme {

// Replaces the content of the file at path with bytes, the way a plain
// create-and-write would, but through a temporary file in the same folder that is
// renamed over the target, so that a failure leaves an existing file untouched.
// Falls back to writing in place where a rename would give a different file.
// Throws EditorError with the file error messages. kind names what the file is
// to its user ("map", "picture" ...) in the sentences about the copy an
// in-place save makes of it (see inplace.h).
void SaveFile(const std::string &path, std::string_view bytes, std::string_view kind = "file");

} // namespace vtme
