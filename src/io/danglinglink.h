#pragma once

#include <string>

namespace vtme {

// Follows a symbolic link whose target does not exist yet. The kernel cannot be
// asked to follow it without creating the target, so it is followed here, under the rule
// of fs.protected_symlinks: in a sticky folder that others may write, only links
// of the follower or of the folder's owner are followed.
// Returns the path that the chain of links ends at; throws "File access denied"
// for a link the rule does not follow, "I/O error 40" for a loop.
std::string FollowDanglingLink(const std::string &path);

// The same under the given value of fs.protected_symlinks instead of the
// machine's, so that the rule can be shown where the machine does not use it.
std::string FollowDanglingLink(const std::string &path, int protectedSymlinks);

} // namespace vtme
