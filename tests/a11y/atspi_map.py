"""The editor as a screen reader meets it, through the real AT-SPI bus.

Runs inside a session bus of its own (own_bus.sh starts it with
dbus-run-session); the AT-SPI bus and its registry start on demand. The editor
runs on an Xvfb of its own with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Checked:
the map is a table of 19 rows and 26 columns; after start-up every cell reads
"Grass"; after an Open (driven through the file dialog's accessible objects)
of a map holding every tile and a few values without a tile, every cell reads
its tile's name or "No tile (value N)", and an Open that fails on line 100
leaves the cells read before it, each change announced on the bus for
exactly the cells that changed; the Press action of a tile button leaves
exactly that button down; a stroke painted with XTEST (xdotool) over two
cells makes exactly those two cells read the new tile's name, and their
name-change events reach the bus; moves over cells that already hold the
tile send no name change.

Every wait is bounded and ends as soon as what it waits for is there; it
checks again each time the event loop has had 20 ms for the bus's messages,
and fails once the editor has been quiet on the bus for 5 s.

Usage: atspi_map.py <vtme binary>. Exit status 77: skipped (the reason is
printed), 1: failed.
"""

import os
import shutil
import subprocess
import sys
import warnings

from editor_session import COLS, ROWS, TILES, Session, cell_name, fail, skip

# Atspi.Action.get_action_name is deprecated but its successor is not in Debian 12.
warnings.simplefilter("ignore", DeprecationWarning)

vtme = os.path.realpath(sys.argv[1])
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    skip("no session bus (run through own_bus.sh, which starts one)")
if shutil.which("xdotool") is None:
    skip("xdotool is not installed (scripts/setup.sh --tests)")
session = Session("vtme-atspi.")
scratch = session.scratch


def main():
    session.start_xvfb()

    # The AT-SPI client library: its import connects to the AT-SPI bus, which
    # the session bus starts on demand.
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
    except (ImportError, ValueError) as error:
        skip("no AT-SPI bindings (%s): apt-get install gir1.2-atspi-2.0 python3-pyatspi" % error)
    if Atspi.init() not in (0, 1):
        skip("the AT-SPI bus cannot start")
    desktop = Atspi.get_desktop(0)
    context = GLib.MainContext.default()

    def wait_for(what, check, seconds=20, quiet=5):
        """Runs the event loop until check() answers something true.

        Fails once the editor has sent no event on the bus for `quiet`
        seconds (what it has not done by then it is not doing), so that a
        wrong answer shows soon after the editor's last word; `seconds`
        bounds the whole wait. quiet=None waits for the editor's first word.
        """
        deadline = GLib.get_monotonic_time() + int(seconds * 1e6)
        started = GLib.get_monotonic_time()
        while True:
            try:
                result = check()
            except GLib.Error:
                result = None  # an object that went away meanwhile
            if result:
                return result
            # What the editor has not done it never will once it has ended.
            if editor_seen and editor_seen[0].poll() is not None:
                fail("the editor ended with status %d while waiting for %s"
                     % (editor_seen[0].returncode, what))
            now = GLib.get_monotonic_time()
            if now > deadline:
                fail("gave up waiting for " + what)
            if quiet is not None and now - max(started, last_event[0]) > quiet * 1e6:
                fail("the editor went quiet for %d s while waiting for %s" % (quiet, what))
            fired = []
            tick = GLib.timeout_add(20, lambda: fired.append(True) and False)
            context.iteration(True)
            if not fired:
                GLib.source_remove(tick)

    names_changed = []
    editor_seen = []  # the editor, once started
    last_event = [0]  # when the editor last said anything on the bus

    def on_any(event):
        last_event[0] = GLib.get_monotonic_time()

    heard = Atspi.EventListener.new(on_any)
    for kind in ("object:", "window:", "focus:"):
        heard.register(kind)

    def on_name(event):
        try:
            if event.source.get_role() == Atspi.Role.TABLE_CELL:
                names_changed.append((event.source.get_description(), event.source.get_name()))
        except GLib.Error:
            pass  # a control that went away since (the file dialog's)

    listener = Atspi.EventListener.new(on_name)
    listener.register("object:property-change:accessible-name")

    # --- The editor ---
    editor = session.start_editor(vtme)
    editor_seen.append(editor)

    def find_app():
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == editor.pid:
                return app
        if session.editor_ended():
            fail(session.editor_ended())
        return None

    app = wait_for("the editor on the AT-SPI bus", find_app, quiet=None)

    def descendants(node, out):
        # Never into the map's table: its 494 cells are read through Table.
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            out.append(child)
            if child.get_role() != Atspi.Role.TABLE:
                descendants(child, out)
        return out

    def find(root, role, name):
        for node in descendants(root, []):
            if node.get_role() == role and node.get_name() == name:
                return node
        return None

    table_node = wait_for("the map table", lambda: find(app, Atspi.Role.TABLE, "Map"), quiet=None)
    rows, cols = Atspi.Table.get_n_rows(table_node), Atspi.Table.get_n_columns(table_node)
    if (rows, cols) != (ROWS, COLS):
        fail("the map is a table of %d x %d, not 19 x 26" % (rows, cols))
    headers = (Atspi.Table.get_row_description(table_node, 0),
               Atspi.Table.get_column_description(table_node, 25))
    if headers != ("Row 0", "Column 25"):
        fail("headers read %r" % (headers,))

    def cell(c, r):
        return Atspi.Table.get_accessible_at(table_node, r, c)

    def names():
        return [[cell(c, r).get_name() for c in range(COLS)] for r in range(ROWS)]

    def reads(expected):
        now = names()
        return now if now == expected else None

    def mismatch(expected):
        now = names()
        for r in range(ROWS):
            for c in range(COLS):
                if now[r][c] != expected[r][c]:
                    return "cell %d,%d reads %r, not %r" % (c, r, now[r][c], expected[r][c])
        return "no difference"

    grass = [["Grass"] * COLS for _ in range(ROWS)]
    if names() != grass:
        fail("after start-up: " + mismatch(grass))
    one = cell(4, 2)
    if one.get_role() != Atspi.Role.TABLE_CELL or one.get_description() != "column 4, row 2":
        fail("cell 4,2 is %s %r" % (one.get_role_name(), one.get_description()))
    print("ok: a 19 x 26 table, every cell reads Grass after start-up")

    def click(node):
        # Real input: a command's action would answer the bus only once the
        # modal dialog it opens has closed.
        where = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        x, y = where.x + where.width // 2, where.y + where.height // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)

    def window_with(button_name):
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is not None and window.get_role() != Atspi.Role.FRAME:
                if find(window, Atspi.Role.PUSH_BUTTON, button_name) is not None:
                    return window
        return None

    def open_map(path):
        # Through the dialog's own accessible objects: its name box and Open.
        click(find(app, Atspi.Role.PUSH_BUTTON, "Open an existing"))
        box = wait_for("the Open dialog", lambda: window_with("Cancel"))
        edit = wait_for("the dialog's name box", lambda: find(box, Atspi.Role.TEXT, "File name:"))
        Atspi.EditableText.set_text_contents(edit, path)
        click(find(box, Atspi.Role.PUSH_BUTTON, "Open"))

    def grid_of(values):
        return [[cell_name(values[r * COLS + c]) for c in range(COLS)] for r in range(ROWS)]

    def announced(before, after):
        """Waits for a name change of each cell whose value changed, and only those."""
        wanted = {"column %d, row %d" % (k % COLS, k // COLS)
                  for k in range(ROWS * COLS) if before[k] != after[k]}
        wait_for("name changes of the %d changed cells" % len(wanted),
                 lambda: wanted <= {d for d, _ in names_changed})
        extra = {d for d, _ in names_changed} - wanted
        if extra:
            fail("name changes of unchanged cells reached the bus: %r" % sorted(extra))

    # --- Open a map with every tile and a few values without a tile ---
    values = [k % 19 for k in range(ROWS * COLS)]
    for k, v in ((3, -1), (30, 19), (100, 2147483647), (493, -2147483648)):
        values[k] = v
    path = os.path.join(scratch, "all.map")
    with open(path, "wb") as f:
        f.write(b"".join(b" %d  \r\n" % v for v in values))
    del names_changed[:]
    open_map(path)
    wait_for("the map's cells as the file holds them", lambda: reads(grid_of(values)))
    announced([1] * (ROWS * COLS), values)
    print("ok: after Open every cell reads its tile's name or 'No tile (value N)', announced")

    # --- An Open that fails on line 100: the 99 cells read before stay ---
    partial = [(k + 5) % 19 if k < 99 else values[k] for k in range(ROWS * COLS)]
    bad = os.path.join(scratch, "bad.map")
    with open(bad, "wb") as f:
        f.write(b"".join(b"%d\n" % v for v in partial[:99]) + b" 1.5 \n")
    del names_changed[:]
    open_map(bad)
    error_box = wait_for("the error box", lambda: window_with("OK"))
    click(find(error_box, Atspi.Role.PUSH_BUTTON, "OK"))
    wait_for("the cells read before the error", lambda: reads(grid_of(partial)))
    announced(values, partial)
    expected = grid_of(partial)
    print("ok: after an Open that failed on line 100 the cells read so far, announced")

    # --- Pick a tile through its button's action ---
    buttons = [wait_for("tile button " + name, lambda n=name: find(app, Atspi.Role.RADIO_BUTTON, n))
               for name in TILES]
    water = buttons[2]
    actions = [Atspi.Action.get_action_name(water, i) for i in range(Atspi.Action.get_n_actions(water))]
    if actions != ["Press"]:
        fail("a tile button's actions are %r" % actions)
    Atspi.Action.do_action(water, 0)

    def only_water_down():
        down = [b.get_state_set().contains(Atspi.StateType.CHECKED) for b in buttons]
        return down == [i == 2 for i in range(len(TILES))]

    wait_for("exactly Water down", only_water_down)
    print("ok: the Press action of Water leaves exactly Water down")

    # --- A stroke over two cells with XTEST ---
    def center(c, r):
        box_ = Atspi.Component.get_extents(cell(c, r), Atspi.CoordType.SCREEN)
        return box_.x + box_.width // 2, box_.y + box_.height // 2

    del names_changed[:]
    (x1, y1), (x2, y2) = center(5, 3), center(6, 3)
    for args in (["mousemove", "--sync", str(x1), str(y1)], ["mousedown", "1"],
                 ["mousemove", "--sync", str(x2), str(y2)], ["mouseup", "1"]):
        subprocess.run(["xdotool"] + args, check=True)
    painted = [row[:] for row in expected]
    painted[3][5] = painted[3][6] = "Water"
    wait_for("the two painted cells reading Water", lambda: reads(painted))
    wanted = {("column 5, row 3", "Water"), ("column 6, row 3", "Water")}
    wait_for("their name changes on the bus", lambda: wanted <= set(names_changed))
    if not set(names_changed) <= wanted:
        fail("name changes of other cells reached the bus: %r" % names_changed)
    print("ok: a stroke over two cells changed exactly those two, and the bus heard it")

    # --- Moves that change no cell announce nothing ---
    # Back and forth over the two Water cells with Water, then on to one more
    # cell: its change, sent after every other, shows that nothing else went out.
    del names_changed[:]
    x3, y3 = center(7, 3)
    moves = [["mousemove", "--sync", str(x1), str(y1)], ["mousedown", "1"]]
    for x, y in ((x1 + 9, y1 - 9), (x2, y2), (x2 - 9, y2 + 9), (x1, y1), (x2, y2), (x3, y3)):
        moves.append(["mousemove", "--sync", str(x), str(y)])
    for args in moves + [["mouseup", "1"]]:
        subprocess.run(["xdotool"] + args, check=True)
    wait_for("the name change of the one cell that changed",
             lambda: ("column 7, row 3", "Water") in names_changed)
    if names_changed != [("column 7, row 3", "Water")]:
        fail("moves over cells that already held the tile announced %r" % names_changed)
    print("ok: moves over cells that already hold the tile announce nothing")
    listener.deregister("object:property-change:accessible-name")


try:
    main()
finally:
    session.close()
