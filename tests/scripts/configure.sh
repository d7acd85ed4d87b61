#!/usr/bin/env bash
# A plain configure of the tree as a maintainer runs it: without Google Benchmark it
# succeeds, says so and leaves the benchmarks out; with it, a plain build still leaves
# them out (the benchmarks target builds them); with BUILD_TESTING=OFF it needs no
# QtTest and builds no test; without Nettle the editor still builds, and
# vtme-render's build says what it misses; configuring again rewrites nothing the
# build uses. Each configure goes to a scratch folder; nothing is built.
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

# Configuring again (each run of scripts/test.sh does) rewrites no source the build
# compiles, so that a second test.sh compiles nothing. The build file and the
# compile commands are compared by content; nothing is built from the manual pages.
touch "$scratch/marker"
"$cmake" -S "$tree" -B "$scratch/nobench" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$scratch/again.log" 2>&1 || fail "configuring again failed: $(tail -5 "$scratch/again.log")"
rewritten=$(find "$scratch/nobench" -type f -newer "$scratch/marker" ! -path '*/CMakeFiles/*' \
    ! -name build.ninja ! -name compile_commands.json ! -name '*.gz')
[[ -z $rewritten ]] || fail "configuring again rewrote files the build uses: $rewritten"

# With Google Benchmark (where installed) the benchmarks are configured, built by
# the benchmarks target and left out of a plain build.
if "$cmake" -S "$tree" -B "$scratch/bench" -G Ninja >"$scratch/bench.log" 2>&1; then
    if grep -q "Google Benchmark not found" "$scratch/bench.log"; then
        echo "SKIP: the benchmarks' targets (needs libbenchmark-dev)"
    else
        targets=$("$cmake" --build "$scratch/bench" --target help 2>/dev/null)
        grep -q "^benchmarks:" <<<"$targets" || fail "no benchmarks target"
        grep -q "^bench_map:" <<<"$targets" || fail "bench_map is not configured"
        # What each would build, without building it.
        "$cmake" --build "$scratch/bench" -- -n 2>/dev/null | grep -q "bench/map/bench_map" &&
            fail "a plain build builds the benchmarks"
        "$cmake" --build "$scratch/bench" --target benchmarks -- -n 2>/dev/null |
            grep -q "Linking CXX executable bench/map/bench_map" ||
            fail "the benchmarks target does not build bench_map"
    fi
else
    fail "configure failed: $(tail -5 "$scratch/bench.log")"
fi

"$cmake" -S "$tree" -B "$scratch/notests" -G Ninja -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$scratch/notests.log" 2>&1 ||
    fail "configure with BUILD_TESTING=OFF and no QtTest failed: $(tail -5 "$scratch/notests.log")"
grep -q "tst_" "$scratch/notests/build.ninja" 2>/dev/null && fail "BUILD_TESTING=OFF still configures tests"
grep -q "build bin/vtme:" "$scratch/notests/build.ninja" || fail "BUILD_TESTING=OFF configures no editor"

# Without Nettle (nettle-dev): the editor's build needs nothing of it; vtme-render's
# stops, naming the package.
"$cmake" -S "$tree" -B "$scratch/nonettle" -G Ninja -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Nettle=ON >"$scratch/nonettle.log" 2>&1 ||
    fail "configure without Nettle failed: $(tail -5 "$scratch/nonettle.log")"
editor=$("$cmake" --build "$scratch/nonettle" --target vtme -- -n 2>&1)
grep -q "Linking CXX executable bin/vtme" <<<"$editor" || fail "without Nettle the editor does not build"
grep -qi "nettle" <<<"$editor" && fail "the editor's build needs Nettle"
"$cmake" --build "$scratch/nonettle" --target vtme-render -- -n 2>&1 |
    grep -q "install.*nettle-dev" ||
    fail "without Nettle, vtme-render's build does not say what it misses"

[[ $problems -eq 0 ]] || exit 1
echo "PASS: configures without Google Benchmark (benchmarks left out), with it (benchmarks built on request) without QtTest (BUILD_TESTING=OFF) and without Nettle (the editor alone)"
