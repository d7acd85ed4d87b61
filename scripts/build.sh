#!/usr/bin/env bash
# Configures and builds into ./build (or $VTME_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VTME_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --parallel
