#!/usr/bin/env bash
# End to end on a real X server: the editor binary driven with real input.
#
#   1. Select tile button tbbN5, paint a stroke over four cells, click Save,
#      type a path without extension into the save dialog and press Return;
#      the saved file must be the map byte for byte.
#   2. A copy of the binary in a folder without vtme.ini shows the error box
#      alone, and the main window only after the box is closed.
#
# Every step waits for what it checks (a window mapped or gone, the keyboard
# focus, the picture under the pointer changed, a file written), never for a
# fixed time: e2e_wait checks again on each X event or file written, and fails
# at once when the editor ends. Each wait has a deadline as a guard.
#
# Usage: e2e_editor.sh <vtme binary> <e2e_probe binary> <e2e_wait binary>
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u

readonly SKIP=77
usage="usage: e2e_editor.sh <vtme binary> <e2e_probe binary> <e2e_wait binary>"
vtme=${1:?$usage}
probe=${2:?$usage}
waiter=${3:?$usage}

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (apt-get install xvfb xauth xdotool x11-utils)"
        exit "$SKIP"
    fi
done
vtme=$(realpath -- "$vtme") || exit 1
probe=$(realpath -- "$probe") || exit 1
waiter=$(realpath -- "$waiter") || exit 1

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vtme-e2e.XXXXXX")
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

fail() {
    echo "FAIL: $*"
    exit 1
}

# The process whose end makes every wait fail at once (0: none yet).
watched=0
# Waits up to $1 seconds for the command after it (a shell function of this
# script or a program) to succeed, checking it again on each change the X
# server reports and each file written in the scratch folders.
wait_for() {
    local seconds=$1
    shift
    "$waiter" "$seconds" "$watched" "$scratch" "$scratch/maps" -- bash -c '"$@"' wait_for "$@"
}

# --- X server on a free display, chosen by the server itself ---------------
# VTME_E2E_DISPLAY=given: the display is one of the caller's (under-openbox.sh's,
# with a window manager).
if [[ ${VTME_E2E_DISPLAY:-} != given ]]; then
    # shellcheck source=../support/xvfb.sh
    source "$(dirname "$0")/../support/xvfb.sh"
    vtme_start_xvfb "$scratch" 1280x1024x24
    started=$?
    [[ -n ${VTME_XVFB_PID:-} ]] && pids+=("$VTME_XVFB_PID")
    [[ $started -eq 0 ]] || fail "Xvfb did not start"
fi
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Assistive technology off, whatever the desktop running the test has: no
# session bus to find an AT-SPI bus on (and none launched), a scratch HOME,
# settings in memory.
unset AT_SPI_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$scratch/home"
export HOME=$scratch/home GSETTINGS_BACKEND=memory

# Prints the ids of the visible windows of process $1 whose title matches the
# regex $2. The title is checked here: xdotool's own name search also answers
# with windows whose other properties match.
windows_of() {
    local id found=1
    for id in $(xdotool search --onlyvisible --pid "$1" --name '.' 2>/dev/null); do
        if [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $2 ]]; then
            echo "$id"
            found=0
        fi
    done
    return "$found"
}

# Prints "width height" of window $1.
size_of() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}'
}

# Digest of what the w x h rectangle at x y of window $1 shows.
picture() {
    "$probe" "$1" "$2" "$3" "$4" "$5" 2>>"$scratch/probe.log"
}
# True once that rectangle shows something else than digest $1.
picture_changed() {
    local before=$1
    shift
    local now
    now=$(picture "$@") && [[ -n $now && $now != "$before" ]]
}
# Runs the xdotool command after the rectangle "window x y w h" and waits until
# the picture there changes.
changing() {
    local area=("$1" "$2" "$3" "$4" "$5")
    shift 5
    local before
    before=$(picture "${area[@]}") || fail "cannot read the picture of window ${area[0]}"
    xdotool "$@"
    wait_for 10 picture_changed "$before" "${area[@]}" ||
        fail "the picture at ${area[*]} did not change after: xdotool $*"
}

# The pointer on window-relative position x y of window $1. xdotool syncs
# with the server before it exits, so what comes next finds the pointer there.
point_at() {
    xdotool mousemove --window "$1" "$2" "$3"
}
# The functions and values that waits run in a shell of their own.
export probe scratch
export -f windows_of size_of picture picture_changed

# --- 1. paint, save through the dialog, compare the bytes -------------------
mkdir -p "$scratch/maps"
(cd "$scratch" && exec "$vtme") >"$scratch/vtme.log" 2>&1 &
editor=$!
pids+=("$editor")
watched=$editor

wait_for 20 windows_of "$editor" '^Vantrel Map Editor$' >/dev/null ||
    fail "the editor window did not appear: $(cat "$scratch/vtme.log")"
main=$(windows_of "$editor" '^Vantrel Map Editor$' | head -n1)
read -r width height < <(size_of "$main")
[[ "$width $height" == "792 566" ]] || fail "main window is $width x $height, not 792 x 566"

# Positions in the window as designed: tbrIO at 9,1 with 38-pixel buttons,
# tbrTiles1 at 9,37 with 39-pixel buttons, imgWork at 8,8 inside the scroll box
# at 0,117. Each point is a button's or a cell's middle, far from any edge.
readonly SAVE_X=$((9 + 76 + 19)) SAVE_Y=$((1 + 17))
readonly N5_X=$((9 + 4 * 39 + 19)) N5_Y=$((37 + 20))
cell_x() { echo $((8 + 32 * $1 + 16)); }
cell_y() { echo $((117 + 8 + 32 * $1 + 16)); }

# The square of cell (c, r) in the window: "x y 32 32".
square() { echo $((8 + 32 * $1)) $((117 + 8 + 32 * $2)) 32 32; }

# The tile button goes down.
point_at "$main" "$N5_X" "$N5_Y"
changing "$main" $((N5_X - 19)) $((N5_Y - 19)) 39 38 click 1
# A left stroke over cells (2,3) to (5,3), one move per cell, each seen painted
# before the next: the X server would merge moves sent at once.
point_at "$main" "$(cell_x 2)" "$(cell_y 3)"
changing "$main" $(square 2 3) mousedown 1
for c in 3 4 5; do
    changing "$main" $(square "$c" 3) mousemove --window "$main" "$(cell_x "$c")" "$(cell_y 3)"
done
# The release draws the grid lines back, the left line of (3, 3) among them.
changing "$main" $(square 3 3) mouseup 1

point_at "$main" "$SAVE_X" "$SAVE_Y"
xdotool click 1
wait_for 15 windows_of "$editor" '^Save As' >/dev/null || fail "the save dialog did not appear"
dialog=$(windows_of "$editor" '^Save As' | head -n1)
# Keys go to the window with the input focus. The editor gives it to a dialog
# it shows; without a window manager nothing else would.
focused_on() {
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]
}
export -f focused_on
if ! focused_on "$dialog"; then
    xdotool windowfocus "$dialog"
    wait_for 10 focused_on "$dialog" || fail "the save dialog has no keyboard focus"
fi
# The X server hands the keys over in order: Return comes after the last letter.
xdotool type --delay 0 "$scratch/maps/stroke"
xdotool key Return

saved="$scratch/maps/stroke.map"
wait_for 15 test -f "$saved" || fail "nothing saved as $saved (files: $(ls "$scratch/maps"))"
dialog_gone() {
    ! windows_of "$editor" '^Save As' >/dev/null
}
export editor
export -f dialog_gone
wait_for 10 dialog_gone || fail "the save dialog stayed open"

expected="$scratch/expected.map"
for ((r = 0; r < 19; ++r)); do
    for ((c = 0; c < 26; ++c)); do
        value=1
        if ((r == 3 && c >= 2 && c <= 5)); then
            value=4
        fi
        printf ' %d  \r\n' "$value"
    done
done >"$expected"
cmp "$expected" "$saved" || fail "the saved map differs from the painted one"
[[ $(stat -c %s "$saved") == 2964 ]] || fail "the saved map is not 2964 bytes"
echo "PASS: stroke painted with tile 4 and saved through the dialog, 2964 bytes as expected"

watched=0
kill "$editor"
wait "$editor" 2>/dev/null

# --- 2. no settings file: the error box comes before the window -------------
mkdir -p "$scratch/bare"
cp "$vtme" "$scratch/bare/vtme"
[[ ! -e "$scratch/bare/vtme.ini" ]] || fail "the bare folder has a vtme.ini"
(cd "$scratch" && exec "$scratch/bare/vtme") >"$scratch/bare.log" 2>&1 &
bare=$!
pids+=("$bare")
watched=$bare

wait_for 20 windows_of "$bare" '.' >/dev/null || fail "the copy showed no window: $(cat "$scratch/bare.log")"
# The box runs its own event loop inside the window's start-up: while it is
# shown the window cannot be, so what shows now is all there is.
mapfile -t shown < <(windows_of "$bare" '.')
((${#shown[@]} == 1)) || fail "expected the error box alone, found ${#shown[@]} visible windows"
box=${shown[0]}
read -r width height < <(size_of "$box")
[[ "$width $height" != "792 566" ]] || fail "the main window came first ($width x $height)"
[[ $(xdotool getwindowname "$box") == "Vantrel Map Editor" ]] || fail "the first window is not titled Vantrel Map Editor"
echo "PASS: the error box ($width x $height) showed alone before the window"

point_at "$box" 10 10
xdotool windowfocus "$box"
wait_for 10 focused_on "$box" || fail "the error box has no keyboard focus"
xdotool key Return
found_main() {
    local id
    for id in $(windows_of "$bare" '^Vantrel Map Editor$'); do
        [[ $(size_of "$id") == "792 566" ]] && return 0
    done
    return 1
}
box_gone() {
    ! windows_of "$bare" '.' | grep -qx "$box"
}
export bare box
export -f found_main box_gone
wait_for 15 found_main || fail "the main window did not open after the error box"
box_gone || fail "the error box is still shown beside the main window"
echo "PASS: the main window opened once the box was closed"
exit 0
