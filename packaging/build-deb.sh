#!/usr/bin/env bash
# Builds the Debian package of the editor with Debian's hardening flags into a build folder
# of its own (default build-deb) and prints the path of the .deb. Needs dpkg-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}

for tool in dpkg-buildflags dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: install dpkg-dev" >&2; exit 1; }
done
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVTME_BUILD_BENCH=OFF \
    -DVTME_BUILD_TOOLS=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >&2
cmake --build "$build" --target vtme vtme-render >&2
rm -f "$build"/vantrel-map-editor_*.deb
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/vantrel-map-editor_*.deb)
[[ -f ${debs[0]} ]] || { echo "cpack made no package" >&2; exit 1; }
echo "${debs[0]}"
