#!/usr/bin/env bash
# Checks the packages scripts/package.sh built, as a user would meet them: the Debian package's
# file list and control fields, both programs run from the package unpacked into a temporary
# folder (pathmend-cli on a small folder of shortcuts, the dialog briefly on the offscreen
# platform), the desktop entry, metainfo, manual pages and icons with their own validators,
# lintian, the bash completion against pathmend-cli's own --help, and the Windows zip's contents.
# Every failed check is printed; the script fails when any did.
# Usage: packaging/check-packages.sh DEB ZIP BUILD   (BUILD: the Linux build the DEB came from)
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 DEB ZIP BUILD" >&2; exit 2; }
deb=$1 zip=$2 build=$3
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8
tmp=$(mktemp -d /tmp/pathmend-check-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "package check FAILED: $*" >&2; failures=$((failures + 1)); }

version=$(dpkg-deb -f "$deb" Version)

# --- The Debian package's files: exactly these, no more.
expected_files="./usr/bin/pathmend
./usr/bin/pathmend-cli
./usr/share/applications/org.pathmender.pathmend.desktop
./usr/share/bash-completion/completions/pathmend-cli
./usr/share/doc/pathmend/changelog.gz
./usr/share/doc/pathmend/copyright
./usr/share/icons/hicolor/128x128/apps/pathmend.png
./usr/share/icons/hicolor/16x16/apps/pathmend.png
./usr/share/icons/hicolor/256x256/apps/pathmend.png
./usr/share/icons/hicolor/32x32/apps/pathmend.png
./usr/share/icons/hicolor/64x64/apps/pathmend.png
./usr/share/icons/hicolor/scalable/apps/pathmend.svg
./usr/share/man/man1/pathmend-cli.1.gz
./usr/share/man/man1/pathmend.1.gz
./usr/share/metainfo/org.pathmender.pathmend.metainfo.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
if [ "$files" != "$(sort <<<"$expected_files")" ]; then
  fail "the package's files differ from the expected list:"
  diff <(sort <<<"$expected_files") <(echo "$files") >&2 || true
fi

# --- Control fields; the version is also the newest one in the changelog and the metainfo.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pathmend ] || fail "Package is '$(field Package)'"
[[ $(field Maintainer) == "Pathmender developers <"*">" ]] || fail "Maintainer is '$(field Maintainer)'"
# libc6, liburing2 and the Qt libraries come from dpkg-shlibdeps reading the programs.
depends=$(field Depends | tr ',' '\n' | awk '{print $1}')
for dep in libc6 liburing2 libqt6core6 libqt6widgets6 qt6-qpa-plugins; do
  grep -qx "$dep" <<<"$depends" || fail "Depends lacks $dep: $(field Depends)"
done
[[ $(field Description) == *"Windows shortcut files"* ]] || fail "no description"

dpkg -x "$deb" "$tmp/root"
root=$tmp/root
changelog_version=$(zcat "$root/usr/share/doc/pathmend/changelog.gz" | sed -n '1s/^pathmend (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "changelog's newest version '$changelog_version' is not $version"
metainfo=$root/usr/share/metainfo/org.pathmender.pathmend.metainfo.xml
metainfo_version=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$metainfo_version" = "$version" ] || fail "metainfo's newest release '$metainfo_version' is not $version"

# --- Both programs, run from the unpacked package.
cli=$root/usr/bin/pathmend-cli
"$cli" --help >"$tmp/help" 2>&1 && grep -q '^Usage:' "$tmp/help" || fail "pathmend-cli --help: $(head -3 "$tmp/help")"
# A small folder of shortcuts written by our own writer, listed by the installed program as the
# build's program lists it.
mkdir -p "$tmp/prefix/dosdevices" "$tmp/c"
ln -s "$tmp/c" "$tmp/prefix/dosdevices/c:"
WINEPREFIX=$tmp/prefix "$build/tools/pathmend-demo-links" >/dev/null
links=$(find "$tmp/c/demo/links" -name '*.lnk' | wc -l)
listed=$(WINEPREFIX=$tmp/prefix "$cli" list --subfolders 'C:\demo\links' 2>&1) || fail "installed pathmend-cli list failed: $listed"
wanted=$(WINEPREFIX=$tmp/prefix "$build/cli/pathmend-cli" list --subfolders 'C:\demo\links' 2>&1) || true
[ "$listed" = "$wanted" ] || fail "installed pathmend-cli lists differently: $listed"
[ "$(grep -c ' → C:\\demo\\apps\\' <<<"$listed")" = "$links" ] || fail "pathmend-cli listed not all $links shortcuts: $listed"
# The dialog: still running after a few seconds means it started and is waiting in its window.
set +e
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp timeout 3 "$root/usr/bin/pathmend" >"$tmp/dialog" 2>&1
status=$?
set -e
[ $status -eq 124 ] || fail "pathmend ended with $status instead of running: $(head -5 "$tmp/dialog")"

# --- Desktop entry, metainfo, manual pages, icons.
desktop=$root/usr/share/applications/org.pathmender.pathmend.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) && [[ $out == *"Validation was successful." ]] ||
  fail "appstreamcli validate: $out"
grep -q '<launchable type="desktop-id">org.pathmender.pathmend.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch the desktop entry"
for page in pathmend pathmend-cli; do
  out=$(man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man $page: $out"
done
for png in "$root"/usr/share/icons/hicolor/*x*/apps/pathmend.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "$size" ] || fail "$png is $dims"
done
python3 -c 'import sys, xml.etree.ElementTree as t; r = t.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg" or len(r) == 0)' \
  "$root/usr/share/icons/hicolor/scalable/apps/pathmend.svg" || fail "the scalable icon is no SVG picture"

# --- lintian: no errors and no warnings.
out=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $out"

# --- The completion and the manual page follow pathmend-cli's own usage.
"$here/check-cli-docs.sh" "$root/usr/share/bash-completion/completions/pathmend-cli" "$tmp/help" \
  "$root/usr/share/man/man1/pathmend-cli.1.gz" || fail "the completion or the manual page of pathmend-cli"

# --- The Windows zip.
top=pathmend-$version-win32
names=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$names" = "$(printf '%s\n' "$top/README.txt" "$top/pathmend.exe")" ] || fail "the zip holds: $names"
unzip -q "$zip" -d "$tmp/zip"
exe=$tmp/zip/$top/pathmend.exe readme=$tmp/zip/$top/README.txt
# A 32-bit (i386) Windows program: "MZ", then at the offset in 0x3c "PE\0\0" and machine 0x14c.
pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
[ "$(head -c2 "$exe")" = MZ ] && [ "$(od -An -tx1 -j"$pe" -N6 "$exe" | tr -d ' ')" = 504500004c01 ] ||
  fail "pathmend.exe in the zip is no 32-bit Windows program"
[ "$(head -c3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte-order mark"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "README.txt has lines without CRLF"
grep -q 'まとめて修正開始' "$readme" && grep -q 'pathmend.exe' "$readme" || fail "README.txt is not the Japanese README"

if [ $failures -gt 0 ]; then
  echo "package check: $failures failed" >&2
  exit 1
fi
echo "package check: $(basename "$deb") and $(basename "$zip") are as expected"
