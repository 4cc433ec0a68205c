// A value that is not finite ends a step as divergence (status 1) in every simulation, and the
// step says where it arose; it is never a change of 0 reported as convergence.
#include "apps/dynsim/adynsim.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "tests/apps/dynsim/maquina.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace dyn;

namespace
{
template <class S> void diverge(const char *nome)
{
  SCOPED_TRACE(nome);
  Smib m;
  S s(&m.r.see, 2);
  // The mechanical power goes bad: the speed's equation is the first to see it.
  m.q.m->setvalor("Pm", std::nan(""), nullptr);
  EXPECT_EQ(s.passo(nullptr, 0.001), 1);
  EXPECT_EQ(s.naofinito().modelo, m.q.m);
  EXPECT_EQ(s.naofinito().var, m.q.w);
  EXPECT_EQ(s.naofinito().device, m.q.g);
  EXPECT_NE(s.naofinito().texto().find("NAO FINITO NA VARIAVEL w"), std::string::npos) << s.naofinito().texto();
}
} // namespace

TEST(NaoFinito, TodasAsSimulacoesDivergemEDizemOnde)
{
  diverge<DYNSIMa>("DYNSIMa");
  diverge<DYNSIMs>("DYNSIMs");
  diverge<FASTSIM>("FASTSIM");
}

// An injection gone bad names its bus (and, in the alternating network solution, its device).
TEST(NaoFinito, InjecaoDaRede)
{
  auto caso = [](auto *tipo, const char *nome) {
    SCOPED_TRACE(nome);
    Smib m;
    std::remove_pointer_t<decltype(tipo)> s(&m.r.see, 2);
    SHUNT *inf = m.r.bus(1)->shunt(1);
    inf->model()->setvalor("Ire", std::nan(""), nullptr);
    EXPECT_EQ(s.passo(nullptr, 0.001), 1);
    EXPECT_EQ(s.naofinito().barra, m.r.bus(1));
    if (std::is_same_v<decltype(tipo), DYNSIMa *>) {
      EXPECT_EQ(s.naofinito().device, inf);
    }
    EXPECT_NE(s.naofinito().texto().find("NA BARRA 1"), std::string::npos) << s.naofinito().texto();
  };
  caso((DYNSIMa *)nullptr, "DYNSIMa");
  caso((DYNSIMs *)nullptr, "DYNSIMs");
  caso((FASTSIM *)nullptr, "FASTSIM");
}
