#!/usr/bin/env bash
# Runs a command with the development files of some installed packages hidden, not
# uninstalled: in a private mount namespace (unshare -m, so root only) each folder
# that holds their headers, CMake or pkg-config files gets a tmpfs over it, holding
# copies of the folder's other files (its sub-folders bound in as they are). No
# process outside the namespace sees a change; leaving it undoes every mount.
#
# Usage: hidepackages.sh "PACKAGE..." COMMAND [ARG...]
set -euo pipefail
packages=${1:?usage: hidepackages.sh \"PACKAGE...\" COMMAND [ARG...]}
shift
[[ $# -gt 0 ]] || { echo "hidepackages: no command" >&2; exit 2; }

if [[ -z ${VTME_HIDE_INSIDE:-} ]]; then
    VTME_HIDE_INSIDE=1 exec unshare -m --propagation private bash "$0" "$packages" "$@"
fi
unset VTME_HIDE_INSIDE

# Files only: dpkg also lists the folders, which other packages share.
# shellcheck disable=SC2086 # the package list splits into names
mapfile -t files < <(dpkg -L $packages 2>/dev/null |
    grep -E '^/usr/(include|lib/[^/]+/(cmake|pkgconfig)|share/pkgconfig)/' | sort -u)
declare -A hidden=()
for f in "${files[@]}"; do
    [[ -d $f && ! -L $f ]] || hidden[$f]=1
done
[[ ${#hidden[@]} -gt 0 ]] || { echo "hidepackages: no files of $packages to hide" >&2; exit 2; }

# One tmpfs holds every folder's view; its own mount point goes once the command ends.
stash=$(mktemp -d "${TMPDIR:-/tmp}/vtme-hidden.XXXXXX")
mount -t tmpfs -o mode=0755 vtme-hidden "$stash"

# The deepest folder first, so that a folder's copy binds in its sub-folders as
# already filtered.
mapfile -t folders < <(for f in "${!hidden[@]}"; do dirname "$f"; done | sort -u |
    awk '{ print gsub("/", "/") " " $0 }' | sort -rn | cut -d' ' -f2-)
for folder in "${folders[@]}"; do
    view=$(mktemp -d "$stash/view.XXXXXX")
    for entry in "$folder"/* "$folder"/.[!.]*; do
        [[ -e $entry || -L $entry ]] || continue
        [[ -n ${hidden[$entry]:-} ]] && continue
        name=${entry##*/}
        if [[ -d $entry && ! -L $entry ]]; then
            mkdir "$view/$name"
            mount --rbind "$entry" "$view/$name"
        else
            cp -a "$entry" "$view/$name"
        fi
    done
    mount --rbind "$view" "$folder"
done
status=0
"$@" || status=$?
umount -l "$stash" && rmdir "$stash"
exit "$status"
