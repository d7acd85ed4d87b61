#!/usr/bin/env bash
# The benchmark programs, which a plain build leaves out, built as the test
# command configures ./build (warnings are errors), so that they keep compiling.
# Timing them needs a quiet machine: CI only builds them.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTME_WERROR=ON
cmake --build build --parallel --target benchmarks
echo "bench: built"
