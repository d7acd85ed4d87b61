// End to end on a real X server: a quick burst of pointer moves, sent through
// XTEST during a left drag, paints one cell for each move reported. The X11
// platform plugin would merge moves that queue up behind a busy event loop
// unless the editor asks it not to; offscreen merges nothing, so only a real
// server runs this path.
//
//   1. Start Xvfb and the editor binary on it (the build's vtme.ini: grid on,
//      black lines), and find the map on the screen by its grid lines.
//   2. Press the left button over cell (1, 1) and wait until it shows tile 0.
//   3. Send 45 moves to 45 other cells, 3 ms apart; wait until the last one
//      is painted (events are handled in order), then release.
//   4. As many cells of the path show tile 0 as the server reported moves
//      (its raw motion events; a loaded server merges a few itself), and the
//      cells beside the path do not.
//
// Usage: e2e_motionburst <vtme binary>. Exits 77 (skipped) without Xvfb.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Skip = 77;
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;
constexpr int Cell = 32;

struct CellPos
{
    int column;
    int row;
};

std::vector<pid_t> children;

void stopChildren()
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        kill(*it, SIGTERM);
        waitpid(*it, nullptr, 0);
    }
    children.clear();
}

[[noreturn]] void fail(const std::string &why)
{
    std::printf("FAIL: %s\n", why.c_str());
    stopChildren();
    std::exit(1);
}

bool onPath(const char *tool)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end - start);
        if (access((dir + "/" + tool).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

pid_t spawn(const std::vector<std::string> &argv, const std::function<void()> &inChild)
{
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        inChild();
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    children.push_back(pid);
    return pid;
}

// Polls `ready` every 20 ms for up to `seconds`.
bool waitFor(double seconds, const std::function<bool()> &ready)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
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
        if (!image)
            fail("cannot read the screen");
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
bool findMap(ScreenShot &screen, int *ox, int *oy)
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
                    screen.black(left + Cell - 1, y - 10))
                    break;
                *ox = left;
                *oy = y - Cell;
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_motionburst <vtme binary>\n");
        return 2;
    }
    if (!onPath("Xvfb")) {
        std::printf("SKIP: Xvfb is not installed (apt-get install xvfb)\n");
        return Skip;
    }
    signal(SIGPIPE, SIG_IGN);

    // --- X server on a free display, chosen by the server itself ---------
    int displayPipe[2];
    if (pipe(displayPipe) != 0)
        fail("pipe failed");
    spawn({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0",
           std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24", "-nolisten",
           "tcp"},
          [&] {
              close(displayPipe[0]);
              const int null = open("/dev/null", O_WRONLY);
              dup2(null, 2);
          });
    close(displayPipe[1]);
    std::string number;
    pollfd readable{displayPipe[0], POLLIN, 0};
    while (poll(&readable, 1, 10000) > 0) {
        char c = 0;
        if (read(displayPipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(displayPipe[0]);
    if (number.empty())
        fail("Xvfb did not start");
    const std::string name = ":" + number;
    Display *display = XOpenDisplay(name.c_str());
    if (display == nullptr)
        fail("cannot open display " + name);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        fail("the X server has no XTEST");

    // --- The editor --------------------------------------------------------
    spawn({argv[1]}, [&] {
        setenv("DISPLAY", name.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("QT_SCALE_FACTOR");
    });
    ScreenShot screen{display, nullptr};
    int ox = 0, oy = 0;
    if (!waitFor(30, [&] { return findMap(screen, &ox, &oy); }))
        fail("the map did not appear on the screen");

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

    // The server's raw motion events, one for each move it reports (it merges
    // a few itself when it falls behind): the editor's drag holds the pointer,
    // so no other client sees the moves themselves.
    Display *watcher = XOpenDisplay(name.c_str());
    int opcode = 0, xiMajor = 2, xiMinor = 2; // 2.1 and later: raw events during grabs too
    if (watcher == nullptr ||
        !XQueryExtension(watcher, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(watcher, &xiMajor, &xiMinor) != Success)
        fail("the X server has no XInput 2");
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask rawMask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
    XISelectEvents(watcher, DefaultRootWindow(watcher), &rawMask, 1);
    XSync(watcher, False);
    const auto drainRaw = [&] {
        int count = 0;
        XSync(watcher, False);
        while (XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
            if (event.xcookie.type == GenericEvent && event.xcookie.extension == opcode &&
                event.xcookie.evtype == XI_RawMotion)
                ++count;
        }
        return count;
    };

    // --- Press, then the burst ---------------------------------------------
    const CellPos first{1, 1};
    move(first);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    if (!waitFor(10, [&] { return screen.grab(), painted(first); }))
        fail("the press did not paint its cell");

    drainRaw(); // the press's own move
    std::vector<CellPos> path;
    for (int column = 2; column <= 20; ++column)
        path.push_back({column, 1});
    for (int column = 1; column <= 20; ++column)
        path.push_back({column, 2});
    for (int column = 1; column <= 6; ++column)
        path.push_back({column, 3});
    // Each move gets a round trip and a moment of its own: the server merges
    // moves that are still in its own input queue, and so does the editor's
    // connection when they arrive there in one block, whatever the toolkit is
    // told. Spaced like this, every move is reported to the editor.
    for (const CellPos c : path) {
        move(c);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    if (!waitFor(10, [&] { return screen.grab(), painted(path.back()); }))
        fail("the last move of the burst did not paint its cell");
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);

    // --- One cell for each move reported, none beside the path -------------
    // Every move goes to a cell of its own: each one reported paints one.
    const int reported = drainRaw();
    if (reported < static_cast<int>(path.size()) / 2)
        fail("the server reported only " + std::to_string(reported) + " of " +
             std::to_string(path.size()) + " moves");
    screen.grab();
    if (!painted(first))
        fail("the press's cell lost its tile");
    int paintedOnPath = 0;
    for (const CellPos c : path) {
        if (painted(c))
            ++paintedOnPath;
        else
            std::printf("cell %d,%d not painted\n", c.column, c.row);
    }
    for (const CellPos c : {CellPos{0, 1}, CellPos{21, 1}, CellPos{7, 3}, CellPos{1, 4}}) {
        if (painted(c))
            fail("cell " + std::to_string(c.column) + "," + std::to_string(c.row) +
                 " beside the path was painted");
    }
    if (paintedOnPath < reported)
        fail(std::to_string(reported) + " moves reported, " + std::to_string(paintedOnPath) +
             " cells painted: the editor merged moves");
    std::printf("PASS: %d of %zu moves reported, %d cells painted\n", reported, path.size(),
                paintedOnPath);
    XCloseDisplay(watcher);
    XCloseDisplay(display);
    stopChildren();
    return 0;
}
