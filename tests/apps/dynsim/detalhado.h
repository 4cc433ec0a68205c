// The IEEE 118-bus test case with detailed machines, exciters and governors, solved and with its
// dynamic data active, for the simulations' tests.
#ifndef TESTS_APPS_DYNSIM_DETALHADO_H
#define TESTS_APPS_DYNSIM_DETALHADO_H

#include "apps/eventscc.h"
#include "bench/gerador.h"
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"
#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "see/nvsee.h"
#include "utils/numeric/matriz.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

// The case as converted (classical machines), or with detailed dynamics, solved, its dynamic data
// active.
inline void preparacaso(SEE &see, const gerador::CASO &c, bool detalhado)
{
  ANAREDE a;
  a.importa5(c.arquivo);
  a.converte(&see, 1, 1);
  if (detalhado) {
    EXPECT_GT(gerador::detalha(see), 10);
  }
  gerador::resolve(see);
  see.ativadata("DYNAMIC");
}

inline void preparadetalhado(SEE &see, const gerador::CASO &c)
{
  preparacaso(see, c, true);
}

// A bolted fault at the case's fault bus, applied at ta and removed at tr (s).
inline void falta(SEE &see, const gerador::CASO &c, EVENTS &ev, double ta, double tr)
{
  BARMTO *b = see.area()->buscabarmtoid(c.barrafalta);
  ASSERT_TRUE(b);
  ev.addevento(new APCB(b, ta, 0.0, 0.0, 0.0, 0.0));
  ev.addevento(new RMCB(b, tr));
}

// The first sum of g or its groups whose first input reads a block's output (a signal that moves).
inline SOMAD *somacomsinal(GRP *g)
{
  for (int j = 1; j <= g->maxblc(); ++j)
    if (auto *s = dynamic_cast<SOMAD *>(g->blc(j)); s && s->ninp() >= 1)
      if (VAROUT *o = s->inp(1)->ptrcnx; o && o->partof && !o->e(TV_PARM))
        return s;
  for (int k = 1; k <= g->maxgrp(); ++k)
    if (SOMAD *s = somacomsinal(g->grp(k)))
      return s;
  return nullptr;
}

// An edit of the model's structure: the sum's first input moved from its source to a new
// parameter holding the source's present value.
inline void congela(SOMAD *soma)
{
  VARINP *e = soma->inp(1);
  PARM *p = soma->owner->addparm(new PARM("Congelado", e->ptrcnx->val(), 1), 0);
  e->desliga(1);
  e->liga(p, 1);
}

// The matrix's stored elements, row by row: column and value's bits; naofinito, when given, whether
// any is not finite.
inline std::vector<std::uint64_t> elementos(const rMatriz &A, bool *naofinito = nullptr)
{
  std::vector<std::uint64_t> e;
  if (naofinito)
    *naofinito = false;
  for (unsigned i = 1; i <= A.nlin(); ++i)
    for (auto *c = A.primlin(i); c; c = A.proxlin(c)) {
      std::uint64_t b;
      std::memcpy(&b, &c->val, sizeof b);
      e.push_back(((std::uint64_t)i << 32) | c->col);
      e.push_back(b);
      if (naofinito && !std::isfinite(c->val))
        *naofinito = true;
    }
  return e;
}

#endif
