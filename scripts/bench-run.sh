#!/bin/sh
# Speed and peak memory of the model run at three grid sizes on a synthetic watershed, with
# 1 thread and with all cores.
# Usage: scripts/bench-run.sh [BUILD_DIR] [DAYS]   (default build-bench, 5 days)
# Writes about 150 float32 rasters per simulated day below a temporary directory.
set -eu
build=${1:-build-bench}
days=${2:-5}
cmake -S . -B "$build" -G Ninja -DOSTREL_BUILD_GUI=OFF -DOSTREL_BUILD_TESTS=OFF \
      -DOSTREL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target ostrel_run_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in "100 125" "200 250" "400 500"; do
    set -- $size
    for threads in 1 0; do
        "$build/bench/ostrel_run_bench" "$work/$1x$2" "$1" "$2" "$days" "$threads"
        rm -rf "$work/$1x$2"
    done
done
