#!/usr/bin/env bash
# The catalogues are complete: the template is the one the sources make now (po/template.sh),
# every msgid of it is in po/en.po and po/ja.po, translated and not fuzzy, and msgfmt -c (the
# header, and the printf directives of each translation against its text) passes on each.
set -euo pipefail
root=${1:?the source tree}
cd "$root"
fail=0
if ! diff -u po/pathmend-cli.pot <(po/template.sh 2>/dev/null) >&2; then
  echo "po/pathmend-cli.pot is not the template of the sources: run po/update.sh" >&2
  fail=1
fi
for language in en ja; do
  po=po/$language.po
  msgfmt -c -o /dev/null "$po" || { echo "$po: msgfmt -c fails" >&2; fail=1; }
  msgcmp "$po" po/pathmend-cli.pot || { echo "$po lacks texts of the template" >&2; fail=1; }
  untranslated=$(msgattrib --untranslated --no-obsolete "$po" | grep -c '^msgid' || true)
  fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$po" | grep -c '^msgid' || true)
  # msgattrib prints the header with any entry it keeps; the header alone is one msgid.
  if [ "$untranslated" -gt 1 ] || [ "$fuzzy" -gt 1 ]; then
    echo "$po: untranslated or fuzzy texts:" >&2
    msgattrib --untranslated --no-obsolete "$po" >&2
    msgattrib --only-fuzzy --no-obsolete "$po" >&2
    fail=1
  fi
done
exit $fail
