#!/usr/bin/env bash
# Builds and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh build -DVZ_TESTS=ON
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 1500
