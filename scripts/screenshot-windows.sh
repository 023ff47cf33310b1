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

for tool in wine i686-w64-mingw32-g++-posix xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "screenshot-windows: $tool is required" >&2; exit 1; }
done

tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  mkdir -p "$tmp/locale"
  localedef -i ja_JP -f UTF-8 "$tmp/locale/ja_JP.UTF-8" 2>/dev/null || {
    echo "screenshot-windows: no ja_JP.UTF-8 locale" >&2; exit 1; }
  export LOCPATH="$tmp/locale"
fi
export LC_ALL=ja_JP.UTF-8

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win --target pathmend-screenshot -j"$(nproc)"

wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /t REG_SZ /d 'Noto Sans CJK JP' /f >/dev/null
wineserver -w
xvfb-run -a -s '-screen 0 1024x768x24' wine build-win/tests/win32/pathmend-screenshot.exe "Z:$tmp/dialog.bmp"
python3 scripts/bmp-to-png.py "$tmp/dialog.bmp" "$out"
echo "screenshot-windows: $out"
