#include "io/carryover.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace vtme {

namespace {

bool ReadXattr(int fd, const char *name, std::vector<char> &value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) {
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
}

// Copies every extended attribute of from onto to: the access ACL, user.*, and
// security.* or trusted.* where the system lets this user set them. An ACL the
// new file took from the folder's default ACL is removed where the old file had
// none. False where any of them cannot be carried over.
bool CopyXattrs(int from, int to)
{
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(from, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    bool hadAcl = false;
    std::vector<char> value;
    std::vector<char> given;
    for (std::size_t at = 0; at < names.size();) {
        const char *name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        if (std::string_view(name) == AccessAclName) {
            hadAcl = true;
        }
        if (!ReadXattr(from, name, value)) {
            if (errno == ENODATA) {
                continue; // removed meanwhile
            }
            return false;
        }
        if (::fsetxattr(to, name, value.data(), value.size(), 0) == 0) {
            continue;
        }
        // A value the system gave the new file already (a security label) is kept.
        if (!ReadXattr(to, name, given) || given != value) {
            return false;
        }
    }
    if (!hadAcl && ::fremovexattr(to, AccessAclName) != 0 && errno != ENODATA && errno != ENOTSUP) {
        return false;
    }
    return true;
}

} // namespace

bool CarryOver(int from, int to, const struct stat &old)
{
    struct stat now = {};
    if (::fstat(to, &now) != 0) {
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(to, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (!CopyXattrs(from, to)) {
        return false;
    }
    // With an ACL, the group bits are its mask, which the ACL set already.
    return ::fchmod(to, old.st_mode & 07777) == 0;
}

} // namespace vtme
