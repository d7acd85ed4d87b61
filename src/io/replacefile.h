#pragma once

#include <string>
#include <string_view>

namespace vtme {

// Puts bytes under name in folder, replacing whatever entry the name holds
// (a file, a symbolic link: the link itself, never what it points to), as
// install(1) does, for files a program writes into a folder it was given: a
// NewFile in that Folder is written, synced, given a hidden name where it has
// none and renamed over the name; then the folder is synced. The file gets the rights of a plain
// create (0666 less the umask), or those of the old file where that is the user's own regular file.
// A folder at the name is refused. Nothing is left behind on failure except after a crash in the
// short step between link and rename. Throws EditorError with the file error messages ("File access
// denied", "I/O error N", ...).
void ReplaceInFolder(const std::string &folder, const std::string &name, std::string_view bytes);

} // namespace vtme
