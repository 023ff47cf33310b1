#!/usr/bin/env bash
# Builds the Windows host and its unit suites with mingw-w64 (build-win) and runs them under Wine,
# in a private Wine prefix in a temporary folder, on a virtual X display (dialogs need one), once
# in a Japanese locale (Wine's ANSI code page 932, as on the program's target systems) and once
# in an American one (1252, where the program works in UTF-8 inside), so that every text at the
# system boundary is seen to mean the same under both.
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/wine-env.sh test-windows

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win ${PM_JOBS:+-j "$PM_JOBS"}

# One suite at a time: they share the prefix's wineserver, which is stopped between the locales
# so that the next one starts with the new locale.
run_in() {
  local name=$1 acp=$2
  pm_wine_locale "$name" || { echo "test-windows: no $name.UTF-8 locale can be made" >&2; return 1; }
  echo "test-windows: $name (ANSI code page $acp)"
  export PM_EXPECT_ACP=$acp PM_WINE_LOCALE=$name
  xvfb-run -a bash -c "$pm_wine_prefix && ctest --test-dir build-win/tests/win32 --output-on-failure -j1"
  wineserver -k >/dev/null 2>&1 || true
}
run_in ja_JP 932
run_in en_US 1252

# A site's logon under Wine (tests/win32/logon-script.sh): the README's Group Policy recipe run for
# two users on two machines at once over \\SERVER\share, their reports summed, their shortcuts
# read back; under ja_JP, the code page of the program's target systems.
pm_wine_locale ja_JP || { echo "test-windows: no ja_JP.UTF-8 locale can be made" >&2; exit 1; }
echo "test-windows: a logon script for two users at once"
bash tests/win32/logon-script.sh build-win/cli/pathmend-cli.exe build-win/tests/win32/logon_links.exe README.md

# Shortcuts that Wine's own shell starts (tests/launch): the Linux build's pathmend-cli retargets
# corpus shortcuts in a prefix of their own to a marker program, for each shape of target, and
# `wine start` runs each; every shape Wine can open must start every time.
i686-w64-mingw32-gcc -O2 -mwindows -o build-win/launch-marker.exe tests/launch/marker.c
launch_in() {
  local name=$1
  pm_wine_locale "$name" || { echo "test-windows: no $name.UTF-8 locale can be made" >&2; return 1; }
  echo "test-windows: shortcuts started by Wine under $name"
  WINEPREFIX="$tmp/launch-$name" XDG_STATE_HOME="$tmp/launch-state-$name" xvfb-run -a bash -c \
    "{ wineboot -i >/dev/null 2>&1 || true; } && wineserver -w &&
     python3 tests/launch/launch_suite.py build/cli/pathmend-cli build-win/launch-marker.exe \
       '${PM_LNK_FIXTURES:-$PWD/../shared/fixtures/lnk-real}' --per-shape 6 --expect-all; s=\$?; wineserver -k; exit \$s"
}
launch_in ja_JP
launch_in en_US
