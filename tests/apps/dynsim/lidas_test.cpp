// The cones' walks hand an expression block's form its last read of the symbols while no walk
// since moved a value: the Jacobian is the one whose every request reads them, on one thread and
// two, also when every block output stands a unit in the last place off what the walks write (so
// that the walks of an expression's later inputs move what it read first).
#include "apps/linearz/dynsim.h"
#include "bench/gerador.h"
#include "see/models/models.h"
#include "see/models/solver.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "tests/apps/dynsim/detalhado.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace
{

constexpr int PASSOS = 90, FALTA = 20, ELIMINACAO = 50;

// Every block output of the group and of its groups that is not a model unknown.
void saidas(GRP *g, std::vector<VAROUT *> &v)
{
  for (int i = 1; i <= g->maxblc(); ++i)
    if (BLC *b = g->blc(i))
      for (int k = 1; k <= b->nout(); ++k)
        if (VAROUT *o = b->out(k); o && !o->e(TV_MDL))
          v.push_back(o);
  for (int i = 1; i <= g->maxgrp(); ++i)
    if (GRP *f = g->grp(i))
      saidas(f, v);
}

void confere(int threads)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  SEE see("lidas");
  preparadetalhado(see, c);
  EVENTS ev;
  falta(see, c, ev, FALTA * 0.001, ELIMINACAO * 0.001);
  DYNSIMs s(&see, 2);
  s.setparam(0x40, 0.001);
  s.setthreads(threads);
  std::vector<VAROUT *> o;
  int comparadas = 0;
  for (int k = 1; k <= PASSOS; ++k) {
    ASSERT_EQ(s.passo(&ev, k * 0.001), 0) << k;
    if (k % 10 != 5)
      continue;
    if (o.empty())
      for (int i = 1; i <= s.maxbarra(); ++i)
        for (int j = 1; j <= s.barra(i)->maxshunt(); ++j)
          if (MODEL *m = s.barra(i)->shunt(j)->model())
            saidas(m, o);
    std::vector<double> antes(o.size());
    for (size_t i = 0; i < o.size(); ++i)
      antes[i] = o[i]->v;
    for (bool desviadas : {false, true}) {
      SCOPED_TRACE(desviadas);
      // The outputs as the step left them, or each a unit in the last place off.
      auto poe = [&] {
        for (size_t i = 0; i < o.size(); ++i)
          o[i]->v = desviadas ? std::nextafter(antes[i], HUGE_VAL) : antes[i];
      };
      poe();
      const std::vector<std::uint64_t> dadas = elementos(s.copiajacobiano());
      const std::vector<double> depois = [&] {
        std::vector<double> d(o.size());
        for (size_t i = 0; i < o.size(); ++i)
          d[i] = o[i]->v;
        return d;
      }();
      poe();
      DERIVEXPR::aceitalidas(false);
      const std::vector<std::uint64_t> lidas = elementos(s.copiajacobiano());
      DERIVEXPR::aceitalidas(true);
      EXPECT_EQ(dadas, lidas) << "passo " << k;
      for (size_t i = 0; i < o.size(); ++i)
        ASSERT_EQ(std::memcmp(&depois[i], &o[i]->v, sizeof(double)), 0) << "passo " << k << " saida " << i;
      ++comparadas;
    }
    for (size_t i = 0; i < o.size(); ++i)
      o[i]->v = antes[i];
  }
  EXPECT_EQ(comparadas, 2 * (PASSOS / 10));
}

TEST(DYNSIMs, JacobianoComLeiturasDadasIgualAoQueLeTudo)
{
  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    confere(threads);
  }
}

} // namespace
