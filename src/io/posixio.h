#pragma once

#include <csignal>
#include <string_view>

namespace vtme {

// Small POSIX pieces for writing files; failures throw "I/O error N".

// Closes fd and throws "I/O error N" when the close reports a failure. Linux
// releases the descriptor even then, so it is never closed twice.
void CloseChecked(int fd);

// An owned descriptor, closed silently unless close() is called to hear the result.
class Fd
{
public:
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd();
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }
    void close();

private:
    int mFd;
};

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the
// editor; while this lives the write fails with EPIPE instead.
class SigpipeBlocker
{
public:
    SigpipeBlocker();
    ~SigpipeBlocker();
    SigpipeBlocker(const SigpipeBlocker &) = delete;
    SigpipeBlocker &operator=(const SigpipeBlocker &) = delete;

private:
    sigset_t mPipe{};
    sigset_t mOld{};
};

// Writes every byte, going on after short writes and interruptions. A descriptor
// in non-blocking mode (a FIFO, a device) is waited on for at most waitMs in all;
// then the write fails with "I/O error 11" (EAGAIN).
void WriteAll(int fd, std::string_view bytes, int waitMs = 1000);
void Sync(int fd);

} // namespace vtme
