#pragma once

#include <string>
#include <string_view>

namespace vtme::render {

// Replaces the entry name in folder with a new file holding bytes, the way
// install(1) does: a new file in the folder, synced, renamed over the name,
// the folder synced. A symbolic link at the name is replaced, never followed.
// Throws EditorError with the file error messages.
void ReplaceInFolder(const std::string &folder, const std::string &name, std::string_view bytes);

// True when the entry name in folder is a regular file (not a link) holding
// exactly bytes. Any trouble reading it is simply false.
bool FolderEntryHolds(const std::string &folder, const std::string &name, std::string_view bytes);

} // namespace vtme::render
