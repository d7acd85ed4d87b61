// Waits for a condition of the end-to-end script without a clock: runs the
// command, and runs it again each time the X server reports a change (a window
// mapped, unmapped, configured, renamed, focused, or drawn into: DAMAGE) or a
// file in one of the folders is written or moved in, until the command
// succeeds. Ends at once with a failure when the process it watches ends, since
// then the condition can never come; the deadline only guards against a
// condition that never comes while everything keeps running.
//
// Usage: e2e_wait <seconds> <pid or 0> [folder ...] -- <command> [args ...]
// Exits 0 when the command succeeded, 1 at the deadline, 3 when the process
// ended, 2 on bad use or when the display cannot be opened.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int damageEvent = 0;
int damageError = 0;
int damageRequest = 0; // the extension's major opcode

// A window can go between its event and the requests about it (a dialog
// closing): those requests fail, and nothing is lost by that. DAMAGE names
// the window a drawable, so a gone window is BadDrawable to its requests.
int IgnoreGoneWindows(Display *, XErrorEvent *error)
{
    const bool goneDrawable = error->error_code == BadDrawable && damageRequest != 0 &&
                              error->request_code == damageRequest;
    if (error->error_code != BadWindow && error->error_code != damageError + BadDamage &&
        !goneDrawable) {
        std::fprintf(stderr, "e2e_wait: X error %d\n", error->error_code);
        std::exit(2);
    }
    return 0;
}

// Everything that shows a change of window w, and of its children.
void WatchWindow(Display *display, Window w)
{
    XSelectInput(display, w,
                 StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask |
                     FocusChangeMask);
    XDamageCreate(display, w, XDamageReportNonEmpty);
}

// Takes the queued events; a window mapped from now on is watched too.
void Drain(Display *display)
{
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            WatchWindow(display, event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            // Report the next drawing too.
            XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent &>(event).damage, None,
                            None);
        }
    }
    XSync(display, False); // the watches and subtractions are in place
}

bool Succeeds(char **command)
{
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long long NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

} // namespace

int main(int argc, char **argv)
{
    int dash = 3;
    while (dash < argc && std::strcmp(argv[dash], "--") != 0) {
        ++dash;
    }
    if (argc < 5 || dash >= argc - 1) {
        std::fprintf(stderr, "usage: e2e_wait <seconds> <pid or 0> [folder ...] -- <command>\n");
        return 2;
    }
    const long long deadline = NowMs() + std::atoll(argv[1]) * 1000LL;
    const pid_t pid = static_cast<pid_t>(std::atol(argv[2]));

    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "e2e_wait: no display with DAMAGE\n");
        return 2;
    }
    int firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display, "DAMAGE", &damageRequest, &firstEvent, &firstError)) {
        damageRequest = 0;
    }
    XSetErrorHandler(IgnoreGoneWindows);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask | FocusChangeMask);
    Window top = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &top, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            WatchWindow(display, children[i]);
        }
        XFree(children);
    }

    const int files = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (int i = 3; i < dash; ++i) {
        inotify_add_watch(files, argv[i], IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE);
    }
    const int process = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (pid > 0 && process < 0) {
        std::fprintf(stderr, "e2e_wait: process %d is gone\n", static_cast<int>(pid));
        return 3;
    }

    for (;;) {
        Drain(display);
        // Whatever changes after this check comes as an event.
        if (Succeeds(argv + dash + 1)) {
            return 0;
        }
        if (XEventsQueued(display, QueuedAfterFlush) > 0) {
            continue;
        }
        std::vector<pollfd> fds{{ConnectionNumber(display), POLLIN, 0}, {files, POLLIN, 0}};
        if (process >= 0) {
            fds.push_back({process, POLLIN, 0});
        }
        const long long left = deadline - NowMs();
        if (left <= 0 || poll(fds.data(), fds.size(), static_cast<int>(left)) == 0) {
            return 1;
        }
        if (process >= 0 && fds[2].revents != 0) {
            std::fprintf(stderr, "e2e_wait: process %d ended\n", static_cast<int>(pid));
            return 3;
        }
        char buffer[4096];
        while (read(files, buffer, sizeof buffer) > 0) {
        }
    }
}
