"""The one way the Python tests start an X server of their own
(tests/support/xvfbserver.h is C++'s, xvfb.sh the shell's).

start_xvfb(log_path, screen) starts Xvfb on a display number it picks itself
(-displayfd), so that it never meets another server, with no TCP and its
messages in log_path. It waits at most `timeout` seconds for the server to
accept clients and answers (process, display), display ":N"; display is None
when it did not start. The caller ends the process.
"""

import os
import select
import subprocess


def start_xvfb(log_path, screen="1280x1024x24", timeout=20):
    read_end, write_end = os.pipe()
    with open(log_path, "wb") as log:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write_end,), stderr=log)
    os.close(write_end)
    # Read up to the line end, and keep the pipe open until then: Xvfb ends
    # when it cannot write the whole line.
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], timeout)
        chunk = os.read(read_end, 64) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    number = number.decode().strip()
    return server, (":" + number if number else None)
