#!/usr/bin/env bash
# Builds Pathmender, runs every test suite and checks the packages. Usage: scripts/test.sh [--sanitize]
# --sanitize builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DPM_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

jobs=${PM_JOBS:-$(nproc)}
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$jobs"

# The Windows build and its suites under Wine, where the cross compiler and Wine are installed
# (not under the sanitizers, which the cross build does not have).
if [ "$build" = build ] && command -v wine >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null &&
   command -v xvfb-run >/dev/null; then
  scripts/test-windows.sh
fi

# The packages a user installs (the Debian package and the Windows zip), built from these same
# trees and checked as a user would meet them.
if [ "$build" = build ]; then
  scripts/package.sh --check
fi
