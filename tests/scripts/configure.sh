#!/usr/bin/env bash
# A plain configure of the tree as a maintainer runs it: without Google Benchmark it
# succeeds, says so and leaves the benchmarks out; with BUILD_TESTING=OFF it needs no
# QtTest and builds no test. Each configure goes to a scratch folder; nothing is built.
#
# Usage: configure.sh <cmake> <source tree>
set -u
cmake=${1:?usage: configure.sh <cmake> <source tree>}
tree=${2:?usage: configure.sh <cmake> <source tree>}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vtme-configure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
problems=0
fail() {
    echo "FAIL: $*"
    problems=$((problems + 1))
}

"$cmake" -S "$tree" -B "$scratch/nobench" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$scratch/nobench.log" 2>&1 || fail "configure without Google Benchmark failed: $(tail -5 "$scratch/nobench.log")"
grep -q "Google Benchmark not found" "$scratch/nobench.log" || fail "no message that the benchmarks are left out"
grep -q "bench_map" "$scratch/nobench/build.ninja" 2>/dev/null && fail "benchmarks configured without Google Benchmark"
grep -q "build tests/map/tst_map_mapfile" "$scratch/nobench/build.ninja" || fail "the tests are not configured by default"

"$cmake" -S "$tree" -B "$scratch/notests" -G Ninja -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$scratch/notests.log" 2>&1 ||
    fail "configure with BUILD_TESTING=OFF and no QtTest failed: $(tail -5 "$scratch/notests.log")"
grep -q "tst_" "$scratch/notests/build.ninja" 2>/dev/null && fail "BUILD_TESTING=OFF still configures tests"
grep -q "build bin/vtme:" "$scratch/notests/build.ninja" || fail "BUILD_TESTING=OFF configures no editor"

[[ $problems -eq 0 ]] || exit 1
echo "PASS: configures without Google Benchmark (benchmarks left out) and without QtTest (BUILD_TESTING=OFF)"
