#!/usr/bin/env bash
# Thread check: builds the GUI tests that run workers with ThreadSanitizer (g++ -fsanitize=thread)
# into build-tsan/ and runs them offscreen. Not part of ./test.sh nor of CI.
#
# Usage: scripts/tsan.sh [test target...]   (default: every worker test below)
#
# Debian's Qt is not instrumented, so the checker cannot see Qt's own locks: the platform layer
# hands over between a worker and the GUI thread (the waiting call, the end of a run, the
# deletion) through std::mutex, which it sees. scripts/tsan.supp names Qt frames only, and
# scripts/tsan_filtro.py sets aside the reports that are Qt's own hand-over (its rules are in that
# file); every other report is a finding. Exit status: 0 clean, non-zero when a test failed or a
# finding was reported.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
ALVOS=(test_Nucleo_Plataforma test_Nucleo_Aplicativos_Simulacao test_Nucleo_Aplicativos test_Nucleo_Aplicativos_ShortCkt
       test_Nucleo_Ferramentas_Quelvar)
if [ $# -gt 0 ]; then ALVOS=("$@"); fi

export CCACHE_BASEDIR="$raiz"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1
dir="$raiz/build-tsan"
cmake -S "$raiz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target "${ALVOS[@]}"

export QT_QPA_PLATFORM=offscreen
# Reports go to one log per test program; the test's own status is gtest's.
export TSAN_OPTIONS="suppressions=$raiz/scripts/tsan.supp exitcode=0 history_size=4 ${TSAN_OPTIONS:-}"
# The sanitizer's shadow memory needs the classic address layout on kernels with wide ASLR.
corre=()
if command -v setarch >/dev/null; then corre=(setarch "$(uname -m)" -R); fi

falhas=0
for alvo in "${ALVOS[@]}"; do
  echo "== $alvo"
  rm -f "$dir/tsan-$alvo".*
  if ! (cd "$dir/tests" && TSAN_OPTIONS="$TSAN_OPTIONS log_path=$dir/tsan-$alvo" \
        "${corre[@]}" "./$alvo" --gtest_brief=1); then
    echo "== $alvo: tests FAILED"
    falhas=1
  fi
  logs=("$dir/tsan-$alvo".*)
  if [ -e "${logs[0]}" ]; then
    python3 "$raiz/scripts/tsan_filtro.py" "${logs[@]}" || falhas=1
  else
    echo "tsan: no report"
  fi
done
exit $falhas
