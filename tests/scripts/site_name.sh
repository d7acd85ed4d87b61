#!/usr/bin/env bash
# The site name the editor shows comes from the site address alone (its host),
# unless it is given apart; an address without a host stops the configure step.
#
# Usage: site_name.sh <cmake> <cmake/VtmeSite.cmake of the source tree>
set -u
cmake=${1:?usage: site_name.sh <cmake> <VtmeSite.cmake>}
site=${2:?usage: site_name.sh <cmake> <VtmeSite.cmake>}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vtme-site.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf 'include(%s)\nmessage("name=${VTME_SITE_NAME}")\n' "$site" >"$scratch/show.cmake"

problems=0
# expected name (empty: the configure step must fail), then the -D settings
check() {
    local expected=$1 out status
    shift
    out=$("$cmake" "$@" -P "$scratch/show.cmake" 2>&1)
    status=$?
    if [[ -z $expected ]]; then
        [[ $status -ne 0 ]] || { echo "FAIL: $* gave '$out' instead of an error"; problems=$((problems + 1)); }
    elif [[ $status -ne 0 || $out != "name=$expected" ]]; then
        echo "FAIL: $* gave '$out' (exit $status), not name=$expected"
        problems=$((problems + 1))
    fi
}

check www.wexal.example # the default address
check maps.example.org -DVTME_SITE_URL=https://maps.example.org/editor/
check maps.example.org -DVTME_SITE_URL=http://maps.example.org:8080
check Wexal -DVTME_SITE_URL=https://www.wexal.example/ -DVTME_SITE_NAME=Wexal
check "" -DVTME_SITE_URL=www.wexal.example

[[ $problems -eq 0 ]] || exit 1
echo "PASS: the site name is the address's host unless given"
