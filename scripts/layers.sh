#!/usr/bin/env bash
# The structure drawn from the includes: which folder includes which, one line per arrow with
# its count, and a check that every arrow runs down the layers. The build keeps each library to
# the headers of what it links (cmake/Layers.cmake); this draws the picture the build enforces
# and fails where a source names a header past it (a relative "../" path, a header reached from
# a folder the build would not give it) or where the layers' order itself is broken.
#
# Layers, ground floor first; a folder may include its own headers and those of lower floors,
# never one of its own floor or above (tools/ stand on the suites' host set-up). Qt and windows.h are outside: only the folders named for
# them may include them (the POSIX host's entry order is Qt's collator, so platform/posix too).
# Usage: scripts/layers.sh [--quiet]
set -euo pipefail
cd "$(dirname "$0")/.."
exec /usr/bin/python3 - "$@" <<'PY'
import os, re, sys

floors = [
    ["text"],
    ["errors", "journal", "shell/lnk", "res"],
    ["pathfs"],
    ["shell"],
    ["app"],
    ["platform/posix", "cli"],
    ["platform/qt", "platform/win32"],
    ["clihost/posix", "clihost/win32"],
    ["tests", "bench"],
    ["tools"],
]
outside = {"Qt": {"platform/posix", "platform/qt", "tests", "bench", "tools"},
           "windows.h": {"platform/win32", "clihost/win32", "tests", "tools"}}
rank = {folder: i for i, floor in enumerate(floors) for folder in floor}
layers = sorted(rank, key=len, reverse=True)

def layer_of(path):
    for folder in layers:
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None

include = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
arrows, faults = {}, []
for top in sorted({f.split("/")[0] for f in layers}):
    for root, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            src = os.path.join(root, name)
            here = layer_of(src)
            if here is None:
                faults.append(f"{src}: a folder in no layer")
                continue
            with open(src, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = include.match(line)
                    if not m:
                        continue
                    kind, what = m.groups()
                    if kind == "<":
                        there = ("Qt" if re.match(r"Q[A-Za-z]*(/|$)", what) else
                                 "windows.h" if what.lower() in ("windows.h", "windef.h", "winbase.h") else None)
                        if there and here not in outside[there]:
                            faults.append(f"{src}:{n}: {here} includes {there}")
                    else:
                        if ".." in what.split("/"):
                            faults.append(f"{src}:{n}: a relative path past its folder: {what}")
                            continue
                        beside = os.path.normpath(os.path.join(root, what))
                        there = layer_of(beside if os.path.exists(beside) else what)
                        if there is None or there == here:
                            continue
                        if rank[there] >= rank[here]:
                            faults.append(f"{src}:{n}: {here} includes {what}, which is {there}, not below it")
                    if there and there != here:
                        arrows[(here, there)] = arrows.get((here, there), 0) + 1

if "--quiet" not in sys.argv:
    for (a, b), count in sorted(arrows.items(), key=lambda x: (-rank.get(x[0][0], 99), x[0])):
        print(f"{a:16} -> {b:16} {count}")
for fault in faults:
    print("layers: " + fault, file=sys.stderr)
sys.exit(1 if faults else 0)
PY
