#!/usr/bin/env bash
# Makes po/pathmend-cli.pot again from the marked texts of the sources (CliTr and TEXT_N, see
# cli/CliLanguage.h) and merges it into po/en.po and po/ja.po: a new text arrives there
# untranslated (ja) or as itself (en, English being the texts as written). Run it after adding
# or changing a text, then translate what po/ja.po has empty; tests/po checks that nothing is left.
set -euo pipefail
cd "$(dirname "$0")/.."
po/template.sh > po/pathmend-cli.pot
for language in en ja; do
  [ -f po/$language.po ] || msginit --no-translator --locale=$language --input=po/pathmend-cli.pot --output=po/$language.po
  msgmerge --quiet --no-fuzzy-matching --update --backup=none po/$language.po po/pathmend-cli.pot
done
msgen --output=po/en.po po/en.po
# A text taken out of the sources leaves the catalogues with it.
for language in en ja; do msgattrib --no-obsolete --output-file=po/$language.po po/$language.po; done
