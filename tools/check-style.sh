#!/usr/bin/env bash
# Lists where the sources break the rules of src/README.md and .clang-format, in
# every folder of C++ code (src, tests, bench, tools; a new subfolder is picked up
# without a change here):
#   - clang-tidy with the repository's .clang-tidy (readability-identifier-naming,
#     readability-braces-around-statements) over every source file;
#   - clang-format --dry-run with the repository's .clang-format over every
#     source and header;
#   - the British spelling "colour" in names and comments;
#   - every include of a library header naming its folder, and no include
#     reaching above its floor (tools/check-includes.sh).
# Prints one line per finding and the counts; exits 1 when there is any.
#
# Usage: tools/check-style.sh [build folder with compile_commands.json, default build]
# The build folder must have its generated sources (the moc files that tests
# include); the folder's `*_autogen` targets make only those, and the script
# builds them itself.
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) ||
    { echo "check-style: clang-tidy is not installed (apt-get install clang-tidy)" >&2; exit 2; }
format=$(command -v clang-format-14 || command -v clang-format) ||
    { echo "check-style: clang-format is not installed (apt-get install clang-format)" >&2; exit 2; }
[[ -f $build/compile_commands.json ]] ||
    { echo "check-style: no $build/compile_commands.json; configure the build first" >&2; exit 2; }

cd "$root" || exit 2
if [[ -f $build/build.ninja ]]; then
    mapfile -t autogen < <(ninja -C "$build" -t targets all |
        sed -nE 's/^([A-Za-z0-9_.-]+_autogen): .*/\1/p')
    ((${#autogen[@]} == 0)) || ninja -C "$build" "${autogen[@]}" >/dev/null ||
        { echo "check-style: the generated sources could not be made" >&2; exit 2; }
fi
folders=(src tests bench tools)
# Headers are checked through the sources that include them; each finding once.
# A source that does not compile (a header not found, a file missing from the
# build) would hide its findings, so compiler errors count as findings too.
# The fuzz targets are built by their own clang tree (.ci/steps/10-fuzz.sh), not
# in this build folder; their layout and spelling are still checked below.
# Findings in generated files (the build folder's moc output) are not ours.
tidied=$(find "${folders[@]}" -name '*.cpp' -not -path 'tests/fuzz/*' -print0 | sort -z |
    xargs -0 -n 1 -P "$(nproc)" "$tidy" -p "$build" --quiet 2>/dev/null | sed "s#^$root/##")
ours='^(src|tests|bench|tools)/'
names=$(printf '%s\n' "$tidied" | grep -E "$ours" | grep -E ': warning: .*\[readability-' | sort -u)
errors=$(printf '%s\n' "$tidied" | grep -E ': error: ' | sort -u)
formatting=$(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 "$format" --dry-run 2>&1 | grep -E ': warning: ' |
    sed -E "s#^$root/##; s/^([^:]+:[0-9]+):[0-9]+: warning: .*/\1: format: not as .clang-format lays it out/" |
    sort -u)
includes=$(tools/check-includes.sh "$root")
spelling=$(grep -rnIi 'colour' "${folders[@]}" | grep -v '^tools/check-style.sh:' |
    sed -E 's/^([^:]+:[0-9]+):.*/\1: spelling: "colour" where the rule says "color"/')

count() { [[ -z $1 ]] && echo 0 || printf '%s\n' "$1" | wc -l; }
[[ -n $errors ]] && printf '%s\n' "$errors"
[[ -n $names ]] && printf '%s\n' "$names"
[[ -n $formatting ]] && printf '%s\n' "$formatting"
[[ -n $spelling ]] && printf '%s\n' "$spelling"
[[ -n $includes ]] && printf '%s\n' "$includes"
n_names=$(count "$(printf '%s\n' "$names" | grep -v 'braces-around' || true)")
n_braces=$(count "$(printf '%s\n' "$names" | grep 'braces-around' || true)")
n_format=$(count "$formatting")
n_spelling=$(count "$spelling")
n_errors=$(count "$errors")
n_includes=$(count "$includes")
total=$((n_names + n_braces + n_format + n_spelling + n_errors + n_includes))
echo "check-style: $n_names names, $n_braces missing braces, $n_format format lines," \
    "$n_spelling spellings, $n_includes includes, $n_errors compile errors: $total in all"
((total == 0))
