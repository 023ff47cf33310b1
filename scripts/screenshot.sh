#!/usr/bin/env bash
# Renders the real dialog offscreen into docs/dialog-linux.png, to look at the layout and the
# Japanese texts without a display. Usage: scripts/screenshot.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target dialog_screenshot >/dev/null
QT_QPA_PLATFORM=offscreen "$build"/tests/qt/dialog_screenshot docs/dialog-linux.png
echo "wrote docs/dialog-linux.png"
