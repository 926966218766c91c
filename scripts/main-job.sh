#!/usr/bin/env bash
# The main job: build, then run what exists on the bundled sample watershed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
echo "The sample watershed and the model run are not built yet; the settings tool is:"
build/src/cli/ostrel-cli --help
