#!/usr/bin/env bash
# Builds the shortcut codec's libFuzzer target with clang and runs it, seeded with the shared
# shortcut fixtures. Usage: scripts/fuzz.sh [seconds] (default 300). Corpus: fuzz-corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-300}
fixtures=${PM_LNK_FIXTURES:-../shared/fixtures/lnk-real}
out=build-fuzz
mkdir -p "$out" fuzz-corpus
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. \
  tests/fuzz/lnk_fuzz.cpp shell/lnk/*.cpp pathfs/CodePage.cpp -o "$out/lnk_fuzz"
seeds=()
[ -d "$fixtures" ] && seeds+=("$fixtures")
exec "$out/lnk_fuzz" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" fuzz-corpus "${seeds[@]}"
