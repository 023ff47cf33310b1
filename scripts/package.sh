#!/usr/bin/env bash
# Builds what a user installs: the Debian packages pathmend-cli (the command line) and pathmend
# (the dialog and its desktop files) in build/packages/, and the Windows zip (pathmend.exe with a
# Japanese README) in build-win/packages/. Both trees are built as scripts/test.sh and scripts/test-windows.sh build
# them, so after a test run only the packing is left. --check then checks both packages
# (packaging/check-packages.sh), as scripts/test.sh does.
# Usage: scripts/package.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build ${PM_JOBS:+-j "$PM_JOBS"}
(cd build && cpack -G DEB >/dev/null)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win ${PM_JOBS:+-j "$PM_JOBS"}
(cd build-win && cpack -G ZIP >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
arch=$(dpkg --print-architecture)
cli_deb=build/packages/pathmend-cli_${version}_$arch.deb
deb=build/packages/pathmend_${version}_$arch.deb
zip=build-win/packages/pathmend-$version-win32.zip
echo "built $cli_deb"
echo "built $deb"
echo "built $zip"
if [ "${1:-}" = --check ]; then
  packaging/check-packages.sh "$cli_deb" "$deb" "$zip" build
fi
