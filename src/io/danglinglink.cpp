/*
 * Walks a chain of symbolic links one hop at a time until it reaches a path that is no link or
 * does not exist. The one-argument form reads the kernel's setting and hands it to the other,
 * which checks each link before following it.
 */
#include "io/danglinglink.h"

#include "io/fileerrors.h"
#include "io/paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace vtme {

namespace {

int ProtectedSymlinks()
{
    // Stays 0, which turns the rule off, where the setting cannot be opened or parsed.
    int protect = 0;
    if (std::FILE *setting = std::fopen("/proc/sys/fs/protected_symlinks", "re")) {
        if (std::fscanf(setting, "%d", &protect) != 1) {
            protect = 0;
        }
        std::fclose(setting);
    }
    return protect;
}

} // namespace

std::string FollowDanglingLink(const std::string &path)
{
    struct stat link = {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path; // the setting is read only for a link
    }
    return FollowDanglingLink(path, ProtectedSymlinks());
}

std::string FollowDanglingLink(const std::string &path, int protect)
{
    std::string target = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link = {};
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return target;
        }
        struct stat folder = {};
        // In a folder of mode 1777 owned by root, another ordinary user's link is refused, while
        // root's or the follower's own is followed.
        if (protect != 0 && ::stat(FolderOf(target).c_str(), &folder) == 0 &&
            (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
            link.st_uid != ::geteuid() && link.st_uid != folder.st_uid) {
            ThrowCreateError(EACCES);
        }
        char buffer[PATH_MAX + 1];
        const ssize_t size = ::readlink(target.c_str(), buffer, PATH_MAX);
        if (size <= 0) {
            return target;
        }
        const std::string next(buffer, static_cast<std::size_t>(size));
        if (next[0] == '/') {
            target = next;
        } else {
            // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
            target = JoinPath(FolderOf(target), next);
        }
    }
    ThrowIoError(ELOOP);
}

} // namespace vtme
