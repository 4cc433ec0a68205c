#!/usr/bin/env bash
# Builds the benchmarks (optimised, without tests) and runs them all.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DVZ_TESTS=OFF -DVZ_BENCH=ON
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
