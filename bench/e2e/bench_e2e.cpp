// What the user waits for: from an input on a real X server to the changed
// pixels on the screen, for the editor beside a bare Qt window that takes the
// same input and does the least it needs (e2e_floor.cpp; FloorNotes below):
//
//   painting move   a left press on one cell, then the timed move to another;
//                   done when that cell is drawn in its new tile and the
//                   status text shows the new cell (the two come in one frame);
//                   beside a floor that also sets a status label, and a
//                   bare-square floor that sets none
//   Refresh click   the timed release on tbbRefresh; done when the whole
//                   visible surface is drawn again
//   Grid click      the timed release on tbbGrid; done when the whole visible
//                   surface is drawn and differs from before
//   Open            tbbOpen clicked, the remembered name in the dialog, the
//                   timed Return that confirms it; done when the whole visible
//                   surface is drawn and shows the file (which alternates
//                   between two maps)
//
// The editor is the built vtme itself, as it ships, with e2e_report.cpp loaded
// into it to tell where its controls are. Both programs run at once, side by
// side, on an Xvfb of this benchmark's own; input goes in
// through XTEST, and DAMAGE reports each rectangle the server draws into their
// windows, so the time ends when the pixels are on the screen. The samples of
// the editor and of its floors take turns, the first of each round moving on
// by one, so that a busy moment of the machine touches all alike; the closing
// table prints the medians beside each other. Exit status 1 when a ratio is
// over its limit.
//
// Usage: bench_e2e [samples per figure, at least 50; default 140, about as many
// as the painting move has cells on the screen: the medians of a busy machine
// move less with more samples]. With
// VTME_E2E_TRACE set in the environment it prints every sample and every
// rectangle drawn while a sample is timed, for finding where time goes.
#include "floortable.h"
#include "map/mapfile.h"
#include "map/mapgrid.h"
#include "xsession.h"
#include "xvfbserver.h"

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vtme;
using namespace vtme::bench;

namespace {

constexpr double Limit = 1.3;
constexpr double RedrawLimit = 1.2;       // Refresh and Grid: one full redraw each
constexpr double OpenLimit = 1.2;         // the dialog is Qt's on both sides
constexpr double LabelledMoveLimit = 1.0; // the move beside a floor that sets a label too
constexpr int Warmup = 3;                 // first samples of each figure, not counted
constexpr int ScreenWidth = 2600;
constexpr int ScreenHeight = 1200;
constexpr int StartTimeoutMs = 30000;

// What each floor does, printed with the figures.
constexpr const char *FloorNotes =
    R"(the bare window takes the same input on the same kind of control:
  painting move  one 32 x 32 square copied and repainted, a status label as
                 wide as the editor's status panel set (every move sets it);
                 the bare-square floor copies and repaints the square alone
  Refresh click  a real QToolButton (auto-raised, 23 x 24 icon), then one full
                 update: Qt repaints and flushes the button before any click
                 handler runs, so that is part of what the input needs
  Grid click     the same button, checkable as the editor's latches, then the
                 other prepared picture and one full update
  Open           a real QFileDialog made with the editor's options, shown by a
                 QToolButton click; Return confirms the offered name, then the
                 file is read whole and one full update: the dialog's accepting,
                 focus change and hiding come with the input whoever shows it
)";

struct Target
{
    std::unique_ptr<Child> process;
    Window window = 0;
    XPoint origin{};
    std::map<std::string, XRectangle> rects;
    std::vector<long long> dialog; // how its open dialog is made (reportDialog)
    bool typed = false;            // the name has been typed into that dialog once

    XRectangle rect(const std::string &name) const
    {
        const auto it = rects.find(name);
        if (it == rects.end()) {
            throw std::runtime_error("probe did not report " + name);
        }
        return it->second;
    }
    // The centre of a reported rectangle, in screen coordinates.
    XPoint centre(const std::string &name) const
    {
        const XRectangle r = rect(name);
        return {short(origin.x + r.x + r.width / 2), short(origin.y + r.y + r.height / 2)};
    }
    // Cell c, r of the surface, in window coordinates.
    XRectangle cell(int c, int r) const
    {
        const XRectangle s = rect("imgWork");
        return {short(s.x + CellToPixel(c)), short(s.y + CellToPixel(r)), TileSize, TileSize};
    }
};

void Attach(Target &target, XSession &x)
{
    const auto report = ReadReport(*target.process, StartTimeoutMs);
    for (const auto &[name, n] : report) {
        if (name == "window" && n.size() == 1) {
            target.window = Window(n[0]);
        } else if (name == "dialog") {
            target.dialog = n;
        } else if (n.size() == 4) {
            target.rects[name] = {short(n[0]), short(n[1]), (unsigned short)(n[2]),
                                  (unsigned short)(n[3])};
        }
    }
    if (target.window == 0) {
        throw std::runtime_error("probe did not report its window");
    }
    x.watch(target.window);
    target.origin = x.origin(target.window);
}

// One figure: samples of the editor and of each of its floors (sides[0] is
// the editor), in rounds whose first side moves on by one each round, so
// that a busy moment of the machine touches all alike.
struct Figure
{
    std::string name;
    std::vector<std::vector<double>> samples; // per side
    std::vector<double> first;                // per side, the first (a warm-up)
};

Figure Measure(const std::string &name, int samples, const std::vector<Target *> &sides,
               const std::function<double(Target &, bool isEditor, int sample)> &one)
{
    Figure figure{name, std::vector<std::vector<double>>(sides.size()),
                  std::vector<double>(sides.size())};
    const size_t n = sides.size();
    for (int i = 0; i < Warmup + samples; ++i) {
        for (size_t k = 0; k < n; ++k) {
            const size_t side = (size_t(i) + k) % n;
            const bool isEditor = side == 0;
            const double ms = one(*sides[side], isEditor, i);
            if (std::getenv("VTME_E2E_TRACE") != nullptr) {
                std::fprintf(stderr, "%s %s %d: %.3f ms\n", name.c_str(),
                             isEditor ? "editor" : "floor", i, ms);
            }
            if (i == 0) {
                figure.first[side] = ms;
            }
            if (i >= Warmup) {
                figure.samples[side].push_back(ms);
            }
        }
    }
    return figure;
}

// A left click at a point, each step drawn before the next.
void Click(XSession &x, XPoint at)
{
    x.moveTo(at.x, at.y);
    x.settle();
    x.button(true);
    x.settle();
    x.button(false);
}

// Rewrites the file in place: a new file renamed over it would make the file
// dialog, which watches the folder, read the folder again in the middle of a
// sample.
void WriteMap(const std::string &path, int32_t tile)
{
    MapGrid grid;
    grid.FillMap(tile);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << FormatMap(grid);
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

int Run(int samples)
{
    const std::filesystem::path scratch = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vtme-bench-e2e.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return std::filesystem::path(pattern);
    }();
    struct Cleanup
    {
        std::filesystem::path folder;
        ~Cleanup() { std::filesystem::remove_all(folder); }
    } cleanup{scratch};
    std::filesystem::create_directories(scratch / "runtime");
    std::filesystem::permissions(scratch / "runtime", std::filesystem::perms::owner_all);
    // Each program starts in a folder of its own, where its open dialog
    // starts too, holding just its map: the two dialogs list alike, and
    // neither sees the other's file change.
    const std::string mapName = "e2e.map";
    std::filesystem::create_directories(scratch / "editor");
    std::filesystem::create_directories(scratch / "floor");
    const std::string mapPath = (scratch / "editor" / mapName).string();
    const std::string floorMapPath = (scratch / "floor" / mapName).string();
    WriteMap(mapPath, 2);
    WriteMap(floorMapPath, 2);

    const test::XvfbServer server(ScreenWidth, ScreenHeight);
    ThrowIfStopped();
    if (!server.valid()) {
        throw std::runtime_error(server.why());
    }
    XSession x(server.display());
    const std::vector<std::string> environment{
        "DISPLAY=" + server.display(),
        "QT_QPA_PLATFORM=xcb",
        "WAYLAND_DISPLAY=",
        "QT_SCALE_FACTOR=",
        "QT_SCREEN_SCALE_FACTORS=",
        "HOME=" + scratch.string(),
        "XDG_CONFIG_HOME=" + (scratch / "config").string(),
        "XDG_RUNTIME_DIR=" + (scratch / "runtime").string(),
    };

    Target editor, floor, bare;
    std::vector<std::string> editorEnvironment = environment;
    editorEnvironment.push_back("LD_PRELOAD=" VTME_E2E_REPORT);
    editor.process =
        std::make_unique<Child>(VTME_E2E_EDITOR, std::vector<std::string>{}, editorEnvironment,
                                (scratch / "editor").string(), true);
    Attach(editor, x);
    const XRectangle surface = editor.rect("imgWork");
    const XRectangle status = editor.rect("stbMainPanel1");
    floor.process = std::make_unique<Child>(
        VTME_E2E_FLOOR,
        std::vector<std::string>{std::to_string(surface.width), std::to_string(surface.height),
                                 floorMapPath, std::to_string(status.width), "0"},
        environment, (scratch / "floor").string(), true);
    Attach(floor, x);
    // The bare-square floor: the same window without a status label, right
    // of the editor (which the desktop centres), so that no window hides
    // another's pixels.
    XWindowAttributes editorWindow{};
    XGetWindowAttributes(x.display(), editor.window, &editorWindow);
    const int bareLeft = x.origin(editor.window).x + editorWindow.width + 16;
    if (bareLeft + surface.width > ScreenWidth) {
        throw std::runtime_error("no room on the screen for the bare-square floor");
    }
    bare.process = std::make_unique<Child>(
        VTME_E2E_FLOOR,
        std::vector<std::string>{std::to_string(surface.width), std::to_string(surface.height),
                                 floorMapPath, "0", std::to_string(bareLeft)},
        environment, (scratch / "floor").string(), true);
    Attach(bare, x);
    x.settle();
    if (editor.rect("imgWork").width != floor.rect("imgWork").width ||
        editor.rect("imgWork").height != floor.rect("imgWork").height) {
        throw std::runtime_error("the floor's surface is not the size of the editor's");
    }
    std::printf("editor surface on screen: %d x %d; %d samples of each figure\n", surface.width,
                surface.height, samples);
    std::printf("%s", FloorNotes);

    std::vector<Figure> figures;

    // Painting move: two cells per sample, every cell once, so each square
    // changes pixels (the editor paints tile 0 over a new map of tile 1).
    const int visibleCols = surface.width / TileSize;
    const int visibleRows = surface.height / TileSize;
    if (2 * (Warmup + samples) > visibleCols * visibleRows) {
        throw std::runtime_error("too many samples for the cells on the screen");
    }
    const auto paintingMove = [&](Target &t, bool, int i) {
        const int from = 2 * i, to = 2 * i + 1;
        const XRectangle a = t.cell(from % visibleCols, from / visibleCols);
        const XRectangle b = t.cell(to % visibleCols, to / visibleCols);
        // The window has the focus before the stroke starts: a late change
        // of the active window would end the stroke (it ends on deactivation).
        x.focus(t.window);
        x.moveTo(t.origin.x + a.x + 16, t.origin.y + a.y + 16);
        x.settle();
        x.button(true);
        x.settle();
        // The new cell and, where there is one, the status text naming it.
        std::vector<XRectangle> targets{b};
        if (t.rects.count("statusText") != 0) {
            targets.push_back(t.rect("statusText"));
        }
        std::vector<Pixels> before;
        for (const XRectangle &target : targets) {
            before.push_back(x.pixels(t.window, target));
        }
        const double ms = x.timeToPixels(
            t.window, targets, [&] { x.moveTo(t.origin.x + b.x + 16, t.origin.y + b.y + 16); },
            &before);
        x.button(false);
        x.settle();
        return ms;
    };
    figures.push_back(Measure("painting move", samples, {&editor, &floor, &bare}, paintingMove));

    // Refresh and Grid: the timed input is the release that clicks the button.
    for (const char *command : {"tbbRefresh", "tbbGrid"}) {
        const bool changes = std::string(command) == "tbbGrid";
        figures.push_back(
            Measure(std::string(changes ? "Grid" : "Refresh") + " click", samples,
                    {&editor, &floor}, [&](Target &t, bool, int) {
                        const XPoint at = t.centre(command);
                        const XRectangle s = t.rect("imgWork");
                        x.moveTo(at.x, at.y);
                        x.settle();
                        x.button(true);
                        x.settle();
                        const Pixels before = changes ? x.pixels(t.window, s) : Pixels();
                        const double ms = x.timeToPixels(
                            t.window, s, [&] { x.button(false); }, changes ? &before : nullptr);
                        x.settle();
                        return ms;
                    }));
    }

    // Open: the file alternates between two maps, so every confirmed Open
    // changes the picture. Each side clicks its tbbOpen and gets its own file
    // dialog, which offers the name last confirmed; the first time the name
    // is typed (a warm-up sample).
    int32_t editorTile = 2, floorTile = 2; // the map each side showed last
    figures.push_back(
        Measure("Open confirmed", samples, {&editor, &floor}, [&](Target &t, bool isEditor, int) {
            const XRectangle s = t.rect("imgWork");
            const Pixels before = x.pixels(t.window, s);
            int32_t &tile = isEditor ? editorTile : floorTile;
            tile = tile == 2 ? 3 : 2;
            WriteMap(isEditor ? mapPath : floorMapPath, tile);
            Click(x, t.centre("tbbOpen"));
            const Window dialog = x.waitForNewWindow(10000);
            if (isEditor && t.dialog.empty()) {
                // The editor makes its dialog at the first Open and tells how
                // when it first shows it.
                const auto report = ReadReport(*t.process, 10000);
                const auto made = report.find("dialog");
                if (made == report.end() || made->second != floor.dialog) {
                    throw std::runtime_error(
                        "the floor's open dialog is not made like the editor's");
                }
                t.dialog = made->second;
            }
            x.settle();
            x.focus(dialog);
            x.settle();
            if (!t.typed) {
                x.type(mapName);
                x.settle();
                t.typed = true;
            }
            const double ms = x.timeToPixels(
                t.window, s, [&] { x.key(XK_Return, true); }, &before);
            x.key(XK_Return, false);
            x.settle();
            return ms;
        }));

    FloorTable table;
    for (const Figure &f : figures) {
        const bool move = f.samples.size() > 2;
        const double limit = f.name == "Refresh click" || f.name == "Grid click" ? RedrawLimit
                             : f.name == "Open confirmed"                        ? OpenLimit
                             : move                                              ? LabelledMoveLimit
                                                                                 : Limit;
        table.add("editor " + f.name, Median(f.samples[0]),
                  (move ? "labelled floor " : "floor window ") + f.name, Median(f.samples[1]),
                  limit, "ms");
        if (f.name == "Open confirmed") {
            // For information, one sample each: the editor's first Open also
            // makes its dialog, at the click, before the timed Return.
            table.add("editor first " + f.name, f.first[0], "floor window first " + f.name,
                      f.first[1], std::nullopt, "ms");
        }
        if (move) {
            // For information: Qt paints and flushes a second widget (the
            // status text) for every move, which no square alone needs.
            table.add("editor " + f.name, Median(f.samples[0]), "bare square " + f.name,
                      Median(f.samples[2]), std::nullopt, "ms");
        }
    }
    table.print();
    return table.allWithinLimits() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = argc > 1 ? std::atoi(argv[1]) : 140;
    if (samples < 50) {
        std::fprintf(stderr, "usage: bench_e2e [samples per figure, at least 50]\n");
        return 2;
    }
    CatchStopSignals();
    try {
        return Run(samples);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_e2e: %s\n", error.what());
        return 2;
    }
}
