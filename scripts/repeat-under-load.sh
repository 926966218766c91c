#!/usr/bin/env bash
# Runs the ctest tests whose names match PATTERN COUNT times in a row, each run alone as ctest
# runs it, while two busy loops keep both cores loaded; stops at the first failure. For tests
# whose outcome depends on timing, signals or a second process.
#   scripts/repeat-under-load.sh 'TerminalJobRunner|RunLock' 50 [BUILD_DIR]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PATTERN COUNT [BUILD_DIR]" >&2
  exit 2
fi
pattern=$1
count=$2
build=${3:-build}
cd "$(dirname "$0")/.."
busy=()
for _ in 1 2; do
  ( while :; do :; done ) &
  busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$build" -R "$pattern" -N | tail -1
start=$(date +%s)
ctest --test-dir "$build" -R "$pattern" --repeat "until-fail:$count" --output-on-failure -j1
echo "$pattern: $count runs of each test passed under load in $(( $(date +%s) - start )) s"
