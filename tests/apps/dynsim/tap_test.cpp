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
#include <cstring>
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

// The tap changer's compiled injection rows, at both terminals, against its blocks' own, before,
// across and after its steps down to its lower limit; and with two threads its terminal buses' rows
// added ahead of the assembly's pass: every value of the run and every entry of the Jacobian the
// same bits as with one thread.
TEST_F(TapDinamico, LinhasCompiladasEDuasThreads)
{
  Trafo tr[2];
  std::unique_ptr<DYNSIMs> s[2];
  for (int i = 0; i < 2; ++i) {
    tr[i].oltc->setvalor("tapmn", 1.0 - 2.0 * K, nullptr); // two steps down to the limit
    s[i] = std::make_unique<DYNSIMs>(&tr[i].r.see, 2);
    s[i]->setthreads(i + 1);
    s[i]->setparam(0x40, H);
    s[i]->setparam(1, 1e-8);
  }
  int passos = 0, comparados = 0;
  double antes = tr[0].tap();
  for (int k = 1; k <= 120; ++k) {
    for (int i = 0; i < 2; ++i) {
      if (k == 10)
        tr[i].tensao(0.95);
      ASSERT_EQ(s[i]->passo(nullptr, k * H), 0) << k;
    }
    for (int b = 1; b <= 2; ++b) {
      const complex V[2] = {tr[0].r.V(b), tr[1].r.V(b)};
      ASSERT_EQ(std::memcmp(&V[0], &V[1], sizeof V[0]), 0) << k;
    }
    const double tap = tr[1].tap();
    ASSERT_EQ(std::memcmp(&tap, &(const double &)tr[0].tap(), sizeof tap), 0) << k;
    const bool moveu = tap != antes;
    passos += moveu ? 1 : 0;
    antes = tap;
    if (!moveu && k % 20 != 0 && k != 61 && k != 81)
      continue;
    ++comparados;
    rMatriz J[2][2];
    unsigned adiante[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      s[i]->setcompilados(false);
      J[i][0] = s[i]->copiajacobiano();
      s[i]->setcompilados(true);
      s[i]->copiajacobiano(); // the plans made again; the next assembly goes ahead
      J[i][1] = s[i]->copiajacobiano();
      adiante[i] = s[i]->linhasadiantadas();
    }
    // With two: the machine's two rows and the pair of bus 2 (the tap changer's compiled rows and
    // the load's); bus 1 holds the machine built here, whose rows go through its blocks.
    EXPECT_EQ(adiante[0], 0u);
    EXPECT_EQ(adiante[1], 4u) << k;
    const unsigned n = s[0]->nincognitas();
    for (unsigned a = 1; a <= n; ++a)
      for (unsigned b = 1; b <= n; ++b) {
        const double x = J[0][0].valor(a, b), c = J[0][1].valor(a, b), d = J[1][1].valor(a, b);
        EXPECT_NEAR(c, x, 1e-12 * std::max(1.0, std::fabs(x))) << k << " (" << a << ", " << b << ")";
        EXPECT_EQ(std::memcmp(&c, &d, sizeof c), 0) << k << " (" << a << ", " << b << ")";
      }
  }
  EXPECT_EQ(passos, 2);
  EXPECT_EQ(tr[0].tap(), 1.0 - 2.0 * K);
  EXPECT_GE(comparados, 6);
}
