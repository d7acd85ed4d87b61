#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, where missing.
# Works as root and, through sudo, as a normal user.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6gui6 libgl-dev libpng-dev
    fonts-dejavu-core
    libbenchmark-dev
    zlib1g-dev
    libx11-dev libxtst-dev libxdamage-dev
)
# Extra packages for the full test run (CI, fuzzing, the X11 end-to-end test, git for the
# renderer's textconv test).
if [[ "${1:-}" == "--tests" ]]; then
    # clang-tidy: tools/check-style.sh (the style step of CI).
    # acl, attr: setfacl/getfacl and setfattr/getfattr for the tests of rights kept on save.
    packages+=(xvfb xauth xdotool x11-utils clang libclang-rt-14-dev desktop-file-utils appstream
        stress-ng acl attr clang-tidy git)
    packages+=(tiled) # tmxrasterizer and tiled --export-map for the Tiled bridge's tests
    # The screen reader test (tests/a11y): a session bus, the AT-SPI bus and registry, the bindings.
    packages+=(dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
