#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs each, or only those named.
# Each prints its ratio against the floor it measures in the same run; none is a test.
# PM_BENCH_N and PM_BENCH_ROUNDS size the list, dialog_cli and latency benchmarks (PM_BENCH_KEEP
# keeps the list benchmark's trees, PM_BENCH_FOLDERS sets dialog_cli's folders, PM_BENCH_DELAY_US
# the latency's round trip; dialog_wine_bench runs under Wine, see below). Usage: scripts/bench.sh [name_bench...]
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
# dialog_wine_bench runs the Windows build's probe under Wine (a private prefix, Japanese locale,
# virtual display, as scripts/test-windows.sh runs the suites); it is left out without Wine.
wine_bench() {
  if ! command -v wine >/dev/null || ! command -v i686-w64-mingw32-g++-posix >/dev/null; then
    echo "left out: Wine or mingw-w64 is not installed"
    return 0
  fi
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-win ${PM_JOBS:+-j "$PM_JOBS"} --target dialog_wine_probe >/dev/null
  (
    source scripts/wine-env.sh bench
    pm_wine_locale ja_JP
    xvfb-run -a bash -c "$pm_wine_prefix && QT_QPA_PLATFORM=offscreen build-bench/bench/dialog_wine/dialog_wine_bench"
  )
}
for b in "${names[@]}"; do
  echo "== $b"
  if [ "$b" = dialog_wine_bench ]; then
    wine_bench
  else
    QT_QPA_PLATFORM=offscreen build-bench/bench/"${b%_bench}"/"$b"
  fi
done
