// Relays of the library on a simulated fault: the simultaneous simulation applies a fault, the
// relays are updated after every converged step and open their breakers.
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "io/ioxml/iomodel.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "tests/apps/dynsim/maquina.h"
#include "utils/global.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace
{
void calado(int, const char *, void *, const char *) {}

class ProtecaoSim : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    msg_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override
  {
    notificamsg = msg_;
    temposimulacao = 0.0;
  }

private:
  decltype(notificamsg) msg_ = nullptr;
};

// Infinite bus 1, breaker 1-3, line 2-3 of reactance 0.1; a machine of negligible contribution
// gives the island its state. The relay measures the line current at bus 3: a line with both ends
// in the relay's substation is measured at its terminal 2, here bus 3.
struct Alimentador {
  Rede r;
  BARMTO *b2;
  DISJNT *dj;
  LT *lt;
  // Line impedance zl (by default a pure reactance of 0.1) and source voltage V.
  explicit Alimentador(complex zl = complex(0.0, 0.1), double V = 1.0)
  {
    r.barra(1);
    b2 = r.barra(2);
    r.barra(3);
    r.infinito(1, V, complex(0.0, -1e8));
    dj = static_cast<DISJNT *>(r.se->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 3));
    lt = r.linha(2, 3, zl.real(), zl.imag(), 0.0);
    maquina(r, 1, 1.0, 1e3, 3.0, 0.0, 0.0, 0.0);
    for (int b : {1, 2, 3})
      r.st(b)->tensao(1) = V;
  }
};

// Runs at the default 1 ms step until the breaker opens or tmax passes; the opening time, or -1.
double abertura(Rede &r, EVENTS &ev, DISJNT *dj, double tmax)
{
  const double dt = 1e-3;
  DYNSIMs s(&r.see, 2);
  for (int n = 1; n * dt <= tmax + 0.5 * dt; ++n) {
    const double t = n * dt;
    if (s.passo(&ev, t) != 0) {
      ADD_FAILURE() << "step failed at " << t;
      return -2.0;
    }
    if (!dj->state()->fechado(0))
      return t;
  }
  return -1.0;
}
} // namespace

// An inverse-time overcurrent relay opens its breaker after the time of its curve for the current
// the fault drives through it.
TEST_F(ProtecaoSim, Sobrecorrente51NoTempoDaCurva)
{
  const double pickup = 0.4, dial = 0.5, t0 = 0.05, dt = 1e-3;
  for (double M : {2.0, 5.0, 10.0}) {
    SCOPED_TRACE(M);
    Alimentador a;
    auto *rl = new RL51("R");
    a.r.se->addrele(rl, a.dj);
    ASSERT_EQ(a.r.se->ligareleno(rl, 3, 1), rl);
    ASSERT_EQ(a.r.se->ligareledevice(rl, a.lt, 1, 1), rl);
    GRP *f = rl->model()->grp("Fnc#51");
    ASSERT_TRUE(f);
    f->setvalor("pickup", pickup, nullptr);
    f->setvalor("tipo", 3.0, nullptr);
    f->setvalor("dial", dial, nullptr);
    EVENTS ev;
    // Fault reactance for M times pickup behind the line's 0.1.
    ev.addevento(new APCB(a.b2, t0, complex(0.0, 1.0 / (M * pickup) - 0.1), 0.0, 0.0, 0.0));
    DYNSIMs s(&a.r.see, 2);
    double abriu = -1.0, I = 0.0;
    for (int k = 1; k <= 20000 && abriu < 0.0; ++k) {
      const double t = k * dt;
      ASSERT_EQ(s.passo(&ev, t), 0) << t;
      if (t > t0 + 0.5 * dt && I == 0.0)
        I = rl->valor();
      if (!a.dj->state()->fechado(0))
        abriu = t - t0;
    }
    ASSERT_GT(abriu, 0.0);
    EXPECT_NEAR(I / pickup, M, 0.02 * M);
    const double m = I / pickup, esperado = dial * (28.2 / (m * m - 1.0) + 0.1217);
    EXPECT_NEAR(abriu, esperado, 2e-3 + 2e-3 * esperado);
  }
}

// A mho distance relay at bus 3 measures the line and fault impedance from its bus on the
// simulated fault, and opens its breaker after the zone time only when the fault lies within reach
// (1 pu at the line angle by default).
TEST_F(ProtecaoSim, DistanciaDisparaDentroDoAlcance)
{
  const double ang = 75.0 * M_PI / 180.0, t0 = 0.05, dt = 1e-3, Tr = 0.1;
  const complex zl = std::polar(0.1, ang);
  for (double k : {0.5, 0.95, 1.05, 1.5}) {
    SCOPED_TRACE(k);
    Alimentador a(zl);
    auto *rl = new RL21("R");
    a.r.se->addrele(rl, a.dj);
    ASSERT_EQ(a.r.se->ligareleno(rl, 3, 1), rl);
    ASSERT_EQ(a.r.se->ligareledevice(rl, a.lt, 1, 1), rl);
    GRP *f = rl->model()->grp("Fnc#21");
    ASSERT_TRUE(f);
    f->setvalor("Tr", Tr, nullptr);
    EVENTS ev;
    ev.addevento(new APCB(a.b2, t0, std::polar(k, ang) - zl, 0.0, 0.0, 0.0));
    DYNSIMs s(&a.r.see, 2);
    double abriu = -1.0, Z = 0.0, I = 0.0;
    for (int n = 1; n <= 400 && abriu < 0.0; ++n) {
      const double t = n * dt;
      ASSERT_EQ(s.passo(&ev, t), 0) << t;
      if (n == 60) {
        Z = f->out("Z")->calc(0);
        I = f->inp("Imod")->ptrcnx->calc(0);
      }
      if (!a.dj->state()->fechado(0))
        abriu = t - t0;
    }
    EXPECT_NEAR(Z, k, 1e-3) << "impedance seen";
    EXPECT_NEAR(I, 1.0 / k, 1e-3);
    if (k < 1.0)
      EXPECT_NEAR(abriu, Tr, 2.5 * dt);
    else
      EXPECT_LT(abriu, 0.0) << "a fault beyond the reach must not trip";
  }
}

// Under- and overvoltage relays at the faulted bus (or with a high source voltage) open their
// breaker after their delay only when the voltage crosses the setting.
TEST_F(ProtecaoSim, SubESobretensaoNoAjusteENoAtraso)
{
  const double t0 = 0.05;
  struct Caso {
    bool sub;
    double V, xf; // source voltage; fault reactance at bus 2 (0: no fault)
    bool dispara;
  } casos[] = {
      {true, 1.0, 0.1, true},   // 0.5 pu < 0.8
      {true, 1.0, 0.9, false},  // 0.9 pu
      {false, 1.15, 0.0, true}, // 1.15 pu > 1.1
      {false, 1.05, 0.0, false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.sub ? "27" : "59");
    SCOPED_TRACE(c.V + c.xf);
    Alimentador a(complex(0.0, 0.1), c.V);
    RELE *rl = c.sub ? static_cast<RELE *>(new RL27("R")) : new RL59("R");
    a.r.se->addrele(rl, a.dj);
    ASSERT_EQ(a.r.se->ligareleno(rl, 2, 1), rl);
    GRP *f = rl->model()->grp(c.sub ? "Fnc#27" : "Fnc#59");
    ASSERT_TRUE(f);
    const double Tr = f->valor("Tr");
    EVENTS ev;
    if (c.xf > 0.0)
      ev.addevento(new APCB(a.b2, t0, complex(0.0, c.xf), 0.0, 0.0, 0.0));
    const double abriu = abertura(a.r, ev, a.dj, 1.0);
    if (c.dispara)
      EXPECT_NEAR(abriu, (c.xf > 0.0 ? t0 : 0.0) + Tr, 2.5e-3);
    else
      EXPECT_EQ(abriu, -1.0);
  }
}

// An underfrequency relay on an isolated machine whose mechanical power drops: the speed falls at
// dP/2H, the bus frequency follows it through the estimator's 0.05 s filter (a ramp lags by the
// time constant), and the breaker opens the delay after the estimate crosses the setting. The
// estimate must start at the running frequency, not from zero.
TEST_F(ProtecaoSim, SubfrequenciaNoAjusteENoAtraso)
{
  const double P = 0.5, X = 0.3, H = 2.5, dP = 0.1, t0 = 0.05;
  const double d0 = std::atan(P * X), E = 1.0 / std::cos(d0);
  Rede r;
  r.barra(1);
  r.barra(2);
  auto *dj = static_cast<DISJNT *>(r.se->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2));
  Maquina q = maquina(r, 1, E, X, H, 0.0, P, d0);
  r.carga(2, P, 0.0);
  for (int b : {1, 2})
    r.st(b)->tensao(1) = 1.0;
  auto *rl = new RL81u("R");
  r.se->addrele(rl, dj);
  ASSERT_EQ(r.se->ligareleno(rl, 1, 3), rl);
  GRP *f = rl->model()->grp("Fnc#81u");
  ASSERT_TRUE(f);
  const double pickup = f->valor("pickup"), Tr = f->valor("Tr");
  EVENTS ev;
  auto *md = new MDPR(q.g, t0);
  md->setparm("Pm");
  md->valornovo = P - dP;
  ev.addevento(md);
  const double cruza = t0 + (1.0 - pickup) * 2.0 * H / dP + 0.05;
  const double abriu = abertura(r, ev, dj, cruza + Tr + 0.5);
  EXPECT_NEAR(abriu, cruza + Tr, 5e-3);
}

namespace
{
// Transfer trip through a remote unit: a second breaker DJ2 from bus 1 feeds a load at bus 4 and
// carries a generic relay; the unit's input channel E reads the trip of the relay on the feeder's
// breaker (its model's output port) and passes it on its output channel S to the generic relay.
class UnidadeRemota : public ProtecaoSim
{
protected:
  void SetUp() override
  {
    ProtecaoSim::SetUp();
    a.emplace();
    a->r.barra(4);
    dj2 = static_cast<DISJNT *>(a->r.se->addlogico(new DISJNT("DJ2", 0, 1, 1), 1, 4));
    carga = a->r.carga(4, 0.1, 0.0);
    a->r.st(4)->tensao(1) = 1.0;
  }
  void TearDown() override
  {
    a.reset();
    ProtecaoSim::TearDown();
  }
  // Adds the generic relay on DJ2 and the unit reading r1's trip (r1 is on the feeder's breaker).
  void Liga(RELE *r1)
  {
    auto *r2 = new RL00("R2");
    a->r.se->addrele(r2, dj2);
    ASSERT_EQ(a->r.se->ligareleno(r2, 4, 1), r2);
    ASSERT_EQ(a->r.se->ligareledevice(r2, carga, 1, 1), r2);
    // The relay's first model output is its trip.
    ASSERT_GE(r1->model()->nout(), 1);
    EXPECT_STREQ(r1->model()->out(1)->name(), "trip");
    auto *u = a->r.se->addrtu(new RTU("U"));
    e = u->model()->addgrpinp("E");
    VAROUT *s = u->model()->addgrpout("S");
    ASSERT_TRUE(u->ligadevice(e, r1));
    EXPECT_EQ(u->origem(e), r1);
    ASSERT_EQ(u->ligartu(e, u, s), 0);
    ASSERT_TRUE(u->ligaentrada(s, r2, "COMMtrip"));
  }
  // A fault of reactance 0.1 at bus 2 from t0.
  void Falta(EVENTS &ev, double t0) { ev.addevento(new APCB(a->b2, t0, complex(0.0, 0.1), 0.0, 0.0, 0.0)); }

  std::optional<Alimentador> a;
  DISJNT *dj2 = nullptr;
  CARGA *carga = nullptr;
  VARINP *e = nullptr;
};
} // namespace

// The unit's channel reads the undervoltage relay's trip and commands the generic relay, whose
// breaker opens in the step in which the first relay trips.
TEST_F(UnidadeRemota, LeODisparoDoRele)
{
  const double t0 = 0.05;
  auto *r1 = new RL27("R1");
  a->r.se->addrele(r1, a->dj);
  ASSERT_EQ(a->r.se->ligareleno(r1, 2, 1), r1);
  ASSERT_NO_FATAL_FAILURE(Liga(r1));

  const double Tr = r1->model()->grp("Fnc#27")->valor("Tr");
  EVENTS ev;
  Falta(ev, t0);
  const double dt = 1e-3;
  DYNSIMs sim(&a->r.see, 2);
  double abriu = -1.0, abriu2 = -1.0;
  for (int n = 1; n * dt <= t0 + Tr + 0.1 && abriu2 < 0.0; ++n) {
    const double t = n * dt;
    ASSERT_EQ(sim.passo(&ev, t), 0) << t;
    if (abriu < 0.0 && !a->dj->state()->fechado(0))
      abriu = t;
    if (!dj2->state()->fechado(0))
      abriu2 = t;
    // The channel carries what the relay's trip says, step by step.
    EXPECT_EQ(e->ptrcnx->val(), abriu < 0.0 ? 0.0 : 1.0) << t;
  }
  EXPECT_NEAR(abriu, t0 + Tr, 2.5e-3);
  EXPECT_EQ(abriu2, abriu);
}

// A synchronism-check relay only closes: its trip is a constant 0, so a remote unit reading it
// runs through a fault and carries 0 to the generic relay of another breaker, which stays closed.
TEST_F(UnidadeRemota, LeOSincronismoSemDisparo)
{
  const double t0 = 0.05;
  auto *r1 = new RL25("R1");
  a->r.se->addrele(r1, a->dj);
  for (int tipo = 1; tipo <= 4; ++tipo)
    ASSERT_EQ(a->r.se->ligareleno(r1, tipo % 2 ? 1 : 3, tipo), r1) << tipo;
  ASSERT_NO_FATAL_FAILURE(Liga(r1));

  EVENTS ev;
  Falta(ev, t0);
  const double dt = 1e-3;
  DYNSIMs sim(&a->r.see, 2);
  for (int n = 1; n * dt <= t0 + 0.2; ++n) {
    const double t = n * dt;
    ASSERT_EQ(sim.passo(&ev, t), 0) << t;
    ASSERT_EQ(e->ptrcnx->val(), 0.0) << t;
  }
  EXPECT_TRUE(a->dj->state()->fechado(0));
  EXPECT_TRUE(dj2->state()->fechado(0));
}
