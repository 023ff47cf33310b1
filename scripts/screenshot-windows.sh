#!/usr/bin/env bash
# docs/dialog-wine.png: the Windows dialog under Wine after listing a sample folder, with its
# Japanese texts. Builds build-win, makes a private Wine prefix in a temporary folder with a
# Japanese locale (ANSI code page 932) and the dialog font "ＭＳ Ｐゴシック" replaced by the
# system's Noto Sans CJK JP (Wine finds it through fontconfig), runs pathmend-screenshot.exe on
# a virtual display and turns its BMP into a PNG with scripts/bmp-to-png.py.
# Usage: scripts/screenshot-windows.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/dialog-wine.png}

source scripts/wine-env.sh screenshot-windows python3
[ "$pm_ja" = 1 ] || { echo "screenshot-windows: no ja_JP.UTF-8 locale" >&2; exit 1; }

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win --target pathmend-screenshot -j"${PM_JOBS:-$(nproc)}"

wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /t REG_SZ /d 'Noto Sans CJK JP' /f >/dev/null
wineserver -w
xvfb-run -a -s '-screen 0 1024x768x24' wine build-win/tests/win32/pathmend-screenshot.exe "Z:$tmp/dialog.bmp"
python3 scripts/bmp-to-png.py "$tmp/dialog.bmp" "$out"
echo "screenshot-windows: $out"
