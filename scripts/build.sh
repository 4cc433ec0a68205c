#!/usr/bin/env bash
# Configures and builds into the given folder with Ninja (ccache when present).
# Usage: scripts/build.sh <build-dir> [cmake options...]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
export CCACHE_BASEDIR="$raiz"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1
cmake -S "$raiz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
