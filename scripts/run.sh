#!/usr/bin/env bash
# Builds Pathmender and starts the dialog program.
set -euo pipefail
cd "$(dirname "$0")/.."
PM_WINDOWS=0 scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build ${PM_JOBS:+-j "$PM_JOBS"} --target pathmend
exec build/platform/qt/pathmend "$@"
