#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them. Not part of ./test.sh.
#
# Usage: scripts/fuzz.sh [target|all] [seconds] [extra libFuzzer options...]
#   targets: anarede anafas caso libmodelos expressao eventos (default all, one after another)
#   seconds: run time of each target (default 60)
# Seeds come from the project's own fixtures and the kept regression inputs; the growing corpus
# lives in build-fuzz/corpus/<target>, findings in build-fuzz/achados/<target>/ and the log in
# build-fuzz/<target>.log. A finding worth keeping goes, minimised, to tests/fuzz/regress/<target>/.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
ALVOS=(anarede anafas caso libmodelos expressao eventos)
alvo="${1:-all}"
segundos="${2:-60}"
shift $(( $# > 2 ? 2 : $# ))

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
faltam=()
for p in clang libclang-rt-dev cmake ninja-build libpugixml-dev; do
  # libclang-rt-dev is the unversioned name of newer releases; older ones carry the version.
  if [ "$p" = libclang-rt-dev ]; then
    v="$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)"
    [ -n "$v" ] && p="libclang-rt-$v-dev"
    [ -z "$v" ] && continue
  fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltam+=("$p")
done
if ! command -v clang++ >/dev/null; then faltam=(clang "${faltam[@]}"); fi
if [ ${#faltam[@]} -gt 0 ]; then
  echo "fuzz: installing ${faltam[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends "${faltam[@]}"
  # clang arrived only now: its runtime package carries its version.
  v="$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)"
  dpkg-query -W -f='${Status}' "libclang-rt-$v-dev" 2>/dev/null | grep -q "install ok installed" ||
    $SUDO apt-get install -y -qq --no-install-recommends "libclang-rt-$v-dev"
fi

dir="$raiz/build-fuzz"
export CCACHE_BASEDIR="$raiz" CCACHE_NOHASHDIR=1 CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$raiz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVZ_TESTS=OFF -DVZ_FUZZ=ON -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" >/dev/null
if [ "$alvo" = all ]; then lista=("${ALVOS[@]}"); else lista=("$alvo"); fi
cmake --build "$dir" --parallel "$(nproc)" --target $(printf 'fuzz_%s ' "${lista[@]}")

# Seeds of one target into a folder.
sementes() {
  local a="$1" s="$dir/sementes/$1"
  rm -rf "$s"; mkdir -p "$s"
  case "$a" in
    anarede) cp "$raiz"/tests/io/import/dados/anarede/*.pwf "$s"/ ;;
    anafas) cp "$raiz"/tests/io/import/dados/*.ana "$s"/ ;;
    caso)
      # The cases the importer harnesses save from their own seeds.
      for i in anarede anafas; do
        [ -x "$dir/fuzz/fuzz_$i" ] || cmake --build "$dir" --target "fuzz_$i" >/dev/null
        sementes "$i" >/dev/null
        VZ_FUZZ_CASOS="$s" "$dir/fuzz/fuzz_$i" -runs=0 "$dir/sementes/$i" >/dev/null 2>&1 || true
      done ;;
    libmodelos)
      cp "$raiz/LIBS/LIBMODELS.xml" "$s"/
      # One small library per model of the program's library, so that mutations stay cheap.
      python3 - "$raiz/LIBS/LIBMODELS.xml" "$s" <<'PY' || true
import sys, xml.etree.ElementTree as ET
raiz = ET.parse(sys.argv[1]).getroot()
for i, m in enumerate(raiz.findall("MODEL")):
    lib = ET.Element("LIBMODELS", version="2")
    lib.append(m)
    ET.ElementTree(lib).write(f"{sys.argv[2]}/m{i:03}.xml", encoding="utf-8")
PY
      ;;
    expressao)
      printf '%s' '1+2*3' > "$s/1"; printf '%s' 'sin({pi}/2)*{MVAbase}' > "$s/2"
      printf '%s' '-(2*3)/max(1,if(gt(2,1),3,4))' > "$s/3"; printf '%s' 'exp(-1e-5)+sqrt(abs(-4))' > "$s/4" ;;
    eventos) cp "$raiz"/tests/io/ioxml/dados/*.fex "$s"/ ;;
    *) echo "fuzz: unknown target $a" >&2; exit 2 ;;
  esac
  if [ -d "$raiz/tests/fuzz/regress/$a" ]; then cp "$raiz/tests/fuzz/regress/$a"/* "$s"/ 2>/dev/null || true; fi
  echo "$s"
}

for a in "${lista[@]}"; do
  s="$(sementes "$a")"
  mkdir -p "$dir/corpus/$a" "$dir/achados/$a"
  echo "fuzz: $a for $segundos s (log $dir/$a.log)"
  set +e
  "$dir/fuzz/fuzz_$a" "$dir/corpus/$a" "$s" -max_total_time="$segundos" -timeout=20 -rss_limit_mb=2560 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$dir/achados/$a/" "$@" >"$dir/$a.log" 2>&1
  rc=$?
  set -e
  # Executions: the final statistics of a plain run, the last progress line of a -fork run.
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$dir/$a.log" ||
    grep -E '^#[0-9]+: ' "$dir/$a.log" | tail -n 1 || true
  n=$(find "$dir/achados/$a" -type f | wc -l)
  echo "fuzz: $a ended with code $rc; $n finding file(s) in $dir/achados/$a"
done
