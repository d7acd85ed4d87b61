#!/usr/bin/env bash
# Runs scripts/run.sh of a source tree until the editor it builds and starts waits
# for input in its event loop (on the offscreen platform: no display needed), then
# ends it. Prints "runeditor: the editor ran after N s"; fails when run.sh fails or
# ends before the editor runs, or after the deadline.
#
# Usage: runeditor.sh <source tree> [seconds, default 1200] (VTME_BUILD_DIR moves the
# build as for run.sh)
set -u
tree=${1:?usage: runeditor.sh <source tree> [seconds]}
deadline=$((SECONDS + ${2:-1200}))
build=${VTME_BUILD_DIR:-$tree/build}
editor=$(realpath -m -- "${build%/}-run/bin/vtme")
start=$SECONDS

QT_QPA_PLATFORM=offscreen "$tree/scripts/run.sh" </dev/null &
pid=$!
# run.sh ends by replacing itself with the editor: the same process, then waiting
# in poll() for events.
ran=
while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
    if [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$editor" ]] &&
        grep -q -E 'poll' "/proc/$pid/wchan" 2>/dev/null; then
        ran=yes
        break
    fi
    sleep 0.2
done
if [[ -z $ran ]]; then
    if kill -0 "$pid" 2>/dev/null; then
        kill -- "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        echo "runeditor: the editor did not run within the deadline"
    else
        wait "$pid"
        echo "runeditor: run.sh ended (status $?) before the editor ran"
    fi
    exit 1
fi
echo "runeditor: the editor ran after $((SECONDS - start)) s"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
exit 0
