#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each one for SECONDS seconds, starting from its seed corpus in
# fuzz/corpus/<target>/. Fails on any crash, leak, timeout (10 s for one input) or
# out-of-memory (2 GB); the input that caused it is left in build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (default 30 seconds, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
seconds=${1:-30}
shift || true
all=(settings_file_fuzzer settings_json_fuzzer station_file_fuzzer color_file_fuzzer
     raster_fuzzer bitmap_file_fuzzer)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

CC=${FUZZ_CC:-clang-14} CXX=${FUZZ_CXX:-clang++-14} \
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_BUILD_FUZZ=ON \
  -DOSTREL_BUILD_GUI=OFF -DOSTREL_BUILD_CLI=OFF -DOSTREL_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
status=0
for target in "${targets[@]}"; do
  # New inputs go to a working corpus; the seeds in the repository stay as they are.
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  echo "== $target: ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -max_len=65536 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
         "$work" "fuzz/corpus/$target" 2>"build-fuzz/$target.log"; then
    tail -n 60 "build-fuzz/$target.log"
    echo "FAILED: $target (input in build-fuzz/artifacts/)"
    status=1
  else
    grep -E "^stat::number_of_executed_units|^Done" "build-fuzz/$target.log" || true
  fi
done
exit $status
