// The Jacobian plans across a switching and an edit of a model: a plan whose model still stands
// is kept through the renumbering (nothing compiled again) and gives the bits of plans compiled
// anew before every step, on one thread and two; an edited model has its plan compiled again, and
// only it.
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "bench/gerador.h"
#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "tests/apps/bits.h"
#include "tests/apps/dynsim/detalhado.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace
{

constexpr int PASSOS = 100, FALTA = 20, ELIMINACAO = 70, EDICAO = 80;

struct Corrida {
  std::vector<double> x;             // every bus voltage and model variable after every step
  std::vector<unsigned long> feitos; // plans compiled, after every step (0: before)
};

// The detailed IEEE 118-bus case, 1 ms steps, a bolted fault applied at step FALTA and cleared at
// step ELIMINACAO; with edita, a sum's first input of the first detailed generator moved from its
// source to a new parameter holding its present value before step EDICAO. With refaz, every plan
// is dropped before every step.
Corrida roda(const gerador::CASO &c, int threads, bool edita, bool refaz)
{
  Corrida r;
  SEE see("planos");
  preparadetalhado(see, c);
  EVENTS ev;
  falta(see, c, ev, FALTA * 0.001, ELIMINACAO * 0.001);
  DYNSIMs s(&see, 2);
  s.setparam(0x40, 0.001);
  s.setthreads(threads);
  r.feitos.push_back(s.planosfeitos());
  for (int k = 1; k <= PASSOS; ++k) {
    if (edita && k == EDICAO) {
      SOMAD *soma = nullptr;
      for (int i = 1; i <= s.maxbarra() && !soma; ++i)
        for (int j = 1; j <= s.barra(i)->maxshunt() && !soma; ++j)
          if (MODEL *m = s.barra(i)->shunt(j)->model(); m && m->maxgrp() > 0)
            soma = somacomsinal(m);
      EXPECT_TRUE(soma);
      if (soma)
        congela(soma);
    }
    if (refaz)
      s.setcompilados(true);
    r.x.push_back(s.passo(&ev, k * 0.001));
    acrescentaestado(s, r.x);
    r.feitos.push_back(s.planosfeitos());
  }
  return r;
}

void confere(int threads)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  auto novos = [](const Corrida &r, int k) { return r.feitos[(size_t)k] - r.feitos[(size_t)k - 1]; };
  auto iguais = [](const Corrida &a, const Corrida &b) {
    return a.x.size() == b.x.size() && std::memcmp(a.x.data(), b.x.data(), a.x.size() * sizeof(double)) == 0;
  };
  const Corrida mantidos = roda(c, threads, false, false), refeitos = roda(c, threads, false, true);
  EXPECT_TRUE(iguais(mantidos, refeitos));
  // The initialisation compiles every plan. The fault compiles few: its shunt's model's, and again
  // those of the time 0 holding a time-stepped integrator's row (compiled at the time 0 alone);
  // its clearing compiles none, nor does any other step, where compiling all again compiles them
  // all.
  EXPECT_GT(mantidos.feitos[0], 10u);
  EXPECT_EQ(mantidos.feitos[FALTA - 1], mantidos.feitos[0]);
  EXPECT_LT(novos(mantidos, FALTA), mantidos.feitos[0] / 4);
  EXPECT_EQ(mantidos.feitos[PASSOS], mantidos.feitos[FALTA]);
  EXPECT_GE(novos(refeitos, FALTA), refeitos.feitos[0]);
  EXPECT_GE(novos(refeitos, ELIMINACAO), refeitos.feitos[0]);
  // The edited model's plan, and no other, is compiled again; the values move, and are those of
  // plans compiled anew.
  const Corrida editada = roda(c, threads, true, false), refeita = roda(c, threads, true, true);
  EXPECT_EQ(novos(editada, EDICAO), 1u);
  EXPECT_EQ(editada.feitos[PASSOS], editada.feitos[EDICAO]);
  EXPECT_TRUE(iguais(editada, refeita));
  EXPECT_FALSE(iguais(editada, mantidos));
}

TEST(DYNSIMs, PlanosMantidosNaManobraRefeitosNaEdicao)
{
  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    confere(threads);
  }
}

} // namespace
