#!/usr/bin/env bash
# A demo of pathmend on shortcuts whose targets moved: a drive table of its own in a temporary
# folder (a WINEPREFIX whose c: is a folder beside it), broken shortcuts in C:\demo\links written
# by our own writer (pathmend-demo-links), then the program on that drive table. The program
# takes no arguments, so the folder and the two prefixes to type are printed. The temporary
# folder is removed when the program ends, unless --keep is given.
# Usage: scripts/demo.sh [--keep] [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
PM_WINDOWS=0 scripts/deps.sh
keep=0
if [[ ${1:-} == --keep ]]; then keep=1; shift; fi
build=${1:-build}
cmake -S . -B "$build" -DPM_QT=ON >/dev/null
cmake --build "$build" ${PM_JOBS:+-j "$PM_JOBS"} --target pathmend pathmend-demo-links >/dev/null

demo=$(mktemp -d /tmp/pathmend-demo-XXXXXX)
if [[ $keep == 0 ]]; then trap 'rm -rf "$demo"' EXIT; fi
mkdir -p "$demo/prefix/dosdevices" "$demo/c"
ln -s "$demo/c" "$demo/prefix/dosdevices/c:"
export WINEPREFIX="$demo/prefix"
"$build"/tools/pathmend-demo-links

cat <<TEXT

Drive table: $WINEPREFIX (C: is $demo/c)
In the window:
  1. Type or paste this folder and press Enter:   C:\\demo\\links
     (tick "サブフォルダも一覧する" to see sub\\deep\\notes.lnk too)
  2. Set the before field (変更前) to:  C:\\demo\\apps\\old
     and the after field (変更後) to:   C:\\demo\\apps\\new
  3. Press "まとめて修正開始": the shortcuts whose new target exists are changed;
     "_old setup.lnk" stays, its target was deleted.
TEXT
[[ $keep == 1 ]] && echo "The demo folder stays: $demo"
"$build"/platform/qt/pathmend
