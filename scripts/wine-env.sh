# Sourced by the scripts that run the Windows build under Wine: checks the tools they need, makes
# a private Wine prefix in a temporary folder (removed on exit, its wineserver stopped), and
# selects a Japanese locale so that Wine's ANSI code page is 932, as on the systems Pathmender
# serves; when the system has no ja_JP.UTF-8, one is compiled into the temporary folder
# (LOCPATH). Sets pm_ja=1 when the locale is in place.
# Usage: source scripts/wine-env.sh NAME TOOL...
pm_name=$1
shift
for tool in wine i686-w64-mingw32-g++-posix xvfb-run "$@"; do
  command -v "$tool" >/dev/null || { echo "$pm_name: $tool is required" >&2; exit 1; }
done

tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pm_wine_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap pm_wine_cleanup EXIT

pm_ja=0
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  pm_ja=1
elif mkdir -p "$tmp/locale" && localedef -i ja_JP -f UTF-8 "$tmp/locale/ja_JP.UTF-8" 2>/dev/null; then
  export LOCPATH="$tmp/locale"
  pm_ja=1
fi
[ "$pm_ja" = 1 ] && export LC_ALL=ja_JP.UTF-8
