#!/usr/bin/env bash
# Builds every libFuzzer target with Debian's clang (-fsanitize=fuzzer,address,undefined) in
# a build folder of its own, replays each over its kept inputs (corpus and findings), then
# fuzzes each for a while on a scratch copy of its corpus. Never part of the test command:
# the ordinary tests replay the kept inputs with the usual compiler.
#
#   scripts/build_fuzzers.sh                      every target, 60 seconds each
#   scripts/build_fuzzers.sh 600 text_stream      one target for 10 minutes
#   scripts/build_fuzzers.sh 0                    build and replay only
#
# KORVEL_FUZZ_BUILD (default build/fuzz) is the build folder, KORVEL_FUZZ_JOBS (default 2)
# the build's parallel jobs. An input that crashes a target is kept in
# <build folder>/findings/<target>/; once fixed, it goes into the target's findings folder
# under its component's tests/data, where the ordinary tests replay it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVEL_FUZZ_BUILD:-$root/build/fuzz}
jobs=${KORVEL_FUZZ_JOBS:-2}
seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

# Each target: its executable, its corpus, its findings and its dictionary (may be empty).
core=$root/software/denvara_components/korvel_core
objects=$root/software/components/lx_objects
fixtures=$root/software/components/fixture_library
declare -A executable corpus findings dict
for target in binary_stream text_stream database_folder; do
  executable[$target]=korvel_core_${target}_fuzzer
  corpus[$target]=$core/fuzz/corpus/$target
  findings[$target]=$core/tests/data/${target}_findings
  dict[$target]=$core/fuzz/stream_type_names.dict
done
findings[binary_stream]=$core/tests/data/stream_fuzz
executable[persistent_class]=lx_objects_persistent_class_fuzzer
corpus[persistent_class]=$objects/fuzz/corpus/persistent_class
findings[persistent_class]=$objects/tests/data/persistent_class_findings
dict[persistent_class]=$core/fuzz/stream_type_names.dict
# The gzip members target starts each input from packed streams of a few megabytes and
# edits them by records of six bytes: inputs past 100 bytes add nothing.
executable[gzip_members]=korvel_core_gzip_members_fuzzer
corpus[gzip_members]=$core/fuzz/corpus/gzip_members
findings[gzip_members]=$core/tests/data/gzip_members_findings
dict[gzip_members]=
# The project archive target takes the database folder target's inputs, laid out alike.
executable[project_archive]=korvel_core_project_archive_fuzzer
corpus[project_archive]=$core/fuzz/corpus/database_folder
findings[project_archive]=$core/tests/data/project_archive_findings
dict[project_archive]=$core/fuzz/stream_type_names.dict
executable[definition_parser]=fixture_library_definition_parser_fuzzer
corpus[definition_parser]=$fixtures/fuzz/corpus/definition_parser
findings[definition_parser]=$fixtures/tests/data/definition_parser_findings
dict[definition_parser]=

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(binary_stream text_stream database_folder project_archive gzip_members persistent_class definition_parser)
fi
for target in "${targets[@]}"; do
  if [ -z "${executable[$target]:-}" ]; then
    echo "no fuzz target named $target (known: ${!executable[*]})" >&2
    exit 2
  fi
done

KORVEL_FUZZ=1 "$root/scripts/install_deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target korvel_fuzzers

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
failed=()
for target in "${targets[@]}"; do
  program=$(find "$build" -type f -name "${executable[$target]}" -perm -u+x | head -n 1)
  if [ -z "$program" ]; then
    echo "${executable[$target]} was not built" >&2
    exit 2
  fi
  options=(-malloc_limit_mb=2048 -rss_limit_mb=4096 -artifact_prefix="$build/findings/$target/")
  if [ "$target" = gzip_members ]; then
    options=(-malloc_limit_mb=4096 -rss_limit_mb=8192 -max_len=100 -artifact_prefix="$build/findings/$target/")
  fi
  if [ -n "${dict[$target]}" ]; then
    options+=(-dict="${dict[$target]}")
  fi
  mkdir -p "$scratch/$target" "$build/findings/$target"
  kept=()
  for folder in "${corpus[$target]}" "${findings[$target]}"; do
    if [ -d "$folder" ] && [ -n "$(ls -A "$folder")" ]; then
      kept+=("$folder")
      cp -r "$folder/." "$scratch/$target/"
    fi
  done
  echo "== $target: the kept inputs"
  if [ ${#kept[@]} -ne 0 ] && ! "$program" "${options[@]}" -runs=0 "${kept[@]}"; then
    failed+=("$target")
    continue
  fi
  if [ "$seconds" -eq 0 ]; then
    continue
  fi
  echo "== $target: ${seconds} s"
  if ! "$program" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "$scratch/$target"; then
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that found a crash: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "every fuzz target replayed its kept inputs and ran ${seconds} s without a finding"
