// Alternating simulation: the single machine on an infinite bus as for the simultaneous method, and
// a two-machine fault case that both methods must trace alike.
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "see/nvilha.h"
#include "tests/apps/dynsim/maquina.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace dyn;

namespace
{
bool estavel(double tc)
{
  Smib m;
  EVENTS ev;
  const double tf = 0.05;
  ev.addevento(new APCB(m.b2, tf, 0.0, 0.0, 0.0, 0.0));
  ev.addevento(new RMCB(m.b2, tf + tc));
  DYNSIMa s(&m.r.see, 2);
  const int n = (int)std::lround((tf + tc + 1.0) / 0.001);
  for (int k = 1; k <= n; ++k) {
    EXPECT_EQ(s.passo(&ev, k * 0.001), 0) << k;
    if (m.q.delt->v > PI)
      return false;
  }
  return true;
}

// Two machines and an infinite bus: 1 infinite, machines at 2 and 3, lines 1-2, 2-3, 1-3; each
// machine's mechanical power set to its electrical power at the given angles.
struct Duas {
  Rede r;
  BARMTO *b2;
  Maquina a, b;
  Duas()
  {
    r.barra(1);
    b2 = r.barra(2);
    r.barra(3);
    r.linha(1, 2, 0.0, 0.2, 0.0);
    r.linha(2, 3, 0.0, 0.15, 0.0);
    r.linha(1, 3, 0.0, 0.3, 0.0);
    r.infinito(1, 1.0, complex(0.0, -1e8));
    a = maquina(r, 2, 1.1, 0.3, 3.5, 1.0, 0.0, 0.4);
    b = maquina(r, 3, 1.05, 0.25, 5.0, 1.0, 0.0, 0.3, 150.0);
    {
      DYNSIMa s(&r.see, 2);
      s.setparam(1, 1e-10);
      s.solucaorede();
    }
    for (auto [q, i] : {std::pair<Maquina *, int>{&a, 2}, {&b, 3}}) {
      const complex V = r.V(i);
      const double d = q->delt->v;
      q->m->setvalor("Pm", q->el->E / q->el->X * (std::sin(d) * V.real() - std::cos(d) * V.imag()), nullptr);
    }
  }
};
} // namespace

TEST(DYNSIMa, Construcao)
{
  Smib m;
  {
    DYNSIMa s(&m.r.see, 2);
    EXPECT_EQ(s.status(), 3);
    EXPECT_EQ(s.metodoiter(), 1);
    EXPECT_EQ(s.metodomodelo(), 4);
    EXPECT_EQ(s.passerele(), 4096);
    EXPECT_DOUBLE_EQ(s.passotempo(), 0.001);
    EXPECT_DOUBLE_EQ(s.tempofinal(), 10.0);
    ASSERT_EQ(s.maxmodelo(), 1);
    EXPECT_EQ(s.modelo(1), m.q.m);
    auto *iw = static_cast<BLCDIN *>(m.q.m->findblc("IW"));
    EXPECT_EQ(iw->metodo, 1);
    s.setparam(0x40, 0.002);
    EXPECT_DOUBLE_EQ(iw->h, 0.002);
    EXPECT_EQ(s.verificaangulo(0.002, 360), 0);
  }
  EXPECT_EQ(static_cast<BLCDIN *>(m.q.m->findblc("IW"))->metodo, 0);
}

TEST(DYNSIMa, EquilibrioReusaAFatoracao)
{
  Smib m;
  DYNSIMa s(&m.r.see, 2);
  EVENTS ev;
  const int antes = s.montagens();
  for (int k = 1; k <= 200; ++k)
    ASSERT_EQ(s.passo(&ev, k * 0.001), 0);
  EXPECT_EQ(s.montagens(), antes);
  EXPECT_NEAR(m.q.delt->v, m.d0, 1e-6);
  EXPECT_NEAR(m.q.w->v, 1.0, 1e-8);
  EXPECT_NEAR(m.r.see.ilha(1)->frequencia, 1.0, 1e-8);
}

TEST(DYNSIMa, PrimeiraOscilacaoDeCurto)
{
  Smib m;
  EVENTS ev;
  ev.addevento(new APCB(m.b2, 0.01, 0.0, 0.0, 0.0, 0.0));
  DYNSIMa s(&m.r.see, 2);
  for (int k = 1; k <= 109; ++k)
    ASSERT_EQ(s.passo(&ev, k * 0.001), 0) << k;
  EXPECT_LT(std::abs(m.r.V(2)), 1e-3);
  const double t = 0.099 + 0.0005;
  EXPECT_NEAR(m.q.delt->v, m.d0 + W0 * m.Pm() * t * t / (4 * m.H), 1e-3);
  EXPECT_NEAR(m.q.w->v, 1.0 + m.Pm() * t / (2 * m.H), 1e-5);
}

TEST(DYNSIMa, TempoCriticoIgualAreas)
{
  Smib m;
  const double d0 = m.d0, dc = std::acos((PI - 2 * d0) * std::sin(d0) - std::cos(d0));
  const double tc = std::sqrt(4 * m.H * (dc - d0) / (W0 * m.Pm()));
  double a = 0.5 * tc, b = 1.5 * tc;
  ASSERT_TRUE(estavel(a));
  ASSERT_FALSE(estavel(b));
  while (b - a > 0.002) {
    const double c = std::round((a + b) / 2 * 1000) / 1000;
    (estavel(c) ? a : b) = c;
  }
  EXPECT_NEAR(a, tc, 0.01 * tc);
  EXPECT_NEAR(b, tc, 0.01 * tc);
}

TEST(DYNSIMa, ConcordaComOMetodoSimultaneo)
{
  Duas x, y;
  EVENTS ex, ey;
  for (EVENTS *e : {&ex, &ey}) {
    BARMTO *b = e == &ex ? x.b2 : y.b2;
    e->addevento(new APCB(b, 0.02, complex(0.0, 0.05), 0.0, 0.0, 0.0));
    e->addevento(new RMCB(b, 0.12));
  }
  DYNSIMa a(&x.r.see, 2);
  a.setparam(1, 1e-7);
  DYNSIMs s(&y.r.see, 2);
  s.setparam(1, 1e-7);
  double dif = 0.0, mexeu = 0.0;
  for (int k = 1; k <= 800; ++k) {
    ASSERT_EQ(a.passo(&ex, k * 0.001), 0) << k;
    ASSERT_EQ(s.passo(&ey, k * 0.001), 0) << k;
    dif = std::max({dif, std::fabs(x.a.delt->v - y.a.delt->v), std::fabs(x.b.delt->v - y.b.delt->v)});
    mexeu = std::max(mexeu, std::fabs(x.a.delt->v - 0.4));
  }
  EXPECT_GT(mexeu, 0.1);
  EXPECT_LT(dif, 1e-4);
  EXPECT_NEAR(x.r.see.ilha(1)->frequencia, y.r.see.ilha(1)->frequencia, 1e-6);
}

// A step needing as many alternations as the maximum fails and sets no frequency; a machine a full
// turn away from the centre of inertia makes its island unstable.
TEST(DYNSIMa, PassoFalhoEInstabilidade)
{
  Smib m;
  EVENTS ev;
  ev.addevento(new APCB(m.b2, 0.001, 0.0, 0.0, 0.0, 0.0));
  DYNSIMa s(&m.r.see, 2);
  s.setparam(2, 1);
  s.setparam(1, 1e-12);
  EXPECT_EQ(s.passo(&ev, 0.001), 2);
  EXPECT_EQ(s.status(), 2);
  EXPECT_LE(s.iteracoes(), 2);
  EXPECT_DOUBLE_EQ(m.r.see.ilha(1)->frequencia, 1.0);
  EXPECT_EQ(s.verificaangulo(0.002, 360), 0);
  // Two machines: one drifts until the other lies a full turn from their centre of inertia.
  Duas d;
  DYNSIMa t(&d.r.see, 2);
  d.b.delt->v = 0.3 + 2 * PI * 0.99;
  EXPECT_EQ(t.verificaangulo(0.002, 360), 0);
  d.b.delt->v = 0.3 + 4 * PI;
  EXPECT_EQ(t.verificaangulo(0.002, 360), 1);
}

// The island frequency weighs the speeds by 2·H·S as the models hold them at each step: a changed
// inertia counts at once, a removed rating takes the machine out of the weighting.
TEST(Simulacoes, FrequenciaDaIlhaComAsInerciasDoPasso)
{
  auto esperada = [](Duas &x, bool comb) {
    double sw = 0.0, s = 0.0;
    for (Maquina *q : {&x.a, &x.b}) {
      if (q == &x.b && !comb)
        continue;
      const double W = 2.0 * q->m->valor("H") * q->m->valor("Sbase") / 100.0 * q->m->valor("unids");
      sw += W;
      s += W * q->w->v;
    }
    return s / sw;
  };
  auto roda = [&](auto &sim, Duas &x, EVENTS &ev) {
    sim.setparam(1, 1e-7);
    int k = 1;
    for (; k <= 60; ++k)
      ASSERT_EQ(sim.passo(&ev, k * 0.001), 0) << k;
    EXPECT_NEAR(x.r.see.ilha(1)->frequencia, esperada(x, true), 1e-12);
    ASSERT_GT(std::fabs(x.a.w->v - x.b.w->v), 1e-5);
    x.a.m->findparm("H")->setval(9.0);
    ASSERT_EQ(sim.passo(&ev, k++ * 0.001), 0);
    EXPECT_NEAR(x.r.see.ilha(1)->frequencia, esperada(x, true), 1e-12);
    ASSERT_TRUE(x.b.m->delparm(x.b.m->findparm("unids")));
    ASSERT_EQ(sim.passo(&ev, k++ * 0.001), 0);
    EXPECT_NEAR(x.r.see.ilha(1)->frequencia, esperada(x, false), 1e-12);
  };
  for (int metodo = 0; metodo < 2; ++metodo) {
    SCOPED_TRACE(metodo == 0 ? "alternado" : "simultaneo");
    Duas x;
    EVENTS ev;
    ev.addevento(new APCB(x.b2, 0.01, complex(0.0, 0.05), 0.0, 0.0, 0.0));
    ev.addevento(new RMCB(x.b2, 0.05));
    if (metodo == 0) {
      DYNSIMa a(&x.r.see, 2);
      roda(a, x, ev);
    } else {
      DYNSIMs s(&x.r.see, 2);
      roda(s, x, ev);
    }
  }
}
