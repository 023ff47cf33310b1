#!/usr/bin/env bash
# Checks the packages scripts/package.sh built, as a user would meet them: the two Debian
# packages' file lists and control fields (pathmend-cli with no Qt among its dependencies, the
# dialog's pathmend depending on pathmend-cli of its version), each installed by dpkg into a
# scratch root that holds only what it needs of this machine (pathmend-cli alone; the dialog
# refused there until pathmend-cli is in), both programs run from their packages unpacked into a
# temporary folder (pathmend-cli on a small folder of shortcuts, the dialog briefly on the
# offscreen platform), the desktop entry, metainfo, manual pages and icons with their own
# validators, lintian, the bash completion against pathmend-cli's own --help, and the Windows
# zip's contents. Every failed check is printed; the script fails when any did.
# Usage: packaging/check-packages.sh CLI_DEB DIALOG_DEB ZIP BUILD   (BUILD: the Linux build the
# packages came from)
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 CLI_DEB DIALOG_DEB ZIP BUILD" >&2; exit 2; }
cli_deb=$1 deb=$2 zip=$3 build=$4
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8
tmp=$(mktemp -d /tmp/pathmend-check-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "package check FAILED: $*" >&2; failures=$((failures + 1)); }

version=$(dpkg-deb -f "$deb" Version)

# --- Each Debian package's files: exactly these, no more.
expected_cli_files="./usr/bin/pathmend-cli
./usr/share/bash-completion/completions/pathmend-cli
./usr/share/doc/pathmend-cli/changelog.gz
./usr/share/doc/pathmend-cli/copyright
./usr/share/man/man1/pathmend-cli.1.gz"
expected_files="./usr/bin/pathmend
./usr/share/applications/org.pathmender.pathmend.desktop
./usr/share/doc/pathmend/changelog.gz
./usr/share/doc/pathmend/copyright
./usr/share/icons/hicolor/128x128/apps/pathmend.png
./usr/share/icons/hicolor/16x16/apps/pathmend.png
./usr/share/icons/hicolor/256x256/apps/pathmend.png
./usr/share/icons/hicolor/32x32/apps/pathmend.png
./usr/share/icons/hicolor/64x64/apps/pathmend.png
./usr/share/icons/hicolor/scalable/apps/pathmend.svg
./usr/share/man/man1/pathmend.1.gz
./usr/share/metainfo/org.pathmender.pathmend.metainfo.xml"
check_files() { # DEB EXPECTED
  local files
  files=$(dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sort)
  if [ "$files" != "$(sort <<<"$2")" ]; then
    fail "$(basename "$1")'s files differ from the expected list:"
    diff <(sort <<<"$2") <(echo "$files") >&2 || true
  fi
}
check_files "$cli_deb" "$expected_cli_files"
check_files "$deb" "$expected_files"

# --- Control fields; the version is also the newest one in each changelog and the metainfo.
field() { dpkg-deb -f "$deb" "$1"; }
cli_field() { dpkg-deb -f "$cli_deb" "$1"; }
[ "$(cli_field Package)" = pathmend-cli ] || fail "the command line's Package is '$(cli_field Package)'"
[ "$(field Package)" = pathmend ] || fail "the dialog's Package is '$(field Package)'"
[ "$(cli_field Version)" = "$version" ] || fail "pathmend-cli is version $(cli_field Version), pathmend $version"
for f in "$cli_deb" "$deb"; do
  maintainer=$(dpkg-deb -f "$f" Maintainer)
  [[ $maintainer == "Pathmender developers <"*">" ]] || fail "$(basename "$f"): Maintainer is '$maintainer'"
  [[ $(dpkg-deb -f "$f" Description) == *"Windows shortcut files"* ]] || fail "$(basename "$f"): no description"
done
[ "$(cli_field Description | head -1)" != "$(field Description | head -1)" ] || fail "both packages have one synopsis"
# libc6, liburing2 and the Qt libraries come from dpkg-shlibdeps reading each package's program;
# the command line's must hold no Qt at all, so that a server without a desktop installs none.
deps_of() { dpkg-deb -f "$1" Depends | tr ',' '\n' | awk '{print $1}'; }
cli_depends=$(deps_of "$cli_deb")
for dep in libc6 libstdc++6 liburing2; do
  grep -qx "$dep" <<<"$cli_depends" || fail "pathmend-cli's Depends lacks $dep: $(cli_field Depends)"
done
qt=$(grep -E '^(libqt|qt6-)' <<<"$cli_depends" || true)
[ -z "$qt" ] || fail "pathmend-cli depends on Qt: $(echo $qt)"
depends=$(deps_of "$deb")
for dep in libc6 liburing2 libqt6core6 libqt6widgets6 qt6-qpa-plugins; do
  grep -qx "$dep" <<<"$depends" || fail "pathmend's Depends lacks $dep: $(field Depends)"
done
field Depends | tr ',' '\n' | sed 's/^ *//' | grep -qx "pathmend-cli (= $version)" ||
  fail "pathmend does not depend on pathmend-cli (= $version): $(field Depends)"

dpkg -x "$cli_deb" "$tmp/cli-root"
dpkg -x "$deb" "$tmp/root"
cli_root=$tmp/cli-root root=$tmp/root
for doc in "$cli_root/usr/share/doc/pathmend-cli" "$root/usr/share/doc/pathmend"; do
  changelog_version=$(zcat "$doc/changelog.gz" | sed -n '1s/^pathmend (\([^)]*\)).*/\1/p')
  [ "$changelog_version" = "$version" ] || fail "$doc: changelog's newest version '$changelog_version' is not $version"
done
metainfo=$root/usr/share/metainfo/org.pathmender.pathmend.metainfo.xml
metainfo_version=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$metainfo_version" = "$version" ] || fail "metainfo's newest release '$metainfo_version' is not $version"

# --- Installed by dpkg into scratch roots whose status holds only what a package would need of
# this machine (packaging/scratch-status.py): pathmend-cli alone, with nothing of Qt there...
scratch() { # ROOT DEB EXCLUDED...: the root, its status met for DEB's Depends without EXCLUDED
  local root=$1 deb=$2
  shift 2
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  "$here/scratch-status.py" "$(dpkg-deb -f "$deb" Depends)" "$root/var/lib/dpkg/status" "$@"
}
install_into() { dpkg --root="$1" --force-not-root --log=/dev/null --install "$2" >"$1.log" 2>&1; }
needed=$(scratch "$tmp/scratch-cli" "$cli_deb")
qt=$(grep -E '^(libqt|qt6-)' <<<"$needed" || true)
[ -z "$qt" ] || fail "what pathmend-cli needs holds Qt: $(echo $qt)"
if install_into "$tmp/scratch-cli" "$cli_deb"; then
  [ -x "$tmp/scratch-cli/usr/bin/pathmend-cli" ] || fail "dpkg installed no pathmend-cli into the scratch root"
  status=$(dpkg --root="$tmp/scratch-cli" --force-not-root -s pathmend-cli 2>&1 | sed -n 's/^Status: //p')
  [ "$status" = "install ok installed" ] || fail "pathmend-cli in the scratch root is '$status'"
else
  fail "pathmend-cli does not install alone: $(tail -5 "$tmp/scratch-cli.log")"
fi
# ... and the dialog where everything but pathmend-cli is: refused, naming it, until it is in.
scratch "$tmp/scratch-dialog" "$deb" pathmend-cli >/dev/null
if install_into "$tmp/scratch-dialog" "$deb"; then
  fail "pathmend installed without pathmend-cli"
else
  grep -q "depends on pathmend-cli" "$tmp/scratch-dialog.log" ||
    fail "pathmend was refused, but not for pathmend-cli: $(tail -5 "$tmp/scratch-dialog.log")"
fi
install_into "$tmp/scratch-dialog" "$cli_deb" && install_into "$tmp/scratch-dialog" "$deb" ||
  fail "pathmend does not install beside pathmend-cli: $(tail -5 "$tmp/scratch-dialog.log")"

# --- Both programs, run from their unpacked packages.
cli=$cli_root/usr/bin/pathmend-cli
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
for page in "$root/usr/share/man/man1/pathmend.1.gz" "$cli_root/usr/share/man/man1/pathmend-cli.1.gz"; do
  out=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man $(basename "$page"): $out"
done
for png in "$root"/usr/share/icons/hicolor/*x*/apps/pathmend.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "$size" ] || fail "$png is $dims"
done
python3 -c 'import sys, xml.etree.ElementTree as t; r = t.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg" or len(r) == 0)' \
  "$root/usr/share/icons/hicolor/scalable/apps/pathmend.svg" || fail "the scalable icon is no SVG picture"

# --- lintian: no errors and no warnings.
out=$(lintian --fail-on error,warning "$cli_deb" "$deb" 2>&1) || fail "lintian: $out"

# --- The completion and the manual page follow pathmend-cli's own usage.
"$here/check-cli-docs.sh" "$cli_root/usr/share/bash-completion/completions/pathmend-cli" "$tmp/help" \
  "$cli_root/usr/share/man/man1/pathmend-cli.1.gz" || fail "the completion or the manual page of pathmend-cli"

# --- The Windows zip.
top=pathmend-$version-win32
names=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$names" = "$(printf '%s\n' "$top/README-cli.txt" "$top/README.txt" "$top/pathmend-cli.exe" "$top/pathmend.exe")" ] ||
  fail "the zip holds: $names"
unzip -q "$zip" -d "$tmp/zip"
# Each a 32-bit (i386) Windows program: "MZ", then at the offset in 0x3c "PE\0\0" and machine 0x14c.
for program in pathmend.exe pathmend-cli.exe; do
  exe=$tmp/zip/$top/$program
  pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
  [ "$(head -c2 "$exe")" = MZ ] && [ "$(od -An -tx1 -j"$pe" -N6 "$exe" | tr -d ' ')" = 504500004c01 ] ||
    fail "$program in the zip is no 32-bit Windows program"
done
for readme in README.txt README-cli.txt; do
  file=$tmp/zip/$top/$readme
  [ "$(head -c3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$readme has no UTF-8 byte-order mark"
  [ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || fail "$readme has lines without CRLF"
done
grep -q 'まとめて修正開始' "$tmp/zip/$top/README.txt" && grep -q 'pathmend.exe' "$tmp/zip/$top/README.txt" ||
  fail "README.txt is not the Japanese README of the dialog"
grep -q 'pathmend-cli.exe fix' "$tmp/zip/$top/README-cli.txt" || fail "README-cli.txt is not the command line's README"
for option in --rules --report; do
  grep -q -- "^$option " "$tmp/zip/$top/README-cli.txt" || fail "README-cli.txt says nothing of $option"
done

if [ $failures -gt 0 ]; then
  echo "package check: $failures failed" >&2
  exit 1
fi
echo "package check: $(basename "$cli_deb"), $(basename "$deb") and $(basename "$zip") are as expected"
