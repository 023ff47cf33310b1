#!/bin/sh
# No test seam in the programs a user runs: none of them holds a name of one, by default the
# PATHMEND_TEST_ variables through which the suites hand their test builds a seam. The first
# program is a test build, which must hold one: it shows the search finds such a name where one
# is (in its strings, its symbols or its debugging data).
# Usage: check-no-test-seams.sh [-p EXTENDED-REGEX] TEST-BUILD RELEASE-PROGRAM...
set -u
pattern='PATHMEND_TEST_[A-Z_]*'
if [ "${1:-}" = -p ]; then
    pattern=$2
    shift 2
fi
seamed=$1
shift
if ! grep -a -q -E "$pattern" "$seamed"; then
    echo "nothing matching $pattern in the test build $seamed: the search is broken" >&2
    exit 1
fi
status=0
for program in "$@"; do
    if [ ! -f "$program" ]; then
        echo "$program: not built" >&2
        status=1
    elif grep -a -o -E "$pattern" "$program" | sort -u | sed "s|^|$program holds |" | grep .; then
        status=1
    fi
done
exit $status
