#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window. It keeps its own build folder, so it
# never changes what scripts/test.sh builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DWF_TESTS=OFF -DWF_BENCH=OFF > /dev/null
cmake --build build-play --target wraithfall -j "$(nproc)"
exec build-play/src/wraithfall "$@"
