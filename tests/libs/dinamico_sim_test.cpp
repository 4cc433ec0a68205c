// Time-domain simulations of the library's dynamic models, one generator group at bus 2 fed
// through a line from a stiff Norton source standing for the infinite bus: every group holds its
// load-flow equilibrium with no event; the classical machine's critical clearing time of a bolted
// terminal fault matches the equal-area value; a regulator's reference step, a governor's
// speed-reference step and a load step on a machine alone settle where their gain and droop put
// them; and the electromechanical mode of the linearisation is the oscillation the simulation shows.
#include "apps/dynsim/adynsim.h"
#include "apps/eventscc.h"
#include "apps/linearz/compilado.h"
#include "apps/linearz/dynsim.h"
#include "see/devcpmd.h"
#include "tests/libs/barrainfinita.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <cmath>
#include <cstring>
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
  std::vector<std::string> ids;
  Ajustes ajustes = {};
  int rep = MOD_SEQPOS;
  double Xtc = 0.0;
  std::vector<const char *> nomes = {"delt", "w"};
};

// Groups with washouts, lead-lags, limiters and expressions.
const std::vector<std::vector<const char *>> gruposdinamicos = {
    {"MaqSincr#Mdl:V", "RegTensao#IEEE ST2A", "CtrlVeloc#Mdl:Termo"},
    {"MaqSincr#ANATEM MD02", "RegTensao#Mdl:1oORDe", "RegVeloc#Hidro-01", "PSS#Mdl:w"},
    {"MaqSincr#ANATEM MD03", "RegTensao#Mdl:Ka", "CtrlVeloc#ANATEM MD02"}};

// A bolted fault at the group's terminal from t1 to t2.
void falta(Caso &c, EVENTS &ev, double t1, double t2)
{
  ev.addevento(new APCB(c.b2, t1, 0.0, 0.0, 0.0, 0.0));
  ev.addevento(new RMCB(c.b2, t2));
}

// Both the simultaneous and the alternating simulation run 10 s from the steady state that cria()
// builds; each named variable of the model keeps its initial value (speeds within 1e-8 pu, angles
// and other states within 1e-6). With alternadodiverge the alternating simulation must instead
// report its divergence: a branch that reaches the network only as injections computed from its
// terminal voltages (the series compensator) makes its alternation between network and models
// diverge, by a factor of about 7 per step from the first.
template <class Cria> void dezsegundos(Cria cria, const std::vector<const char *> &nomes, bool alternadodiverge = false)
{
  auto ensaia = [&](auto *tipo) {
    using S = std::remove_pointer_t<decltype(tipo)>;
    auto c = cria();
    MODEL *m = c.second;
    ASSERT_EQ(m->statinic(), 0);
    std::vector<double> x0, maior(nomes.size(), 0.0);
    for (const char *n : nomes) {
      ASSERT_TRUE(m->var(n)) << n;
      x0.push_back(m->valor(n));
    }
    S s(&c.first->see, 2);
    EVENTS ev;
    if (alternadodiverge && std::is_same_v<S, DYNSIMa>) {
      int st = 0;
      for (int k = 1; k <= 10000 && st == 0; ++k)
        st = s.passo(&ev, k * s.passotempo());
      EXPECT_EQ(st, 1);
      EXPECT_TRUE(s.naofinito());
      return;
    }
    corre(s, &ev, 0, 10000, [&](int) {
      for (size_t i = 0; i < nomes.size(); ++i) {
        // A NaN stays the largest.
        const double d = std::abs(m->valor(nomes[i]) - x0[i]);
        if (!(d <= maior[i]))
          maior[i] = d;
      }
      return true;
    });
    for (size_t i = 0; i < nomes.size(); ++i)
      EXPECT_LT(maior[i], std::string(nomes[i]) == "w" ? 1e-8 : 1e-6) << nomes[i];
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

// Every machine with fixed field and power, in both representations, every regulator, stabiliser
// and limiter, every speed control, the induction generators and a group behind a series
// compensator: 10 s with no event leave the rotor where the load flow put it.
TEST_F(Simulacao, GruposEmEquilibrioDezSegundos)
{
  std::vector<Montagem> casos;
  for (int rep : {MOD_SEQPOS, MOD_PHASES})
    for (const char *m : {"Mdl:I", "Mdl:II", "Mdl:III", "Mdl:IV", "Mdl:V", "ANATEM MD02", "ANATEM MD03"})
      casos.push_back({{std::string(rep == MOD_PHASES ? "MaqSincr3ph#" : "MaqSincr#") + m, "RegTensao#REF",
                        "CtrlVeloc#REF"},
                       {},
                       rep});
  for (const char *a :
       {"RegTensao#Mdl:Ka", "RegTensao#Mdl:1oORD", "RegTensao#Mdl:1oORDe", "RegTensao#IEEE ST2A",
        "RegTensao#ORGANON AVR02", "RegTensao#ORGANON AVR03", "RegTensao#ORGANON AVR04",
        "RegTensao#ORGANON AVR07", "RegTensao#ORGANON AVR11", "RegTensao#ORGANON AVR17",
        "RegTensao#ORGANON AVR24", "RegTensao#ORGANON AVR28", "RegTensao#TRANSD01"})
    casos.push_back({{"MaqSincr#Mdl:V", a, "CtrlVeloc#REF"}});
  for (const char *g : {"CtrlVeloc#Mdl:Termo", "RegVeloc#Hidro-01", "CtrlVeloc#ANATEM MD01",
                        "CtrlVeloc#ANATEM MD02", "CtrlVeloc#ANATEM MD05"})
    casos.push_back({{"MaqSincr#Mdl:IV", "RegTensao#REF", g}});
  // The stabilisers with their defaults, on the static exciter they are tuned for.
  for (const char *p : {"PSS#Mdl:w", "PSS#IEEE PSS01.w"})
    casos.push_back(
        {{"MaqSincr#Mdl:V", "RegTensao#Mdl:Ka", "CtrlVeloc#Mdl:Termo", p}, {{"Ka", 200.0}, {"Tr", 0.015}}});
  casos.push_back({{"MaqSincr#Mdl:III", "RegTensao#Mdl:Ka", "CtrlVeloc#Mdl:Termo", "OEL#Mdl:I"}});
  for (int rep : {MOD_SEQPOS, MOD_PHASES})
    casos.push_back(
        {{rep == MOD_PHASES ? "MaqSincr3ph#ANATEM MD02" : "MaqSincr#ANATEM MD02", "RegTensao#IEEE ST2A",
          "Turbina#IEEE HidroNLin", "PSS#IEEE PSS01.w", "RegVeloc#IEEE Hidro-Geral"},
         {},
         rep});
  casos.push_back({{"MaqSincr3ph#Mdl:V", "RegTensao#Mdl:1oORDe", "CtrlVeloc#Mdl:Termo"}, {}, MOD_PHASES});
  for (const char *m : {"MaqAssincr#Mdl:I", "MaqAssincr#Mdl:II"})
    casos.push_back({{m, "RegTensao#REF", "CtrlVeloc#Mdl:Termo"}, {}, MOD_SEQPOS, 0.0, {"w"}});
  casos.push_back({{"MaqSincr#Mdl:IV", "RegTensao#Mdl:Ka", "CtrlVeloc#Mdl:Termo"}, {}, MOD_SEQPOS, -0.05});
  for (const Montagem &mt : casos) {
    std::string nome;
    std::vector<const char *> ids;
    for (const std::string &id : mt.ids) {
      nome += (nome.empty() ? "" : " + ") + id;
      ids.push_back(id.c_str());
    }
    SCOPED_TRACE(nome + (mt.Xtc != 0.0 ? " behind a TCSC" : ""));
    Ajustes aj = mt.ajustes;
    aj.push_back({"Sbase", 200.0});
    dezsegundos(
        [&] {
          auto c = std::make_shared<Caso>(ids, 0.9, 1.02, 0.25, aj, mt.rep, mt.Xtc);
          return std::make_pair(std::shared_ptr<Rede>(c, &c->r), c->grp);
        },
        mt.nomes, mt.Xtc != 0.0);
    if (mt.Xtc != 0.0)
      // The compensator's reactance holds its order.
      dezsegundos(
          [&] {
            auto c = std::make_shared<Caso>(ids, 0.9, 1.02, 0.25, aj, mt.rep, mt.Xtc);
            EXPECT_EQ(c->grp->statinic(), 0);
            EXPECT_NEAR(c->tcsc->model()->valor("Xtc"), mt.Xtc, 1e-12);
            return std::make_pair(std::shared_ptr<Rede>(c, &c->r), c->tcsc->model());
          },
          {"Xtc"}, true);
  }
}

// An induction motor and a dynamic compensator alone at bus 2, in both representations: the motor's
// speed and the compensator's susceptance keep their load-flow values for 10 s.
TEST_F(Simulacao, MotoresECompensadoresEmEquilibrioDezSegundos)
{
  struct Disp {
    const char *id;
    int rep;
    double P, V;
    const char *nome;
  };
  const Disp casos[] = {{"MOTORInd#Mdl:I", MOD_SEQPOS, 0.5, 0.98, "w"},
                        {"MOTORInd3ph#Mdl:I", MOD_PHASES, 0.5, 0.98, "w"},
                        {"SVC#ANATEM MD01", MOD_SEQPOS, 0.0, 1.03, "Bs"},
                        {"SVC3ph#ANATEM MD01", MOD_PHASES, 0.0, 1.03, "Bs"}};
  for (const Disp &d : casos) {
    SCOPED_TRACE(d.id);
    dezsegundos(
        [&] {
          auto r = std::make_shared<Rede>(d.rep);
          const double Xe = 0.25;
          r->barra(1);
          r->barra(2);
          r->linha(1, 2, 0.0, Xe, 0.0);
          if (d.rep == MOD_PHASES)
            infinito3(*r, 1, 1.0, cx(0.0, -1e8));
          else
            r->infinito(1, 1.0, cx(0.0, -1e8));
          auto *dev = static_cast<DISP_SHT *>(r->se->addshunt(new DISP_SHT("D", 0, d.rep), 2));
          // The device draws P from the infinite bus at |V2| = V.
          const cx V2 = std::polar(d.V, -std::asin(d.P * Xe / d.V));
          const cx I12 = (1.0 - V2) / (J * Xe);
          tensao(r->st(1), 1.0);
          tensao(r->st(2), V2);
          dev->state()->setpotencia(pot(V2 * std::conj(I12)), -1);
          MODEL *m = newmodel(d.id);
          EXPECT_NO_THROW(dev->setmodel(m));
          return std::make_pair(r, m);
        },
        {d.nome});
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

// The mismatch evaluates the model equations under one stamp per pass: a run whose field control
// moves hard (a large reference step) ends, bit for bit, where it ends with residuals each
// recomputing their whole upstream cone.
TEST_F(Simulacao, ResiduoPorPasseIgualAoRecalculado)
{
  auto roda = [](bool porpasse) {
    std::vector<double> x;
    Caso c({"MaqSincr#Mdl:IV", "RegTensao#Mdl:Ka", "CtrlVeloc#REF"}, 0.9, 1.02, 0.25,
           {{"Sbase", 200.0}, {"Ka", 50.0}});
    EXPECT_EQ(c.grp->statinic(), 0);
    DYNSIMs s(&c.r.see, 2);
    s.setcarimbopasse(porpasse);
    EVENTS ev;
    c.grp->setvalor("Vref", c.grp->valor("Vref") + 0.2, nullptr);
    corre(s, &ev, 0, 400, [](int) { return true; });
    for (unsigned i = 1; i <= s.nincognitas(); ++i)
      x.push_back(s.sistema().b.valor(i));
    for (const char *n : {"delt", "w", "Efd"})
      x.push_back(c.sinal(n));
    x.push_back(std::abs(c.r.V(2)));
    return x;
  };
  const std::vector<double> passe = roda(true), cada = roda(false);
  ASSERT_EQ(passe.size(), cada.size());
  EXPECT_EQ(std::memcmp(passe.data(), cada.data(), passe.size() * sizeof(double)), 0);
}

// The models' passes as flat programs: groups with washouts, lead-lags, limiters and expressions
// through a large reference step and a terminal fault end, bit for bit, where the blocks' own
// evaluation ends, in both simulations.
TEST_F(Simulacao, ProgramasIguaisAosBlocos)
{
  auto roda = [](const std::vector<const char *> &ids, auto *tipo, bool programas) {
    using S = std::remove_pointer_t<decltype(tipo)>;
    std::vector<double> x;
    Caso c(ids, 0.9, 1.02, 0.25, {{"Sbase", 200.0}});
    EXPECT_EQ(c.grp->statinic(), 0);
    S s(&c.r.see, 2);
    s.setprogramas(programas);
    EVENTS ev;
    falta(c, ev, 0.1, 0.15);
    c.grp->setvalor("Vref", c.grp->valor("Vref") + 0.2, nullptr);
    corre(s, &ev, 0, 300, [](int) { return true; });
    if constexpr (std::is_same_v<S, DYNSIMs>)
      for (unsigned i = 1; i <= s.nincognitas(); ++i)
        x.push_back(s.sistema().b.valor(i));
    for (int k = 1; k <= c.grp->nvars(); ++k)
      x.push_back(c.grp->var(k)->v);
    x.push_back(std::abs(c.r.V(2)));
    return x;
  };
  for (const auto &ids : gruposdinamicos) {
    SCOPED_TRACE(ids[1]);
    for (int sim = 0; sim < 2; ++sim) {
      SCOPED_TRACE(sim);
      const std::vector<double> com = sim ? roda(ids, (DYNSIMa *)nullptr, true) : roda(ids, (DYNSIMs *)nullptr, true);
      const std::vector<double> sem = sim ? roda(ids, (DYNSIMa *)nullptr, false) : roda(ids, (DYNSIMs *)nullptr, false);
      ASSERT_EQ(com.size(), sem.size());
      EXPECT_EQ(std::memcmp(com.data(), sem.data(), com.size() * sizeof(double)), 0);
    }
  }
}

// A detailed machine whose exciter limits its field voltage, with its governor, 200 MVA.
struct ComAvr02 : Caso {
  ComAvr02()
      : Caso({"MaqSincr#ANATEM MD03", "RegTensao#ORGANON AVR02", "CtrlVeloc#ANATEM MD02"}, 0.9, 1.02, 0.25,
             {{"Sbase", 200.0}})
  {
  }
};

// A lead-lag whose state comes before its output's reader among the model's unknowns (the exciter
// of "RegTensao#ORGANON AVR02"): asking for the output must leave the state to the simultaneous
// solver. Through a terminal fault and its clearing every step converges in a few iterations; the
// output written the state once, and every step from the fault on failed to converge.
TEST_F(Simulacao, AvanceDeFaseComEstadoAntesDaSaida)
{
  for (bool programas : {true, false}) {
    SCOPED_TRACE(programas);
    ComAvr02 c;
    ASSERT_EQ(c.grp->statinic(), 0);
    DYNSIMs s(&c.r.see, 2);
    s.setprogramas(programas);
    EVENTS ev;
    falta(c, ev, 0.1, 0.2);
    int maior = 0;
    corre(s, &ev, 0, 400, [&](int) {
      maior = std::max(maior, s.iteracao());
      return true;
    });
    EXPECT_LE(maior, 5);
    EXPECT_EQ(c.sinal("Efd"), 5.0); // the fault drove the exciter onto its ceiling, where it still is
  }
}

// The simultaneous simulation's Jacobian rows from compiled plans (current mode) are those of the
// blocks' own rows: groups with washouts, lead-lags, limiters and expressions, before, during and
// after a terminal fault, in both coordinate forms.
TEST_F(Simulacao, JacobianoCompiladoIgualAoDosBlocos)
{
  for (const auto &ids : gruposdinamicos)
    for (int coord : {1, 2}) {
      SCOPED_TRACE(std::string(ids[1]) + " coord " + std::to_string(coord));
      Caso c(ids, 0.9, 1.02, 0.25, {{"Sbase", 200.0}});
      ASSERT_EQ(c.grp->statinic(), 0);
      DYNSIMs s(&c.r.see, 2);
      s.setcoord(coord);
      EVENTS ev;
      falta(c, ev, 0.02, 0.05);
      c.grp->setvalor("Vref", c.grp->valor("Vref") + 0.2, nullptr);
      corre(s, &ev, 0, 80, [&](int k) {
        if (k % 20 != 1)
          return true;
        s.setcompilados(false);
        rMatriz A = s.copiajacobiano();
        EXPECT_EQ(s.linhascompiladas(), 0u);
        s.setcompilados(true);
        rMatriz B = s.copiajacobiano();
        EXPECT_GT(s.linhascompiladas(), 4u) << k;
        for (unsigned i = 1; i <= s.nincognitas(); ++i)
          for (unsigned j = 1; j <= s.nincognitas(); ++j)
            EXPECT_NEAR(B.valor(i, j), A.valor(i, j), 1e-12 * std::max(1.0, std::fabs(A.valor(i, j))))
                << "passo " << k << " (" << i << ", " << j << ")";
        return !HasFailure();
      });
    }
}

// Every block output of the group and of its sub-groups, in order.
std::vector<double> saidas(GRP *g)
{
  std::vector<double> v;
  for (int i = 1; i <= g->maxblc(); ++i)
    if (BLC *b = g->blc(i))
      for (int k = 1; k <= b->nout(); ++k)
        v.push_back(b->out(k)->v);
  for (int i = 1; i <= g->maxgrp(); ++i)
    if (GRP *f = g->grp(i)) {
      const std::vector<double> w = saidas(f);
      v.insert(v.end(), w.begin(), w.end());
    }
  return v;
}

// The compiled Jacobian B against the blocks' A: the model rows to the bit; the network's, with
// rede, to the relative tolerance of the first test (their plans sum in their own order).
void comparajacobianos(DYNSIMs &s, rMatriz &A, rMatriz &B, const std::string &onde, bool rede)
{
  for (unsigned i = 1; i <= s.nincognitas(); ++i) {
    if (!s.variavel(i) && !rede)
      continue;
    for (unsigned j = 1; j <= s.nincognitas(); ++j)
      if (s.variavel(i))
        EXPECT_EQ(std::bit_cast<std::uint64_t>(B.valor(i, j)), std::bit_cast<std::uint64_t>(A.valor(i, j)))
            << onde << " (" << i << ", " << j << ") " << s.variavel(i)->name();
      else
        EXPECT_NEAR(B.valor(i, j), A.valor(i, j), 1e-12 * std::max(1.0, std::fabs(A.valor(i, j))))
            << onde << " (" << i << ", " << j << ")";
  }
}

// Rows whose input passes a limiter (the exciter's, read by the machine's field integrator through
// an expression) are compiled with the bits of the blocks' own rows, in the simulation's
// rectangular form, and their walk leaves every block output as the blocks' rows leave it: inside
// the limits before the fault, on the ceiling through it and back inside after, sampled on both
// sides of each crossing.
TEST_F(Simulacao, JacobianoCompiladoComLimitadorIgualAoDosBlocos)
{
  {
    ComAvr02 c;
    ASSERT_EQ(c.grp->statinic(), 0);
    DYNSIMs s(&c.r.see, 2);
    EVENTS ev;
    falta(c, ev, 0.1, 0.2);
    int dentro = 0, noteto = 0;
    unsigned menos = ~0u;
    corre(s, &ev, 0, 400, [&](int k) {
      if (k % 7 != 1)
        return true;
      const double efd = c.sinal("Efd");
      ++(efd < 5.0 ? dentro : noteto);
      s.setcompilados(false);
      rMatriz A = s.copiajacobiano();
      const std::vector<double> antes = saidas(c.grp);
      s.setcompilados(true);
      rMatriz B = s.copiajacobiano();
      menos = std::min(menos, s.linhascompiladas());
      const std::vector<double> depois = saidas(c.grp);
      EXPECT_EQ(depois.size(), antes.size());
      for (size_t i = 0; i < antes.size() && i < depois.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(depois[i]), std::bit_cast<std::uint64_t>(antes[i])) << "passo " << k << " saida " << i;
      // The model rows (the network's come from the injections' plans, the previous test).
      comparajacobianos(s, A, B, "passo " + std::to_string(k), false);
      return !HasFailure();
    });
    EXPECT_GT(dentro, 0);
    EXPECT_GT(noteto, 0);
    // Every row of the group compiled (the three behind the limiter among them), and the two
    // injections' rows of the group and of the source.
    EXPECT_EQ(menos, (unsigned)c.grp->nvars() + 4u);
  }
}

// The detailed machine's terminal-voltage components (Vd, Vq, read by its summers and
// expressions) left stale, as after the unknowns moved with no evaluation: the walk that brings one
// up to date moves the inputs of nodes walked before it, which must be walked again where a later
// row reaches them. The Jacobian is that of the blocks' rows (model rows in bits, the network's to
// the first test's tolerance) for stale values on either side, and for the values as the step left
// them, before, through and after the fault.
TEST_F(Simulacao, JacobianoCompiladoComTensaoVelhaIgualAoDosBlocos)
{
  ComAvr02 c;
  ASSERT_EQ(c.grp->statinic(), 0);
  DYNSIMs s(&c.r.see, 2);
  EVENTS ev;
  falta(c, ev, 0.02, 0.05);
  VAROUT *vd = c.grp->findout("Vd"), *vq = c.grp->findout("Vq");
  ASSERT_TRUE(vd && vq);
  // The Jacobian through the blocks and compiled, o holding velho at the start of each.
  auto confere = [&](VAROUT *o, double velho) {
    const double v0 = o->v;
    o->v = velho;
    s.setcompilados(false);
    rMatriz A = s.copiajacobiano();
    o->v = velho;
    s.setcompilados(true);
    rMatriz B = s.copiajacobiano();
    o->v = v0;
    EXPECT_GT(s.linhascompiladas(), (unsigned)c.grp->nvars());
    comparajacobianos(s, A, B, "", true);
  };
  int amostras = 0;
  corre(s, &ev, 0, 80, [&](int k) {
    if (k % 20 != 2)
      return true;
    ++amostras;
    for (VAROUT *o : {vd, vq})
      for (double fator : {1.25, 0.5}) {
        SCOPED_TRACE(std::string(o->name()) + " x" + std::to_string(fator) + " passo " + std::to_string(k));
        confere(o, o->v * fator + 0.125);
      }
    confere(vd, vd->v);
    return !HasFailure();
  });
  EXPECT_EQ(amostras, 4);
}

// Asked between steps, the Jacobian is assembled on a new matrix (the last one is the
// factorisation's), where no model's first row finds its elements stored. With a block output
// left stale (Vd or Vq written by hand), a row's walk brings it up to date, so a row walked twice
// reads other values the second time. The Jacobian, through the blocks' rows and compiled (the
// steps run on the compiled rows), is the same bits asked first after the step on two threads,
// asked again with the same stale value (the matrix stored, the model's rows on the threads) and
// on one thread; before, through and after the fault.
TEST_F(Simulacao, JacobianoComSaidaVelhaNaMatrizNovaIgualEmDuasEEmUma)
{
  for (bool compilados : {false, true}) {
    SCOPED_TRACE(compilados ? "compiladas" : "blocos");
    ComAvr02 c;
    ASSERT_EQ(c.grp->statinic(), 0);
    DYNSIMs s(&c.r.see, 2);
    s.setthreads(2);
    EVENTS ev;
    falta(c, ev, 0.02, 0.05);
    VAROUT *vd = c.grp->findout("Vd"), *vq = c.grp->findout("Vq");
    ASSERT_TRUE(vd && vq);
    int amostras = 0;
    corre(s, &ev, 0, 80, [&](int k) {
      if (k % 20 != 2)
        return true;
      ++amostras;
      for (VAROUT *o : {vd, vq}) {
        SCOPED_TRACE(std::string(o->name()) + " passo " + std::to_string(k));
        const double v0 = o->v, velho = v0 * 1.25 + 0.125;
        std::vector<rMatriz> J;
        s.setcompilados(compilados);
        for (int threads : {2, 2, 1}) {
          s.setthreads(threads);
          o->v = velho;
          J.push_back(s.copiajacobiano());
        }
        s.setthreads(2);
        s.setcompilados(true);
        o->v = v0;
        for (size_t q = 1; q < J.size(); ++q)
          for (unsigned i = 1; i <= s.nincognitas(); ++i)
            for (unsigned j = 1; j <= s.nincognitas(); ++j)
              EXPECT_EQ(std::bit_cast<std::uint64_t>(J[q].valor(i, j)), std::bit_cast<std::uint64_t>(J[0].valor(i, j)))
                  << (q == 1 ? "de novo" : "uma") << " (" << i << ", " << j << ") "
                  << (s.variavel(i) ? s.variavel(i)->name() : "rede");
      }
      return !HasFailure();
    });
    EXPECT_EQ(amostras, 4);
  }
}

// The compiled rows add a row over its mask's columns alone while that gives every column's bits,
// and scale a model row's input row over the columns read (its mask's and the unknown's own): the
// Jacobian the same bits as with every column added and scaled, for a table of the machine's parameters
// as the case has them and edited so that partial derivatives come out infinite or NaN (the field
// coefficient xd - xld overflowing, the saturation's exponent), through the fault.
TEST_F(Simulacao, JacobianoCompiladoNasMascarasIgualAoDeTodasAsColunas)
{
  const struct {
    const char *nome;
    std::vector<std::pair<const char *, double>> parms;
    bool naofinito; // some element is not finite
  } casos[] = {
      {"como estao", {}, false},
      {"xd - xld infinito", {{"xd", 1e308}, {"xld", -1e308}}, true},
      {"saturacao infinita", {{"Ag", 1.0}, {"Bg", 1e308}}, true},
  };
  for (const auto &caso : casos) {
    SCOPED_TRACE(caso.nome);
    ComAvr02 c;
    ASSERT_EQ(c.grp->statinic(), 0);
    DYNSIMs s(&c.r.see, 2);
    EVENTS ev;
    falta(c, ev, 0.1, 0.2);
    int amostras = 0;
    bool naofinito = false;
    corre(s, &ev, 0, 160, [&](int k) {
      if (k % 40 != 39)
        return true;
      ++amostras;
      for (const auto &[n, v] : caso.parms)
        c.grp->setvalor(n, v, nullptr);
      somasnasmascaras(false);
      rMatriz A = s.copiajacobiano();
      somasnasmascaras(true);
      rMatriz B = s.copiajacobiano();
      EXPECT_GT(s.linhascompiladas(), (unsigned)c.grp->nvars()) << k;
      for (unsigned i = 1; i <= s.nincognitas(); ++i)
        for (unsigned j = 1; j <= s.nincognitas(); ++j) {
          naofinito = naofinito || !std::isfinite(A.valor(i, j));
          EXPECT_EQ(std::bit_cast<std::uint64_t>(B.valor(i, j)), std::bit_cast<std::uint64_t>(A.valor(i, j)))
              << "passo " << k << " (" << i << ", " << j << ")";
        }
      return false;
    });
    EXPECT_EQ(amostras, 1);
    EXPECT_EQ(naofinito, caso.naofinito);
  }
}

// The first-order regulator and the speed stabiliser at their defaults on the weak connection, for
// every machine with a field circuit: after a reference step the swing and the exciter mode die
// out, the speed returns to 1 and the field settles at Ka times the error left (the washout clears
// the stabiliser's signal).
TEST_F(Simulacao, DegrauDoRegulador1aOrdemComEstabilizador)
{
  const double dv = 0.01;
  for (const char *m : {"MaqSincr#Mdl:II", "MaqSincr#Mdl:III", "MaqSincr#Mdl:IV", "MaqSincr#Mdl:V"}) {
    SCOPED_TRACE(m);
    Caso c({m, "RegTensao#Mdl:1oORD", "CtrlVeloc#REF", "PSS#Mdl:w"}, 0.9, 1.0, 0.65, {});
    ASSERT_EQ(c.grp->statinic(), 0);
    const double vref = c.grp->valor("Vref"), Ka = c.grp->valor("Ka");
    DYNSIMs s(&c.r.see, 2);
    EVENTS ev;
    corre(s, &ev, 0, 100, [](int) { return true; });
    c.grp->setvalor("Vref", vref + dv, nullptr);
    double wmax = 0.0;
    corre(s, &ev, 100, 12000, [&](int) {
      wmax = std::max(wmax, std::abs(c.w() - 1.0));
      return std::isfinite(c.w());
    });
    EXPECT_GT(wmax, 1e-5);
    EXPECT_NEAR(c.w(), 1.0, 1e-8);
    EXPECT_NEAR(c.sinal("Vpss"), 0.0, 1e-6);
    EXPECT_NEAR(c.sinal("Efd"), Ka * (vref + dv - std::abs(c.r.V(2))), 2e-4);
  }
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
    double V = 1.02, Xe = 0.25;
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
      // Subtransient round rotor with a regulator at a large rotor angle on a weak connection.
      {{"MaqSincr#Mdl:V", "RegTensao#Mdl:Ka", "CtrlVeloc#REF"}, {{"Ka", 10.0}, {"Tr", 0.015}}, 1.0, 0.65},
  };
  for (const Ensaio &e : ensaios) {
    SCOPED_TRACE(e.ids[0] + std::string(" + ") + e.ids[1]);
    const Ajustes &aj = e.aj;
    cx lin = 0.0;
    {
      Caso c(e.ids, 0.9, e.V, e.Xe, aj);
      ASSERT_EQ(c.grp->statinic(), 0);
      const std::vector<cx> modos = c.modos();
      lin = eletromecanico(modos);
      for (cx m : modos)
        EXPECT_LT(m.real(), 0.0) << m;
    }
    ASSERT_GT(lin.imag(), 1.0);
    Caso c(e.ids, 0.9, e.V, e.Xe, aj);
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

// The neutral voltage relay binds its measurement to the machine's "Vntr" and reads 0 while the
// machine runs balanced, whether it is grounded, open or modelled in positive sequence; a machine
// with its neutral open shows its zero-sequence terminal voltage.
TEST_F(Simulacao, ReleDeNeutroLeATensaoDoNeutro)
{
  struct Ensaio {
    const char *maq;
    int rep;
    double Rntr;
  };
  for (const Ensaio &e :
       {Ensaio{"MaqSincr3ph#Mdl:IV", MOD_PHASES, 0.0}, Ensaio{"MaqSincr3ph#Mdl:V", MOD_PHASES, 999999999.0},
        Ensaio{"MaqSincr#Mdl:III", MOD_SEQPOS, 0.0}}) {
    SCOPED_TRACE(e.maq);
    Caso c({e.maq, "RegTensao#REF", "CtrlVeloc#REF"}, 0.9, 1.02, 0.25,
           e.rep == MOD_PHASES ? Ajustes{{"Sbase", 200.0}, {"Rntr", e.Rntr}} : Ajustes{{"Sbase", 200.0}},
           e.rep);
    ASSERT_EQ(c.grp->statinic(), 0);
    RL59G rele("R59G");
    auto *tens = dynamic_cast<iMODEL *>(static_cast<GRP *>(rele.model()->findblc("Fnc#TP"))->findblc("TENS"));
    ASSERT_TRUE(tens);
    tens->setdevice(c.ger, 1);
    ASSERT_TRUE(tens->var()->ptrcnx) << "Vntr not found on the machine";
    EXPECT_EQ(tens->var()->ptrcnx, c.grp->findout("Vntr"));
    EXPECT_NEAR(rele.valor(), 0.0, 1e-9);
    if (e.rep == MOD_PHASES) {
      // A zero-sequence voltage at the terminal: the open neutral floats with it, the grounded one
      // stays near ground.
      const cx v0 = 0.05;
      STATEbar *st = c.r.st(2);
      for (int k = 1; k <= 3; ++k)
        st->tensao(k) += v0;
      const double vn = rele.valor();
      if (e.Rntr > 1e6)
        EXPECT_NEAR(vn, std::abs(v0), 1e-6);
      else
        EXPECT_NEAR(vn, 0.0, 1e-9);
    }
  }
}

} // namespace
