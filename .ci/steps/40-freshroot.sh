#!/usr/bin/env bash
# The README's two commands on fresh Debian 12 roots, as a new user meets them.
# mmdebstrap makes a pristine root (--variant=apt: apt and the essential packages)
# from this machine's own package sources and proxy; a clean clone of the commit
# goes in; then, each in a chroot with /proc, /dev, /sys and a /tmp of its own:
#   a. scripts/run.sh until the editor runs (offscreen), then it is ended;
#   b. the same in a second copy of the root with libbenchmark-dev installed first
#      (the shape of this project's own machines, which ship it);
#   c. scripts/test.sh in the first root, with VTME_NO_SKIP=1 as CI runs it; then
#      run.sh and test.sh's build again, which must compile nothing.
# The skips of (c) go to build-freshroot/skips.txt; .ci/run checks after its own
# test run that none of them is a test that runs on this machine.
#
# Every chroot runs inside a private mount namespace (unshare -m), so every mount
# goes with it, also when a phase fails; the roots are removed afterwards, from
# outside. Needs root. Prints the time of each phase.
set -euo pipefail
cd "$(dirname "$0")/../.."
tree=$(pwd)
say() { echo "freshroot: $*"; }

if [[ $(id -u) -ne 0 ]]; then
    say "needs root (mmdebstrap, chroot and mounts): run it as root"
    exit 1
fi
if ! command -v mmdebstrap >/dev/null; then
    say "mmdebstrap is missing: scripts/setup.sh --tests installs it"
    exit 1
fi

work=${VTME_FRESHROOT_DIR:-$tree/build-freshroot}
cleanup() {
    # Processes the phases left in a root (none should be), then the roots. The
    # mounts were never visible here, so removing stays inside the work folder.
    local pid
    for pid in /proc/[0-9]*; do
        [[ $(readlink "$pid/root" 2>/dev/null) == "$work"/* ]] && kill -9 "${pid#/proc/}" 2>/dev/null
    done
    rm -rf --one-file-system "$work/base" "$work/run" "$work/bench" "$work/archives" "$work"/tmp-* 2>/dev/null || true
}
trap cleanup EXIT
cleanup
mkdir -p "$work/archives/partial"
rm -f "$work/skips.txt"

# phase NAME COMMAND...: runs one phase with its output in $work/phase-N.log (the
# tail shown when it fails) and notes its time.
declare -a phases=()
phase() {
    local name=$1 start=$SECONDS
    shift
    log=$work/phase-$((${#phases[@]} + 1)).log
    say "$name ..."
    if ! "$@" >"$log" 2>&1; then
        tail -n 80 "$log"
        say "$name FAILED after $((SECONDS - start)) s (log: $log)"
        exit 1
    fi
    phases+=("$(printf '%-50s %4d s' "$name" $((SECONDS - start)))")
    grep -h -E '^runeditor:|^ninja: no work to do' "$log" || true
    say "$name took $((SECONDS - start)) s"
}

# Debian's own package sources of this machine (entries signed by the archive
# keyring, or by none), and its proxy and archive options.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -s $f ]] || continue
    signers=$(grep -o -E 'signed-by[=:] *[^] ]+' -i "$f" | sed -E 's/^[^=:]*[=:] *//' | sort -u)
    [[ -z $signers || $signers == /usr/share/keyrings/debian-archive-keyring.gpg ]] && sources+=("$f")
done
if [[ ${#sources[@]} -eq 0 ]]; then
    say "this machine's apt configuration names no Debian package source"
    exit 1
fi
aptopts=()
while IFS= read -r line; do
    aptopts+=(--aptopt="$line")
done < <(apt-config dump | grep -E '^Acquire::(([a-z]+::)?Proxy|[a-z]+::Proxy::.*|Check-Valid-Until|Check-Date) ' |
    sed -E 's/^([^ ]+) (.*)$/\1 \2/')

make_base() {
    mmdebstrap --variant=apt --quiet "${aptopts[@]}" bookworm "$work/base" "${sources[@]}" \
        >"$work/mmdebstrap.log" 2>&1 || {
        tail -n 20 "$work/mmdebstrap.log"
        say "mmdebstrap could not make a Debian 12 root from this machine's package sources" \
            "(${sources[*]}): is the archive reachable?"
        return 1
    }
    # The commit as a clone holds it, nothing of this work tree's build folders.
    git clone --quiet --no-hardlinks "$tree" "$work/base/src" &&
        git -C "$work/base/src" checkout --quiet --detach "$(git rev-parse HEAD)"
}

copy_roots() {
    cp -a "$work/base" "$work/run" && cp -a "$work/base" "$work/bench"
}

# in_root ROOT COMMAND: COMMAND (a bash line) in the chroot, in /src, with a
# plain environment, in a mount namespace of its own.
in_root() {
    local root=$work/$1
    mkdir -p "$work/tmp-$1"
    unshare -m --propagation private bash -euo pipefail -c '
        root=$1 tmp=$2 archives=$3 line=$4
        # The root a mount point of its own, as / is on a machine: unshare -m
        # inside (tests that hide files or fill a small disk) needs one.
        mount --bind "$root" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        mount --bind "$tmp" "$root/tmp"
        chmod 1777 "$root/tmp"
        mount --bind "$archives" "$root/var/cache/apt/archives"
        cp -L /etc/resolv.conf "$root/etc/resolv.conf"
        exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/root LANG=C.UTF-8 TERM=dumb VTME_NO_SKIP=1 \
            ${http_proxy:+http_proxy=$http_proxy} ${https_proxy:+https_proxy=$https_proxy} \
            ${no_proxy:+no_proxy=$no_proxy} \
            /bin/bash -euo pipefail -c "cd /src && $line"
    ' freshroot "$root" "$work/tmp-$1" "$work/archives" "$2"
}

# A command that builds again, in the first root: it must pass and ninja must
# find nothing to do.
compiles_nothing() {
    in_root run "$1" >"$work/again.log" 2>&1 || { cat "$work/again.log"; return 1; }
    cat "$work/again.log"
    grep -q -x 'ninja: no work to do.' "$work/again.log" || {
        say "the second build compiled again"
        return 1
    }
}

# test.sh's CTest run: its summary shown, and no test may have been left out.
tests_run() {
    in_root run "scripts/test.sh -DVTME_WERROR=ON" || return 1
    if grep -q '^The following tests did not run:' "$log"; then
        say "tests did not run in the fresh root:"
        sed -n '/^The following tests did not run:/,/^$/p' "$log"
        return 1
    fi
}

phase "root: mmdebstrap and a clean clone" make_base
phase "two copies of the root" copy_roots
phase "a. run.sh until the editor runs" in_root run "bash tests/scripts/runeditor.sh /src 900"
phase "b. libbenchmark-dev installed alone" in_root bench \
    "apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q libbenchmark-dev >/dev/null"
phase "b. run.sh until the editor runs" in_root bench "bash tests/scripts/runeditor.sh /src 900"
rm -rf --one-file-system "$work/bench"
phase "c. test.sh" tests_run
sed -n '/tests passed, /,$p' "$log"
.ci/skips "$work/run/src/build/ctest-results.xml" /src >"$work/skips.txt"
phase "c. run.sh again: nothing to compile" compiles_nothing "bash tests/scripts/runeditor.sh /src 300"
# test.sh's build with test.sh's arguments; its CTest run has been shown above.
phase "c. test.sh's build again: nothing to compile" compiles_nothing "scripts/build.sh -DVTME_WERROR=ON"

say "phases:"
printf '  %s\n' "${phases[@]}"
say "skipped inside the fresh root: $(wc -l <"$work/skips.txt") test functions (checked against this machine's run after it)"
