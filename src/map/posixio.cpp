#include "posixio.h"

#include "fileerrors.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace vtme {

Fd::~Fd()
{
    if (mFd >= 0)
        ::close(mFd);
}

void Fd::Close()
{
    const int fd = mFd;
    mFd = -1;
    // Linux releases the descriptor even when close reports an error.
    if (::close(fd) != 0 && errno != EINTR)
        ThrowIoError(errno);
}

SigpipeBlocker::SigpipeBlocker()
{
    sigemptyset(&mPipe);
    sigaddset(&mPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &mPipe, &mOld);
}

// A SIGPIPE raised meanwhile is taken out before the old mask returns, so it is
// never delivered.
SigpipeBlocker::~SigpipeBlocker()
{
    if (!sigismember(&mOld, SIGPIPE)) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            const timespec now{};
            sigtimedwait(&mPipe, nullptr, &now);
        }
    }
    pthread_sigmask(SIG_SETMASK, &mOld, nullptr);
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR)
                continue;
            ThrowIoError(errno);
        }
        if (done == 0)
            ThrowIoError(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

void Sync(int fd)
{
    if (::fsync(fd) != 0)
        ThrowIoError(errno);
}

} // namespace vtme
