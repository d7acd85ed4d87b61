#!/usr/bin/env bash
# Runs an AT-SPI test script in a session bus of its own. Exits 77 (skipped)
# when the session bus or the AT-SPI bus cannot start.
# Usage: own_bus.sh <script.py> <vtme binary>
set -u
# The system's Python: the AT-SPI bindings come as Debian packages.
py=/usr/bin/python3
[[ -x $py ]] || py=python3
for tool in dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is missing, so no AT-SPI bus can start (apt-get install dbus-daemon at-spi2-core)"
        exit 77
    fi
done
# The AT-SPI bus puts its socket in the runtime folder: one of its own, so that
# runs side by side never share a bus.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vtme-atspi-run.XXXXXX") || exit 1
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
# Assistive technology on by the test alone (the editor gets
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1): the bus launcher reads no settings of
# the desktop running the test, only a scratch HOME's, in memory.
mkdir -p "$runtime/home"
export HOME=$runtime/home GSETTINGS_BACKEND=memory
unset AT_SPI_BUS_ADDRESS
script=$1
shift
dbus-run-session -- "$py" "$script" "$@"
