"""Loaded by the Orca the screen reader test starts (first on its PYTHONPATH).

Two hooks, both inside Orca's own process:
- Orca's debug log is written line by line, not in blocks, so that the test
  reading it sees each line as soon as Orca has written it (VTME_ORCA_LOG
  names the log file).
- Orca looks for other Orcas with `pgrep -u UID -x orca` across the whole
  machine and refuses to start when it finds one (and with --replace kills
  them all). Another test's Orca or the developer's own is none of this
  one's business: the look-up answers only this process.
"""

import builtins
import os
import subprocess

_log = os.environ.get("VTME_ORCA_LOG")
_open = builtins.open


def _open_line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if _log and "w" in mode and "b" not in mode and isinstance(file, str) \
            and os.path.abspath(file) == _log:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = _open_line_buffered

_Popen = subprocess.Popen


class _OnlyThisOrca(_Popen):
    def __init__(self, args, *rest, **kwargs):
        if isinstance(args, str) and args.startswith("pgrep ") and args.endswith(" -x orca"):
            args = "echo %d" % os.getpid()
        super().__init__(args, *rest, **kwargs)


subprocess.Popen = _OnlyThisOrca
