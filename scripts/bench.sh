#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs each, or only those named.
# Each prints its ratio against the floor it measures in the same run; none is a test.
# PM_BENCH_N and PM_BENCH_ROUNDS size the list, dialog_cli and latency benchmarks (PM_BENCH_KEEP
# keeps the list benchmark's trees, PM_BENCH_FOLDERS sets dialog_cli's folders, PM_BENCH_DELAY_US
# the latency's round trip). Usage: scripts/bench.sh [name_bench...]
set -euo pipefail
cd "$(dirname "$0")/.."
PM_WINDOWS=0 PM_BENCH=1 scripts/deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPM_BENCH=ON >/dev/null
cmake --build build-bench ${PM_JOBS:+-j "$PM_JOBS"} >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in build-bench/bench/*/; do
    n=$(basename "$d")
    [ -x "$d/${n}_bench" ] && names+=("${n}_bench")
  done
fi
for b in "${names[@]}"; do
  echo "== $b"
  QT_QPA_PLATFORM=offscreen build-bench/bench/"${b%_bench}"/"$b"
done
