// Time-domain simulations of the library's dynamic models, one generator group at bus 2 fed
// through a line from a stiff Norton source standing for the infinite bus: every group holds its
// load-flow equilibrium with no event; the classical machine's critical clearing time of a bolted
// terminal fault matches the equal-area value; a regulator's reference step, a governor's
// speed-reference step and a load step on a machine alone settle where their gain and droop put
// them; and the electromechanical mode of the linearisation is the oscillation the simulation shows.
#include "apps/dynsim/adynsim.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "tests/libs/barrainfinita.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using namespace barrainfinita;

class Simulacao : public BarraInfinita
{
};

struct Montagem {
  std::vector<const char *> ids;
  Ajustes ajustes = {};
};

// Every machine with fixed field and power, every regulator, stabiliser and limiter, every speed
// control: 10 s with no event leave the rotor where the load flow put it.
TEST_F(Simulacao, GruposEmEquilibrioDezSegundos)
{
  std::vector<Montagem> casos;
  for (const char *m : {"MaqSincr#Mdl:I", "MaqSincr#Mdl:II", "MaqSincr#Mdl:III", "MaqSincr#Mdl:IV",
                        "MaqSincr#Mdl:V", "MaqSincr#ANATEM MD02", "MaqSincr#ANATEM MD03"})
    casos.push_back({{m, "RegTensao#REF", "CtrlVeloc#REF"}});
  for (const char *a :
       {"RegTensao#Mdl:Ka", "RegTensao#Mdl:1oORD", "RegTensao#Mdl:1oORDe", "RegTensao#IEEE ST2A",
        "RegTensao#ORGANON AVR02", "RegTensao#ORGANON AVR03", "RegTensao#ORGANON AVR04",
        "RegTensao#ORGANON AVR07", "RegTensao#ORGANON AVR11", "RegTensao#ORGANON AVR17",
        "RegTensao#ORGANON AVR24", "RegTensao#ORGANON AVR28", "RegTensao#TRANSD01"})
    casos.push_back({{"MaqSincr#Mdl:V", a, "CtrlVeloc#REF"}});
  for (const char *g : {"CtrlVeloc#Mdl:Termo", "RegVeloc#Hidro-01", "CtrlVeloc#ANATEM MD01",
                        "CtrlVeloc#ANATEM MD02", "CtrlVeloc#ANATEM MD05"})
    casos.push_back({{"MaqSincr#Mdl:IV", "RegTensao#REF", g}});
  // The stabilisers' default gain of 20 leaves an exciter mode near 20 rad/s unstable with this
  // fast exciter and subtransient machine (the linearisation agrees); 5 is well damped.
  for (const char *p : {"PSS#Mdl:w", "PSS#IEEE PSS01.w"})
    casos.push_back({{"MaqSincr#Mdl:V", "RegTensao#Mdl:1oORD", "CtrlVeloc#Mdl:Termo", p}, {{"Ks", 5.0}}});
  casos.push_back({{"MaqSincr#Mdl:III", "RegTensao#Mdl:Ka", "CtrlVeloc#Mdl:Termo", "OEL#Mdl:I"}});
  casos.push_back({{"MaqSincr#ANATEM MD02", "RegTensao#IEEE ST2A", "Turbina#IEEE HidroNLin",
                    "PSS#IEEE PSS01.w", "RegVeloc#IEEE Hidro-Geral"}});
  for (const Montagem &mt : casos) {
    std::string nome;
    for (const char *id : mt.ids)
      nome += std::string(nome.empty() ? "" : " + ") + id;
    SCOPED_TRACE(nome);
    Ajustes aj = mt.ajustes;
    aj.push_back({"Sbase", 200.0});
    // Both the simultaneous and the alternating simulation.
    auto ensaia = [&](auto *tipo) {
      using S = std::remove_pointer_t<decltype(tipo)>;
      Caso c(mt.ids, 0.9, 1.02, 0.25, aj);
      ASSERT_EQ(c.grp->statinic(), 0);
      const double d0 = c.delt();
      EXPECT_NEAR(c.w(), 1.0, 1e-12);
      S s(&c.r.see, 2);
      EVENTS ev;
      double dmax = 0.0, wmax = 0.0;
      corre(s, &ev, 0, 10000, [&](int) {
        dmax = std::max(dmax, std::abs(c.delt() - d0));
        wmax = std::max(wmax, std::abs(c.w() - 1.0));
        return true;
      });
      EXPECT_LT(dmax, 1e-6);
      EXPECT_LT(wmax, 1e-8);
    };
    {
      SCOPED_TRACE("DYNSIMs");
      ensaia((DYNSIMs *)nullptr);
    }
    {
      SCOPED_TRACE("DYNSIMa");
      ensaia((DYNSIMa *)nullptr);
    }
  }
}

// Classical machine without damping: the critical clearing time of a bolted terminal fault, found by
// bisection, is the equal-area value. During the fault Pe = 0, so d = d0 + w0 Pm t^2 / (4 H kb) on
// the system base, and the critical angle satisfies
// cos dc = (pi - 2 d0) sin d0 - cos d0 for Pm = Pmax sin d0.
TEST_F(Simulacao, TempoCriticoDaMaquinaClassica)
{
  const double P = 0.9, V = 1.02, Xe = 0.25, H = 4.0, xld = 0.3, Sbase = 200.0, kb = Sbase / 100.0;
  const Ajustes aj = {{"Sbase", Sbase}, {"H", H}, {"D", 0.0}, {"xld", xld}, {"r", 0.0}};
  const std::vector<const char *> ids = {"MaqSincr#Mdl:I", "RegTensao#REF", "CtrlVeloc#REF"};
  double d0 = 0.0;
  {
    Caso c(ids, P, V, Xe, aj);
    ASSERT_EQ(c.grp->statinic(), 0);
    const double E = c.grp->valor("Efd"), Pmax = E / (xld / kb + Xe);
    d0 = std::asin(P / Pmax);
    ASSERT_NEAR(c.delt(), d0, 1e-9);
  }
  const double dc = std::acos((PI - 2 * d0) * std::sin(d0) - std::cos(d0));
  const double tc = std::sqrt(4 * H * kb * (dc - d0) / (W0 * P));
  auto estavel = [&](double t) {
    Caso c(ids, P, V, Xe, aj);
    EXPECT_EQ(c.grp->statinic(), 0);
    EVENTS ev;
    const double tf = 0.05;
    ev.addevento(new APCB(c.b2, tf, 0.0, 0.0, 0.0, 0.0));
    ev.addevento(new RMCB(c.b2, tf + t));
    DYNSIMs s(&c.r.see, 2);
    double maior = c.delt();
    corre(s, &ev, 0, (int)std::lround((tf + t + 1.0) / s.passotempo()), [&](int) {
      maior = std::max(maior, c.delt());
      return maior < PI + 0.5;
    });
    return maior < PI;
  };
  double a = 0.5 * tc, b = 1.5 * tc;
  ASSERT_TRUE(estavel(a));
  ASSERT_FALSE(estavel(b));
  while (b - a > 0.002) {
    const double m = std::round((a + b) / 2 * 1000) / 1000;
    (estavel(m) ? a : b) = m;
  }
  EXPECT_NEAR(a, tc, 0.01 * tc);
  EXPECT_NEAR(b, tc, 0.01 * tc);
}

// A step of the proportional regulator's reference: the field voltage settles at Ka times the
// error left, and the terminal voltage takes most of the step.
TEST_F(Simulacao, DegrauDeReferenciaDoRegulador)
{
  const double Ka = 50.0, dv = 0.01;
  Caso c({"MaqSincr#Mdl:IV", "RegTensao#Mdl:Ka", "CtrlVeloc#REF"}, 0.9, 1.02, 0.25,
         {{"Sbase", 200.0}, {"Ka", Ka}});
  ASSERT_EQ(c.grp->statinic(), 0);
  const double vref = c.grp->valor("Vref"), efd0 = c.sinal("Efd");
  EXPECT_NEAR(efd0, Ka * (vref - 1.02), 1e-6);
  DYNSIMs s(&c.r.see, 2);
  EVENTS ev;
  corre(s, &ev, 0, 100, [](int) { return true; });
  c.grp->setvalor("Vref", vref + dv, nullptr);
  corre(s, &ev, 100, 15000, [](int) { return true; });
  const double vt = std::abs(c.r.V(2)), efd = c.sinal("Efd");
  EXPECT_NEAR(efd, Ka * (vref + dv - vt), 1e-5);
  EXPECT_GT(vt - 1.02, 0.5 * dv);
  EXPECT_LT(vt - 1.02, dv);
  EXPECT_NEAR(c.w(), 1.0, 1e-6);
}

// A step of the steam governor's speed reference against the infinite bus (speed held at 1): the
// mechanical power settles at Pref + dwref/R, on the machine rating, and the machine delivers it.
TEST_F(Simulacao, DegrauDoReguladorDeVelocidade)
{
  const double R = 0.05, dw = 0.001, Sbase = 200.0;
  Caso c({"MaqSincr#Mdl:IV", "RegTensao#REF", "CtrlVeloc#Mdl:Termo"}, 0.9, 1.02, 0.25,
         {{"Sbase", Sbase}, {"R", R}, {"r", 0.0}});
  ASSERT_EQ(c.grp->statinic(), 0);
  const double pref = c.grp->valor("Pref");
  EXPECT_NEAR(pref, 0.9 * 100.0 / Sbase, 1e-6);
  DYNSIMs s(&c.r.see, 2);
  EVENTS ev;
  corre(s, &ev, 0, 100, [](int) { return true; });
  c.grp->setvalor("wref", 1.0 + dw, nullptr);
  corre(s, &ev, 100, 40000, [](int) { return true; });
  EXPECT_NEAR(c.sinal("Pm"), pref + dw / R, 1e-5);
  EXPECT_NEAR(c.w(), 1.0, 1e-6);
  const cx Ig = (c.r.V(2) - 1.0) / (J * 0.25);
  EXPECT_NEAR(std::real(c.r.V(2) * std::conj(Ig)), (pref + dw / R) * Sbase / 100.0, 1e-4);
}

// The electromechanical mode of the linearisation against the simulated swing after a short
// terminal fault: frequency from the speed's zero crossings, damping from the decay of its peaks.
TEST_F(Simulacao, ModoEletromecanicoSimulado)
{
  struct Ensaio {
    std::vector<const char *> ids;
    Ajustes aj;
  };
  const Ajustes d2 = {{"Sbase", 200.0}, {"D", 2.0}};
  // Two-axis machine with the static exciter, alone and with the speed stabiliser of the modal
  // tests at a lower gain (at 20 the swing dies within two cycles, too few to time).
  const Ajustes pss = {{"Sbase", 200.0}, {"Ka", 200.0}, {"Tr", 0.015}, {"Ks", 5.0}, {"Tw", 1.4},
                       {"T1", 0.154},    {"T2", 0.033}, {"T3", 0.0},   {"T4", 0.0}};
  const Ensaio ensaios[] = {
      {{"MaqSincr#Mdl:I", "RegTensao#REF", "CtrlVeloc#REF"}, d2},
      {{"MaqSincr#Mdl:II", "RegTensao#REF", "CtrlVeloc#REF"}, d2},
      {{"MaqSincr#Mdl:III", "RegTensao#REF", "CtrlVeloc#REF"}, d2},
      {{"MaqSincr#Mdl:III", "RegTensao#Mdl:Ka", "CtrlVeloc#REF"}, {{"Sbase", 200.0}}},
      {{"MaqSincr#Mdl:III", "RegTensao#Mdl:Ka", "CtrlVeloc#REF", "PSS#Mdl:w"}, pss},
  };
  for (const Ensaio &e : ensaios) {
    SCOPED_TRACE(e.ids[0] + std::string(" + ") + e.ids[1]);
    const Ajustes &aj = e.aj;
    cx lin = 0.0;
    {
      Caso c(e.ids, 0.9, 1.02, 0.25, aj);
      ASSERT_EQ(c.grp->statinic(), 0);
      LINEARZ lz(&c.r.see, 2, 3);
      lz.setmodelo(1);
      cVetor l = lz.autovalores();
      for (unsigned i = 1; i <= l.N(); ++i)
        if (l.valor(i).imag() > lin.imag() && l.valor(i).imag() < 20.0)
          lin = l.valor(i);
    }
    ASSERT_GT(lin.imag(), 1.0);
    Caso c(e.ids, 0.9, 1.02, 0.25, aj);
    ASSERT_EQ(c.grp->statinic(), 0);
    EVENTS ev;
    ev.addevento(new APCB(c.b2, 0.01, 0.0, 0.0, 0.0, 0.0));
    ev.addevento(new RMCB(c.b2, 0.02));
    DYNSIMs s(&c.r.see, 2);
    const double h = s.passotempo();
    std::vector<double> cruza, picos, tpicos;
    double ant = 0.0, ant2 = 0.0;
    corre(s, &ev, 0, 6000, [&](int k) {
      const double x = c.w() - 1.0;
      if (k > 100) {
        if (ant > 0.0 && x <= 0.0)
          cruza.push_back((k - 1 + ant / (ant - x)) * h);
        if (ant > ant2 && ant >= x && ant > 0.0) {
          picos.push_back(ant);
          tpicos.push_back((k - 1) * h);
        }
      }
      ant2 = ant;
      ant = x;
      return true;
    });
    ASSERT_GE(cruza.size(), 3u);
    ASSERT_GE(picos.size(), 3u);
    const double periodo = (cruza.back() - cruza.front()) / (double)(cruza.size() - 1);
    EXPECT_NEAR(2 * PI / periodo, lin.imag(), 0.01 * lin.imag());
    const double sigma = std::log(picos.back() / picos.front()) / (tpicos.back() - tpicos.front());
    EXPECT_NEAR(sigma, lin.real(), 0.05 * std::abs(lin.real()) + 0.01);
  }
}

// The steam governor alone with a load: a load step leaves the island's speed at
// 1 - R (Pm - Pref), the droop line, with the mechanical power matching the new load.
TEST_F(Simulacao, DegrauDeCargaNaIlha)
{
  const double R = 0.05, Sbase = 200.0, P = 0.9, Q = 0.2, dP = 0.1;
  Rede r;
  r.barra(2);
  CARGA *carga = r.carga(2, P, Q);
  GERADOR *ger = static_cast<GERADOR *>(r.se->addshunt(new GERADOR("G", 0, MOD_SEQPOS), 2));
  r.st(2)->tensao(1) = 1.02;
  ger->state()->setpotencia(pot(cx(-P, -Q)), -1);
  MODEL *grp = newmodel("GERADOR#GRP");
  for (const char *id : {"MaqSincr#Mdl:IV", "RegTensao#Mdl:Ka", "CtrlVeloc#Mdl:Termo"})
    grp->addblc(newmodel(id), 1);
  for (auto [n, x] : Ajustes{{"Sbase", Sbase}, {"R", R}, {"r", 0.0}})
    grp->setvalor(n, x, nullptr);
  ger->setmodel(grp);
  ASSERT_EQ(grp->statinic(), 0);
  const double pref = grp->valor("Pref");
  EXPECT_NEAR(pref, P * 100.0 / Sbase, 1e-6);
  DYNSIMs s(&r.see, 2);
  EVENTS ev;
  corre(s, &ev, 0, 100, [](int) { return true; });
  EXPECT_NEAR(grp->valor("w"), 1.0, 1e-8);
  carga->model()->setvalor("P", P + dP, nullptr);
  corre(s, &ev, 100, 40000, [](int) { return true; });
  const double w = grp->valor("w");
  VAROUT *pm = grp->findout("Pm");
  ASSERT_TRUE(pm);
  EXPECT_LT(w, 1.0 - 0.5 * R * dP * 100.0 / Sbase);
  EXPECT_NEAR(w, 1.0 - R * (pm->calc(0) - pref), 1e-6);
  EXPECT_NEAR(pm->calc(0), (P + dP) * 100.0 / Sbase, 0.02 * dP);
}

} // namespace
