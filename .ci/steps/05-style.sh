#!/usr/bin/env bash
# The naming, brace, format and spelling rules of src/README.md and .clang-format,
# over src, tests, bench and tools. Needs a configured build folder for
# compile_commands.json and the moc files the tests include; nothing else is
# built.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${VTME_STYLE_BUILD_DIR:-build-style}
# Without precompiled headers: clang-tidy reads each file with its own includes.
cmake -S . -B "$build" -G Ninja -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
tools/check-style.sh "$build"
