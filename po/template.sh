#!/usr/bin/env bash
# The catalogues' template, from the marked texts of the sources (CliTr, TEXT_N and TEXT_T), on standard
# output. The files are every source that uses either (both CLI hosts' too), in a fixed order;
# locations name files only, so a line moved elsewhere in a file leaves the template as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(grep -rlE '(CliTr|TEXT_N|TEXT_T)\("' --include='*.cpp' --include='*.h' \
                       text errors pathfs journal shell app platform/posix cli clihost | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --keyword --keyword=CliTr --keyword=TEXT_N --keyword=TEXT_T --add-comments=TRANSLATORS: \
         --add-location=file --package-name=pathmend-cli --foreign-user --msgid-bugs-address=' ' \
         --output=- "${files[@]}" | sed '/^"POT-Creation-Date: /d'
