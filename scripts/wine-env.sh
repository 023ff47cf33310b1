# Sourced by the scripts that run the Windows build under Wine: checks the tools they need and
# makes a private Wine prefix in a temporary folder (removed on exit, its wineserver stopped).
# pm_wine_locale NAME selects a UTF-8 locale for the Wine processes started after it (ja_JP:
# ANSI code page 932, as on the systems Pathmender serves; en_US: 1252); a locale the system
# lacks is compiled into the temporary folder (LOCPATH). It returns 1 when the locale cannot be
# had. $pm_wine_prefix is the shell command that makes the prefix (a command line, not a
# function: xvfb-run's shell would not pass a function on).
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

pm_wine_locale() {
  local name=$1
  if ! locale -a 2>/dev/null | grep -qix "$name.utf-\?8"; then
    mkdir -p "$tmp/locale"
    [ -d "$tmp/locale/$name.UTF-8" ] || localedef -i "$name" -f UTF-8 "$tmp/locale/$name.UTF-8" 2>/dev/null || return 1
    export LOCPATH="$tmp/locale"
  fi
  export LC_ALL=$name.UTF-8
}

# Call inside the display's session: a wineserver started without a display cannot create windows
# later (error 1400). The prefix needs nothing set for the dialog's font: where "ＭＳ Ｐゴシック"
# is missing the program picks an installed face whose texts fit (docs/dialog-font.md),
# which Wine finds through fontconfig.
pm_wine_prefix="{ wineboot -i >/dev/null 2>&1 || true; } && wineserver -w"
