#!/usr/bin/env bash
# Builds the whole tree with the sanitizers in a folder of its own and runs every test
# through CTest. Never part of the test command (a whole run takes an hour or more);
# run it before a change to threads, memory or outside input lands.
#
#   scripts/sanitize.sh address,undefined      build/asan
#   scripts/sanitize.sh thread                 build/tsan
#   scripts/sanitize.sh thread -R AppEngine    extra arguments go to ctest
#
# CTest runs eight neighbouring GoogleTest suites per process, as in build/test: an instrumented test
# program takes seconds to start, so a process per test would spend most of the run
# starting programs. KORVEL_SANITIZE_PER_TEST=1 registers one test per process instead
# (slower; it tells which test of a suite left the state a later one trips over).
# KORVEL_SANITIZE_JOBS (default: the cores) is the parallel jobs of the build and of the
# test run. Every finding stops its test program, so it shows as a failed test; the
# suppressions in cmake/sanitizers/ are only for Qt's, glibc's and FFmpeg's own code.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
case "$kind" in
  address,undefined|undefined,address) folder=asan ;;
  thread) folder=tsan ;;
  *)
    echo "usage: $0 address,undefined|thread [ctest arguments...]" >&2
    exit 2
    ;;
esac
shift
jobs=${KORVEL_SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}
per_test=OFF
if [ "${KORVEL_SANITIZE_PER_TEST:-0}" = 1 ]; then
  per_test=ON
fi
build=$root/build/$folder

"$root/scripts/install_deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Test -DKORVEL_BUILD_TESTS=ON \
  -DKORVEL_SANITIZE="$kind" -DKORVEL_CTEST_PER_TEST="$per_test" >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
# The instrumented programs run several times slower: the time-out grows with them.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 3600 "$@"
