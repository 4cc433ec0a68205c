// Nothing of the compiled rows' scratch reaches a later assembly: after one whose rows were not
// finite (every machine's field coefficient overflowing, so that rows are added over every column
// and hold NaN outside their masks), the machines' values put back give the Jacobian of before the
// edit to the bit, on one thread and two, before, during and after a fault.
#include "apps/linearz/dynsim.h"
#include "bench/gerador.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "tests/apps/dynsim/detalhado.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace
{

constexpr int PASSOS = 60, FALTA = 20, ELIMINACAO = 40;

void confere(int threads)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  SEE see("rascunho");
  preparadetalhado(see, c);
  EVENTS ev;
  falta(see, c, ev, FALTA * 0.001, ELIMINACAO * 0.001);
  DYNSIMs s(&see, 2);
  s.setparam(0x40, 0.001);
  s.setthreads(threads);
  // The generators' models with a field coefficient (xd - xld).
  std::vector<MODEL *> maquinas;
  for (int i = 1; i <= s.maxbarra(); ++i)
    for (int j = 1; j <= s.barra(i)->maxshunt(); ++j)
      if (MODEL *m = s.barra(i)->shunt(j)->model(); m && m->maxgrp() > 0 && m->findparm("xd") && m->findparm("xld"))
        maquinas.push_back(m);
  ASSERT_GT(maquinas.size(), 5u);
  int comparadas = 0;
  for (int k = 1; k <= PASSOS; ++k) {
    ASSERT_EQ(s.passo(&ev, k * 0.001), 0) << k;
    if (k % 10 != 5)
      continue;
    bool naofinito = true;
    const std::vector<std::uint64_t> antes = elementos(s.copiajacobiano(), &naofinito);
    EXPECT_FALSE(naofinito) << "passo " << k;
    std::vector<std::pair<double, double>> guardados;
    for (MODEL *m : maquinas) {
      guardados.emplace_back(m->valor("xd"), m->valor("xld"));
      m->setvalor("xd", 1e308, nullptr);
      m->setvalor("xld", -1e308, nullptr);
    }
    elementos(s.copiajacobiano(), &naofinito);
    EXPECT_TRUE(naofinito) << "passo " << k;
    for (size_t i = 0; i < maquinas.size(); ++i) {
      maquinas[i]->setvalor("xd", guardados[i].first, nullptr);
      maquinas[i]->setvalor("xld", guardados[i].second, nullptr);
    }
    EXPECT_EQ(elementos(s.copiajacobiano(), &naofinito), antes) << "passo " << k;
    ++comparadas;
  }
  EXPECT_EQ(comparadas, PASSOS / 10);
}

TEST(DYNSIMs, JacobianoDepoisDeLinhasNaoFinitasComoAntes)
{
  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    confere(threads);
  }
}

} // namespace
