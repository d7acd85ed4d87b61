"""No AT-SPI query can end the editor or make it name a place the map lacks.

Starts the editor on an Xvfb of its own with its assistive technology
support on, finds it on the AT-SPI bus by its process, and sends every call of
every interface its objects offer with hostile arguments, and each call of
every interface to every object (hostile_calls.py), first to the window and
then again with the Open dialog up; then checks that the editor still runs
and answers.

Usage: atspi_hostile.py <vtme binary> (inside own_bus.sh). Exit status 77:
skipped (the reason is printed), 1: failed.
"""

import os
import shutil
import subprocess
import sys
import time

from editor_session import Session, fail, skip

try:
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
except (ImportError, ValueError) as error:
    skip("no GObject bindings for Python (%s): apt-get install python3-gi" % error)

import hostile_calls


def guarded(bus, name):
    """Whether the editor's guard stands in front of Qt's bridge yet: it
    refuses a call with arguments the method does not declare, which the
    bridge alone would answer (GetRole ignores them, harmlessly)."""
    try:
        bus.call_sync(name, hostile_calls.ROOT_PATH, "org.a11y.atspi.Accessible", "GetRole",
                      GLib.Variant("(i)", (-1,)), None, 0, 5000, None)
    except GLib.Error as error:
        return "takes ()" in error.message
    return False


def find_editor(bus, session, seconds=20):
    """The editor's unique name on the AT-SPI bus, once its window is there."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ended = session.editor_ended()
        if ended:
            fail(ended)
        names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "ListNames", None, None, 0, 5000,
                              None).unpack()[0]
        for name in names:
            if not name.startswith(":"):
                continue
            try:
                pid = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                    GLib.Variant("(s)", (name,)), None, 0, 5000,
                                    None).unpack()[0]
                if pid != session.editor.pid:
                    continue
                kids = bus.call_sync(name, hostile_calls.ROOT_PATH, "org.a11y.atspi.Accessible",
                                     "GetChildren", None, None, 0, 5000, None).unpack()[0]
            except GLib.Error:
                continue  # gone, or not yet serving its tree
            if kids:
                return name
        time.sleep(0.05)
    fail("the editor did not appear on the AT-SPI bus within %d s" % seconds)


def wait_for_guard(bus, name, seconds=5):
    # It comes up in the event loop's turn after the bridge.
    deadline = time.monotonic() + seconds
    while not guarded(bus, name):
        if time.monotonic() > deadline:
            fail("the editor's guard did not come up in front of Qt's bridge within %d s"
                 % seconds)
        time.sleep(0.02)


def main():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip("no session bus (run through own_bus.sh, which starts one)")
    if shutil.which("xdotool") is None:
        skip("xdotool is not installed (scripts/setup.sh --tests)")
    session = Session("vtme-hostile.")
    try:
        session.start_xvfb()
        try:
            bus = hostile_calls.a11y_bus()
        except GLib.Error as error:
            skip("the AT-SPI bus cannot start: %s" % error.message)
        session.start_editor(os.path.realpath(sys.argv[1]))
        name = find_editor(bus, session)
        wait_for_guard(bus, name)
        caller = hostile_calls.Caller(bus, name, session.editor_ended)
        paths = hostile_calls.run(caller, [hostile_calls.CACHE_PATH])
        print("ok: %d hostile calls to %d objects of the window, the editor still runs and "
              "names no place off the map" % (caller.calls, len(paths)), flush=True)
        # Again with the Open dialog up: Qt's own item views and text boxes too.
        opener = next(p for p in paths if "'Open an existing" in caller.names.get(p, ""))
        box = caller.call(opener, "org.a11y.atspi.Component", "GetExtents", "u", (0,))[0]
        subprocess.run(["xdotool", "mousemove", "--sync", str(box[0] + box[2] // 2),
                        str(box[1] + box[3] // 2), "click", "1"], check=True)
        deadline = time.monotonic() + 20
        while len(caller.accessible(hostile_calls.ROOT_PATH, "GetChildren")[0]) < 2:
            if time.monotonic() > deadline:
                fail("the Open dialog did not come up")
            time.sleep(0.02)
        before = caller.calls
        with_dialog = hostile_calls.run(caller)
        print("ok: %d more with the Open dialog up (%d objects)"
              % (caller.calls - before, len(with_dialog)))
        # No call may make the editor take gigabytes (InsertText with a length
        # of 2^31 - 1 would): its resident peak stays under 1 GiB.
        with open("/proc/%d/status" % session.editor.pid) as status:
            peak_kib = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
        if peak_kib > 1024 * 1024:
            fail("the editor's resident peak reached %d MiB" % (peak_kib // 1024))
        print("ok: the editor's resident peak stayed at %d MiB" % (peak_kib // 1024))
    finally:
        session.close()


main()
