#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DWF_TESTS=OFF -DWF_BENCH=OFF > /dev/null
cmake --build build --target wraithfall -j "$(nproc)"
exec build/src/wraithfall "$@"
