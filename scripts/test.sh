#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (unit and end-to-end). It sets every option
# it relies on, so a folder configured otherwise before is put right, and finding no test at all is a failure.
# Usage: scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
build=${1:-build}
shift || true
cmake -S . -B "$build" -DWF_WERROR=ON -DWF_TESTS=ON "$@" > /dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
