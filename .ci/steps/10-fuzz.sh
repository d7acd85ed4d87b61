#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time. New
# inputs go to a scratch corpus (first folder); the committed seeds (second
# folder) are only read. Any crash, sanitizer report, broken property, leak or
# timeout fails the step and leaves the input in the artifacts folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${VTME_FUZZ_BUILD_DIR:-build-fuzzers}
seconds=${VTME_FUZZ_SECONDS:-60}
targets=(parseint textreader mapfile inifile)

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

artifacts=$build/artifacts
rm -rf "$build/scratch" "$artifacts"
mkdir -p "$artifacts"
failed=()
for t in "${targets[@]}"; do
    scratch=$build/scratch/$t
    mkdir -p "$scratch"
    echo "fuzz: $t for ${seconds}s"
    # Map files are about 3 to 8 KB; longer inputs also cover lines past the 494th.
    if ! "$build/fuzz_$t" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
        "$scratch" "tests/fuzz/corpus/$t" >"$build/$t.log" 2>&1; then
        failed+=("$t")
        tail -n 60 "$build/$t.log"
    else
        grep -E '^stat::number_of_executed_units|^Done ' "$build/$t.log" || true
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz: findings in ${failed[*]}; inputs in $artifacts:"
    ls -l "$artifacts"
    exit 1
fi
echo "fuzz: no findings"
