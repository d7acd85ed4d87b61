#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec "${VTME_BUILD_DIR:-build}/bin/vtme"
