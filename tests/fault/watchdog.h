#pragma once

#include <unistd.h>

// Ends the test process with SIGALRM if a step hangs, instead of waiting for the
// test runner's timeout.
class Watchdog
{
public:
    explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;
};
