#!/usr/bin/env bash
# Builds the Windows host and its unit suites with mingw-w64 (build-win) and runs them under Wine,
# in a private Wine prefix in a temporary folder, on a virtual X display (dialogs need one), with
# a Japanese locale so that Wine's ANSI code page is 932 as on the program's target systems.
# When the system has no ja_JP.UTF-8, one is compiled into the temporary folder (LOCPATH).
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in wine i686-w64-mingw32-g++-posix xvfb-run; do
  command -v "$tool" >/dev/null || { echo "test-windows: $tool is required" >&2; exit 1; }
done

tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  export LC_ALL=ja_JP.UTF-8 PM_EXPECT_ACP=932
elif mkdir -p "$tmp/locale" && localedef -i ja_JP -f UTF-8 "$tmp/locale/ja_JP.UTF-8" 2>/dev/null; then
  export LOCPATH="$tmp/locale"
  export LC_ALL=ja_JP.UTF-8 PM_EXPECT_ACP=932
else
  echo "test-windows: no ja_JP.UTF-8 locale; the suites run under Wine's default code page" >&2
fi

jobs=$(nproc)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win -j"$jobs"

# The prefix is made inside the virtual display's session: a wineserver started without a
# display cannot create windows later (error 1400). One suite at a time: they share the
# prefix's wineserver.
xvfb-run -a bash -c 'wineboot -i >/dev/null 2>&1 || true
  ctest --test-dir build-win/tests/win32 --output-on-failure -j1'

