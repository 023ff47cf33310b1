#!/usr/bin/env bash
# A site's logon under Wine: the README's Group Policy recipe, taken from the README itself, run
# with cmd /c for two users on two machines at once, over \\SERVER\share as Wine maps a UNC path
# (each prefix's dosdevices/unc/SERVER/share, a link to one local folder both prefixes share:
# Wine has no SMB client of its own, so a UNC path is only ever that table's folder). The share
# holds the program, rules.txt and the reports folder. Each machine is a Wine prefix of its own,
# in a UTS namespace of its own with its own host name (Wine's computer name) and its own USER
# (Wine's user name, and so %USERPROFILE%), its desktop filled by our writer (logon_links.exe).
# After both logons: the summing command over the share's reports must count both machines and
# every change, and each user's shortcuts must read back, through our reader, with the new target
# the shell would open and that target there.
# Needs root (unshare) and Wine. Usage: logon-script.sh PATHMEND-CLI.EXE LOGON_LINKS.EXE README.md
set -euo pipefail
cli=$(realpath "$1") links=$(realpath "$2") readme=$(realpath "$3")
tmp=$(mktemp -d)
cleanup() {
  for user in alice bob; do WINEPREFIX="$tmp/prefix-$user" wineserver -k >/dev/null 2>&1 || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "logon-script: $*" >&2; exit 1; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

share=$tmp/share
mkdir -p "$share/pathmend" "$share/reports" "$share/Apps/Editor" "$share/Tools"
cp "$cli" "$share/pathmend/pathmend-cli.exe"
echo editor >"$share/Apps/Editor/editor.exe"
echo tool >"$share/Tools/tool.exe"
# The longer before wins: O:\Apps\Tools goes to \\SERVER\share\Tools, not below Apps.
printf '# the O: drive moved to the file server\r\nO:\\Apps\t\\\\SERVER\\share\\Apps\r\nO:\\Apps\\Tools\t\\\\SERVER\\share\\Tools\r\n' \
  >"$share/rules.txt"

# The recipe as the README gives it: the first bat block after its heading, with CRLF line ends.
awk '/^\*\*Group Policy logon script\*\*/ {found = 1} found && /^```bat$/ {on = 1; next}
     on && /^```$/ {exit} on {printf "%s\r\n", $0}' "$readme" >"$share/pathmend/fix-shortcuts.cmd"
grep -q 'pathmend-cli.exe" fix' "$share/pathmend/fix-shortcuts.cmd" || fail "no Group Policy recipe found in $readme"

# A command as user on machine host: its own prefix, home, host name and user name.
as() {
  local user=$1 host=$2
  shift 2
  mkdir -p "$tmp/home-$user"
  unshare -u bash -c 'hostname "$0" && exec "$@"' "$host" \
    env HOME="$tmp/home-$user" USER="$user" LOGNAME="$user" WINEPREFIX="$tmp/prefix-$user" "$@"
}

declare -A host=([alice]=PC-01 [bob]=PC-02)
for user in alice bob; do
  as "$user" "${host[$user]}" bash -c '{ wineboot -i >/dev/null 2>&1 || true; } && wineserver -w'
  mkdir -p "$tmp/prefix-$user/dosdevices/unc/SERVER"
  ln -s "$share" "$tmp/prefix-$user/dosdevices/unc/SERVER/share"
  desktop="$tmp/prefix-$user/drive_c/users/$user/Desktop"
  mkdir -p "$desktop/old"
  as "$user" "${host[$user]}" wine "$links" make 'C:\users\'"$user"'\Desktop\Editor.lnk' 'O:\Apps\Editor\editor.exe'
  as "$user" "${host[$user]}" wine "$links" make 'C:\users\'"$user"'\Desktop\Tool.lnk' 'O:\Apps\Tools\tool.exe'
  as "$user" "${host[$user]}" wine "$links" make 'C:\users\'"$user"'\Desktop\old\Gone.lnk' 'O:\Apps\Gone\gone.exe'
done

# Both logons at once; each ends 1, since Gone.lnk's new target is not there.
for user in alice bob; do
  as "$user" "${host[$user]}" wine cmd /c '\\SERVER\share\pathmend\fix-shortcuts.cmd' >"$tmp/out-$user" 2>&1 &
done
for user in alice bob; do
  status=0
  wait -n || status=$?
  [ "$status" -eq 1 ] || { cat "$tmp"/out-*; fail "a logon ended $status, not 1 (one shortcut missing)"; }
done
[ "$(ls "$share/reports" | grep -c '\.jsonl$')" -eq 2 ] || fail "not one report per logon: $(ls "$share/reports")"

# The sums, in English (LANGUAGE names it first, as gettext reads it).
sums=$(as alice PC-01 env LANGUAGE=en wine '\\SERVER\share\pathmend\pathmend-cli.exe' report '\\SERVER\share\reports' |
  tr -d '\r')
echo "$sums"
grep -qx 'all: 2 machines, 2 runs, 4 changed, 2 missing, 0 unopenable, 0 failed' <<<"$sums" || fail "the sums are wrong"
for user in alice bob; do
  grep -q "^${host[$user]}: 1 runs, 2 changed, 1 missing, 0 unopenable, 0 failed; last run .* fix by $user, exit 1 (ok)\$" \
    <<<"$sums" || fail "no line of ${host[$user]} run by $user"
done

# Each user's shortcuts as the shell would open them.
for user in alice bob; do
  for pair in 'Editor.lnk|\\SERVER\share\Apps\Editor\editor.exe' 'Tool.lnk|\\SERVER\share\Tools\tool.exe'; do
    name=${pair%%|*} want=${pair#*|}
    got=$(as "$user" "${host[$user]}" wine "$links" read 'C:\users\'"$user"'\Desktop\'"$name" | tr -d '\r') ||
      fail "$user's $name does not open: $got"
    [ "$got" = "$want" ] || fail "$user's $name leads to $got, not $want"
  done
  got=$(as "$user" "${host[$user]}" wine "$links" read 'C:\users\'"$user"'\Desktop\old\Gone.lnk' | tr -d '\r' || true)
  [ "$got" = 'O:\Apps\Gone\gone.exe' ] || fail "$user's Gone.lnk was changed to $got"
done
echo "logon-script: two logons at once fixed their users' shortcuts and the share's reports sum them"
