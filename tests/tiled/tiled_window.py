"""The Tiled extension in Tiled's window, on an Xvfb of its own.

A small test-only extension, beside the installed one, drives Tiled through
its own API once a .map becomes the active document: it changes one cell and
triggers Tiled's Save action, then Save As (the test types the new name into
Tiled's file dialog with XTEST), then opens a map of the same name from
another folder, and reports what each map held when it opened. Checked: both
saves changed exactly that cell (vtme-render --diff), each map came back with
its own contents, the cache is empty. A second run paints a flipped tile, which
a .map cannot hold: Tiled opens its error box ("Error Saving File", found
by xdotool among Tiled's own windows), its console (standard error) holds
the importer's message, and the map is unchanged. Tiled is ended by its pid.
(The box's text is not read here: Tiled's Qt 5 exposes nothing on the AT-SPI
bus of a session like this one.)

Every wait is bounded and ends as soon as what it waits for is there.

Usage: tiled_window.py <cmake> <build folder> <vtme-render>. Exit status 77:
skipped (the reason is printed), 1: failed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import start_xvfb  # noqa: E402  (the tests' one Xvfb starter)

SKIP = 77
TILED_VERSION = "Tiled 1.8.2"


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def fail(reason):
    print("FAIL: " + reason)
    sys.exit(1)


cmake, build, render = sys.argv[1:4]
for tool in ("Xvfb", "xdotool", "tiled"):
    if shutil.which(tool) is None:
        skip(tool + " is not installed (apt-get install xvfb xdotool tiled)")

scratch = tempfile.mkdtemp(prefix="vtme-tiled-window.")
children = []


def cleanup():
    for child in reversed(children):  # Tiled before its X server, each by its pid
        if child.poll() is None:
            child.kill()
        child.wait()
    shutil.rmtree(scratch, ignore_errors=True)


def map_bytes(values):
    return b"".join(b" %d  \r\n" % v for v in values)


# Drives Tiled once a .map is the active document. PLAN is filled in per run.
TEST_EXTENSION = r"""
const plan = PLAN;
function report(line) {
    const file = new TextFile(plan.report, TextFile.Append);
    file.writeLine(line);
    file.close();
}
let done = false;
tiled.activeAssetChanged.connect(function (asset) {
    if (done || !asset || !asset.isTileMap || asset.fileName !== plan.map) {
        return;
    }
    done = true;
    try {
        drive(asset);
    } catch (error) {
        report("error " + error);
    }
    report("end");
});
function drive(asset) {
    const layer = asset.layerAt(0);
    // A map just opened has nothing to save.
    report("opened " + asset.fileName + " " + layer.cellAt(0, 0).tileId + " " + asset.modified);
    const edit = layer.edit();
    edit.setTile(plan.x, plan.y, asset.tilesets[0].tile(plan.tile), plan.flags);
    edit.apply();
    tiled.trigger("Save");
    report("saved " + !asset.modified);
    if (plan.saveAs) {
        // The test answers Tiled's file dialog with plan.saveAs.
        tiled.trigger("SaveAs");
        report("saved as " + asset.fileName + " " + !asset.modified);
    }
    if (plan.other) {
        const other = tiled.open(plan.other);
        report("opened " + other.fileName + " " + other.layerAt(0).cellAt(0, 0).tileId + " " +
               other.modified);
    }
}
"""


def main():
    version = subprocess.run(["tiled", "--version"], capture_output=True, text=True,
                             env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if version.stdout.strip() != TILED_VERSION:
        fail("pinned to Debian 12's %s, found %r" % (TILED_VERSION, version.stdout))

    prefix = os.path.join(scratch, "usr")
    # A component named: cmake then leaves the install_manifest.txt that
    # tests/install reads alone.
    installed = subprocess.run([cmake, "--install", build, "--component", "editor",
                                "--prefix", prefix],
                               capture_output=True, text=True)
    if installed.returncode != 0:
        fail("cmake --install: " + installed.stdout + installed.stderr)

    # --- X server on a display it chooses ---
    xvfb, display = start_xvfb(os.path.join(scratch, "xvfb.log"))
    children.append(xvfb)
    if display is None:
        fail("Xvfb did not start")
    os.environ["DISPLAY"] = display
    os.environ.pop("WAYLAND_DISPLAY", None)

    def wait_for(what, check, tiled, log, seconds=60):
        deadline = time.monotonic() + seconds
        while True:
            result = check()
            if result:
                return result
            if tiled.poll() is not None:
                with open(log, "rb") as said:
                    fail("Tiled ended with status %d while waiting for %s:\n%s"
                         % (tiled.returncode, what, said.read().decode(errors="replace")))
            if time.monotonic() > deadline:
                fail("gave up waiting for " + what)
            time.sleep(0.05)

    def start_tiled(run, plan, map_path):
        """A home, configuration and cache of its own; the installed extension
        linked in, the test-only one beside it; the installed bin on the PATH."""
        root = os.path.join(scratch, run)
        config = os.path.join(root, "config")
        for folder in ("home", "cache", "tmp", "config/tiled/extensions/vtme-test",
                       "config/mapeditor.org"):
            os.makedirs(os.path.join(root, folder))
        os.symlink(os.path.join(prefix, "share/vantrel-map-editor/tiled"),
                   os.path.join(config, "tiled/extensions/vantrel"))
        # No news feed, no update check: no network.
        with open(os.path.join(config, "mapeditor.org/tiled.conf"), "w") as conf:
            conf.write("[Install]\nCheckForUpdates=false\nDisplayNews=false\n")
        plan_js = "{" + ", ".join('"%s": %s' % (k, v if isinstance(v, int) else
                                               '"' + v + '"') for k, v in plan.items()) + "}"
        with open(os.path.join(config, "tiled/extensions/vtme-test/drive.js"), "w") as js:
            js.write(TEST_EXTENSION.replace("PLAN", plan_js))
        # Tiled hands files to a running instance through a socket in the
        # temporary folder: one of its own keeps it from others' Tiled.
        env = dict(os.environ, HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=config,
                   TMPDIR=os.path.join(root, "tmp"),
                   XDG_CACHE_HOME=os.path.join(root, "cache"),
                   PATH=os.path.join(prefix, "bin") + ":" + os.environ["PATH"],
                   QT_QPA_PLATFORM="xcb")
        env.pop("VTME_RENDER", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        # No desktop bus: libdbus would otherwise try to start one for Tiled.
        env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        log = os.path.join(root, "tiled.log")
        tiled = subprocess.Popen(["tiled", "--new-instance", map_path], env=env, cwd=root, stdout=subprocess.DEVNULL,
                                 stderr=open(log, "wb"))
        children.append(tiled)
        return tiled, os.path.join(root, "cache/vtme-tiled"), log

    def stop(tiled):
        tiled.kill()  # by its pid: its Quit does not always end it from a script
        tiled.wait()

    def error_box(tiled, title="^Error"):
        """Tiled's error boxes: "Error Opening File", "Error Saving File" ..."""
        found = subprocess.run(["xdotool", "search", "--all", "--pid", str(tiled.pid), "--name",
                                title], capture_output=True, text=True)
        return found.stdout.split()

    def read_report(path, whole=True):
        if not os.path.exists(path):
            return None
        with open(path) as report:
            lines = report.read().splitlines()
        return lines if lines and (lines[-1] == "end" or not whole) else None

    # Two maps of one name in two folders; the first is the one edited.
    maps = os.path.join(scratch, "maps with blanks")
    for folder in ("a", "b"):
        os.makedirs(os.path.join(maps, folder))
    first = [(i * 7) % 19 for i in range(494)]
    first[0] = 4
    first[5] = 255
    second = [2] * 494
    second[0] = 11
    island = os.path.join(maps, "a", "island.map")
    other = os.path.join(maps, "b", "island.map")
    with open(island, "wb") as f:
        f.write(map_bytes(first))
    with open(other, "wb") as f:
        f.write(map_bytes(second))
    copy = os.path.join(maps, "a", "copy of island.map")
    original = os.path.join(scratch, "original.map")
    shutil.copy(island, original)

    # --- Run 1: one cell changed, saved through Tiled's Save ---
    report = os.path.join(scratch, "report-save.txt")
    tiled, cache, log = start_tiled("save", {"report": report, "x": 3, "y": 2, "tile": 7, "flags": 0,
                                        "other": other, "map": island, "saveAs": copy}, island)
    def no_error_box():
        # An open or save that failed holds the report up behind Tiled's error box.
        if error_box(tiled):
            with open(log, "rb") as said:
                fail("Tiled shows an error:\n" + said.read().decode(errors="replace"))

    def save_as_dialog():
        no_error_box()
        if read_report(report):
            fail("the test extension ended before Save As: %r" % read_report(report))
        found = subprocess.run(["xdotool", "search", "--all", "--pid", str(tiled.pid), "--name",
                                "^Save File As"], capture_output=True, text=True)
        return found.stdout.split()

    def saved():
        no_error_box()
        return read_report(report)

    # Save As: Tiled's own file dialog, its type "Vantrel map (*.map)" already
    # chosen; the name typed with XTEST over the one it offers.
    dialog = wait_for("Tiled's Save As dialog", save_as_dialog, tiled, log)[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", dialog], check=True)
    subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "5", copy], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    lines = wait_for("the test extension's report", saved, tiled, log)
    stop(tiled)
    expected = ["opened %s 4 false" % island, "saved true", "saved as %s true" % copy,
                "opened %s 11 false" % other, "end"]
    if lines != expected:
        fail("the test extension reported %r, not %r" % (lines, expected))
    want = "3,2: %d -> 7\n" % first[2 * 26 + 3]
    for saved_map in (island, copy):
        diff = subprocess.run([render, "--diff", original, saved_map], capture_output=True,
                              text=True)
        if diff.returncode != 1 or diff.stdout != want:
            fail("vtme-render --diff of %s said %r (status %d), not %r"
                 % (saved_map, diff.stdout, diff.returncode, want))
    if os.listdir(cache):
        fail("the cache holds %r after the save" % os.listdir(cache))
    print("ok: Save and Save As in Tiled's window changed exactly cell 3,2; the map of the "
          "same name in another folder opened with its own contents")

    # --- Run 2: a flipped tile, which a .map cannot hold ---
    shutil.copy(original, island)
    report = os.path.join(scratch, "report-flip.txt")
    tiled, cache, log = start_tiled("flip", {"report": report, "x": 1, "y": 0, "tile": 5,
                                        "flags": 1, "map": island}, island)

    message = "cell 1,0 holds a flipped or rotated tile (gid 2147483654)"


    def console():
        with open(log, "rb") as said:
            return message in said.read().decode(errors="replace")

    def box_or_saved():
        # The report goes on only once the box is closed, or when no box came.
        lines = read_report(report, whole=False) or []
        if any(line.startswith(("saved", "error")) for line in lines):
            fail("Tiled saved a map with a flipped tile, or showed no error: %r" % lines)
        if error_box(tiled, "^Error Opening File"):
            fail("Tiled could not open the map")
        return error_box(tiled, "^Error Saving File")

    wait_for("Tiled's error box", box_or_saved, tiled, log)
    # Written before the error was thrown: there already, or soon.
    wait_for("the importer's message on Tiled's console", console, tiled, log, seconds=5)
    with open(island, "rb") as f, open(original, "rb") as g:
        if f.read() != g.read():
            fail("the failed save changed the map")
    if os.listdir(cache):
        fail("the cache holds %r after the failed save" % os.listdir(cache))
    stop(tiled)
    print("ok: a save Tiled cannot make opens its error box, puts the importer's message on "
          "its console and leaves the map as it was")


try:
    main()
finally:
    cleanup()
