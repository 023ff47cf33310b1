#!/usr/bin/env bash
# Builds the shortcut codec's libFuzzer targets with clang and runs each for the given time:
# the reader (and read-then-retarget) on raw shortcuts, and the whole retarget path with target
# shapes, host facts and environment chosen by a 16-byte head before the shortcut. Both are
# seeded with the repository's generated shortcuts (tests/lnk/testdata, written out by
# tests/fuzz/write_testdata.cpp), so that a run without the shared shortcut fixtures still starts
# from real shapes, and with those fixtures where they are present. Any sanitizer report stops
# the run and fails the script (-fno-sanitize-recover, halt_on_error), so CI fails on it.
# Usage: scripts/fuzz.sh [seconds per target] (default 300). Corpora: fuzz-corpus/, fuzz-corpus-retarget/.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-300}
fixtures=${PM_LNK_FIXTURES:-../shared/fixtures/lnk-real}
out=build-fuzz
mkdir -p "$out" fuzz-corpus fuzz-corpus-retarget "$out/retarget-seeds" "$out/testdata-seeds"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I.)
for target in lnk retarget; do
  clang++ "${flags[@]}" "tests/fuzz/${target}_fuzz.cpp" shell/lnk/*.cpp text/*.cpp -o "$out/${target}_fuzz"
done
clang++ -std=c++20 -O1 -I. tests/fuzz/write_testdata.cpp tests/lnk/LnkGenerate.cpp tests/lnk/testdata/LnkTestdata.cpp \
  -o "$out/write_testdata"
"$out/write_testdata" "$out/testdata-seeds"
seeds=("$out/testdata-seeds")
if [ -d "$fixtures" ]; then
  seeds+=("$fixtures")
fi
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  { printf '\377%.0s' {1..16}; cat "$f"; } > "$out/retarget-seeds/$n.lnk"
done < <(find "${seeds[@]}" -type f -iname '*.lnk' -print0)
run() { # target corpus seed-folders...
  local target=$1 corpus=$2
  shift 2
  "$out/${target}_fuzz" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix="$out/${target}-" "$corpus" "$@"
}
run lnk fuzz-corpus "${seeds[@]}"
run retarget fuzz-corpus-retarget "$out/retarget-seeds"
