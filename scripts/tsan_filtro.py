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
    Qt's accessors, so its accesses show up in project frames and stay findings; or
  - one access is Qt's compiled code freeing a block, and the other was made by a thread that
    QThread::start made and that has finished, with a stack the checker could no longer restore:
    a worker object deleted after its thread ended (~QThread after QThread::wait, a Qt lock)
    frees the thread's private data, which Qt's own code read last on that thread when the
    thread finished, past the worker's last hand-over through std::mutex.
Every other report is printed. Exit status: 0 when none is left, 1 otherwise.
Usage: tsan_filtro.py LOG...
"""
import re
import sys

ACESSO = re.compile(
    r"^  (?:Previous )?(?:[Aa]tomic )?(?:[Ww]rite|[Rr]ead)[^\n]* by (main thread|thread T\d+)[^\n]*:\n"
    r"((?:    #\d+ [^\n]*\n)*)", re.M)
POOL = re.compile(r"^  Thread (T\d+) 'Thread \(pooled\)'", re.M)
QTHREAD_FINDA = re.compile(
    r"^  Thread (T\d+) [^\n]*\bfinished\) created by [^\n]*:\n(?:    #\d+ [^\n]*\n)*?    #\d+ QThread::start\(", re.M)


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
    if all("libQt6" in primeiro_quadro(p) for _, p in acessos):
        return True
    return fim_de_qthread(relato, acessos)


def fim_de_qthread(relato, acessos):
    if len(acessos) != 2:
        return False
    findas = set(QTHREAD_FINDA.findall(relato))
    for (_, liberacao), (quem, pilha) in (acessos, acessos[::-1]):
        libera = liberacao.split("\n", 1)[0]
        if (re.search(r"#0 (free|operator delete)\b", libera) and "libQt6" in primeiro_quadro(liberacao)
                and not pilha.strip() and quem.replace("thread ", "") in findas):
            return True
    return False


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
