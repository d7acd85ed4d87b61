/*
 * Wraps descriptors, writing and syncing so that failures become exceptions, and keeps SIGPIPE
 * from the thread that writes.
 */
#include "io/posixio.h"

#include "io/fileerrors.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace vtme {

Fd::~Fd()
{
    if (mFd >= 0) {
        ::close(mFd);
    }
}

void CloseChecked(int fd)
{
    // On EINTR the descriptor is already released, so this is no failure and must not be retried.
    if (::close(fd) != 0 && errno != EINTR) {
        ThrowIoError(errno);
    }
}

void Fd::close()
{
    const int fd = mFd;
    mFd = -1;
    CloseChecked(fd);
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
    // If the caller had SIGPIPE blocked already, a pending one may be the caller's own and is left
    // alone.
    if (!sigismember(&mOld, SIGPIPE)) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            // A zero timeout: should the signal be gone by now, the call returns at once instead
            // of waiting.
            const timespec now{};
            sigtimedwait(&mPipe, nullptr, &now);
        }
    }
    pthread_sigmask(SIG_SETMASK, &mOld, nullptr);
}

void WriteAll(int fd, std::string_view bytes, int waitMs)
{
    // Fixed once for the whole call, so partial progress does not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN) {
                ThrowIoError(errno);
            }
            // A reader that has stopped reading must not hold the editor.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The result of poll is not looked at, as the next write decides. Its extra
            // millisecond makes up for the fraction cut off above.
            pollfd ready{fd, POLLOUT, 0};
            if (left.count() <= 0) {
                ThrowIoError(EAGAIN);
            }
            ::poll(&ready, 1, static_cast<int>(left.count()) + 1);
            continue;
        }
        // Nothing written without an error would otherwise repeat this loop forever.
        if (done == 0) {
            ThrowIoError(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

void Sync(int fd)
{
    if (::fsync(fd) != 0) {
        ThrowIoError(errno);
    }
}

} // namespace vtme
