#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a bounded time on a copy
# of its seed corpus (the seeds in the repository stay as they are). Skips when clang or its
# libFuzzer runtime is missing.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! command -v clang++ >/dev/null ||
  [ ! -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ]; then
  echo "Fuzzing übersprungen: clang mit libFuzzer fehlt."
  exit 0
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKW_BUILD_FUZZ=ON -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets
for seeds in fuzz/seeds/*/; do
  name=$(basename "$seeds")
  corpus=$(mktemp -d)
  cp "$seeds"* "$corpus"/
  log=$(mktemp)
  if ! "build-fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/${name}-" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "Fuzzing ${name}: Fehler gefunden (build-fuzz/${name}-*)."
    exit 1
  fi
  echo "Fuzzing ${name}: $(grep -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') Eingaben, keine Fehler."
  rm -rf "$corpus" "$log"
done
