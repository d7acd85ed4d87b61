#!/usr/bin/env bash
# The whole project built with the address and undefined-behaviour sanitizers
# (a finding aborts the program), and the whole test suite run on it with leak
# detection on. The only leaks forgiven are those inside Qt's, fontconfig's or
# xcb's own libraries, listed by library in tests/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

build=${VTME_SANITIZE_BUILD_DIR:-build-sanitize}
# Benchmarks measure nothing useful under the sanitizers; the tests need the rest.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVTME_SANITIZE=ON -DVTME_BUILD_BENCH=OFF \
    -DVTME_WERROR=ON
cmake --build "$build" -j"$(nproc)"

# The tests set ASAN_OPTIONS=detect_leaks=1 themselves; these reach them as they are.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)"
echo "sanitize: clean"
