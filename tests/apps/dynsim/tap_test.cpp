// Tap changers under both time-domain methods: the library tap changer steps after its delay, then
// once a period while the voltage it controls is outside the dead band, and both methods see the
// same moves.
#include "apps/dynsim/adynsim.h"
#include "apps/linearz/dynsim.h"
#include "io/ioxml/iomodel.h"
#include "tests/apps/dynsim/maquina.h"
#include "utils/global.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

class TapDinamico : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
};

constexpr double K = 0.00625, DB = 0.01, To = 0.5, T = 0.2, H = 0.01;
constexpr double Y = -1e8; // susceptance of the source standing for the infinite bus

// Infinite bus 1, library tap changer 1-2 holding bus 2 at 1.0 pu, constant-power load at 2. The
// simulations take only islands with state variables: an idle machine, barely coupled, gives the
// island its states.
struct Trafo {
  Rede r;
  MODEL *fonte, *oltc;
  Trafo()
  {
    r.barra(1);
    r.barra(2);
    fonte = r.infinito(1, 1.0, complex(0.0, Y))->model();
    OLTC *o = static_cast<OLTC *>(r.se->addserie(new OLTC("O", 0, 138.0, 138.0, MOD_SEQPOS), 1, 2));
    o->setmodel(newmodel("OLTC#Mdl:Pi"));
    oltc = o->model();
    for (auto [n, v] : {std::pair<const char *, double>{"X", 0.1}, {"tap", 1.0}, {"K", K}, {"DB", DB}, {"To", To}, {"T", T}})
      oltc->setvalor(n, v, nullptr);
    r.carga(2, 0.5, 0.0);
    maquina(r, 1, 1.0, 1e3, 3.0, 0.0, 0.0, 0.0);
    r.st(1)->tensao(1) = 1.0;
    r.st(2)->tensao(1) = 1.0;
  }
  double tap() { return oltc->findout("tap")->val(); }
  // The source's current sets the infinite bus's voltage.
  void tensao(double V)
  {
    fonte->setvalor("Ire", 0.0, nullptr);
    fonte->setvalor("Iim", -Y * V, nullptr);
  }
};

struct Movimento {
  double t, tap;
};

// The simulation of the given method to 3 s with the infinite bus dropped to 0.95 pu at 0.1 s:
// the tap moves and the final voltage of bus 2.
template <class SIM> std::vector<Movimento> simula(double &V2)
{
  Trafo tr;
  SIM s(&tr.r.see, 2);
  s.setparam(0x40, H);
  s.setparam(1, 1e-8);
  std::vector<Movimento> mov;
  double antes = tr.tap();
  EXPECT_DOUBLE_EQ(antes, 1.0);
  for (int k = 1; k <= 300; ++k) {
    if (k == 10)
      tr.tensao(0.95);
    EXPECT_EQ(s.passo(nullptr, k * H), 0) << k;
    if (tr.tap() != antes) {
      mov.push_back({k * H, tr.tap()});
      antes = tr.tap();
    }
    if (k == 9) { // settled in the band before the drop
      EXPECT_LT(std::fabs(std::abs(tr.r.V(2)) - 1.0), DB);
    }
  }
  V2 = std::abs(tr.r.V(2));
  return mov;
}

} // namespace

TEST_F(TapDinamico, PassosAposORetardoAteABanda)
{
  double Va = 0.0, Vs = 0.0;
  const std::vector<Movimento> a = simula<DYNSIMa>(Va), s = simula<DYNSIMs>(Vs);
  ASSERT_GE(a.size(), 2u);
  // The first move waits for the delay from the drop, the next ones for the period; each lowers the
  // tap by one step (raising the voltage on the load side).
  EXPECT_NEAR(a[0].t, 0.1 + To, H + 1e-9);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].tap, 1.0 - (double)(i + 1) * K, 1e-12) << i;
    if (i > 0) {
      EXPECT_NEAR(a[i].t - a[i - 1].t, T, H + 1e-9) << i;
    }
  }
  // The tap stops once the voltage is back in the band, and stayed out of it until then.
  EXPECT_LE(std::fabs(Va - 1.0), DB);
  EXPECT_LT(a.back().t, 3.0 - T);
  const double Vpenultimo = Va * a.back().tap / (a.back().tap + K);
  EXPECT_GT(std::fabs(Vpenultimo - 1.0), DB);
  // The simultaneous method makes the same moves, each within one step of the alternating one: its
  // first mismatch of a step evaluates the controls on the previous step's voltages, so it last
  // saw the band at the instant of the drop, one step later than the alternating method, which
  // evaluates them only on solved voltages.
  ASSERT_EQ(s.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(s[i].t, a[i].t, H + 1e-9) << i;
    EXPECT_NEAR(s[i].tap, a[i].tap, 1e-12) << i;
  }
  EXPECT_NEAR(Vs, Va, 1e-5);
}
