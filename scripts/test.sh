#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test, in ./build (or
# $VTME_BUILD_DIR; run.sh keeps its own folder beside it). Arguments go to the configure
# step (CI adds -DVTME_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
scripts/build.sh "$@"
cd "${VTME_BUILD_DIR:-build}"
# The results, output included, also as JUnit (CI compares the skips of two runs).
ctest --output-on-failure --output-junit ctest-results.xml --parallel "$(nproc)"
