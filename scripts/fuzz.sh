#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/) with clang, AddressSanitizer and UBSan, and runs all of them at once
# against their seeds for a bounded time. Fails when any of them finds a crash, a hang, a leak or undefined
# behaviour; the input that did it is left beside that harness's log.
# Usage: scripts/fuzz.sh [build-dir] [seconds-each]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh --fuzz
build=${1:-build-fuzz}
seconds=${2:-60}
harnesses=(json storedfile promotion leveltable)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DWF_FUZZ=ON -DWF_TESTS=OFF -DWF_BENCH=OFF -DWF_WERROR=ON > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${harnesses[@]/#/fuzz_}"

runs=$(cd "$build" && pwd)/fuzz-runs
rm -rf "$runs"
declare -A pids
for name in "${harnesses[@]}"; do
  mkdir -p "$runs/$name/found"
  dict=()
  [[ -f fuzz/$name.dict ]] && dict=(-dict="$root/fuzz/$name.dict")
  # New inputs go to a scratch folder, so the committed seeds stay as they are. No single allocation the game
  # makes for outside input comes near 128 MB (the largest picture a promotion tile takes is 4 MB): more is a
  # fault.
  LSAN_OPTIONS=suppressions=$root/.ci/lsan.supp \
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=128 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$runs/$name/" "$runs/$name/found" "$root/fuzz/corpus/$name" > "$runs/$name/log" 2>&1 &
  pids[$name]=$!
done

failed=0
for name in "${harnesses[@]}"; do
  if wait "${pids[$name]}"; then
    count=$(grep -m1 -o 'number_of_executed_units: [0-9]*' "$runs/$name/log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz_$name: $count runs, no fault"
  else
    failed=1
    echo "fuzz_$name FAILED; the end of $runs/$name/log:"
    tail -n 40 "$runs/$name/log"
  fi
done
exit "$failed"
