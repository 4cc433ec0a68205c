// Fast simulation with an on-load tap changer: the tap control runs only in the updates that
// follow a small enough mismatch, and the optimal multiplier reaches the same steady state as fast.
#include "apps/linearz/fastsim/fastsim.h"
#include "tests/apps/linearz/rede.h"
#include "utils/global.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Infinite bus 1, tap changer 1-2 holding bus 2 at 1.0 pu against a constant-power load.
struct Trafo {
  Rede r;
  OLTC *o;
  explicit Trafo(double P)
  {
    r.barra(1);
    r.barra(2);
    r.infinito(1, 1.0, complex(0.0, -1e8));
    o = r.oltc(1, 2, 0.1, 1.0, 1.0);
    r.carga(2, P, 0.3 * P);
    r.st(1)->tensao(1) = 1.0;
    r.st(2)->tensao(1) = 1.0;
  }
  double tap() { return o->model()->var("tap")->v; }
};
} // namespace

TEST(FASTSIM, SuspensaoDoTapEMultiplicadorOtimo)
{
  struct Caso {
    const char *nome;
    double limiar;
    int otimo;
    int status;
  };
  for (const Caso &c : {Caso{"limiar padrao", 0.5, 0, 0},
                        Caso{"multiplicador otimo", 0.5, 0x4000, 0},
                        Caso{"tap sempre suspenso", 1e-12, 0, 2}}) {
    SCOPED_TRACE(c.nome);
    Trafo t(0.8);
    FASTSIM f(&t.r.see, 2);
    f.setoption(2);
    f.setoption(0x80);
    if (c.otimo)
      f.setoption(c.otimo);
    f.setparam(1, 1e-8);
    f.setparam(4, c.limiar);
    // The flat start leaves a large first mismatch: the first update runs with the taps held.
    const int st = f.passo(nullptr, 1.0);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(f.opcaotap(), 0x80);
    if (st == 0) {
      EXPECT_EQ(f.suspendeutap(), 0);
      EXPECT_NEAR(std::abs(t.r.V(2)), 1.0, 1e-6);
      EXPECT_NE(t.tap(), 1.0);
      // The multiplier keeps Newton's convergence: it ends near the full step, in as few updates
      // as without it.
      EXPECT_LE(f.iteracao(), 5);
      if (c.otimo) {
        EXPECT_NEAR(f.ultimofator(), 1.0, 0.05);
      }
    } else {
      // Held in every update, the tap never moves and the control equation is never met.
      EXPECT_EQ(f.suspendeutap(), 1);
      EXPECT_DOUBLE_EQ(t.tap(), 1.0);
    }
  }
}
