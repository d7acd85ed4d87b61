/*
 * Replaces write, fsync and close for the program it is linked into, and makes the real calls as
 * raw syscalls so that a replacement never calls itself. The arming functions fill three globals
 * that the replacements consult; arming one again overwrites its earlier setting. A torn file is
 * matched by device and inode, a failing close by the descriptor's path.
 */
#include "faulthooks.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Tear
{
    bool armed = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::size_t left = 0;
    int err = 0;
};

struct CloseFault
{
    bool armed = false;
    // The slash keeps "/a/b/" from matching a file in "/a/bc"; files in subfolders do match.
    std::string folder; // with a slash at the end
    int err = 0;
};

Tear gTear;
CloseFault gClose;
std::function<void()> gAtFsync;

bool IsTorn(int fd)
{
    struct stat st = {};
    return gTear.armed && ::fstat(fd, &st) == 0 && st.st_dev == gTear.dev && st.st_ino == gTear.ino;
}

bool ClosesFail(int fd)
{
    if (!gClose.armed) {
        return false;
    }
    struct stat st = {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        (flags & O_ACCMODE) == O_RDONLY) {
        return false;
    }
    char target[4096];
    // The kernel's link gives a path even for an unnamed file. readlink adds no terminating null,
    // so the size bounds the string.
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
    return size > 0 && std::string(target, std::size_t(size)).starts_with(gClose.folder);
}

} // namespace

namespace faulthooks {

void TearWritesTo(const std::string &path, std::size_t bytes, int err)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0) {
        return; // nothing armed: the test sees the save succeed and fails
    }
    gTear = Tear{true, st.st_dev, st.st_ino, bytes, err};
}

void FailWriterClosesIn(const std::string &folder, int err)
{
    // The links in /proc show resolved paths, so a folder given through a symbolic link would
    // otherwise never match.
    char *real = ::realpath(folder.c_str(), nullptr);
    if (!real) {
        return; // nothing armed: the test sees the save succeed and fails
    }
    gClose = CloseFault{true, std::string(real) + "/", err};
    std::free(real);
}

void AtNextFsync(std::function<void()> hook)
{
    gAtFsync = std::move(hook);
}

void Disarm()
{
    gTear = Tear{};
    gClose = CloseFault{};
    gAtFsync = nullptr;
}

} // namespace faulthooks

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    if (IsTorn(fd)) {
        if (gTear.left == 0) {
            if (gTear.err == 0) {
                ::kill(::getpid(), SIGKILL);
            }
            errno = gTear.err;
            return -1;
        }
        // With 1500 left, a write of 4096 stores 1500 and returns that; the next one fails.
        size = std::min(size, gTear.left);
        const long done = ::syscall(SYS_write, fd, data, size);
        if (done > 0) {
            gTear.left -= static_cast<std::size_t>(done);
        }
        return done;
    }
    return ::syscall(SYS_write, fd, data, size);
}

extern "C" int fsync(int fd)
{
    if (gAtFsync) {
        // Emptied before the call, so an fsync inside the hook does not run it again.
        const auto hook = std::move(gAtFsync);
        gAtFsync = nullptr;
        hook();
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int close(int fd)
{
    // Asked first, because once closed the descriptor can no longer be looked up.
    const bool fail = ClosesFail(fd);
    const int result = static_cast<int>(::syscall(SYS_close, fd));
    if (fail && result == 0) {
        errno = gClose.err;
        return -1;
    }
    return result;
}
