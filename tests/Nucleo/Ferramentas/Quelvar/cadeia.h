// A generator's substation built through the engine for the protection-study tests: plain nodes,
// bus-bar sections, switches and series devices added in the order each test needs.
#ifndef TESTS_NUCLEO_FERRAMENTAS_QUELVAR_CADEIA_H
#define TESTS_NUCLEO_FERRAMENTAS_QUELVAR_CADEIA_H

#include "tests/Nucleo/rede.h"

struct Cadeia
{
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "USINA");

  BARMTO *Barra(int id, double kv, const char *nome)
  {
    BARMTO *b = rede.barra(se, id);
    b->setname(nome);
    b->setvnom(kv);
    return b;
  }
  GERADOR *Gerador(int no) { return static_cast<GERADOR *>(se->addshunt(new GERADOR("UG", 1, 1), no)); }
  DISJNT *Dj(const char *nome, int a, int b)
  {
    return static_cast<DISJNT *>(se->addlogico(new DISJNT(nome, 1, 1, 1), a, b));
  }
  TRANSF *Tr(const char *nome, int a, int b)
  {
    return static_cast<TRANSF *>(se->addserie(new TRANSF(nome, 1, 13.8, 138.0, 1), a, b));
  }
};

#endif
