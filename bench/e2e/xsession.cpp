/*
 * Drives other programs' windows on an X server and measures how long they take to redraw after an
 * input. Input calls queue fake events and flush them at once; a watched window's drawing comes
 * back as damage events, which nextDrawing() reads and stamps and which settle() and
 * timeToPixels() consume. A window has to be passed to watch() before its drawing can be timed.
 * All waiting shares one event queue, and each wait drops the events it does not look for.
 */
#include "xsession.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vtme::bench {

namespace {

// With VTME_E2E_TRACE set, each drawing seen while timing is printed.
const bool Trace = std::getenv("VTME_E2E_TRACE") != nullptr;

} // namespace

XSession::XSession(const std::string &display)
{
    mDisplay = XOpenDisplay(display.c_str());
    if (mDisplay == nullptr) {
        throw std::runtime_error("cannot open display " + display);
    }
    int major = 0, minor = 0, eventBase = 0, errorBase = 0;
    if (!XTestQueryExtension(mDisplay, &eventBase, &errorBase, &major, &minor)) {
        throw std::runtime_error("the X server has no XTEST");
    }
    // The server assigns extension event codes at run time, so the base stored in mDamageEvent is
    // what nextDrawing() needs to recognize a damage event.
    if (!XDamageQueryExtension(mDisplay, &mDamageEvent, &errorBase)) {
        throw std::runtime_error("the X server has no DAMAGE");
    }
    // Asks for events about the root window's children; without it no MapNotify would reach
    // waitForNewWindow().
    XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureNotifyMask);
    XSync(mDisplay, False);
}

XSession::~XSession()
{
    XCloseDisplay(mDisplay);
}

void XSession::watch(Window window)
{
    // One damage object per window: a second would report each drawing twice. Raw rectangles
    // arrive for every drawing without the damage having to be subtracted first, and XSync returns
    // only once the server has set this up.
    if (mDamages.count(window) == 0) {
        mDamages[window] = XDamageCreate(mDisplay, window, XDamageReportRawRectangles);
        XSync(mDisplay, False);
    }
}

XPoint XSession::origin(Window window)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child);
    return {short(x), short(y)};
}

void XSession::moveTo(int x, int y)
{
    // Screen -1 means the one the pointer is on. The last argument is a delay, and CurrentTime is
    // 0, so the event happens at once. XFlush sends it without waiting for an answer.
    XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
    XFlush(mDisplay);
}

void XSession::button(bool press)
{
    XTestFakeButtonEvent(mDisplay, 1, press, CurrentTime);
    XFlush(mDisplay);
}

void XSession::key(KeySym key, bool press)
{
    XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, key), press, CurrentTime);
    XFlush(mDisplay);
}

void XSession::type(const std::string &text)
{
    for (const char c : text) {
        // The keysym of '.' is named "period", so XStringToKeysym cannot find it by the character
        // itself. No modifier is pressed, hence the limit to characters that need none.
        const KeySym sym = c == '.' ? XK_period : XStringToKeysym(std::string(1, c).c_str());
        key(sym, true);
        key(sym, false);
    }
}

void XSession::focus(Window window)
{
    XSetInputFocus(mDisplay, window, RevertToPointerRoot, CurrentTime);
    XFlush(mDisplay);
}

std::optional<XSession::Drawn> XSession::nextDrawing(int timeoutMs)
{
    // A fixed deadline, so that events of other kinds do not prolong the wait. The time in Drawn
    // is when the event is read here, not when the server drew.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (XPending(mDisplay) > 0) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            if (event.type == mDamageEvent + XDamageNotify) {
                const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
                return Drawn{damage.drawable, damage.area, Clock::now()};
            }
        }
        // Whole milliseconds, rounded down: with less than 1 ms left this is 0 and the wait ends.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return std::nullopt;
        }
        pollfd fd{ConnectionNumber(mDisplay), POLLIN, 0};
        poll(&fd, 1, int(left));
        ThrowIfStopped();
    }
}

void XSession::settle(int quietMs)
{
    // Each drawing starts the quiet time anew: with quietMs 25 and drawings after 10 and 30 ms,
    // this returns at about 55 ms. The limit ends it for a window that never stops drawing.
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (nextDrawing(quietMs) && Clock::now() < limit) {
    }
}

Window XSession::waitForNewWindow(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        while (XPending(mDisplay) > 0) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            // Override-redirect windows, such as menus and tool tips, are passed over. Damage
            // events read in this loop are lost to later timing.
            if (event.type == MapNotify && !event.xmap.override_redirect &&
                mDamages.count(event.xmap.window) == 0) {
                watch(event.xmap.window);
                return event.xmap.window;
            }
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                return event.xmap.window; // watched already: the same dialog again
            }
        }
        pollfd fd{ConnectionNumber(mDisplay), POLLIN, 0};
        // Waits in short steps, so the deadline is checked again at least about every 50 ms.
        poll(&fd, 1, 50);
        ThrowIfStopped();
    }
    throw std::runtime_error("no new window was mapped in time");
}

Pixels XSession::pixels(Window window, const XRectangle &rect)
{
    XImage *image =
        XGetImage(mDisplay, window, rect.x, rect.y, rect.width, rect.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("XGetImage failed");
    }
    // Copied row by row as the server sent it, at 32 bits a pixel 4096 bytes for a 32 x 32
    // rectangle. The copy has to come before XDestroyImage, which frees the data too.
    Pixels bytes(image->data, image->data + size_t(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
}

double XSession::timeToPixels(Window window, const XRectangle &target,
                              const std::function<void()> &input, const Pixels *before)
{
    if (before == nullptr) {
        return timeToPixels(window, std::vector<XRectangle>{target}, input, nullptr);
    }
    const std::vector<Pixels> befores{*before};
    return timeToPixels(window, std::vector<XRectangle>{target}, input, &befores);
}

double XSession::timeToPixels(Window window, const std::vector<XRectangle> &targets,
                              const std::function<void()> &input, const std::vector<Pixels> *before)
{
    // Per target: the region drawn since it last showed its old picture, and
    // whether it is done (drawn whole, and changed when before is given).
    std::vector<Region> drawn;
    for (size_t i = 0; i < targets.size(); ++i) {
        drawn.push_back(XCreateRegion());
    }
    std::vector<bool> done(targets.size(), false);
    // Frees the regions on return and on a throw alike. It refers to the vector itself, so it also
    // sees regions replaced in the loop below.
    struct Regions
    {
        std::vector<Region> &all;
        ~Regions()
        {
            for (Region region : all) {
                XDestroyRegion(region);
            }
        }
    } cleanup{drawn};
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(5);
    input();
    for (;;) {
        // The deadline counts from the start, but each wait may take 5 s: a last drawing at 4.9 s
        // that does not finish the job delays the error to about 9.9 s.
        const std::optional<Drawn> next = nextDrawing(5000);
        if (!next || next->when > deadline) {
            throw std::runtime_error("the window did not draw what the input should change");
        }
        if (Trace) {
            std::fprintf(stderr, "  +%.3f ms window %lx rect %d,%d %ux%u\n",
                         std::chrono::duration<double, std::milli>(next->when - start).count(),
                         next->window, next->rect.x, next->rect.y, next->rect.width,
                         next->rect.height);
        }
        if (next->window != window) {
            continue;
        }
        // Set anew for each drawing: it stays true only if every target is done by now.
        bool all = true;
        for (size_t i = 0; i < targets.size(); ++i) {
            if (done[i]) {
                continue;
            }
            const XRectangle &target = targets[i];
            XRectangle rect = next->rect;
            // Partial drawings add up: for a 32 x 32 target, a first drawing of its upper 16 rows
            // gives RectanglePart, and one of the lower 16 then gives RectangleIn.
            XUnionRectWithRegion(&rect, drawn[i], drawn[i]);
            if (XRectInRegion(drawn[i], target.x, target.y, target.width, target.height) !=
                RectangleIn) {
                all = false;
                continue;
            }
            if (before != nullptr && pixels(window, target) == (*before)[i]) {
                // Drawn over with the old picture (an exposure, say): keep waiting.
                XDestroyRegion(drawn[i]);
                // An empty region makes the target wait until it has been drawn whole again,
                // before its pixels are compared once more.
                drawn[i] = XCreateRegion();
                all = false;
                continue;
            }
            done[i] = true;
        }
        if (all) {
            // The time was taken before pixels() ran, so the comparison that confirms the last
            // drawing is not counted.
            return std::chrono::duration<double, std::milli>(next->when - start).count();
        }
    }
}

} // namespace vtme::bench
