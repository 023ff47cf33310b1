#!/usr/bin/env bash
# Renders the real dialog offscreen into docs/dialog-linux.png, to look at the layout, the
# Japanese texts and a listing without a display: the dialog after listing a sample folder of
# shortcuts made by our own writer on a temporary drive table (nothing of the user's is read);
# and docs/dialog-linux-6digits.png, the same folder with 123450 more shortcuts, to show a count
# of six digits whole (listing them takes a minute or two).
# Usage: scripts/screenshot.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DPM_QT=ON >/dev/null
cmake --build "$build" ${PM_JOBS:+-j "$PM_JOBS"} --target dialog_screenshot >/dev/null
QT_QPA_PLATFORM=offscreen "$build"/tools/dialog_screenshot docs/dialog-linux.png
echo "wrote docs/dialog-linux.png"
QT_QPA_PLATFORM=offscreen "$build"/tools/dialog_screenshot docs/dialog-linux-6digits.png 123450
echo "wrote docs/dialog-linux-6digits.png"
