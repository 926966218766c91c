#!/usr/bin/env bash
# The main job: build, make the bundled sample watershed, run the climate interpolation and
# the model over the sample's days, and print the run's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
cli=build/src/cli/ostrel-cli
sample="${1:-sample}"
"$cli" sample "$sample"
"$cli" climate "$sample/sample.qxps"
"$cli" run "$sample/sample.qxps"
