#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time. New
# inputs go to a scratch corpus (first folder); the committed seeds (second
# folder) are only read. Any crash, sanitizer report, broken property, leak or
# timeout fails the step and leaves the input in the artifacts folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${VTME_FUZZ_BUILD_DIR:-build-fuzzers}
seconds=${VTME_FUZZ_SECONDS:-60}
targets=(parseint textreader mapfile inifile render tiledimport)

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-Werror
cmake --build "$build" -j"$(nproc)"

artifacts=$build/artifacts
rm -rf "$build/scratch" "$artifacts"
mkdir -p "$artifacts"
# One target per core at a time: on two cores the six runs take three minutes.
run() {
    local t=$1 scratch=$build/scratch/$1
    mkdir -p "$scratch"
    # Map files are about 3 to 8 KB; longer inputs also cover lines past the 494th.
    if "$build/fuzz_$t" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
        "$scratch" "tests/fuzz/corpus/$t" >"$build/$t.log" 2>&1; then
        echo "fuzz: $t clean, $(grep -m1 '^stat::number_of_executed_units' "$build/$t.log" | awk '{print $2}') runs"
    else
        echo "fuzz: $t FAILED"
        tail -n 60 "$build/$t.log"
        touch "$build/scratch/$t.failed"
    fi
}
echo "fuzz: ${targets[*]}, ${seconds}s each"
slots=$(nproc)
for t in "${targets[@]}"; do
    while [[ $(jobs -r | wc -l) -ge $slots ]]; do
        wait -n || true
    done
    run "$t" &
done
wait
failed=()
for t in "${targets[@]}"; do
    [[ -e $build/scratch/$t.failed ]] && failed+=("$t")
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz: findings in ${failed[*]}; inputs in $artifacts:"
    ls -l "$artifacts"
    exit 1
fi
echo "fuzz: no findings"
