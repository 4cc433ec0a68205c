#!/usr/bin/env bash
# Builds and starts the program. Usage: ./run.sh [case.fdx]
set -euo pipefail
# A case named relative to the caller's folder still opens after the cd below.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(realpath "$a")"); else args+=("$a"); fi
done
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh build
exec ./build/veltrazon "${args[@]}"
