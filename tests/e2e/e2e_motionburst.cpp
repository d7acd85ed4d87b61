// End to end on a real X server: a burst of pointer moves that reaches the
// editor faster than its event loop runs paints one cell for each move. The
// X11 platform plugin merges motion events that are already queued when it
// handles one, unless the editor asks it not to; offscreen merges nothing, so
// only a real server runs this path.
//
//   1. Start Xvfb and the editor binary on it (the build's vtme.ini: grid on,
//      black lines), and find the map on the screen by its grid lines.
//   2. Press the left button over cell (1, 1) and wait until it shows tile 0.
//   3. Stop the editor (SIGSTOP), send 45 moves to 45 cells two apart through
//      XTEST, and wait until the server has reported every one of them, so all
//      of them wait in the editor's socket; then let it go on (SIGCONT): it
//      reads the whole burst at once, as a busy editor would, and that is when
//      merging strikes. Load on the machine cannot change this, so the test
//      need not run alone.
//   4. The server reported each of the 45 positions (XInput 2 raw motion); the
//      cells of the press and of every reported position show tile 0 and no
//      other cell does (so no line is drawn between positions); after the
//      release every grid line is whole again.
//
// Nothing is timed: every wait is for an X event (the server's DAMAGE reports
// of the screen, its raw motion reports) and ends at once with a failure when
// the editor or the X server dies. Each wait has a generous deadline only as a
// guard against an event that never comes.
//
// Usage: e2e_motionburst <vtme binary>. Exits 77 (skipped) without Xvfb.

#include "xvfbserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Skip = 77;
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;
constexpr int Cell = 32;
constexpr int MapColumns = 26;
constexpr int MapRows = 19;

struct CellPos
{
    int column;
    int row;
};

std::vector<pid_t> children;

void StopChildren()
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        kill(*it, SIGTERM);
        kill(*it, SIGCONT); // a child stopped by the test would never see SIGTERM
        waitpid(*it, nullptr, 0);
    }
    children.clear();
}

[[noreturn]] void Fail(const std::string &why)
{
    std::printf("FAIL: %s\n", why.c_str());
    StopChildren();
    std::exit(1);
}

bool OnPath(const char *tool)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end - start);
        if (access((dir + "/" + tool).c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

pid_t Spawn(const std::vector<std::string> &argv, const std::function<void()> &inChild)
{
    const pid_t pid = fork();
    if (pid < 0) {
        Fail("fork failed");
    }
    if (pid == 0) {
        inChild();
        std::vector<char *> args;
        for (const std::string &a : argv) {
            args.push_back(const_cast<char *>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    children.push_back(pid);
    return pid;
}

// Children the test cannot go on without, watched through their pidfds.
struct Watched
{
    int pidfd;
    std::string what;
};
std::vector<Watched> watched;

void Watch(pid_t pid, const std::string &what)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        Fail("pidfd_open failed for " + what);
    }
    watched.push_back({fd, what});
}

// Waits until `ready` holds, checking it again each time `display` has brought
// events (which `handle` takes from the queue first). Fails as soon as a watched
// child ends, since then the event can never come; false when no event at all
// came for `seconds`.
bool WaitOn(Display *display, int seconds, const std::function<void(XEvent &)> &handle,
            const std::function<bool()> &ready)
{
    for (int guard = seconds * 1000;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        if (ready()) {
            return true;
        }
        // ready() talks to the server too, and the replies may have brought events.
        if (XEventsQueued(display, QueuedAfterFlush) > 0) {
            continue;
        }
        std::vector<pollfd> fds{{ConnectionNumber(display), POLLIN, 0}};
        for (const Watched &child : watched) {
            fds.push_back({child.pidfd, POLLIN, 0});
        }
        const int got = poll(fds.data(), fds.size(), guard);
        if (got == 0) {
            return false;
        }
        if (got < 0) {
            continue; // interrupted
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents != 0) {
                Fail(watched[i - 1].what + " ended while the test waited for it");
            }
        }
        if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) {
            Fail("the connection to the X server broke");
        }
    }
}

struct ImageFree
{
    void operator()(XImage *image) const { XDestroyImage(image); }
};

struct ScreenShot
{
    Display *display;
    std::unique_ptr<XImage, ImageFree> image;

    void grab()
    {
        image.reset(XGetImage(display, DefaultRootWindow(display), 0, 0, ScreenWidth, ScreenHeight,
                              AllPlanes, ZPixmap));
        if (!image) {
            Fail("cannot read the screen");
        }
    }
    unsigned long at(int x, int y) const { return XGetPixel(image.get(), x, y) & 0xFFFFFF; }
    bool black(int x, int y) const { return at(x, y) == 0; }
    // Tile 0 is brown ground (red over green); the new map's grass is green.
    bool ground(int x, int y) const
    {
        const unsigned long c = at(x, y);
        return ((c >> 16) & 0xFF) > ((c >> 8) & 0xFF);
    }
};

// The map's pixel (0, 0) on the screen: the grid line at y = 32 is the first
// long black run from the top, starting at the map's left edge.
bool FindMap(ScreenShot &screen, int *ox, int *oy)
{
    screen.grab();
    for (int y = 0; y < ScreenHeight; ++y) {
        int run = 0;
        for (int x = 0; x < ScreenWidth; ++x) {
            run = screen.black(x, y) ? run + 1 : 0;
            if (run == 600) {
                const int left = x - run + 1;
                // The vertical line at x = 32 crosses it; x = 31 is a tile pixel.
                if (y - Cell < 0 || !screen.black(left + Cell, y - 10) ||
                    screen.black(left + Cell - 1, y - 10)) {
                    break;
                }
                *ox = left;
                *oy = y - Cell;
                return true;
            }
        }
    }
    return false;
}

int damageError = 0;
int damageRequest = 0; // the extension's major opcode

// A window of the editor can go between its event and the requests about it:
// those requests fail, and nothing is lost by that.
int IgnoreGoneWindows(Display *, XErrorEvent *error)
{
    // DAMAGE names the window a drawable: a gone window is BadDrawable to it.
    const bool goneDrawable = error->error_code == BadDrawable && damageRequest != 0 &&
                              error->request_code == damageRequest;
    if (error->error_code != BadWindow && error->error_code != damageError + BadDamage &&
        !goneDrawable) {
        Fail("X error " + std::to_string(error->error_code));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_motionburst <vtme binary>\n");
        return 2;
    }
    if (!OnPath("Xvfb")) {
        std::printf("SKIP: Xvfb is not installed (apt-get install xvfb)\n");
        return Skip;
    }
    signal(SIGPIPE, SIG_IGN);

    // --- X server on a free display, chosen by the server itself ---------
    vtme::test::XvfbServer xvfb(ScreenWidth, ScreenHeight);
    if (!xvfb.valid()) {
        Fail(xvfb.why());
    }
    // Ended with the other children, also on the way out through Fail.
    const pid_t server = xvfb.release();
    children.push_back(server);
    Watch(server, "Xvfb");
    const std::string name = xvfb.display();
    Display *display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        Fail("cannot open display " + name);
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        Fail("the X server has no XTEST");
    }
    // Every change of a window the editor maps comes as a DAMAGE report (drawing
    // into a window does not damage the root); each wait for the picture looks
    // again after each report. Without a window manager the editor's windows
    // are children of the root, and their mapping is reported there.
    int damageEvent = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        Fail("the X server has no DAMAGE");
    }
    int firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display, "DAMAGE", &damageRequest, &firstEvent, &firstError)) {
        damageRequest = 0;
    }
    XSetErrorHandler(IgnoreGoneWindows);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const auto onDamage = [&](XEvent &e) {
        if (e.type == MapNotify) {
            XDamageCreate(display, e.xmap.window, XDamageReportNonEmpty);
        } else if (e.type == damageEvent + XDamageNotify) {
            // Report the next change too.
            XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent &>(e).damage, None, None);
        }
    };

    // --- The editor --------------------------------------------------------
    const pid_t editor = Spawn({argv[1]}, [&] {
        setenv("DISPLAY", name.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("QT_SCALE_FACTOR");
        // Assistive technology off, whatever the desktop running the test
        // has: no session bus to find an AT-SPI bus on (and none launched),
        // settings in memory.
        for (const char *name :
             {"AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"}) {
            unsetenv(name);
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
    });
    Watch(editor, "the editor");
    ScreenShot screen{display, nullptr};
    int ox = 0, oy = 0;
    if (!WaitOn(display, 60, onDamage, [&] { return FindMap(screen, &ox, &oy); })) {
        Fail("the map did not appear on the screen");
    }
    // The window may show only part of the map: its cells whole on the screen,
    // measured along the grid lines at x = 32 and y = 32.
    int shownWidth = 0, shownHeight = 0;
    while (ox + shownWidth < ScreenWidth && screen.black(ox + shownWidth, oy + Cell)) {
        ++shownWidth;
    }
    while (oy + shownHeight < ScreenHeight && screen.black(ox + Cell, oy + shownHeight)) {
        ++shownHeight;
    }
    const int shownColumns = std::min(MapColumns, shownWidth / Cell);
    const int shownRows = std::min(MapRows, shownHeight / Cell);
    if (shownColumns < 18 || shownRows < 12) { // the path below reaches cell (17, 11)
        Fail("the window shows only " + std::to_string(shownColumns) + " x " +
             std::to_string(shownRows) + " cells of the map");
    }

    const auto centre = [&](CellPos c) {
        return std::pair{ox + c.column * Cell + 16, oy + c.row * Cell + 16};
    };
    const auto painted = [&](CellPos c) {
        const auto [x, y] = centre(c);
        return screen.ground(x, y);
    };
    const auto move = [&](CellPos c) {
        const auto [x, y] = centre(c);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    };
    // Every pixel of the grid lines over the cells shown is black.
    const auto gridWhole = [&] {
        for (int y = 0; y < shownRows * Cell; ++y) {
            for (int x = Cell; x < shownColumns * Cell; x += Cell) {
                if (!screen.black(ox + x, oy + y)) {
                    return false;
                }
            }
        }
        for (int y = Cell; y < shownRows * Cell; y += Cell) {
            for (int x = 0; x < shownColumns * Cell; ++x) {
                if (!screen.black(ox + x, oy + y)) {
                    return false;
                }
            }
        }
        return true;
    };

    // The positions the server reports, from its raw motion events: the
    // editor's drag holds the pointer, so no other client sees the moves
    // themselves. XTEST's absolute moves carry the screen position as the
    // first two axes.
    Display *watcher = XOpenDisplay(name.c_str());
    int opcode = 0, xiMajor = 2, xiMinor = 2; // 2.1 and later: raw events during grabs too
    if (watcher == nullptr ||
        !XQueryExtension(watcher, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(watcher, &xiMajor, &xiMinor) != Success) {
        Fail("the X server has no XInput 2");
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask rawMask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
    XISelectEvents(watcher, DefaultRootWindow(watcher), &rawMask, 1);
    XSync(watcher, False);
    std::vector<CellPos> reported;
    const auto onRaw = [&](XEvent &next) {
        XGenericEventCookie *cookie = &next.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != opcode ||
            cookie->evtype != XI_RawMotion || !XGetEventData(watcher, cookie)) {
            return;
        }
        const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
        if (raw->valuators.mask_len < 1 || !XIMaskIsSet(raw->valuators.mask, 0) ||
            !XIMaskIsSet(raw->valuators.mask, 1)) {
            Fail("a raw motion event without both axes");
        }
        const int x = static_cast<int>(raw->valuators.values[0]) - ox;
        const int y = static_cast<int>(raw->valuators.values[1]) - oy;
        reported.push_back({x / Cell, y / Cell});
        XFreeEventData(watcher, cookie);
    };

    // --- Press, then the burst into a stopped editor -----------------------
    const CellPos first{1, 1};
    move(first);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    if (!WaitOn(display, 30, onDamage, [&] { return screen.grab(), painted(first); })) {
        Fail("the press did not paint its cell");
    }
    // The press's own move, reported before the press went out.
    XSync(watcher, False);
    WaitOn(watcher, 0, onRaw, [] { return true; });
    reported.clear();

    // Snake over every other row and column from row 3: each move two cells
    // from the one before, so a line drawn between them would paint the cell
    // in between.
    std::vector<CellPos> path;
    for (int row = 3; row <= 11; row += 2) {
        for (int i = 0; i < 9; ++i) {
            const int column = 1 + 2 * i;
            path.push_back({(row / 2) % 2 == 1 ? column : 18 - column, row});
        }
    }
    int status = 0;
    if (kill(editor, SIGSTOP) != 0 || waitpid(editor, &status, WUNTRACED) != editor ||
        !WIFSTOPPED(status)) {
        Fail("the editor could not be stopped");
    }
    // Requests the editor sent before it stopped are handled before the burst.
    XSync(display, False);
    for (const CellPos c : path) {
        move(c);
    }
    // The server handles the moves in order and reports each to the watcher as
    // it delivers it to the editor's grab; the editor's events go out before the
    // reply of a round trip made after them. So once every move is reported and
    // one more round trip is done, the whole burst waits in the editor's socket.
    XSync(display, False);
    if (!WaitOn(watcher, 30, onRaw, [&] { return reported.size() >= path.size(); })) {
        Fail("the server reported " + std::to_string(reported.size()) + " of " +
             std::to_string(path.size()) + " moves");
    }
    XSync(display, False);
    kill(editor, SIGCONT);
    if (!WaitOn(display, 30, onDamage, [&] { return screen.grab(), painted(path.back()); })) {
        Fail("the last move of the burst did not paint its cell");
    }

    // --- One painted cell for each reported position, nothing else ---------
    XSync(watcher, False);
    WaitOn(watcher, 0, onRaw, [] { return true; });
    if (reported.size() != path.size()) {
        Fail("the server reported " + std::to_string(reported.size()) + " of " +
             std::to_string(path.size()) + " moves");
    }
    for (size_t i = 0; i < path.size(); ++i) {
        if (reported[i].column != path[i].column || reported[i].row != path[i].row) {
            Fail("move " + std::to_string(i) + " was reported in another cell");
        }
    }
    const auto checkPainted = [&](const char *when) {
        int missing = 0, extra = 0;
        for (int row = 0; row < shownRows; ++row) {
            for (int column = 0; column < shownColumns; ++column) {
                const CellPos c{column, row};
                const bool wanted = (column == first.column && row == first.row) ||
                                    std::any_of(reported.begin(), reported.end(), [&](CellPos p) {
                                        return p.column == column && p.row == row;
                                    });
                if (wanted == painted(c)) {
                    continue;
                }
                std::printf("%s: cell %d,%d %s\n", when, column, row,
                            wanted ? "not painted" : "painted off the path");
                ++(wanted ? missing : extra);
            }
        }
        if (missing > 0) {
            Fail(std::string(when) + ": " + std::to_string(missing) + " of " +
                 std::to_string(reported.size()) +
                 " reported positions left unpainted: the editor merged moves");
        }
        if (extra > 0) {
            Fail(std::string(when) + ": " + std::to_string(extra) +
                 " cells painted that no position lies in");
        }
    };
    screen.grab();
    checkPainted("before the release");

    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    // While the button is down the painted cells cover their grid lines.
    if (gridWhole()) {
        Fail("the grid lines were whole before the release: their return shows nothing");
    }
    if (!WaitOn(display, 30, onDamage, [&] { return screen.grab(), gridWhole(); })) {
        Fail("the grid lines did not come back after the release");
    }
    checkPainted("after the release");
    std::printf("PASS: %zu moves reported, one cell painted for each\n", reported.size());
    XCloseDisplay(watcher);
    XCloseDisplay(display);
    StopChildren();
    return 0;
}
