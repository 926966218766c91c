#!/usr/bin/env bash
# Configures and builds Ostrel into build/ (Release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
# Test executables list their tests right after linking; the desktop tests need a Qt
# platform plugin for that even on a machine without a display.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j2
