// Fast simulation: settings, reference generators, island frequencies, the steady state it solves
// for, and re-initialisation after a topology change.
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "see/nvilha.h"
#include "tests/apps/dynsim/maquina.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dyn;

namespace
{
// Infinite bus 1, machines at 2 (100 MVA) and 3 (150 MVA).
struct Duas {
  Rede r;
  Maquina a, b;
  Duas(double Sa = 100.0, double Sb = 150.0)
  {
    r.barra(1);
    r.barra(2);
    r.barra(3);
    r.linha(1, 2, 0.0, 0.2, 0.0);
    r.linha(2, 3, 0.0, 0.15, 0.0);
    r.infinito(1, 1.0, complex(0.0, -1e8));
    a = maquina(r, 2, 1.1, 0.3, 3.5, 1.0, 0.5, 0.4, Sa);
    b = maquina(r, 3, 1.05, 0.25, 5.0, 1.0, 0.5, 0.3, Sb);
  }
};
} // namespace

TEST(FASTSIM, Construcao)
{
  Smib m;
  FASTSIM f(&m.r.see, 2);
  EXPECT_EQ(f.status(), 3);
  EXPECT_EQ(f.referencia(), 1);
  EXPECT_EQ(f.passerele(), 8192);
  EXPECT_FALSE(f.comtrace());
  EXPECT_EQ(f.metodointegr(), 0);
  EXPECT_DOUBLE_EQ(f.passotempo(), 1.0);
  EXPECT_DOUBLE_EQ(f.tempofinal(), 60.0);
  EXPECT_EQ(f.reusoproibido(), 0);
  f.setoption(3);
  EXPECT_EQ(f.reusoproibido(), 1);
  f.setoption(1);
  EXPECT_EQ(f.reusoproibido(), 0);
  f.setoption(4 | 0x2000);
  EXPECT_FALSE(f.comtrace());
  EXPECT_EQ(f.passerele(), 8192);
  f.setoption(0x2000);
  EXPECT_TRUE(f.comtrace());
  f.setoption(0x1000);
  EXPECT_EQ(f.passerele(), 4096);
  EXPECT_FALSE(f.comtrace());
}

TEST(FASTSIM, GeradoresDeReferencia)
{
  {
    Duas d;
    FASTSIM f(&d.r.see, 2);
    ASSERT_EQ(f.maxref(), 1);
    EXPECT_EQ(f.ref(1), d.b.g);
    EXPECT_EQ(f.setreferencia(1), 1);
    EXPECT_EQ(f.maxref(), 2);
    EXPECT_EQ(f.refgerador(d.a.g), d.b.g);
    // A generator the user names holds its island whatever the ratings.
    EXPECT_EQ(f.setrefusuario(d.a.g), 1);
    EXPECT_EQ(f.refgerador(d.b.g), d.a.g);
    EXPECT_EQ(f.setreferencia(1), 1);
    EXPECT_EQ(f.ref(f.maxref()), d.a.g);
    EXPECT_EQ(f.setrefusuario(nullptr), 0);
    EXPECT_EQ(f.setreferencia(3), 0);
    EXPECT_EQ(f.setreferencia(0), 0);
  }
  Duas z(0.0, 0.0);
  FASTSIM f(&z.r.see, 2);
  EXPECT_EQ(f.maxref(), 0);
  EXPECT_EQ(f.setreferencia(1), 0);
  EXPECT_EQ(f.refgerador(z.a.g), nullptr);
}

TEST(FASTSIM, AnguloEVelocidadePonderados)
{
  Duas d;
  FASTSIM f(&d.r.see, 2);
  d.a.w->v = 1.01;
  d.b.w->v = 0.99;
  const double Wa = 2 * 3.5 * 1.0, Wb = 2 * 5.0 * 1.5;
  EXPECT_NEAR(f.anguloref(1), (Wa * 0.4 + Wb * 0.3) / (Wa + Wb), 1e-12);
  EXPECT_NEAR(f.velocidadeilha(1), W0 * (Wa * 1.01 + Wb * 0.99) / (Wa + Wb), 1e-9);
  f.setdelto(0);
  EXPECT_NEAR(d.a.m->valor("delto"), 0.4 - f.anguloref(1), 1e-12);
  EXPECT_NEAR(d.b.m->valor("delto"), 0.3 - f.anguloref(1), 1e-12);
}

// With continuous models each step solves for the state in which every derivative vanishes: a new
// mechanical power moves the machine to its new angle in one step.
TEST(FASTSIM, NovoEquilibrio)
{
  Smib m;
  FASTSIM f(&m.r.see, 2);
  f.setreferencia(0);
  f.setoption(2);
  f.setparam(1, 1e-7);
  ASSERT_EQ(f.passo(nullptr, 0.0), 0);
  EXPECT_NEAR(m.q.delt->v, m.d0, 1e-6);
  m.q.m->setvalor("Pm", 0.8 * m.Pmax(), nullptr);
  ASSERT_EQ(f.passo(nullptr, 1.0), 0);
  EXPECT_NEAR(m.q.delt->v, std::asin(0.8), 1e-5);
  EXPECT_NEAR(m.q.w->v, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(temposimulacao, 1.0);
  EXPECT_NEAR(m.r.see.ilha(1)->frequencia, 1.0, 1e-9);
}

// An island whose generators carry no inertia keeps its last frequency instead of dropping to 0.
TEST(FASTSIM, IlhaSemInerciaMantemFrequencia)
{
  Smib m;
  m.q.m->setvalor("H", 0.0, nullptr);
  EVENTS ev;
  ev.addevento(new APCB(m.b2, 0.005, 0.0, 0.0, 0.0, 0.0));
  DYNSIMs s(&m.r.see, 2);
  for (int k = 1; k <= 50; ++k)
    ASSERT_EQ(s.passo(&ev, k * 0.001), 0);
  EXPECT_GT(m.q.w->v, 1.001);
  EXPECT_DOUBLE_EQ(m.r.see.ilha(1)->frequencia, 1.0);
  EXPECT_DOUBLE_EQ(m.r.st(2)->frequencia(), 1.0);
}

// A topology change the numbering cannot follow (a device without a model) ends the step with an
// error instead of stepping on stale matrices.
TEST(FASTSIM, ReinicializacaoFalhaEncerraOPasso)
{
  for (int metodo : {0, 1}) {
    Smib m;
    std::unique_ptr<FASTSIM> f(metodo ? new DYNSIMs(&m.r.see, 2) : new FASTSIM(&m.r.see, 2));
    ASSERT_EQ(f->passo(nullptr, 0.001), 0);
    m.r.se->addshunt(new CARGA("SEM", 0, MOD_SEQPOS), 2);
    EXPECT_THROW(f->passo(nullptr, 0.002), EXCEPTION) << metodo;
    EXPECT_EQ(f->status(), 1);
  }
}

// A network whose models hold no state has no island to simulate: every step converges at once.
TEST(FASTSIM, RedeSemEstados)
{
  Rede r;
  r.barra(1);
  r.infinito(1, 1.0, complex(0.0, -1e8));
  r.carga(1, 0.5, 0.1);
  FASTSIM f(&r.see, 2);
  DYNSIMs s(&r.see, 2);
  DYNSIMa a(&r.see, 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(f.passo(nullptr, k * 1.0), 0);
    EXPECT_EQ(s.passo(nullptr, k * 1.0), 0);
    EXPECT_EQ(a.passo(nullptr, k * 1.0), 0);
  }
}

// Two machines and their loads, no infinite bus, in the frequency-reference modes: the machines
// keep one speed, so the split of the start's imbalance and of a load step's deficit between them
// follows their inertias at every step, without alternating from step to step, while the common
// speed falls at deficit / sum of 2H.
TEST(FASTSIM, DeficitDivididoPelaInerciaSemAlternar)
{
  const double Ha = 3.5, Hb = 5.0, Pa = 0.5, Pb = 0.4, dP = 0.2, dt = 0.01;
  for (int modo : {1, 2}) {
    SCOPED_TRACE(modo);
    Rede r;
    r.barra(2);
    r.barra(3);
    r.linha(2, 3, 0.0, 0.15, 0.0);
    // Started away from the operating point: the first step finds it.
    Maquina a = maquina(r, 2, 1.1, 0.3, Ha, 1.0, Pa, 0.4);
    Maquina b = maquina(r, 3, 1.05, 0.25, Hb, 1.0, Pb, 0.3);
    r.carga(2, Pa, 0.1);
    CARGA *c3 = r.carga(3, Pb, 0.1);
    FASTSIM f(&r.see, 2);
    f.setoption(2);
    f.setparam(1, 1e-8);
    f.setparam(0x40, dt);
    f.setreferencia(modo);
    auto Pe = [](const Maquina &q) { return q.el->out(3)->v; };
    for (int k = 0; k <= 20; ++k) {
      if (k == 10)
        c3->model()->setvalor("P", Pb + dP, nullptr);
      const double wantes = a.w->v;
      ASSERT_EQ(f.passo(nullptr, k * dt), 0) << k;
      const double da = k < 10 ? 0.0 : dP * Ha / (Ha + Hb), db = k < 10 ? 0.0 : dP * Hb / (Ha + Hb);
      EXPECT_NEAR(Pe(a), Pa + da, 1e-6) << k;
      EXPECT_NEAR(Pe(b), Pb + db, 1e-6) << k;
      EXPECT_NEAR(b.w->v, a.w->v, 1e-9) << k;
      // The trapezoidal rule gives the step that brings the deficit half its weight.
      const double queda = dP / (2.0 * (Ha + Hb)) * dt;
      if (k > 0) {
        EXPECT_NEAR(a.w->v - wantes, k < 10 ? 0.0 : k == 10 ? -queda / 2.0 : -queda, 1e-7) << k;
      }
    }
  }
}
