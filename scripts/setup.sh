#!/usr/bin/env bash
# Installs what the build, the tests and the program need, once. Idempotent: it asks apt-get only
# for the packages that are missing. Sourced or run by run.sh, test.sh and bench.sh.
set -euo pipefail

PACOTES=(
  g++ cmake ninja-build ccache pkg-config locales
  libpugixml-dev libxlsxwriter-dev libminizip-dev
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils
  fonts-liberation2 fonts-dejavu-core
)

faltam=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltam+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#faltam[@]} -gt 0 ]; then
  echo "setup: installing ${faltam[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends "${faltam[@]}"
fi

# A locale whose decimal mark is ',' lets the tests prove that number reading ignores the locale.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  $SUDO localedef -i pt_BR -f UTF-8 pt_BR.UTF-8 >/dev/null 2>&1 || true
fi
