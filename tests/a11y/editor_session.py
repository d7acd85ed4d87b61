"""What the AT-SPI tests share: an Xvfb of their own, the editor on it with
assistive technology support on, bounded waits, and the skip and fail exits.

Each test runs inside a session bus of its own (own_bus.sh starts it with
dbus-run-session); the AT-SPI bus and its registry start on demand.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))
from tilenames import TILES, cell_name  # noqa: E402,F401  (the one list of names, for the tests)
from xvfb import start_xvfb  # noqa: E402  (the tests' one Xvfb starter)

SKIP = 77
ROWS, COLS = 19, 26
INT_MAX, INT_MIN = 2**31 - 1, -(2**31)


def skip(reason):
    print("SKIP: " + reason, flush=True)
    sys.exit(SKIP)


def fail(reason):
    print("FAIL: " + reason, flush=True)
    sys.exit(1)


class Session:
    """Children started here end, last first, when the session closes."""

    def __init__(self, prefix):
        self.scratch = tempfile.mkdtemp(prefix=prefix)
        self.children = []
        self.editor = None

    def close(self):
        for child in reversed(self.children):  # the editor before its X server
            if child.poll() is None:
                child.kill()
            child.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def log(self, name):
        return open(os.path.join(self.scratch, name), "wb")

    def said(self, name):
        try:
            with open(os.path.join(self.scratch, name), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def start(self, argv, log, **kwargs):
        child = subprocess.Popen(argv, stderr=self.log(log), **kwargs)
        self.children.append(child)
        return child

    def start_xvfb(self):
        """An X server on a display it chooses itself; sets DISPLAY."""
        if shutil.which("Xvfb") is None:
            skip("Xvfb is not installed (scripts/setup.sh --tests)")
        xvfb, display = start_xvfb(os.path.join(self.scratch, "xvfb.log"))
        self.children.append(xvfb)
        if display is None:
            fail("Xvfb did not start: " + self.said("xvfb.log"))
        os.environ["DISPLAY"] = display
        os.environ.pop("WAYLAND_DISPLAY", None)
        self.xvfb = xvfb
        return xvfb

    def start_editor(self, vtme, env=None):
        env = dict(os.environ if env is None else env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_QPA_PLATFORM="xcb")
        env.setdefault("HOME", self.scratch)
        self.editor = self.start([vtme], "editor.log", env=env, cwd=self.scratch)
        return self.editor

    def editor_ended(self):
        """The editor's end as a message, or None while it runs."""
        if self.editor is None or self.editor.poll() is None:
            return None
        return "the editor ended with status %d:\n%s" % (self.editor.returncode,
                                                         self.said("editor.log"))
