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

// Bus 1 holds a load of P0 and two classical machines with steam governors of droops R1 and R2 on
// ratings S1 and S2 (MVA), sharing the load by their ratings.
struct Ilha {
  Rede r;
  GERADOR *g1, *g2;
  MODEL *m1, *m2, *carga;
  static constexpr double P0 = 0.8, S1 = 100.0, S2 = 150.0, R1 = 0.05, R2 = 0.04;
  Ilha()
  {
    r.barra(1);
    g1 = static_cast<GERADOR *>(r.se->addshunt(new GERADOR("G1", 0, MOD_SEQPOS), 1));
    g2 = static_cast<GERADOR *>(r.se->addshunt(new GERADOR("G2", 0, MOD_SEQPOS), 1));
    CARGA *c = r.carga(1, P0, 0.0);
    carga = c->model();
    r.st(1)->tensao(1) = 1.0;
    const double p1 = P0 * S1 / (S1 + S2), p2 = P0 * S2 / (S1 + S2);
    m1 = grupo(g1, S1, R1, p1);
    m2 = grupo(g2, S2, R2, p2);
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
  double pm(MODEL *m) { return m->findout("Pm") ? m->findout("Pm")->calc(0) : NAN; }
};

} // namespace

TEST_F(FastsimGrupo, DegrauDeCargaAssentaNaFrequenciaDosEstatismos)
{
  {
    Ilha il;
    ASSERT_NEAR(il.m1->valor("w"), 1.0, 1e-9);
    FASTSIM f(&il.r.see, 2);
    // The larger machine dictates the speed reference of the island.
    EXPECT_EQ(f.refgerador(il.g1), il.g2);
    f.setoption(2);
    f.setparam(1, 1e-8);
    temposimulacao = 0.0;
    ASSERT_EQ(f.passo(nullptr, 0.0), 0);
    EXPECT_NEAR(il.m1->valor("w"), 1.0, 1e-7);
    const double pm1 = il.pm(il.m1), pm2 = il.pm(il.m2);
    const double dP = 0.1;
    il.carga->setvalor("P", Ilha::P0 + dP, nullptr);
    for (int k = 1; k <= 3; ++k)
      ASSERT_EQ(f.passo(nullptr, k * 1.0), 0) << k;
    // Both machines run at one speed, each governor moves by the speed error over its droop, and
    // together they pick up the load step (machine bases: rating / 100 MVA).
    const double w = il.m1->valor("w");
    EXPECT_NEAR(il.m2->valor("w"), w, 1e-7);
    const double dp1 = il.pm(il.m1) - pm1, dp2 = il.pm(il.m2) - pm2;
    EXPECT_NEAR(dp1, -(w - 1.0) / Ilha::R1, 1e-6);
    EXPECT_NEAR(dp2, -(w - 1.0) / Ilha::R2, 1e-6);
    const double esperado = 1.0 - dP / (Ilha::S1 / 100.0 / Ilha::R1 + Ilha::S2 / 100.0 / Ilha::R2);
    EXPECT_NEAR(w, esperado, 1e-4);
    EXPECT_NEAR(il.r.see.ilha(1)->frequencia, w, 1e-7);
    EXPECT_NEAR(il.m1->valor("wo"), w, 1e-7);
  }
}
