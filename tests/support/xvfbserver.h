#pragma once

#include <sys/types.h>

#include <string>

namespace vtme::test {

// An X server of its own for a test or benchmark: Xvfb on a display number it
// picks itself (-displayfd), so that it never meets another server, with one
// screen of width x height x 24, no TCP and its messages dropped. Ended
// (SIGTERM, then waited for) with the object unless released. The one way the
// C++ tests and benchmarks start an Xvfb (tests/support/xvfb.sh and xvfb.py
// are the shell's and Python's).
class XvfbServer
{
public:
    // Waits at most timeoutMs for the server to accept clients; valid() is
    // false, with why() saying why, where it did not.
    XvfbServer(int width, int height, int timeoutMs = 15000);
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool valid() const { return !mDisplay.empty(); }
    // ":N", for DISPLAY and XOpenDisplay.
    const std::string &display() const { return mDisplay; }
    const std::string &why() const { return mWhy; }
    pid_t pid() const { return mPid; }
    // From now on the caller ends the server.
    pid_t release();

private:
    pid_t mPid = -1;
    std::string mDisplay;
    std::string mWhy;
};

} // namespace vtme::test
