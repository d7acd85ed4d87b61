#!/usr/bin/env bash
# The whole suite on two busy cores: CTest pinned to cores 0 and 1 while
# stress-ng keeps both busy, several full runs in a row (3 by default). Shows
# what flakes when tests wait on the clock instead of on events.
#
# Usage: scripts/stress-test.sh [runs] (after a build into ./build)
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
for tool in stress-ng taskset ctest; do
    command -v "$tool" >/dev/null || { echo "stress-test: $tool is missing (scripts/setup.sh --tests)" >&2; exit 2; }
done
[[ -f $root/build/CTestTestfile.cmake ]] || { echo "stress-test: build first (scripts/test.sh)" >&2; exit 2; }

taskset -c 0,1 stress-ng --cpu 2 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT

failed=0
for ((i = 1; i <= runs; ++i)); do
    echo "== run $i of $runs, on cores 0 and 1 beside stress-ng --cpu 2"
    (cd "$root/build" && taskset -c 0,1 ctest --output-on-failure --parallel 8) || failed=$((failed + 1))
done
echo "stress-test: $failed of $runs runs failed"
((failed == 0))
