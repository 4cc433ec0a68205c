#!/usr/bin/env bash
# Builds and starts the program. Usage: ./run.sh [case.fdx]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh build
exec ./build/veltrazon "$@"
