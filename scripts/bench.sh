#!/usr/bin/env bash
# Builds the benchmark executables (optimised) and prints their figures.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZV_BENCH_BUILD_DIR:-$repo/build-bench}

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_BENCH=ON >/dev/null
for source in "$repo"/bench/*.cpp; do
  name=$(basename "$source" .cpp)
  cmake --build "$build" --target "$name" >/dev/null
  "$build/bench/$name"
done
