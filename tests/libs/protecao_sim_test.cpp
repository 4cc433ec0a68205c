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

// Infinite bus 1, breaker 1-3, line 3-2 of reactance 0.1; a machine of negligible contribution
// gives the island its state. The relay measures the line current at bus 3.
struct Alimentador {
  Rede r;
  BARMTO *b2;
  DISJNT *dj;
  LT *lt;
  // Line impedance zl; the default makes it a pure reactance of 0.1.
  explicit Alimentador(complex zl = complex(0.0, 0.1))
  {
    r.barra(1);
    b2 = r.barra(2);
    r.barra(3);
    r.infinito(1, 1.0, complex(0.0, -1e8));
    dj = static_cast<DISJNT *>(r.se->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 3));
    lt = r.linha(3, 2, zl.real(), zl.imag(), 0.0);
    maquina(r, 1, 1.0, 1e3, 3.0, 0.0, 0.0, 0.0);
    for (int b : {1, 2, 3})
      r.st(b)->tensao(1) = 1.0;
  }
};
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
// simulated fault.
TEST_F(ProtecaoSim, DistanciaMedeAImpedanciaVista)
{
  const double ang = 75.0 * M_PI / 180.0, t0 = 0.05, dt = 1e-3;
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
    EVENTS ev;
    ev.addevento(new APCB(a.b2, t0, std::polar(k, ang) - zl, 0.0, 0.0, 0.0));
    DYNSIMs s(&a.r.see, 2);
    for (int n = 1; n <= 60; ++n)
      ASSERT_EQ(s.passo(&ev, n * dt), 0);
    EXPECT_NEAR(f->out("Z")->calc(0), k, 1e-3) << "impedance seen";
    EXPECT_NEAR(f->inp("Imod")->ptrcnx->calc(0), 1.0 / k, 1e-3);
  }
}
