#!/usr/bin/env bash
# Builds the core tests with ThreadSanitizer into build-tsan/ and runs the tests of the
# worker pool and of the model run, where threads share data.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TSAN=ON \
  -DOSTREL_BUILD_GUI=OFF -DOSTREL_BUILD_CLI=OFF >/dev/null
cmake --build build-tsan -j2 --target ostrel_thread_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/tests/ostrel_thread_tests
