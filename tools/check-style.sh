#!/usr/bin/env bash
# Lists where src/ breaks the naming, brace and spelling rules of src/README.md:
# clang-tidy with the repository's .clang-tidy (readability-identifier-naming,
# readability-braces-around-statements) over every source file, and the British
# spelling "colour" in names and comments, in every folder under src (a new
# folder is picked up without a change here). Prints one line per finding and
# the counts; exits 1 when there is any.
#
# Usage: tools/check-style.sh [build folder with compile_commands.json, default build]
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) ||
    { echo "check-style: clang-tidy is not installed (apt-get install clang-tidy)" >&2; exit 2; }
[[ -f $build/compile_commands.json ]] ||
    { echo "check-style: no $build/compile_commands.json; configure the build first" >&2; exit 2; }

cd "$root" || exit 2
# Headers are checked through the sources that include them; each finding once.
# A source that does not compile (a header not found, a file missing from the
# build) would hide its findings, so compiler errors count as findings too.
tidied=$(find src -name '*.cpp' -print0 | sort -z |
    xargs -0 -n 1 -P "$(nproc)" "$tidy" -p "$build" --quiet 2>/dev/null | sed "s#^$root/##")
names=$(printf '%s\n' "$tidied" | grep -E ': warning: .*\[readability-' | sort -u)
errors=$(printf '%s\n' "$tidied" | grep -E ': error: ' | sort -u)
spelling=$(grep -rnIi 'colour' src | sed -E 's/^([^:]+:[0-9]+):.*/\1: spelling: "colour" where the rule says "color"/')

count() { [[ -z $1 ]] && echo 0 || printf '%s\n' "$1" | wc -l; }
[[ -n $errors ]] && printf '%s\n' "$errors"
[[ -n $names ]] && printf '%s\n' "$names"
[[ -n $spelling ]] && printf '%s\n' "$spelling"
n_names=$(count "$(printf '%s\n' "$names" | grep -v 'braces-around' || true)")
n_braces=$(count "$(printf '%s\n' "$names" | grep 'braces-around' || true)")
n_spelling=$(count "$spelling")
n_errors=$(count "$errors")
total=$((n_names + n_braces + n_spelling + n_errors))
echo "check-style: $n_names names, $n_braces missing braces, $n_spelling spellings," \
    "$n_errors compile errors: $total in all"
((total == 0))
