#!/usr/bin/env bash
# Builds the 32-bit Windows programs build-win/platform/win32/pathmend.exe (the dialog) and
# build-win/cli/pathmend-cli.exe (the command line) with mingw-w64.
# Usage: scripts/build-windows.sh, then copy them to Windows, or run them under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win ${PM_JOBS:+-j "$PM_JOBS"} --target pathmend pathmend-cli
echo "built build-win/platform/win32/pathmend.exe and build-win/cli/pathmend-cli.exe"
