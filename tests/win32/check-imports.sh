#!/usr/bin/env bash
# Checks that a Windows program imports only what the Windows its header claims exports: the
# subsystem version of the PE header (MajorSubsystemVersion.MinorSubsystemVersion, which the
# loader of an older Windows refuses) against the table of first versions, for every function
# of every DLL in its import tables, as i686-w64-mingw32-objdump -p prints them. Prints each
# import that is missing from the table or newer than the claim, and fails on any.
# Usage: check-imports.sh OBJDUMP PROGRAM.exe TABLE.tsv
set -euo pipefail
objdump=$1 exe=$2 table=$3
# objdump speaks the locale's language (Japanese under ja_JP); its headings are read in English.
headers=$(LC_ALL=C "$objdump" -p "$exe")
major=$(awk '/^MajorSubsystemVersion/{print $2}' <<<"$headers")
minor=$(awk '/^MinorSubsystemVersion/{print $2}' <<<"$headers")
osMajor=$(awk '/^MajorOSystemVersion/{print $2}' <<<"$headers")
osMinor=$(awk '/^MinorOSystemVersion/{print $2}' <<<"$headers")
[ -n "$major" ] && [ -n "$minor" ] || { echo "check-imports: no subsystem version in $exe" >&2; exit 1; }
if [ "$major.$minor" != "$osMajor.$osMinor" ]; then
  echo "check-imports: $exe claims subsystem $major.$minor but OS version $osMajor.$osMinor" >&2
  exit 1
fi
# The import tables: "DLL Name: X" then one "vma hint name" line per function.
imports=$(awk '/The Import Tables/{on=1} on && /DLL Name:/{dll=toupper($3); next}
               on && dll && NF==3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ {print dll "\t" $3}
               on && /^The (Export|Debug)|^PE File Base Relocations/{on=0}' <<<"$headers")
[ -n "$imports" ] || { echo "check-imports: no imports read from $exe" >&2; exit 1; }
echo "check-imports: $(wc -l <<<"$imports") imports of $(basename "$exe"), claimed Windows $major.$minor"
awk -F'\t' -v claim="$major.$minor" '
  function newer(a, b,  x, y) { split(a, x, "."); split(b, y, "."); return x[1] > y[1] || (x[1] == y[1] && x[2] > y[2]) }
  NR == FNR { if ($0 !~ /^#/ && NF == 3) first[toupper($1) "\t" $2] = $3; next }
  !($0 in first) { print "check-imports: " $0 " is not in the table: look up its first Windows and add it"; bad = 1; next }
  newer(first[$0], claim) { print "check-imports: " $0 " needs Windows " first[$0] ", newer than the claimed " claim; bad = 1 }
  END { exit bad }' "$table" - <<<"$imports"
