// Small-signal modes of the library's dynamic models: a generator group from the library at one
// bus, a line and a stiff Norton source standing for the infinite bus, initialised from the
// steady state computed here, linearised in the dynamic mode; the electromechanical mode of the
// classical machine against the closed form, and the damping the stabiliser adds.
#include "tests/libs/barrainfinita.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using namespace barrainfinita;

class Modal : public BarraInfinita
{
};

// Classical machine against the infinite bus: the swing equation linearised about delta gives
// s^2 + (D/2H) s + wb K/(2H kb) = 0 with K = E' V cos(delta)/(x'd/kb + Xe) on the system base.
TEST_F(Modal, MaquinaClassicaContraBarraInfinita)
{
  const double H = 4.0, D = 3.0, xld = 0.3, Xe = 0.25, Sbase = 200.0;
  Caso c({"MaqSincr#Mdl:I", "RegTensao#REF", "CtrlVeloc#REF"}, 0.9, 1.02, Xe,
         {{"Sbase", Sbase}, {"H", H}, {"D", D}, {"xld", xld}, {"r", 0.0}});
  ASSERT_EQ(c.grp->statinic(), 0);
  const double kb = Sbase / 100.0, E = c.grp->valor("Efd"), delt = c.grp->valor("delt");
  const double K = E * std::cos(delt) / (xld / kb + Xe), wb = 2 * M_PI * 60.0;
  int n = 0;
  std::vector<cx> v = c.modos(&n);
  ASSERT_EQ(n, 2);
  const double s = -D / (4 * H), w = std::sqrt(wb * K / (2 * H * kb) - s * s);
  cx m = eletromecanico(v);
  EXPECT_NEAR(m.real(), s, 1e-4);
  EXPECT_NEAR(m.imag(), w, 1e-4);
}

// Every state of a full group is a mode of the linearisation, and the speed stabiliser damps the
// electromechanical mode that a fast static exciter leaves unstable on a weak connection
// (Kundur, examples 12.3 and 12.4: the two-axis machine with the library's round-rotor defaults,
// thyristor exciter of gain 200, stabiliser of gain 20, washout 1.4 s, one lead-lag 0.154/0.033 s).
TEST_F(Modal, EstabilizadorAmorteceOModoEletromecanico)
{
  auto modo = [&](bool pss, int *n, double *maxre) {
    std::vector<const char *> ids = {"MaqSincr#Mdl:III", "RegTensao#Mdl:Ka", "CtrlVeloc#REF"};
    if (pss)
      ids.push_back("PSS#Mdl:w");
    Caso c(ids, 0.9, 1.0, 0.65,
           {{"Ka", 200.0},
            {"Tr", 0.015},
            {"Ks", 20.0},
            {"Tw", 1.4},
            {"T1", 0.154},
            {"T2", 0.033},
            {"T3", 0.0},
            {"T4", 0.0},
            {"Efdmx", 7.0},
            {"Efdmn", -6.4},
            {"Vsmx", 0.2},
            {"Vsmn", -0.2}});
    EXPECT_EQ(c.grp->statinic(), 0);
    std::vector<cx> v = c.modos(n);
    *maxre = -1e9;
    for (cx x : v)
      *maxre = std::max(*maxre, x.real());
    return eletromecanico(v);
  };
  int n0 = 0, n1 = 0;
  double r0 = 0.0, r1 = 0.0;
  const cx m0 = modo(false, &n0, &r0), m1 = modo(true, &n1, &r1);
  // Machine 4 (delt, w, E'q, E'd) and the transducer; the stabiliser adds 3.
  EXPECT_EQ(n0, 5);
  EXPECT_EQ(n1, 8);
  EXPECT_GT(m0.real(), 0.0) << m0;
  EXPECT_GT(m0.imag(), 5.0) << m0;
  EXPECT_LT(m1.real(), -0.5) << m1;
  EXPECT_GT(m1.imag(), 5.0) << m1;
  EXPECT_LT(r1, 0.0);
}

} // namespace

namespace
{

// Largest real part of the modes.
double maiorreal(const std::vector<cx> &v)
{
  double r = -1e9;
  for (cx x : v)
    r = std::max(r, x.real());
  return r;
}

// The stabilisers' defaults (one lead-lag stage) on the weak connection of Kundur's example 12.4 with
// the static exciter of gain 200 they are tuned for: every mode is damped, for every machine with a
// field circuit. Two stages of the same lead at Ks = 20 left an exciter mode near 20 rad/s unstable.
TEST_F(Modal, EstabilizadoresPadraoEstaveis)
{
  for (const char *m : {"MaqSincr#Mdl:II", "MaqSincr#Mdl:III", "MaqSincr#Mdl:IV", "MaqSincr#Mdl:V"})
    for (const char *p : {"PSS#Mdl:w", "PSS#IEEE PSS01.w"}) {
      SCOPED_TRACE(std::string(m) + " + " + p);
      Caso c({m, "RegTensao#Mdl:Ka", "CtrlVeloc#REF", p}, 0.9, 1.0, 0.65, {{"Ka", 200.0}, {"Tr", 0.015}});
      ASSERT_EQ(c.grp->statinic(), 0);
      EXPECT_LT(maiorreal(c.modos()), 0.0);
    }
}

// Subtransient machines with a regulator at a large rotor angle: the initialisation lands on the
// phasor-diagram equilibrium (positive field), not on its mirror (angle + pi, field negated), where
// the regulator's feedback turns positive and a real mode grows.
TEST_F(Modal, MaquinasSubtransitoriasComReguladorNaoEspelham)
{
  for (const char *m : {"MaqSincr#Mdl:IV", "MaqSincr#Mdl:V", "MaqSincr#ANATEM MD02", "MaqSincr#ANATEM MD03",
                        "MaqSincr3ph#Mdl:V", "MaqSincr3ph#ANATEM MD03"}) {
    SCOPED_TRACE(m);
    const bool fases = std::string(m).find("3ph") != std::string::npos;
    Caso c({m, "RegTensao#Mdl:Ka", "CtrlVeloc#REF"}, 0.9, 1.0, 0.65, {{"Ka", 10.0}, {"Tr", 0.015}},
           fases ? MOD_PHASES : MOD_SEQPOS);
    ASSERT_EQ(c.grp->statinic(), 0);
    const cx Ig = (c.V2 - 1.0) / (J * 0.65);
    const cx EQ = c.V2 + (c.grp->valor("r") + J * c.grp->valor("xq")) * Ig;
    EXPECT_NEAR(c.delt(), std::arg(EQ), 1e-7);
    EXPECT_GT(c.sinal("Efd"), 1.0);
    EXPECT_LT(maiorreal(c.modos()), 0.0);
  }
}

} // namespace

namespace
{

// The first-order regulator at its defaults is the thyristor exciter of Kundur's examples 12.3 and
// 12.4: on the weak connection its high gain leaves the electromechanical mode growing, and either
// stabiliser at its defaults damps every mode, for every machine with a field circuit. With an
// amplifier lag of 0.05 s at that gain the stabiliser's lead drove the exciter mode (15 to 22 rad/s)
// unstable on the subtransient machines.
TEST_F(Modal, Regulador1aOrdemPadraoComEstabilizador)
{
  for (const char *m : {"MaqSincr#Mdl:II", "MaqSincr#Mdl:III", "MaqSincr#Mdl:IV", "MaqSincr#Mdl:V"}) {
    SCOPED_TRACE(m);
    {
      Caso c({m, "RegTensao#Mdl:1oORD", "CtrlVeloc#REF"}, 0.9, 1.0, 0.65, {});
      ASSERT_EQ(c.grp->statinic(), 0);
      EXPECT_GT(maiorreal(c.modos()), 0.1);
    }
    for (const char *p : {"PSS#Mdl:w", "PSS#IEEE PSS01.w"}) {
      SCOPED_TRACE(p);
      Caso c({m, "RegTensao#Mdl:1oORD", "CtrlVeloc#REF", p}, 0.9, 1.0, 0.65, {});
      ASSERT_EQ(c.grp->statinic(), 0);
      EXPECT_LT(maiorreal(c.modos()), -0.5);
    }
  }
}

} // namespace
