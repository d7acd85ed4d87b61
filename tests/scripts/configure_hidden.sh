#!/usr/bin/env bash
# The configure with packages hidden, not uninstalled (hidepackages.sh: a private
# mount namespace, so root only): each part that needs a package beyond the editor's
# own build dependencies leaves itself out with a message naming the package, and the
# configure never fails. Then scripts/run.sh with only the editor's build dependencies
# (and what they depend on) visible builds the editor and starts it. Each build goes
# to a scratch folder; the configures build nothing.
#
# Usage: configure_hidden.sh <cmake> <source tree>
set -u
cmake=${1:?usage: configure_hidden.sh <cmake> <source tree>}
tree=${2:?usage: configure_hidden.sh <cmake> <source tree>}
here=$(cd "$(dirname "$0")" && pwd)

if [[ $(id -u) -ne 0 ]] || ! unshare -m true 2>/dev/null; then
    echo "SKIP: needs root and a private mount namespace (unshare -m) to hide packages"
    exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vtme-hidden-configure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
problems=0
fail() {
    echo "FAIL: $*"
    problems=$((problems + 1))
}

# The installed packages each list needs, with all they depend on.
closure() {
    # shellcheck disable=SC2086 # one package a word
    apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances $1 2>/dev/null | grep -v '^ ' | sort -u
}
control=$tree/debian/control
depends=$(sed -n '/^Build-Depends:/,/^[A-Z][a-z-]*:/{/^Build-Depends:/p;/^ /p}' "$control" |
    sed -E 's/^Build-Depends://' | tr ',' '\n' | sed -E 's/^ +//; s/ +$//' | grep -v '^$')
editor=$(grep -v '<!nocheck>' <<<"$depends" | sed -E 's/ .*//' | grep -v '^debhelper')
tests=$(grep '<!nocheck>' <<<"$depends" | sed -E 's/ .*//')
# Development files are what a configure finds; the compiler's own come with
# build-essential, which every package build has.
only_tests=$(comm -23 <(closure "$tests") <(closure "$editor build-essential") | grep -- '-dev$' |
    tr '\n' ' ')

# configure NAME "PACKAGES": configures the whole tree with those packages hidden.
configure() {
    local name=$1 packages=$2
    if ! bash "$here/hidepackages.sh" "$packages" \
        "$cmake" -S "$tree" -B "$scratch/$name" -G Ninja >"$scratch/$name.log" 2>&1; then
        fail "$name: the configure failed: $(tail -5 "$scratch/$name.log")"
        return 1
    fi
    "$cmake" --build "$scratch/$name" --target help >"$scratch/$name.targets" 2>/dev/null
}
says() {
    grep -q -F -- "$2" "$scratch/$1.log" || fail "$1: no message '$2'"
}
has() {
    grep -q "^$2:" "$scratch/$1.targets" || fail "$1: no target $2"
}
lacks() {
    grep -q "^$2:" "$scratch/$1.targets" && fail "$1: target $2 configured though its packages are hidden"
}
# The benchmarks target still resolves (a dry run: nothing is compiled).
benchmarks_resolve() {
    "$cmake" --build "$scratch/$1" --target benchmarks -- -n >/dev/null 2>&1 ||
        fail "$1: the benchmarks target does not resolve"
}

if configure noxtest "libxtst-dev libxdamage-dev"; then
    says noxtest "bench_e2e not built: needs libxtst-dev, libxdamage-dev"
    says noxtest "e2e_motionburst not built: needs libxtst-dev, libxdamage-dev"
    says noxtest "e2e_editor not built: needs libxdamage-dev"
    has noxtest bench_map
    lacks noxtest bench_e2e
    lacks noxtest e2e_motionburst
    has noxtest tst_map_mapfile
    benchmarks_resolve noxtest
fi

if configure nox11 "libx11-dev libxtst-dev libxdamage-dev libxi-dev"; then
    says nox11 "bench_e2e not built: needs libx11-dev, libxtst-dev, libxdamage-dev"
    says nox11 "e2e_editor not built: needs libx11-dev, libxdamage-dev"
    has nox11 bench_map
    lacks nox11 bench_e2e
    lacks nox11 e2e_wait
    benchmarks_resolve nox11
fi

if configure nobench "libbenchmark-dev"; then
    says nobench "Google Benchmark not found (libbenchmark-dev)"
    lacks nobench benchmarks
    lacks nobench bench_map
    has nobench e2e_motionburst
    has nobench tst_map_mapfile
fi

# run.sh as a new user runs it, with only the editor's build dependencies visible.
echo "hidden for run.sh: $only_tests"
[[ $only_tests == *libbenchmark-dev* && $only_tests == *libxtst-dev* ]] ||
    fail "the packages only the tests need are not all installed here: $only_tests"
if VTME_BUILD_DIR=$scratch/run bash "$here/hidepackages.sh" "$only_tests" \
    bash "$here/runeditor.sh" "$tree" 600 >"$scratch/run.log" 2>&1; then
    [[ -f $scratch/run-run/bin/vtme.ini ]] || fail "run.sh left no vtme.ini beside the editor"
    grep -q -E 'Building.*tests/|bench_' "$scratch/run.log" && fail "run.sh built tests or benchmarks"
    grep -F 'runeditor:' "$scratch/run.log"
else
    fail "run.sh with only the editor's build dependencies: $(tail -15 "$scratch/run.log")"
fi

[[ $problems -eq 0 ]] || exit 1
echo "PASS: without XTest and Damage, without X11 and without Google Benchmark each part" \
    "needing them leaves itself out; run.sh builds and starts the editor with only its own" \
    "build dependencies"
