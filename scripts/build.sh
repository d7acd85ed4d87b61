#!/usr/bin/env bash
# Configures and builds into ./build (or $VTME_BUILD_DIR): every target of the default
# build, or only those named in $VTME_BUILD_TARGETS; a RelWithDebInfo build unless
# $VTME_BUILD_TYPE names another; with VTME_UNITY_BUILD=ON the sources of each library
# compiled in a few batches (quicker from scratch, slower to rebuild after an edit).
# Arguments go to the configure step (CI adds -DVTME_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VTME_BUILD_DIR:-build}
targets=()
for t in ${VTME_BUILD_TARGETS:-}; do
    targets+=(--target "$t")
done
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VTME_BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_UNITY_BUILD="${VTME_UNITY_BUILD:-OFF}" "$@"
cmake --build "$build" --parallel "${targets[@]}"
