#pragma once

#include <sys/stat.h>

namespace vtme {

// The extended attribute that holds a file's access ACL.
constexpr const char *AccessAclName = "system.posix_acl_access";

// Gives the new file the old one's owner, group, extended attributes and
// mode. Run after the bytes are written, since writing clears set-id bits and
// file capabilities; the owner first, since changing it clears them too. False
// where any of them cannot be carried over.
bool CarryOver(int from, int to, const struct stat &old);

} // namespace vtme
