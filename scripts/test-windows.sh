#!/usr/bin/env bash
# Builds the Windows host and its unit suites with mingw-w64 (build-win) and runs them under Wine,
# in a private Wine prefix in a temporary folder, on a virtual X display (dialogs need one), with
# a Japanese locale so that Wine's ANSI code page is 932 as on the program's target systems.
# When the system has no ja_JP.UTF-8, one is compiled into the temporary folder (LOCPATH).
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/wine-env.sh test-windows
if [ "$pm_ja" = 1 ]; then
  export PM_EXPECT_ACP=932
else
  echo "test-windows: no ja_JP.UTF-8 locale; the suites run under Wine's default code page" >&2
fi

jobs=${PM_JOBS:-$(nproc)}
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win -j"$jobs"

# The prefix is made inside the virtual display's session: a wineserver started without a
# display cannot create windows later (error 1400). One suite at a time: they share the
# prefix's wineserver.
xvfb-run -a bash -c 'wineboot -i >/dev/null 2>&1 || true
  ctest --test-dir build-win/tests/win32 --output-on-failure -j1'

