#!/usr/bin/env bash
# Checks that the bash completion and the manual page of pathmend-cli follow the usage that
# pathmend-cli --help prints, so a command or option added to the program but not to them fails
# here. The completion is run on command lines as bash would run it: for each command of the
# usage it must offer exactly the long options of that command's usage line, and options'
# values, operands and the command itself must complete as they should. Every usage line must
# stand word for word in the manual page's synopsis, and every option in its OPTIONS section.
# Usage: packaging/check-cli-docs.sh COMPLETION HELP_TEXT MANPAGE
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: $0 COMPLETION HELP_TEXT MANPAGE" >&2; exit 2; }
completion=$1 help=$2 manpage=$3
export LC_ALL=C.UTF-8
failures=0
fail() { echo "cli docs: $*" >&2; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$completion"
# The words of a command line, the last one being completed; prints the offers sorted, one line.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  _pathmend_cli
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort -u | tr '\n' ' '
}
sorted() { printf '%s\n' "$@" | sort -u | tr '\n' ' '; }

# One line per command: the usage block up to its first empty line, continuation lines joined.
usage_lines=$(awk '/^Usage:/ { on = 1; next }
  on && /^$/ { exit }
  on && /^  pathmend-cli / { if (line != "") print line; line = $0; next }
  on { line = line " " $0 }
  END { if (line != "") print line }' "$help" | sed 's/^ *//' | tr -s ' ')
[ -n "$usage_lines" ] || fail "no usage lines in the --help text"
commands=()
while read -r _ command rest; do
  commands+=("$command")
  mapfile -t options < <(grep -o -- '--[a-z][a-z-]*' <<<"$rest")
  got=$(offers pathmend-cli "$command" --)
  want=$(sorted "${options[@]}" --help)
  [ "$got" = "$want" ] || fail "'pathmend-cli $command --' offers '$got', the usage has '$want'"
  # An option followed by a word of its own (--before TEXT) takes that word as its value, so
  # the completion must not take the value for the command.
  for option in $(grep -oE -- '--[a-z][a-z-]* [^][ -]' <<<"$rest" | cut -d' ' -f1 | sort -u); do
    got=$(offers pathmend-cli "$option" value "$command" --)
    [ "$got" = "$want" ] || fail "'pathmend-cli $option value $command --' offers '$got': $option takes no value?"
  done
done <<<"$usage_lines"
got=$(offers pathmend-cli "")
[ "$got" = "$(sorted "${commands[@]}")" ] || fail "'pathmend-cli ' offers '$got', the usage has '${commands[*]}'"

# Values, operands and the command among options, in a folder with a shortcut, a text file and
# a subfolder (-o filenames makes bash add the slash).
cd "$(mktemp -d)" || exit 1
mkdir sub && touch a.lnk B.LNK b.txt ./-x.lnk
while IFS='|' read -r line want; do
  read -r -a words <<<"$line"
  [[ $line == *" " ]] && words+=("")
  got=$(offers "${words[@]}")
  [ "$got" = "$want" ] || fail "'$line' offers '$got', not '$want'"
done <<'CASES'
pathmend-cli fix --before |
pathmend-cli fix --after x --before |
pathmend-cli -s l|list 
pathmend-cli --json fix --d|--dry-run 
pathmend-cli fix --before --json |sub 
pathmend-cli list |sub 
pathmend-cli show |-x.lnk B.LNK a.lnk sub 
pathmend-cli show -- -|-x.lnk 
pathmend-cli list -- --|
pathmend-cli suggest --search |sub 
pathmend-cli fix --also w|working-dir working-dir,icon 
pathmend-cli fix --rules |-x.lnk B.LNK a.lnk b.txt sub 
CASES
cd - >/dev/null || exit 1

# The manual page, rendered as a reader sees it.
page=$(MANWIDTH=1000 man -E UTF-8 -l "$manpage" 2>/dev/null | tr -s ' ')
while read -r line; do
  grep -qF -- "$(tr -s ' ' <<<"$line")" <<<"$page" || fail "the manual page lacks the synopsis '$line'"
done <<<"$usage_lines"
options_section=$(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$page")
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$usage_lines" | sort -u) --help; do
  grep -qE -- "^ *(-[a-z], )?$option( |$)" <<<"$options_section" || fail "the manual page's OPTIONS lack $option"
done
exit $((failures > 0))
