#!/usr/bin/env bash
# Builds the libFuzzer targets with Debian's clang in their own build folder and runs each
# for a while on a scratch copy of its corpus. Never part of the test command.
#
#   scripts/run_fuzzers.sh                 every target for 60 seconds
#   KORVEL_FUZZ_SECONDS=600 scripts/run_fuzzers.sh text_stream
#
# KORVEL_FUZZ_BUILD (default build/fuzz) is the build folder, KORVEL_FUZZ_JOBS (default 2)
# the build's parallel jobs. An input that crashes a target is kept in
# <build folder>/findings/<target>/; once fixed, it goes into the target's findings folder
# under korvel_core/tests/data, where the ordinary tests replay it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVEL_FUZZ_BUILD:-$root/build/fuzz}
seconds=${KORVEL_FUZZ_SECONDS:-60}
jobs=${KORVEL_FUZZ_JOBS:-2}
fuzz=$root/software/denvara_components/korvel_core/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(binary_stream text_stream database_folder persistent_class)
fi

KORVEL_FUZZ=1 "$root/scripts/install_deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target korvel_fuzzers

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
for target in "${targets[@]}"; do
  executable=$(find "$build" -type f -name "korvel_core_${target}_fuzzer" -perm -u+x | head -n 1)
  if [ -z "$executable" ]; then
    echo "no fuzz target named $target" >&2
    exit 2
  fi
  mkdir -p "$scratch/$target" "$build/findings/$target"
  if [ -d "$fuzz/corpus/$target" ]; then
    cp -r "$fuzz/corpus/$target/." "$scratch/$target/"
  fi
  echo "== $target: ${seconds} s"
  if ! "$executable" -max_total_time="$seconds" -malloc_limit_mb=2048 -rss_limit_mb=4096 \
      -dict="$fuzz/stream_type_names.dict" -artifact_prefix="$build/findings/$target/" \
      -print_final_stats=1 "$scratch/$target"; then
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that found a crash: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "every fuzz target ran ${seconds} s without a finding"
