#!/usr/bin/env bash
# The editor built as scripts/run.sh builds it (Release, each library in batches of
# sources), so that a name two sources of a library both keep to themselves cannot
# break that build unnoticed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VTME_UNITY_BUILD_DIR:-build-unity}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON -DVTME_WERROR=ON
cmake --build "$build" --parallel --target vtme
echo "unity: built"
