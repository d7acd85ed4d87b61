#include "faulthooks.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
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
    dev_t dev = 0;
    ino_t ino = 0;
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
    struct stat st = {};
    return gClose.armed && ::fstat(fd, &st) == 0 && st.st_dev == gClose.dev &&
           st.st_ino == gClose.ino;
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

void FailClosesOf(const std::string &path, int err)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0) {
        return; // nothing armed: the test sees the save succeed and fails
    }
    gClose = CloseFault{true, st.st_dev, st.st_ino, err};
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
        const auto hook = std::move(gAtFsync);
        gAtFsync = nullptr;
        hook();
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int close(int fd)
{
    const bool fail = ClosesFail(fd);
    const int result = static_cast<int>(::syscall(SYS_close, fd));
    if (fail && result == 0) {
        errno = gClose.err;
        return -1;
    }
    return result;
}
