#!/usr/bin/env bash
# The naming, brace and spelling rule of src/README.md, over every folder under
# src. Needs only a configured build folder for compile_commands.json: no source
# includes a generated header today, so nothing is built (about 10 s).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${VTME_STYLE_BUILD_DIR:-build-style}
# Without precompiled headers: clang-tidy reads each file with its own includes.
cmake -S . -B "$build" -G Ninja -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
tools/check-style.sh "$build"
