#pragma once

#include "io/paths.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace vtme {

// Small pieces that the parts of the safe save share.

// The name under which /proc shows the file open as fd.
inline std::string ProcPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

inline bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The errors with which a folder or file refuses a new file or a rename, where
// the save goes on in place instead.
inline bool IsRefusal(int err)
{
    return err == EACCES || err == EPERM || err == EROFS || err == EBUSY || err == EXDEV;
}

} // namespace vtme
