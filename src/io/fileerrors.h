#pragma once

#include <string>

namespace vtme {

// Turning errno into the messages of the error box. Opening a file for reading
// and creating one for writing tell different conditions apart; everything after
// the open is "I/O error N".

// Throws the message for a failed open of path for reading.
[[noreturn]] void ThrowReadOpenError(int err, const std::string &path);
// Throws the message for a failed create or open of a file for writing.
[[noreturn]] void ThrowCreateError(int err);
// Throws "I/O error N" for a failed read, write, sync or close.
[[noreturn]] void ThrowIoError(int err);

// Folder part of path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string &path);

} // namespace vtme
