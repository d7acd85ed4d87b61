/*
 * Forks an Xvfb child and reads the display number it reports through a pipe, until a line end,
 * end of pipe or the deadline. The constructor throws nothing of its own: a failure leaves
 * mDisplay empty and puts the reason in mWhy. mPid names the child still owned; the destructor
 * ends and reaps it, unless release() has passed that duty on.
 */
#include "xvfbserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace vtme::test {

XvfbServer::XvfbServer(int width, int height, int timeoutMs)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        mWhy = "pipe for Xvfb failed";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string numberFd = std::to_string(fds[1]);
    mPid = ::fork();
    if (mPid == 0) {
        // The write end stays open across exec; everything the server says is dropped.
        ::fcntl(fds[1], F_SETFD, 0);
        // The descriptor closes at exec, but dup2 copies do not inherit that flag, so the server
        // keeps both outputs.
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        std::vector<const char *> argv{"Xvfb",     "-displayfd",   numberFd.c_str(), "-screen",
                                       "0",        screen.c_str(), "-nolisten",      "tcp",
                                       "-noreset", nullptr};
        ::execvp(argv[0], const_cast<char *const *>(argv.data()));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (mPid < 0) {
        ::close(fds[0]);
        mWhy = "fork for Xvfb failed";
        return;
    }
    // The server writes its number and a line end once it accepts clients; the
    // pipe ends empty when it dies first.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fds[0], POLLIN, 0};
        // The time left is worked out anew for each byte, so slow output cannot stretch the total
        // wait past timeoutMs.
        if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0) {
            break;
        }
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        mWhy = "Xvfb did not start (is it installed? scripts/setup.sh --tests)";
        return;
    }
    mDisplay = ":" + number;
}

XvfbServer::~XvfbServer()
{
    if (mPid > 0) {
        ::kill(mPid, SIGTERM);
        // A signal can interrupt the wait; repeating it keeps the child from staying behind as a
        // zombie.
        while (::waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

pid_t XvfbServer::release()
{
    const pid_t pid = mPid;
    // With -1 here the destructor neither signals nor waits.
    mPid = -1;
    return pid;
}

} // namespace vtme::test
