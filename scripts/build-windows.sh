#!/usr/bin/env bash
# Builds the 32-bit Windows program build-win/platform/win32/pathmend.exe with mingw-w64.
# Usage: scripts/build-windows.sh, then copy pathmend.exe to Windows, or run it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win ${PM_JOBS:+-j "$PM_JOBS"} --target pathmend
echo "built build-win/platform/win32/pathmend.exe"
