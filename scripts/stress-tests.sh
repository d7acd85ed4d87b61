#!/usr/bin/env bash
# Runs the tests that match a CTest pattern many times in a row beside two
# full builds of the project (each in a folder of its own, --parallel 4,
# started again whenever one ends), the load under which a test that waits on
# the clock instead of on events fails by chance. Prints each test's count of
# passes and failures, and exits 1 if any run failed.
#
# Usage: scripts/stress-tests.sh RUNS REGEX (after a build into ./build)
#        e.g. scripts/stress-tests.sh 20 '^(e2e_editor|tst_look)$'
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:?usage: stress-tests.sh RUNS REGEX}
regex=${2:?usage: stress-tests.sh RUNS REGEX}
[[ -f $root/build/CTestTestfile.cmake ]] || { echo "stress-tests: build first (scripts/test.sh)" >&2; exit 2; }
load=$(mktemp -d "${TMPDIR:-/tmp}/vtme-stress.XXXXXX")

# Each builder leads a process group of its own, so that it ends with its
# compilers.
builders=()
for side in a b; do
    setsid bash -c '
        cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null 2>&1 || exit 1
        while :; do
            cmake --build "$2" --target clean >/dev/null 2>&1
            cmake --build "$2" --parallel 4 >/dev/null 2>&1
        done' builder "$root" "$load/$side" &
    builders+=($!)
done
cleanup() {
    local pid
    for pid in "${builders[@]}"; do
        kill -- -"$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$load"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

declare -A passed failed
failures=0
for ((i = 1; i <= runs; ++i)); do
    out=$(cd "$root/build" && ctest -R "$regex" --output-on-failure 2>&1)
    while read -r name verdict; do
        if [[ $verdict == Passed ]]; then
            passed[$name]=$((${passed[$name]:-0} + 1))
        else
            failed[$name]=$((${failed[$name]:-0} + 1))
            failures=$((failures + 1))
            echo "== run $i: $name: $verdict"
            echo "$out" | tail -40
        fi
    done < <(echo "$out" | sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+\**? *([A-Za-z]+).*/\1 \2/p')
    echo "run $i of $runs done ($failures failures so far), load $(cut -d' ' -f1 /proc/loadavg)"
done
for name in $(printf '%s\n' "${!passed[@]}" "${!failed[@]}" | sort -u); do
    echo "stress-tests: $name: ${passed[$name]:-0} passed, ${failed[$name]:-0} failed of $runs"
done
((failures == 0))
