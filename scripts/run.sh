#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the editor (and the vtme.ini beside it, nothing
# else) as a Release build in batches (a first build on two cores takes about half the
# time) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
VTME_BUILD_TYPE=Release VTME_UNITY_BUILD=ON VTME_BUILD_TARGETS=vtme scripts/build.sh
exec "${VTME_BUILD_DIR:-build}/bin/vtme"
