#!/usr/bin/env bash
# Runs bench_paint where assistive technology support comes on: a session bus
# of its own with its AT-SPI bus, an Xvfb of its own, the xcb platform, and a
# client listening for the editor's object events as a screen reader does
# (at_listener.py); prints the row of a painting move beside a plain Qt table
# making the same change. HOME is a scratch folder and GSETTINGS_BACKEND
# memory, so that a desktop with a screen reader switched on changes nothing.
# Usage: run-with-at.sh <bench_paint binary>
set -euo pipefail
bench=$(realpath -- "${1:?usage: run-with-at.sh <bench_paint binary>}")
here=$(dirname -- "$(realpath -- "$0")")
support=$(realpath -- "$here/../../tests/support")
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vtme-bench-at.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime # the AT-SPI bus's socket, one of its own
export HOME=$runtime XDG_CONFIG_HOME=$runtime/config XDG_DATA_HOME=$runtime/data
export XDG_CACHE_HOME=$runtime/cache GSETTINGS_BACKEND=memory
dbus-run-session -- bash -c '
    set -euo pipefail
    # The listener starts the AT-SPI bus; it says when it is registered.
    coproc listener { exec /usr/bin/python3 "$1/at_listener.py"; }
    if ! read -r -t 30 ready <&"${listener[0]}" || [[ $ready != listening ]]; then
        echo "run-with-at.sh: the listening client did not start"
        exit 1
    fi
    source "$2/xvfb.sh"
    vtme_start_xvfb "$XDG_RUNTIME_DIR" 1280x1024x24
    trap "kill \$VTME_XVFB_PID $listener_PID 2>/dev/null; wait \$VTME_XVFB_PID" EXIT
    QT_QPA_PLATFORM=xcb "$0" --with-at' "$bench" "$here" "$support"
