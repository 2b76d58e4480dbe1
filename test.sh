#!/usr/bin/env bash
# Installs what is missing, builds everything (the benchmarks too, which it does not run)
# and runs every test through CTest.
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
"$root/scripts/install_deps.sh"

build="$root/build/test"
configure "$build" -DCMAKE_BUILD_TYPE=Test -DKORVEL_BUILD_TESTS=ON -DKORVEL_BUILD_BENCHMARKS=ON
cmake --build "$build" -j "$jobs"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 600
