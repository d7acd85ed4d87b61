#!/usr/bin/env bash
# The file floor stays at the bottom: every file in src/io includes, from this
# project, only other files of src/io, named "io/..." (so nothing of map,
# settings, view, app, render or tiled), and no file there names the widget
# toolkit, not in a comment either.
# Usage: io_floor.sh <src/io folder>
set -u
io=${1:?usage: io_floor.sh <src/io folder>}
[[ -d $io ]] || { echo "io_floor: no folder $io" >&2; exit 2; }
found=0
while IFS= read -r -d '' file; do
    name=${file#"$io"/}
    while IFS= read -r header; do
        if [[ $header != io/* || ! -f $io/${header#io/} ]]; then
            echo "io_floor: $name includes \"$header\", which is not \"io/...\", a file of src/io"
            found=1
        fi
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
    if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" >/dev/null ||
        grep -niE '(^|[^a-z0-9_])qt' "$file" >/dev/null; then
        echo "io_floor: $name names the toolkit:"
        grep -niE '(^|[^a-z0-9_])qt|#[[:space:]]*include[[:space:]]*<Q' "$file"
        found=1
    fi
done < <(find "$io" -type f -print0 | sort -z)
count=$(find "$io" -type f | wc -l)
((count > 0)) || { echo "io_floor: $io holds no file" >&2; exit 2; }
((found == 0)) && echo "io_floor: $count files, each within the floor"
exit "$found"
