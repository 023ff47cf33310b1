#!/bin/sh
# Every line pathmend-cli prints goes through cli/CliOut.h, which escapes the names in it: a
# source of cli/ that writes to a stream itself would print a hostile name raw. This fails on any
# call of the C library's output functions or of iostreams in cli/ outside CliOut.cpp, and
# names the line.
# Usage: check-output-place.sh CLI_SOURCE_FOLDER
set -eu
folder=${1:?the cli/ source folder}
found=$(grep -nE '(^|[^a-z_])(printf|fprintf|vprintf|vfprintf|puts|fputs|putchar|fputc|putc|fwrite|write|perror)[[:space:]]*\(|std::(cout|cerr|clog)' \
    "$folder"/*.cpp "$folder"/*.h | grep -v "^$folder/CliOut\.cpp:" || true)
if [ -n "$found" ]; then
    echo "output that bypasses CliOut (use CliOut_line, CliOut_text or CliOut_json):" >&2
    echo "$found" >&2
    exit 1
fi
