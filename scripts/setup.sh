#!/usr/bin/env bash
# Installs, where missing, the Debian packages that building the editor needs, or
# with --tests also those its tests, fuzzers and checks need. The one list is the
# Build-Depends of debian/control, where test-only packages carry the <!nocheck>
# profile. Works as root and, through sudo, as a normal user.
set -euo pipefail
cd "$(dirname "$0")/.."

profiles=(-P nocheck) # the editor alone
[[ "${1:-}" == "--tests" ]] && profiles=()

# dpkg-checkbuilddeps (dpkg-dev) says whether anything is missing; a fresh machine may
# not have it yet, and then apt decides.
if command -v dpkg-checkbuilddeps >/dev/null &&
    dpkg-checkbuilddeps "${profiles[@]}" debian/control >/dev/null 2>&1; then
    exit 0
fi

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get build-dep -y --no-install-recommends "${profiles[@]}" ./
