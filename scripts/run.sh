#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the editor (and the vtme.ini beside it, nothing
# else) as a Release build in batches (a first build on two cores takes about half the
# time) and starts it. Its build folder is ./build-run (or $VTME_BUILD_DIR-run), apart
# from test.sh's, so that neither rebuilds what the other built. No test, benchmark or
# other optional part is configured: the editor's own build dependencies suffice.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${VTME_BUILD_DIR:-build}
build=${build%/}-run
VTME_BUILD_DIR=$build VTME_BUILD_TYPE=Release VTME_UNITY_BUILD=ON VTME_BUILD_TARGETS=vtme \
    scripts/build.sh -DBUILD_TESTING=OFF -DVTME_BUILD_BENCH=OFF
exec "$build/bin/vtme"
