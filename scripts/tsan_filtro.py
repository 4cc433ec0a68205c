#!/usr/bin/env python3
"""Sorts ThreadSanitizer reports (scripts/tsan.sh) into Qt's own and findings.

Debian's Qt is not instrumented, so its futex-based locks and semaphores are invisible to the
checker. A report is Qt's own hand-over when
  - one of its two accesses is made on a thread that QThreadPool started ("Thread (pooled)"):
    Qt Gui splits large fills and image conversions over the global pool and joins them with a
    semaphore; no project code runs on a pool thread; or
  - both accesses are made by Qt's compiled code (the first frame past the sanitizer's
    interceptor lies in a Qt library), e.g. the post-event list that a worker's queued call and
    the GUI thread both append to under Qt's mutex. Project code reaching a Qt container inlines
    Qt's accessors, so its accesses show up in project frames and stay findings.
Every other report is printed. Exit status: 0 when none is left, 1 otherwise.
Usage: tsan_filtro.py LOG...
"""
import re
import sys

ACESSO = re.compile(
    r"^  (?:Previous )?(?:[Aa]tomic )?(?:[Ww]rite|[Rr]ead)[^\n]* by (main thread|thread T\d+)[^\n]*:\n"
    r"((?:    #\d+ [^\n]*\n)*)", re.M)
POOL = re.compile(r"^  Thread (T\d+) 'Thread \(pooled\)'", re.M)


def primeiro_quadro(pilha):
    for linha in pilha.splitlines():
        if "libtsan.so" not in linha:
            return linha
    return ""


def do_qt(relato):
    acessos = ACESSO.findall(relato)
    if len(acessos) < 2:
        return False
    pool = set(POOL.findall(relato))
    if any(t.replace("thread ", "") in pool for t, _ in acessos):
        return True
    return all("libQt6" in primeiro_quadro(p) for _, p in acessos)


def main():
    achados, do_qt_n = [], 0
    for caminho in sys.argv[1:]:
        texto = open(caminho, errors="replace").read()
        for relato in re.findall(r"WARNING: ThreadSanitizer:.*?\n(?====+\n|\Z)", texto, re.S):
            if do_qt(relato):
                do_qt_n += 1
            else:
                achados.append(relato)
    for relato in achados:
        print("=" * 18)
        print(relato.rstrip())
    print(f"tsan: {len(achados)} finding(s); {do_qt_n} report(s) of Qt's own hand-over set aside")
    return 1 if achados else 0


if __name__ == "__main__":
    sys.exit(main())
