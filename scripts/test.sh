#!/usr/bin/env bash
# Builds Pathmender, runs every test suite and checks the packages. Usage: scripts/test.sh [--sanitize]
# --sanitize builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer.
# PM_JOBS sets how many jobs the builds and CTest run at once (else CMake's and CTest's own
# defaults, which CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The includes against the layers, before anything is built (the build itself refuses a header
# of a library not linked; this also catches an arrow the libraries' links would allow).
scripts/layers.sh --quiet

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DPM_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" ${PM_JOBS:+-j "$PM_JOBS"}
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure ${PM_JOBS:+-j "$PM_JOBS"}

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
