#!/usr/bin/env bash
# The include rule of src/README.md: every include of a library header names
# its folder under the one include root src/ ("io/newfile.h", "map/mapgrid.h"),
# in src, tests, bench and tools alike, so that a wrong-floor include stands out
# in review; and a folder of src includes only from the folders of the floors
# below it (the table in src/README.md). A header of a test's or benchmark's
# own folder, or of tests/support and bench/support, keeps its bare name.
# Prints one line per finding ("file:line: include: ..."); exits 1 when there is any.
#
# Usage: tools/check-includes.sh [source tree, default the one holding this script]
set -u -o pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
exec python3 - <<'PY'
import os, re, sys

# What each folder of src may include besides itself.
BELOW = {
    "app": {"view", "map", "settings", "io"},
    "render": {"view", "tiled", "map", "settings", "io"},
    "view": {"map", "io"},
    "tiled": {"map", "io"},
    "map": {"io"},
    "settings": {"io"},
    "io": set(),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
folders = sorted(d for d in os.listdir("src") if os.path.isdir(os.path.join("src", d)))
headers = {}
for folder in folders:
    for name in os.listdir(os.path.join("src", folder)):
        if name.endswith(".h"):
            headers[name] = folder
findings = []
for folder in folders:
    if folder not in BELOW:
        findings.append("src/%s: include: a folder the floor table of this script and "
                        "src/README.md does not know" % folder)
for top in ("src", "tests", "bench", "tools"):
    for path, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            file = os.path.join(path, name)
            parts = file.split(os.sep)
            own = parts[1] if top == "src" and len(parts) > 2 else None
            with open(file, errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    header = match.group(1)
                    where = "%s:%d: include: \"%s\"" % (file, number, header)
                    first, slash, rest = header.partition("/")
                    if slash and first in folders:
                        if not os.path.isfile(os.path.join("src", header)):
                            findings.append(where + " is no header of src/" + first)
                        elif own and first != own and first not in BELOW.get(own, set()):
                            findings.append(where + " reaches from src/%s to src/%s, not a "
                                            "floor below it" % (own, first))
                    elif top == "src":
                        findings.append(where + " does not name its folder (\"%s/%s\")"
                                        % (headers.get(header, "<folder>"), header))
                    elif not slash and header in headers and not os.path.isfile(
                            os.path.join(path, header)):
                        findings.append(where + " does not name its folder (\"%s/%s\")"
                                        % (headers[header], header))
for finding in findings:
    print(finding)
sys.exit(1 if findings else 0)
PY
