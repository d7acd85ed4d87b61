#!/usr/bin/env bash
# scripts/run.sh builds only the editor (the vtme target, which puts vtme.ini beside it)
# as a Release unity build in ./build-run and starts what it built; scripts/test.sh builds
# the default targets in ./build (VTME_BUILD_DIR moves both, apart), with
# its arguments on the configure line, and runs CTest. Both run from a copy of the tree's
# scripts/ and debian/control with stand-ins for cmake, ctest and dpkg-checkbuilddeps on
# the PATH: the stand-ins record their arguments, and dpkg-checkbuilddeps finds nothing
# missing, so setup.sh asks apt for nothing. Then setup.sh alone with something missing:
# it has apt install debian/control's build dependencies, directly as root and through
# sudo otherwise, those of the tests (the <!nocheck> profile) only with --tests. Last,
# debian/control itself: the editor's build needs carry no profile, the tests' tools
# carry <!nocheck>.
#
# Usage: setup_scripts.sh <scripts folder of the source tree>
set -u
scripts=${1:?usage: setup_scripts.sh <scripts folder>}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vtme-scripts.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
stubs=$scratch/stubs
log=$scratch/calls
control=$scripts/../debian/control
mkdir -p "$tree/scripts" "$tree/debian" "$stubs"
cp "$scripts"/*.sh "$tree/scripts/"
cp "$control" "$tree/debian/"

cat >"$stubs/cmake" <<'STUB'
#!/usr/bin/env bash
echo "cmake $*" >>"$VTME_TEST_LOG"
# A build leaves an editor that says it ran.
if [[ $1 == --build ]]; then
    mkdir -p "$2/bin"
    printf '#!/bin/sh\necho "editor started in $PWD"\n' >"$2/bin/vtme"
    chmod +x "$2/bin/vtme"
fi
STUB
cat >"$stubs/ctest" <<'STUB'
#!/usr/bin/env bash
echo "ctest in $PWD" >>"$VTME_TEST_LOG"
STUB
cat >"$stubs/dpkg-checkbuilddeps" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-checkbuilddeps $* in $PWD" >>"$VTME_TEST_LOG"
[[ -z ${VTME_TEST_MISSING:-} ]]
STUB
# apt-get succeeds so that setup.sh goes on to the install; sudo fails so that the
# one call through it is all there is.
printf '#!/bin/sh\necho "apt-get $*" >>"$VTME_TEST_LOG"\n' >"$stubs/apt-get"
printf '#!/bin/sh\necho "sudo $*" >>"$VTME_TEST_LOG"; exit 1\n' >"$stubs/sudo"
chmod +x "$stubs"/*

problems=0
fail() {
    echo "FAIL: $*"
    problems=$((problems + 1))
}
run() {
    : >"$log"
    (cd "$scratch" && env -u VTME_BUILD_TARGETS -u VTME_BUILD_TYPE -u VTME_UNITY_BUILD \
        VTME_BUILD_DIR="${VTME_BUILD_DIR:-build}" PATH="$stubs:$PATH" VTME_TEST_LOG="$log" \
        bash "$tree/scripts/$1" "${@:2}" >"$scratch/out" 2>&1)
    echo "$*" exit $?"; calls:"
    sed 's/^/  /' "$log"
}

run run.sh
grep -q -x -F "cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON -DBUILD_TESTING=OFF -DVTME_BUILD_BENCH=OFF" "$log" ||
    fail "run.sh does not configure ./build-run for a Release build in batches, without tests or benchmarks"
grep -q -x -F "dpkg-checkbuilddeps -P nocheck debian/control in $tree" "$log" ||
    fail "run.sh does not check the editor's build dependencies"
[[ $(grep -c '^cmake --build' "$log") -eq 1 ]] || fail "run.sh does not build exactly once"
grep -q -x -F "cmake --build build-run --parallel --target vtme" "$log" ||
    fail "run.sh builds more than the vtme target"
grep -q -x -F "editor started in $tree" "$scratch/out" || fail "run.sh does not start build/bin/vtme: $(cat "$scratch/out")"
grep -q -E '^(apt-get|sudo|ctest)' "$log" && fail "run.sh installs or tests"

run test.sh -DVTME_WERROR=ON
grep -q -x -F "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=OFF -DVTME_WERROR=ON" "$log" ||
    fail "test.sh does not configure ./build with its arguments, one source at a time"
grep -q -x -F "cmake --build build --parallel" "$log" || fail "test.sh does not build every target"
grep -q -x -F "dpkg-checkbuilddeps debian/control in $tree" "$log" ||
    fail "test.sh does not check the tests' build dependencies too"
grep -q -x -F "ctest in $tree/build" "$log" || fail "test.sh does not run ctest in ./build"
grep -q -F 'editor started' "$scratch/out" && fail "test.sh starts the editor"
grep -q -E '^(apt-get|sudo)' "$log" && fail "test.sh installs although every package is there"

# VTME_BUILD_DIR moves both folders, still apart.
VTME_BUILD_DIR=elsewhere/b/ run run.sh
grep -q -x -F "cmake --build elsewhere/b-run --parallel --target vtme" "$log" ||
    fail "run.sh does not build in \$VTME_BUILD_DIR-run"
VTME_BUILD_DIR=elsewhere/b run test.sh
grep -q -x -F "cmake --build elsewhere/b --parallel" "$log" || fail "test.sh does not build in \$VTME_BUILD_DIR"
grep -q -x -F "ctest in $tree/elsewhere/b" "$log" || fail "test.sh does not run ctest in \$VTME_BUILD_DIR"

# setup.sh with something missing; `as` is empty to run as the current user, or a
# command that runs it as user 65534.
setup() {
    local as=$1
    shift
    : >"$log"
    chmod 0666 "$log"
    (cd "$scratch" && $as env PATH="$stubs:$PATH" VTME_TEST_LOG="$log" VTME_TEST_MISSING=yes \
        bash "$tree/scripts/setup.sh" "$@" >"$scratch/out" 2>&1)
    echo "setup.sh $* exit $?${as:+ (as user 65534)}; calls:"
    sed 's/^/  /' "$log"
}

setup "" --tests
if [[ $(id -u) -eq 0 ]]; then
    grep -q -x -F "apt-get update" "$log" || fail "setup.sh as root does not update apt's lists"
    grep -q -x -F "apt-get build-dep -y --no-install-recommends ./" "$log" ||
        fail "setup.sh --tests as root does not install every build dependency of the tree"
    grep -q '^sudo' "$log" && fail "setup.sh as root goes through sudo"

    # User 65534 must reach the scratch tree and write the log.
    chmod 0755 "$scratch"
    setup "setpriv --reuid=65534 --regid=65534 --clear-groups" --tests
    grep -q -x -F "sudo env DEBIAN_FRONTEND=noninteractive apt-get update" "$log" ||
        fail "setup.sh as a user does not go through sudo"
    grep -q '^apt-get' "$log" && fail "setup.sh as a user runs apt-get without sudo"
else
    echo "SKIP: setup.sh as root and as user 65534 (needs root to switch users)"
    grep -q -x -F "sudo env DEBIAN_FRONTEND=noninteractive apt-get update" "$log" ||
        fail "setup.sh as a user does not go through sudo"
fi

setup "" # without --tests the test tools are not needed
grep -q -E "build-dep -y --no-install-recommends -P nocheck \./\$" "$log" ||
    fail "setup.sh without --tests does not leave the <!nocheck> packages out"

# debian/control: one package a line in Build-Depends, the editor's own unmarked.
depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$control")
for p in cmake ninja-build qt6-base-dev libgl-dev lld libpng-dev zlib1g-dev; do
    grep -q -E "^(Build-Depends:)? +$p,?\$" <<<"$depends" || fail "Build-Depends lacks $p, unmarked"
done
for p in xvfb xdotool xauth x11-utils libx11-dev libxtst-dev libxdamage-dev libbenchmark-dev \
    fonts-dejavu-core clang libclang-rt-14-dev clang-format clang-tidy desktop-file-utils appstream stress-ng \
    acl attr git tiled at-spi2-core python3-pyatspi dbus dbus-daemon gir1.2-atspi-2.0 mmdebstrap; do
    grep -q -E "^ +$p <!nocheck>,?\$" <<<"$depends" || fail "Build-Depends lacks $p <!nocheck>"
done

[[ $problems -eq 0 ]] || exit 1
echo "PASS: run.sh builds and starts the editor alone; test.sh builds and tests everything;" \
    "setup.sh installs debian/control's build dependencies when some are missing, through sudo" \
    "when not root"
