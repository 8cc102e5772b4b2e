#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
# What only the tests use: python3-dbf (a DBF implementation to read and write
# tables against) and gnumeric's ssconvert (opens generated workbooks).
"$here/scripts/install_packages.sh" "$here/scripts/packages-test.txt"
"$here/scripts/setup.sh" "$build"
cd "$build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)"
