#pragma once

#include <string>
#include <string_view>

namespace vtme::render {

// True when the entry name in folder is a regular file (not a link) holding
// exactly bytes, so that a file already right need not be written again. Any
// trouble reading it is simply false.
bool FolderEntryHolds(const std::string &folder, const std::string &name, std::string_view bytes);

} // namespace vtme::render
