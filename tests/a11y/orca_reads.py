"""What Orca, the screen reader, says of the editor.

Runs inside a session bus of its own (own_bus.sh), on an Xvfb of its own with
openbox (Orca's mouse review wants a window manager), on a scratch HOME and
XDG folders with GSETTINGS_BACKEND=memory, and Orca reads a settings file
this test writes (desktop layout, Num Lock stays off as Xvfb starts it, mouse
review on, no braille): nothing of the developer's own settings is read or
written. Orca runs without speech-dispatcher (orca_hooks/speechd) and writes
every line it would speak to its debug log as SPEECH OUTPUT, line by line
(orca_hooks/sitecustomize.py), which this test reads. Orca is never started
with --replace, and the same hook makes its look-up of other Orcas see only
itself: another test's Orca, or the developer's own, is left alone.

Keys go to Orca with XTEST (xdotool), as a keyboard's would: KP_Subtract
enters and leaves flat review, Insert+KP_Home goes to its top line,
KP_Page_Up reads the next line, KP_Home the previous one, KP_Up the current one, KP_Right the next word, KP_Divide clicks
the reviewed object, Insert+KP_Begin says where the reviewed object is.
Checked, from what Orca says:
- the tile bars read each tile's state, the one down "selected";
- after Water is picked with Orca's own click on its button, the tile line
  reads Water selected and Bare ground not;
- after a stroke over two cells, flat review entered again reads the row
  with the new tiles, and the status bar with the new column and row;
- Insert+KP_Begin on a cell reads its row, then says its place,
  "column 4, row 2";
- the AT-SPI calls about places off the map that once ended the editor,
  made through pyatspi, leave the editor and Orca running and answering;
- mouse review over a cell reads the cells of its row, the new tiles too.
Every wait is bounded and ends on a line of Orca's log or on the editor's
state. Exit status 77 (skipped, with the reason) only where Orca cannot start.

Usage: orca_reads.py <vtme binary> (inside own_bus.sh).
"""

import json
import os
import re
import shutil
import subprocess
import sys
import time
import warnings

from editor_session import TILES, Session, fail, skip

warnings.simplefilter("ignore", DeprecationWarning)
HOOKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_hooks")
PATTERNS = [
    ("speech", re.compile(r"SPEECH OUTPUT: '(.*)'\s*[\[{]")),
    # A key command's bounds, by the key's code (its text may be '-' or '/').
    ("begin", re.compile(r"^vvvvv CONSUME ATSPI_KEY_PRESSED_EVENT: '.*' \((\d+)\) vvvvv")),
    ("end", re.compile(r"^\^\^\^\^\^ CONSUME ATSPI_KEY_PRESSED_EVENT: '.*' \((\d+)\) \^\^\^\^\^")),
]
WATER = 2


class OrcaLog:
    """Orca's debug log, read as it grows: what it spoke, and where each key
    command it carried out began and ended (what it speaks for a command is
    logged in between)."""

    def __init__(self, path, orca, session):
        self.path, self.orca, self.session = path, orca, session
        self.offset = 0
        self.entries = []  # ("speech", text), ("begin", key) or ("end", key)

    def _read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        end = data.rfind(b"\n") + 1  # whole lines only
        self.offset += end
        for line in data[:end].decode(errors="replace").splitlines():
            for kind, pattern in PATTERNS:
                found = pattern.search(line)
                if found:
                    self.entries.append((kind, found.group(1)))

    @property
    def spoken(self):
        return [text for kind, text in self.entries if kind == "speech"]

    def mark(self):
        self._read()
        return len(self.entries)

    def until(self, what, found, seconds=20):
        """found()'s first answer that is not None, read after read."""
        deadline = time.monotonic() + seconds
        while True:
            self._read()
            result = found()
            if result is not None:
                return result
            if self.orca.poll() is not None:
                fail("Orca ended (status %d) while waiting for %s:\n%s"
                     % (self.orca.returncode, what, self.session.said("orca.err")))
            ended = self.session.editor_ended()
            if ended:
                fail(ended)
            if time.monotonic() > deadline:
                fail("Orca did not say %s within %d s; it said %r"
                     % (what, seconds, self.spoken[-12:]))
            time.sleep(0.02)

    def wait(self, what, test, since, seconds=20):
        """The first line spoken after entry `since` that passes test()."""
        def found():
            for kind, text in self.entries[since:]:
                if kind == "speech" and test(text):
                    return text
            return None
        return self.until(what, found, seconds)

    def command(self, key, since, seconds=20):
        """The lines spoken for the first command of the key with code `key`
        (a string) after `since`."""
        def found():
            start = None
            for i in range(since, len(self.entries)):
                kind, text = self.entries[i]
                if kind == "begin" and text == key and start is None:
                    start = i
                elif kind == "end" and text == key and start is not None:
                    return [t for k, t in self.entries[start:i] if k == "speech"]
            return None
        return self.until("anything for " + key, found, seconds)


def main():
    for tool, package in (("orca", "orca"), ("openbox", "openbox"), ("xdotool", "xdotool")):
        if shutil.which(tool) is None:
            skip("%s is not installed (apt-get install %s)" % (tool, package))
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip("no session bus (run through own_bus.sh, which starts one)")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        gi.require_version("Gdk", "3.0")
        from gi.repository import Atspi
        import pyatspi
    except (ImportError, ValueError) as error:
        skip("no AT-SPI bindings (%s): apt-get install python3-pyatspi" % error)

    session = Session("vtme-orca.")
    try:
        run(session, Atspi, pyatspi)
    finally:
        session.close()


def run(session, Atspi, pyatspi):
    home = session.scratch
    env = dict(os.environ, HOME=home, GSETTINGS_BACKEND="memory")
    for name in ("CONFIG", "DATA", "CACHE", "STATE"):
        folder = os.path.join(home, name.lower())
        os.makedirs(folder)
        env["XDG_%s_HOME" % name] = folder
    session.start_xvfb()
    env["DISPLAY"] = os.environ["DISPLAY"]
    from gi.repository import Gdk  # after DISPLAY: it opens the display
    session.start(["openbox", "--sm-disable"], "openbox.log", env=env)
    # The AT-SPI registry, started by the session bus, follows the pointer for
    # mouse review on the display it is given: this test's own.
    subprocess.run(["dbus-send", "--session", "--type=method_call", "--print-reply",
                    "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus.UpdateActivationEnvironment",
                    "dict:string:string:DISPLAY," + env["DISPLAY"]],
                   check=True, stdout=subprocess.DEVNULL)
    if Atspi.init() not in (0, 1):
        skip("the AT-SPI bus cannot start")

    # --- Orca, on its own settings and hooks ---
    prefs = os.path.join(home, "orca-prefs")
    os.makedirs(prefs)
    chosen = {"keyboardLayout": 1, "enableMouseReview": True, "enableSpeech": True,
              "enableBraille": False, "enableBrailleMonitor": False}
    with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
        json.dump({"general": dict(chosen, startingProfile=["Default", "default"],
                                   activeProfile=["Default", "default"]),
                   "keybindings": {}, "pronunciations": {},
                   "profiles": {"default": dict(chosen, profile=["Default", "default"])}}, f)
    log_path = os.path.join(home, "orca.log")
    orca_env = dict(env, PYTHONPATH=HOOKS + os.pathsep + env.get("PYTHONPATH", ""),
                    VTME_ORCA_LOG=log_path)
    # Another process called orca, as another test's Orca or the developer's
    # own would be: this Orca must start beside it and leave it alone.
    decoy_path = os.path.join(home, "orca")
    shutil.copy("/bin/sleep", decoy_path)
    decoy = session.start([decoy_path, "600"], "decoy.log")
    orca = session.start(["orca", "--user-prefs", prefs, "--debug-file=" + log_path],
                         "orca.err", env=orca_env, stdout=session.log("orca.out"))
    log = OrcaLog(log_path, orca, session)
    deadline = time.monotonic() + 30
    while "Screen reader on." not in log.spoken:
        log.mark()
        if orca.poll() is not None:
            said = session.said("orca.out") + session.said("orca.err")
            if "Another screen reader process" in said:
                fail("Orca saw another Orca and would not start: %s" % said[-2000:])
            skip("Orca cannot start here (status %d): %s" % (orca.returncode, said[-2000:]))
        if time.monotonic() > deadline:
            fail("Orca did not say it was on within 30 s: %s" % session.said("orca.err")[-2000:])
        time.sleep(0.02)
    # The editor after Orca, so that Orca meets its window as it comes up.
    since = log.mark()
    editor = session.start_editor(os.path.realpath(sys.argv[1]), env)
    log.wait("the editor's window", lambda s: s.startswith("Vantrel Map Editor frame"), since)

    # --- The editor as AT-SPI shows it, for checks beside Orca's words ---
    desktop = Atspi.get_desktop(0)

    def descendants(node, out):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                out.append(child)
                if child.get_role() != Atspi.Role.TABLE:
                    descendants(child, out)
        return out

    app = next(desktop.get_child_at_index(i) for i in range(desktop.get_child_count())
               if desktop.get_child_at_index(i).get_process_id() == editor.pid)
    nodes = descendants(app, [])
    table = next(n for n in nodes if n.get_role() == Atspi.Role.TABLE)
    buttons = {n.get_name(): n for n in nodes if n.get_role() == Atspi.Role.RADIO_BUTTON}
    if sorted(buttons) != sorted(TILES):
        fail("the radio buttons are %r" % sorted(buttons))

    def down():
        return [name for name, b in buttons.items()
                if b.get_state_set().contains(Atspi.StateType.CHECKED)]

    keymap = Gdk.Keymap.get_for_display(Gdk.Display.get_default())

    def code_of(name):
        found, keys = keymap.get_entries_for_keyval(Gdk.keyval_from_name(name))
        if not found:
            fail("the X server has no key %s" % name)
        return str(keys[0].keycode)

    def say(name, *keys):
        """Sends keys (xdotool's words; plain `key name` when none are given)
        and answers the lines Orca spoke for its command of key `name`."""
        since = log.mark()
        subprocess.run(["xdotool"] + (list(keys) or ["key", name]), check=True)
        return log.command(code_of(name), since)

    def with_insert(name):
        return say(name, "keydown", "Insert", "key", name, "keyup", "Insert")

    def line_of(spoken):
        return " ".join(spoken)

    def next_line(test, what, tries=8, step="KP_Page_Up"):
        """Reads line after line until one passes test()."""
        for _ in range(tries):
            line = line_of(say(step))
            if test(line):
                return line
        fail("no line with %s within %d lines; Orca said %r" % (what, tries, log.spoken[-tries:]))

    def states(line):
        """{tile: 'selected' or 'not selected'} as the line says them."""
        said = {}
        for name in sorted(TILES, key=len, reverse=True):  # "Water, ..." before "Water"
            found = re.search(r"(not selected|selected) %s(?= not selected| selected|$)"
                              % re.escape(name), line)
            if found:
                said.setdefault(name, found.group(1))
        return said

    def check_tile_line(line, picked):
        said = states(line)
        if len(said) < 3 or TILES[picked] not in said:
            fail("the tile line %r names too few tiles" % line)
        wrong = {n: s for n, s in said.items()
                 if s != ("selected" if n == TILES[picked] else "not selected")}
        if wrong:
            fail("with %s down Orca read the tile line as %r" % (TILES[picked], line))

    # --- 1. The tile bars say which tile is down ---
    if "Entering flat review." not in say("KP_Subtract"):
        fail("KP_Subtract did not enter flat review: %r" % log.spoken[-3:])
    # Flat review starts where Orca's locus of focus is: go to the top first.
    with_insert("KP_Home")
    tiles = next_line(lambda s: "Bare ground" in s, "the first tile bar")
    check_tile_line(tiles, 0)
    print("ok: Orca reads the tile bar as %r" % tiles[:60])

    # --- 2. Water picked with Orca's click says its new state ---
    next_line(lambda s: s == "Water", "the word Water", tries=10, step="KP_Right")
    say("KP_Divide")
    deadline = time.monotonic() + 20
    while down() != ["Water"]:
        if time.monotonic() > deadline:
            fail("after Orca's click on Water the buttons down are %r" % down())
        time.sleep(0.02)
    after = line_of(say("KP_Up"))
    check_tile_line(after, WATER)
    print("ok: after Orca's click on Water the line reads %r" % after[:60])

    # --- 3. A stroke, then flat review again: the new tiles and status ---
    if "Leaving flat review." not in say("KP_Subtract"):
        fail("KP_Subtract did not leave flat review: %r" % log.spoken[-3:])

    def center(c, r):
        box = Atspi.Component.get_extents(Atspi.Table.get_accessible_at(table, r, c),
                                          Atspi.CoordType.SCREEN)
        return box.x + box.width // 2, box.y + box.height // 2

    (x1, y1), (x2, y2) = center(3, 2), center(4, 2)
    for step in (["mousemove", "--sync", str(x1), str(y1)], ["mousedown", "1"],
                 ["mousemove", "--sync", str(x2), str(y2)], ["mouseup", "1"]):
        subprocess.run(["xdotool"] + step, check=True)
    deadline = time.monotonic() + 20
    while Atspi.Table.get_accessible_at(table, 2, 4).get_name() != "Water":
        if time.monotonic() > deadline:
            fail("the stroke did not paint cell 4,2")
        time.sleep(0.02)
    if "Entering flat review." not in say("KP_Subtract"):
        fail("KP_Subtract did not enter flat review again: %r" % log.spoken[-3:])

    def painted_row(line):
        return "Water" in line.split() and set(line.split()) <= {"Grass", "Water"}

    row = next_line(painted_row, "the painted row", tries=12)
    words = row.split()
    if words[:6] != ["Grass"] * 3 + ["Water"] * 2 + ["Grass"] or set(words[6:]) != {"Grass"}:
        fail("the painted row reads %r" % row)
    status = next_line(lambda s: "x, y = " in s, "the status bar", tries=30)
    if not status.endswith("x, y = 4,2"):
        fail("the status bar reads %r" % status)
    print("ok: flat review entered again reads %r ... and %r" % (row[:40], status[-10:]))

    # --- 4. Insert+KP_Begin says a cell's place ---
    next_line(painted_row, "the painted row again", tries=30, step="KP_Home")
    words = [line_of(say("KP_Right")) for _ in range(4)]
    if words != ["Grass", "Grass", "Water", "Water"]:
        fail("the words of the row from column 1 read %r" % words)
    place = with_insert("KP_Begin")
    if not place or place[-1].rstrip(".") != "column 4, row 2":
        fail("Insert+KP_Begin on cell 4,2 said %r" % place)
    # Before it, the cell's row (Orca's "speak full row", on by default).
    if place[:6] != ["Grass."] * 3 + ["Water."] * 2 + ["Grass."]:
        fail("Insert+KP_Begin on cell 4,2 read the row as %r" % place[:-1])
    print("ok: Insert+KP_Begin on the cell says 'column 4, row 2'")

    # --- 5. The calls that once ended the editor, through pyatspi ---
    cells = pyatspi.Accessible.queryTable(table)
    calls = [("isSelected", (-1, -1)), ("isSelected", (19, 0)), ("isSelected", (0, 26)),
             ("getRowExtentAt", (-1, 0)), ("getColumnExtentAt", (0, 26)),
             ("getRowColumnExtentsAtIndex", (494,)), ("getRowColumnExtentsAtIndex", (-1,)),
             ("getRowDescription", (-1,)), ("getColumnDescription", (26,))]
    for method, args in calls:
        try:
            answer = getattr(cells, method)(*args)
        except Exception:  # an error answer is an answer
            answer = None
        if method.endswith("Description") and answer:
            fail("%s%r names %r" % (method, args, answer))
        ended = session.editor_ended()
        if ended:
            fail("%s%r ended the editor: %s" % (method, args, ended))
    again = line_of(say("KP_Up"))
    if not painted_row(again):
        fail("after the calls Orca read the row as %r" % again)
    if orca.poll() is not None or editor.poll() is not None:
        fail("Orca or the editor ended after the calls")
    print("ok: the calls about places off the map leave the editor and Orca running")

    # --- 6. Mouse review reads the cell under the pointer with its row ---
    x, y = center(6, 2)
    since = log.mark()
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)

    def cells_spoken():
        said = [t for k, t in log.entries[since:] if k == "speech" and t in ("Grass.", "Water.")]
        return said[:6] if len(said) >= 6 else None

    heard = log.until("the row under the pointer", cells_spoken)
    if heard != ["Grass."] * 3 + ["Water."] * 2 + ["Grass."]:
        fail("mouse review over cell 6,2 read %r" % heard)
    print("ok: mouse review over a cell reads its row: %r" % heard)
    if decoy.poll() is not None:
        fail("the other process called orca ended (status %d)" % decoy.returncode)
    print("ok: Orca ran beside another process called orca and left it alone")


main()
