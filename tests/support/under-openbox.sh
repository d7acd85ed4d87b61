#!/usr/bin/env bash
# Runs a program on an Xvfb of its own under a real window manager, Debian's
# openbox, so that frames, work areas and size hints are the manager's: the
# program gets DISPLAY, QT_QPA_PLATFORM=xcb, a scratch HOME (openbox's
# settings: its defaults) and assistive technology off. Waits for openbox to
# take the screen (its _NET_SUPPORTING_WM_CHECK and _NET_WORKAREA on the root
# window) on X events, never on a clock. Exits with the program's status; 77 (skipped) when
# Xvfb, openbox or xprop is missing.
#
# Usage: under-openbox.sh <e2e_wait binary> <program> [args ...]
set -u
waiter=${1:?usage: under-openbox.sh <e2e_wait binary> <program> [args ...]}
shift
for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (apt-get install xvfb openbox x11-utils)"
        exit 77
    fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vtme-openbox.XXXXXX") || exit 1
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# shellcheck source=xvfb.sh
source "$(dirname "$0")/xvfb.sh"
vtme_start_xvfb "$scratch" 1280x1024x24
started=$?
[[ -n ${VTME_XVFB_PID:-} ]] && pids+=("$VTME_XVFB_PID")
[[ $started -eq 0 ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# No session bus at all: without an address libdbus would try to launch one.
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$scratch/home"
export HOME=$scratch/home GSETTINGS_BACKEND=memory XDG_CONFIG_HOME=$scratch/home/.config
export QT_QPA_PLATFORM=xcb

openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
# The check window comes first; the work area only once openbox has set up
# its screens and takes windows in.
"$waiter" 30 "${pids[-1]}" -- sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" &&
    xprop -root _NET_WORKAREA | grep -q CARDINAL' ||
    { echo "FAIL: openbox did not take the screen: $(cat "$scratch/openbox.log")"; exit 1; }
"$@"
