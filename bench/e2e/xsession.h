#pragma once

#include "child.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vtme::bench {

using Clock = std::chrono::steady_clock;

// The pixels of a rectangle of a window, for telling whether they changed.
using Pixels = std::vector<char>;

// A connection to the server that sends input through XTEST and watches the
// windows' drawing through DAMAGE: the server reports every rectangle drawn
// into a watched window as it draws it.
class XSession
{
public:
    explicit XSession(const std::string &display);
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    Display *display() const { return mDisplay; }
    void watch(Window window);
    // A window's origin in screen coordinates.
    XPoint origin(Window window);

    void moveTo(int x, int y);
    void button(bool press);
    void key(KeySym key, bool press);
    void type(const std::string &text); // lower-case letters, digits, '.'
    void focus(Window window);

    // Waits until no watched window has drawn for quietMs (at most 5 s).
    void settle(int quietMs = 25);
    // Waits until a window other than the watched ones is mapped, answers it
    // (and watches it).
    Window waitForNewWindow(int timeoutMs);

    Pixels pixels(Window window, const XRectangle &rect);

    // Runs input and answers the time from just before it until window has
    // drawn the whole of target, and, when before is given, target no longer
    // shows before (drawings that leave it as it was do not count).
    double timeToPixels(Window window, const XRectangle &target, const std::function<void()> &input,
                        const Pixels *before);
    // The same for several targets: until every one is drawn whole and, when
    // before is given (one entry per target), no longer shows its entry.
    double timeToPixels(Window window, const std::vector<XRectangle> &targets,
                        const std::function<void()> &input, const std::vector<Pixels> *before);

private:
    struct Drawn
    {
        Window window;
        XRectangle rect;
        Clock::time_point when;
    };
    // The next drawing in a watched window, or nothing after timeoutMs.
    std::optional<Drawn> nextDrawing(int timeoutMs);

    Display *mDisplay = nullptr;
    int mDamageEvent = 0;
    std::map<Window, unsigned long> mDamages;
};

} // namespace vtme::bench
