#!/usr/bin/env bash
# Builds the core library and its tests with AddressSanitizer + UndefinedBehaviorSanitizer
# and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON \
  -DOSTREL_BUILD_GUI=OFF -DOSTREL_BUILD_CLI=OFF
cmake --build build-asan -j2 --target ostrel_core_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2
