#!/usr/bin/env bash
# docs/dialog-wine.png: the Windows dialog under Wine after listing a sample folder, with its
# Japanese texts. Builds build-win, makes a private Wine prefix in a temporary folder with a
# Japanese locale (ANSI code page 932; PM_WINE_LOCALE=en_US gives 1252) and the dialog font
# "ＭＳ Ｐゴシック" replaced by IPA P Gothic (scripts/wine-env.sh), runs pathmend-screenshot.exe
# on a virtual display and turns its BMP into a PNG with scripts/bmp-to-png.py.
# Usage: [PM_WINE_LOCALE=en_US] scripts/screenshot-windows.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/dialog-wine.png}

source scripts/wine-env.sh screenshot-windows python3
locale=${PM_WINE_LOCALE:-ja_JP}
pm_wine_locale "$locale" || { echo "screenshot-windows: no $locale.UTF-8 locale" >&2; exit 1; }

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win --target pathmend-screenshot ${PM_JOBS:+-j "$PM_JOBS"}

xvfb-run -a -s '-screen 0 1024x768x24' bash -c "$pm_wine_prefix && wine build-win/tools/pathmend-screenshot.exe 'Z:$tmp/dialog.bmp'"
python3 scripts/bmp-to-png.py "$tmp/dialog.bmp" "$out"
echo "screenshot-windows: $out"
