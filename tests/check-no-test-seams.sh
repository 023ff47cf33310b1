#!/bin/sh
# No test seam in the programs a user runs: none of them holds a PATHMEND_TEST_ name, the
# variables through which the suites hand their test builds a seam. The first argument is a test
# build, which must hold one: it shows the search finds such a name where one is.
# Usage: check-no-test-seams.sh TEST-BUILD RELEASE-PROGRAM...
set -u
seamed=$1
shift
if ! grep -a -q PATHMEND_TEST_ "$seamed"; then
    echo "no PATHMEND_TEST_ name found in the test build $seamed: the search is broken" >&2
    exit 1
fi
status=0
for program in "$@"; do
    if [ ! -f "$program" ]; then
        echo "$program: not built" >&2
        status=1
    elif grep -a -o 'PATHMEND_TEST_[A-Z_]*' "$program" | sort -u | sed "s|^|$program holds |" | grep .; then
        status=1
    fi
done
exit $status
