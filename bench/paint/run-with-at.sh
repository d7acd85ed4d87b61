#!/usr/bin/env bash
# Runs bench_paint where assistive technology support can come on: a session
# bus of its own (whose AT-SPI bus turns it on and off), an Xvfb of its own,
# the xcb platform; prints the row of a painting move with an assistive technology
# active beside one without.
# Usage: run-with-at.sh <bench_paint binary>
set -euo pipefail
bench=$(realpath -- "${1:?usage: run-with-at.sh <bench_paint binary>}")
support=$(realpath -- "$(dirname "$0")/../../tests/support")
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vtme-bench-at.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime # the AT-SPI bus's socket, one of its own
# Qt waits for the AT-SPI bus to be there and does not start it: asking for its
# address does, as a screen reader starting would.
dbus-run-session -- bash -c '
    set -eu
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null || { echo "run-with-at.sh: the AT-SPI bus did not start"; exit 1; }
    source "$1/xvfb.sh"
    vtme_start_xvfb "$XDG_RUNTIME_DIR" 1280x1024x24
    trap "kill \$VTME_XVFB_PID; wait \$VTME_XVFB_PID" EXIT
    QT_QPA_PLATFORM=xcb "$0" --with-at' "$bench" "$support"
