#pragma once

#include <string>
#include <string_view>

namespace vtme {

// Names of files and folders, as byte strings (no encoding assumed).

// Folder part of path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string &path);

// The last part of path: after its last slash, all of it when it has none.
std::string BaseOf(const std::string &path);

// name inside folder: one slash between them, none added after a folder that
// already ends in one ("/" and "a/" as much as "a").
std::string JoinPath(std::string_view folder, std::string_view name);

// Where the kernel shows the running program's own file.
inline constexpr const char *SelfExePath = "/proc/self/exe";

// The folder of the running program with a slash at its end, as the raw bytes
// the kernel holds (a name that is no valid UTF-8 is still found), links
// resolved: the real file, not a link on the PATH that leads to it. Empty, with
// errno set, where the system does not tell.
std::string ProgramFolder();

} // namespace vtme
