// Fast simulation of an island fed by library generator groups with governors: after a load step
// each step solves for the steady state, and the reference generator settles the island at the
// frequency the droops give.
#include "apps/linearz/fastsim/fastsim.h"
#include "io/ioxml/iomodel.h"
#include "see/models/grpbuiltcrg.h"
#include "see/nvilha.h"
#include "tests/apps/linearz/rede.h"
#include "utils/global.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace
{

class FastsimGrupo : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
};

// A bus holding a load of P0 and two classical machines with steam governors of droops R1 and R2
// on ratings S1 and S2 (MVA), sharing the load by their ratings.
struct Barra {
  GERADOR *g1, *g2;
  MODEL *m1, *m2, *carga;
  static constexpr double P0 = 0.8, S1 = 100.0, S2 = 150.0, R1 = 0.05, R2 = 0.04;
  Barra(Rede &r, int id)
  {
    r.barra(id);
    g1 = static_cast<GERADOR *>(r.se->addshunt(new GERADOR(r.nome("G").c_str(), 0, MOD_SEQPOS), id));
    g2 = static_cast<GERADOR *>(r.se->addshunt(new GERADOR(r.nome("G").c_str(), 0, MOD_SEQPOS), id));
    carga = r.carga(id, P0, 0.0)->model();
    r.st(id)->tensao(1) = 1.0;
    m1 = grupo(g1, S1, R1, P0 * S1 / (S1 + S2));
    m2 = grupo(g2, S2, R2, P0 * S2 / (S1 + S2));
  }
  static MODEL *grupo(GERADOR *g, double S, double R, double p)
  {
    g->state()->setpotencia(pot(complex(-p, 0.0)), -1);
    MODEL *grp = newmodel("GERADOR#GRP");
    EXPECT_TRUE(grp);
    grp->addblc(newmodel("MaqSincr#Mdl:I"), 1);
    grp->setvalor("Sbase", S, nullptr);
    grp->setvalor("unids", 1.0, nullptr);
    grp->addblc(newmodel("RegTensao#REF"), 1);
    MODEL *gov = newmodel("CtrlVeloc#Mdl:Termo");
    gov->setvalor("R", R, nullptr);
    grp->addblc(gov, 1);
    g->setmodel(grp);
    return g->model();
  }
  static double pm(MODEL *m) { return m->findout("Pm") ? m->findout("Pm")->calc(0) : NAN; }
  // Mechanical power of both machines on the system base.
  double pmtotal() { return pm(m1) * S1 / 100.0 + pm(m2) * S2 / 100.0; }
};

struct Ilha {
  Rede r;
  Barra b{r, 1};
};

} // namespace

// Mode 1 (the reference generator dictates "wo") and mode 2 (one common-frequency unknown moves
// every "wo") reach the same droop equilibrium, with or without the optimal multiplier.
TEST_F(FastsimGrupo, DegrauDeCargaAssentaNaFrequenciaDosEstatismos)
{
  for (auto [modo, otimo] : {std::pair{1, 0}, {2, 0}, {1, 0x4000}, {2, 0x4000}}) {
    SCOPED_TRACE(modo);
    SCOPED_TRACE(otimo);
    Ilha il;
    Barra &b = il.b;
    ASSERT_NEAR(b.m1->valor("w"), 1.0, 1e-9);
    FASTSIM f(&il.r.see, 2);
    // The larger machine dictates the speed reference of the island.
    EXPECT_EQ(f.refgerador(b.g1), b.g2);
    if (modo == 2) {
      ASSERT_EQ(f.setreferencia(2), 1);
      // A new step size re-applies the mode on the same numbering: still one common frequency.
      const unsigned n = f.nincognitas();
      f.setpassozero(1.0);
      EXPECT_EQ(f.nincognitas(), n);
    }
    f.setoption(2);
    if (otimo)
      f.setoption(otimo);
    f.setparam(1, 1e-8);
    temposimulacao = 0.0;
    ASSERT_EQ(f.passo(nullptr, 0.0), 0);
    EXPECT_NEAR(b.m1->valor("w"), 1.0, 1e-7);
    const double pm1 = Barra::pm(b.m1), pm2 = Barra::pm(b.m2);
    const double dP = 0.1;
    b.carga->setvalor("P", Barra::P0 + dP, nullptr);
    for (int k = 1; k <= 3; ++k)
      ASSERT_EQ(f.passo(nullptr, k * 1.0), 0) << k;
    // Both machines run at one speed, each governor moves by the speed error over its droop, and
    // together they pick up the load step (machine bases: rating / 100 MVA).
    const double w = b.m1->valor("w");
    EXPECT_NEAR(b.m2->valor("w"), w, 1e-7);
    const double dp1 = Barra::pm(b.m1) - pm1, dp2 = Barra::pm(b.m2) - pm2;
    EXPECT_NEAR(dp1, -(w - 1.0) / Barra::R1, 1e-6);
    EXPECT_NEAR(dp2, -(w - 1.0) / Barra::R2, 1e-6);
    const double esperado = 1.0 - dP / (Barra::S1 / 100.0 / Barra::R1 + Barra::S2 / 100.0 / Barra::R2);
    EXPECT_NEAR(w, esperado, 1e-4);
    EXPECT_NEAR(il.r.see.ilha(1)->frequencia, w, 1e-7);
    EXPECT_NEAR(b.m1->valor("wo"), w, 1e-7);
    EXPECT_NEAR(b.m2->valor("wo"), w, 1e-7);
  }
}

// Two islands under one common frequency: each keeps its own angle reference, so the system stays
// solvable, and each island's machines pick up its own load (the stator losses aside). One common
// frequency cannot hold two island frequencies: the references take up the difference.
TEST_F(FastsimGrupo, DuasIlhasComFrequenciaComum)
{
  Rede r;
  Barra a(r, 1), b(r, 2);
  FASTSIM f(&r.see, 2);
  ASSERT_EQ(f.maxilha(), 2);
  ASSERT_EQ(f.setreferencia(2), 1);
  EXPECT_EQ(f.refgerador(a.g1), a.g2);
  EXPECT_EQ(f.refgerador(b.g1), b.g2);
  f.setoption(2);
  f.setparam(1, 1e-8);
  ASSERT_EQ(f.passo(nullptr, 0.0), 0);
  const double pa = a.pmtotal(), pb = b.pmtotal();
  EXPECT_NEAR(pa, Barra::P0, 1e-3);
  a.carga->setvalor("P", Barra::P0 + 0.1, nullptr);
  for (int k = 1; k <= 30; ++k)
    ASSERT_EQ(f.passo(nullptr, k * 1.0), 0) << k;
  EXPECT_NEAR(a.pmtotal() - pa, 0.1, 1e-3);
  EXPECT_NEAR(b.pmtotal() - pb, 0.0, 1e-4);
  for (MODEL *m : {a.m1, a.m2, b.m1, b.m2})
    EXPECT_TRUE(std::isfinite(m->valor("w")) && std::fabs(m->valor("w") - 1.0) < 0.05);
}
