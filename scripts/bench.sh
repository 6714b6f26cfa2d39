#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; arguments go to every benchmark
# program (for example --benchmark_filter=Apply).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVIS_BUILD_TESTS=OFF -DQUARVIS_BUILD_BENCH=ON
cmake --build "$build" --parallel "${QUARVIS_JOBS:-$(nproc)}"
for program in "$build"/bench/bench_*; do
    [ -x "$program" ] && "$program" "$@"
done
