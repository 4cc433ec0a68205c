// Simultaneous simulation of a classical machine on an infinite bus: equilibrium, the first swing
// of a bolted terminal fault, the critical clearing time and the small-signal frequency.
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

using namespace dyn;
namespace
{
// Runs to tfim with a bolted fault at the machine's terminal from tf for tc seconds (no fault when
// tc is 0); the largest rotor angle seen. Unstable runs stop once the angle passes pi.
double corre(DYNSIMs &s, EVENTS *ev, Smib &m, double tfim)
{
  const double h = s.passotempo();
  const int n = (int)std::lround(tfim / h);
  double maior = m.q.delt->v;
  for (int k = 1; k <= n; ++k) {
    const int st = s.passo(ev, k * h);
    EXPECT_EQ(st, 0) << "t = " << k * h;
    if (st != 0)
      break;
    maior = std::max(maior, m.q.delt->v);
    if (maior > PI + 0.5)
      break;
  }
  return maior;
}

bool estavel(double tc)
{
  Smib m;
  EVENTS ev;
  const double tf = 0.05;
  ev.addevento(new APCB(m.b2, tf, 0.0, 0.0, 0.0, 0.0));
  ev.addevento(new RMCB(m.b2, tf + tc));
  DYNSIMs s(&m.r.see, 2);
  return corre(s, &ev, m, tf + tc + 1.0) < PI;
}
} // namespace

TEST(DYNSIMs, ConstrucaoEDestruicao)
{
  Smib m;
  {
    DYNSIMs s(&m.r.see, 2);
    EXPECT_EQ(s.status(), 3);
    EXPECT_EQ(s.referencia(), 0);
    EXPECT_EQ(s.passerele(), 4096);
    EXPECT_FALSE(s.comtrace());
    EXPECT_DOUBLE_EQ(s.passotempo(), 0.001);
    EXPECT_DOUBLE_EQ(s.tempofinal(), 10.0);
    EXPECT_EQ(s.metodointegr(), 1);
    auto *iw = static_cast<BLCDIN *>(m.q.m->findblc("IW"));
    EXPECT_EQ(iw->metodo, 1);
    EXPECT_DOUBLE_EQ(iw->h, 0.001);
    s.setparam(0x40, 0.01);
    EXPECT_DOUBLE_EQ(iw->h, 0.01);
    s.setparam(0x20, 3.0);
    EXPECT_DOUBLE_EQ(iw->h, 0.01);
    EXPECT_DOUBLE_EQ(s.tempofinal(), 3.0);
    s.setoption(0x2000);
    EXPECT_EQ(s.passerele(), 8192);
    EXPECT_TRUE(s.comtrace());
    s.setoption(0x1000);
    EXPECT_EQ(s.passerele(), 4096);
    EXPECT_FALSE(s.comtrace());
    // The offset is the angle from the island's centre of inertia; one machine sits on it.
    EXPECT_NEAR(m.q.m->valor("delto"), 0.0, 1e-15);
  }
  auto *iw = static_cast<BLCDIN *>(m.q.m->findblc("IW"));
  EXPECT_EQ(iw->metodo, 0);
  EXPECT_EQ(iw->h, 0.0);
}

TEST(DYNSIMs, EquilibrioSemEventos)
{
  Smib m;
  DYNSIMs s(&m.r.see, 2);
  EVENTS ev;
  for (int k = 1; k <= 200; ++k)
    ASSERT_EQ(s.passo(&ev, k * 0.001), 0);
  EXPECT_NEAR(m.q.delt->v, m.d0, 1e-7);
  EXPECT_NEAR(m.q.w->v, 1.0, 1e-9);
  EXPECT_NEAR(m.r.see.ilha(1)->frequencia, 1.0, 1e-9);
  EXPECT_LE(s.iteracao(), 2);
  EXPECT_EQ(s.remontou(), 0); // a quiet step reuses the factorised Jacobian
  EXPECT_DOUBLE_EQ(temposimulacao, 0.2);
}

// During a bolted terminal fault the machine delivers nothing: d = d0 + w0 Pm t^2 / (4H).
TEST(DYNSIMs, PrimeiraOscilacaoDeCurto)
{
  Smib m;
  EVENTS ev;
  ev.addevento(new APCB(m.b2, 0.01, 0.0, 0.0, 0.0, 0.0));
  ev.addevento(new RMCB(m.b2, 0.11));
  DYNSIMs s(&m.r.see, 2);
  for (int k = 1; k <= 109; ++k) {
    ASSERT_EQ(s.passo(&ev, k * 0.001), 0) << k;
    if (k == 9) {
      EXPECT_NEAR(m.q.delt->v, m.d0, 1e-7);
    }
    if (k == 10) {
      EXPECT_EQ(s.remontou(), 1); // after a topology change every update rebuilds
    }
  }
  EXPECT_LT(std::abs(m.r.V(2)), 1e-3);
  // The trapezoidal rule meets the fault half a step early.
  const double t = 0.099 + 0.0005;
  EXPECT_NEAR(m.q.delt->v, m.d0 + W0 * m.Pm() * t * t / (4 * m.H), 1e-3);
  EXPECT_NEAR(m.q.w->v, 1.0 + m.Pm() * t / (2 * m.H), 1e-5);
  ASSERT_EQ(s.passo(&ev, 0.110), 0);
  EXPECT_GT(m.r.see.ilha(1)->frequencia, 1.0);
  // Cleared: the machine keeps the network's former state and swings back.
  double maior = m.q.delt->v;
  for (int k = 111; k <= 600; ++k) {
    ASSERT_EQ(s.passo(&ev, k * 0.001), 0) << k;
    maior = std::max(maior, m.q.delt->v);
  }
  EXPECT_NEAR(std::abs(m.r.V(2)), std::abs(1.0 + (std::polar(m.E, m.q.delt->v) - 1.0) * (m.Xe / (m.Xd + m.Xe))),
              1e-3);
  EXPECT_LT(maior, PI - m.d0);
  EXPECT_LT(m.q.delt->v, maior);
}

// Critical clearing time by bisection against the equal-area value.
TEST(DYNSIMs, TempoCriticoIgualAreas)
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

// A small step of mechanical power: the speed oscillates at sqrt(w0 K / 2H), the linearisation's
// eigenvalue.
TEST(DYNSIMs, FrequenciaDePequenosSinais)
{
  Smib m(0.0, 0.01);
  double lin;
  {
    LINEARZ lz(&m.r.see, 2, 4);
    cVetor l = lz.autovalores();
    ASSERT_EQ(l.N(), 2u);
    lin = std::max(std::abs(l.valor(1).imag()), std::abs(l.valor(2).imag()));
  }
  const double K = m.E * std::cos(m.d0) / (m.Xd + m.Xe), wn = std::sqrt(W0 * K / (2 * m.H));
  EXPECT_NEAR(lin, wn, 1e-6 * wn);
  DYNSIMs s(&m.r.see, 2);
  std::vector<double> cruza;
  double ant = m.q.w->v - 1.0;
  for (int k = 1; k <= 3000; ++k) {
    ASSERT_EQ(s.passo(nullptr, k * 0.001), 0);
    const double x = m.q.w->v - 1.0;
    if (k > 1 && ant > 0.0 && x <= 0.0)
      cruza.push_back((k - 1 + ant / (ant - x)) * 0.001);
    ant = x;
  }
  ASSERT_GE(cruza.size(), 3u);
  const double periodo = (cruza.back() - cruza.front()) / (double)(cruza.size() - 1);
  EXPECT_NEAR(2 * PI / periodo, wn, 0.005 * wn);
}
