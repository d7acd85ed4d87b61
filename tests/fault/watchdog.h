#pragma once

#include <csignal>
#include <cstring>
#include <unistd.h>

// Ends the test process if a step hangs, instead of waiting for the test
// runner's timeout, and says which step it was: "watchdog: <what> still
// waiting after N s" on standard error, exit status 1.
class Watchdog
{
public:
    explicit Watchdog(unsigned seconds, const char *what = "a step")
    {
        message()[0] = '\0';
        append("watchdog: ");
        append(what);
        append(" still waiting after ");
        char number[12];
        int at = int(sizeof number) - 1;
        number[at] = '\0';
        unsigned left = seconds;
        do {
            number[--at] = char('0' + left % 10);
            left /= 10;
        } while (left != 0 && at > 0);
        append(number + at);
        append(" s\n");
        std::signal(SIGALRM, [](int) {
            const char *text = message();
            [[maybe_unused]] const ssize_t written =
                ::write(STDERR_FILENO, text, std::strlen(text));
            ::_exit(1);
        });
        ::alarm(seconds);
    }
    ~Watchdog()
    {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    static char *message()
    {
        static char text[256];
        return text;
    }
    static void append(const char *part)
    {
        char *text = message();
        std::strncat(text, part, 255 - std::strlen(text));
    }
};
