// Two analyses alive on one network: the buses' sequence numbers and first equations (and the
// models' first unknowns) live in the shared objects, so an analysis built later on the same
// buses numbers them its own way; so do the models' settings (injection mode, integration method
// and step, limits, option parameters), which every analysis writes when it is built, changes an
// option or is destroyed. An older analysis used again after that must compute exactly what it
// computes when no other analysis was ever built.
//
// Simulations: one machine group at bus 2 and a constant-power load at bus 3, both fed from the
// stiff source at bus 1 (the hub), moved by a step of the regulator's reference. A short circuit
// built in the middle of the run with minimum-degree ordering numbers the buses 2, 1, 3; a load
// flow puts the models into power mode without integration; another simulation destroyed puts
// their integration back to continuous form.
// Load flow: two islands (reference generator and load each); a load flow built on the second
// island alone numbers its buses from 1; a short circuit puts the models into current mode, a
// simulation gives their integrators a step.
#include "apps/dynsim/adynsim.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/lflow.h"
#include "apps/shortckt.h"
#include "tests/libs/barrainfinita.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using namespace barrainfinita;

class Numeracao : public BarraInfinita
{
};

// Infinite bus 1 feeding the group at bus 2 (0.9 pu at 1.02 pu through 0.25) and the load at bus 3
// (0.3 + j0.1 through 0.1), in the steady state of the network; the regulator's reference then
// steps by 0.02.
struct Estrela {
  Rede r;
  MODEL *grp = nullptr;

  Estrela()
  {
    for (int i = 1; i <= 3; ++i)
      r.barra(i);
    r.linha(1, 2, 0.0, 0.25, 0.0);
    r.linha(1, 3, 0.0, 0.1, 0.0);
    r.infinito(1, 1.0, cx(0.0, -1e8));
    auto *ger = static_cast<GERADOR *>(r.se->addshunt(new GERADOR("G", 0, MOD_SEQPOS), 2));
    const cx S3(0.3, 0.1);
    r.carga(3, S3.real(), S3.imag());
    const cx V2 = std::polar(1.02, std::asin(0.9 * 0.25 / 1.02));
    const cx Ig = (V2 - 1.0) / (J * 0.25);
    cx V3 = 1.0;
    for (int k = 0; k < 60; ++k)
      V3 = 1.0 - J * 0.1 * std::conj(S3 / V3);
    tensao(r.st(1), 1.0);
    tensao(r.st(2), V2);
    tensao(r.st(3), V3);
    ger->state()->setpotencia(pot(-V2 * std::conj(Ig)), -1);
    grp = newmodel("GERADOR#GRP");
    for (const char *id : {"MaqSincr#Mdl:IV", "RegTensao#Mdl:Ka", "CtrlVeloc#REF"})
      grp->addblc(newmodel(id), 1);
    grp->setvalor("Sbase", 200.0, nullptr);
    grp->setvalor("Ka", 50.0, nullptr);
    ger->setmodel(grp);
    EXPECT_EQ(grp->statinic(), 0);
    grp->setvalor("Vref", grp->valor("Vref") + 0.02, nullptr);
  }

  std::vector<double> amostra()
  {
    std::vector<double> v = {grp->valor("delt"), grp->valor("w")};
    for (int i = 1; i <= 3; ++i) {
      v.push_back(r.V(i).real());
      v.push_back(r.V(i).imag());
    }
    return v;
  }
};

// Another analysis built on the same network in the middle of a run, kept alive or destroyed at
// once (ILHA: a load flow of the load-flow network's second island, built by fluxo).
enum Outra { NENHUMA, CURTO, FLUXO, SIMS, SIMA, ILHA };

struct Intrusa {
  Outra tipo;
  bool viva;
};

std::unique_ptr<APPS> constroi(Outra o, SEE *see)
{
  switch (o) {
  case CURTO:
    return std::make_unique<SHORTCKT>(see, 2);
  case FLUXO:
    return std::make_unique<LFLOWgen>(see, 0);
  case SIMS:
    return std::make_unique<DYNSIMs>(see, 0);
  case SIMA:
    return std::make_unique<DYNSIMa>(see, 0);
  default:
    return nullptr;
  }
}

std::string descreve(Intrusa i)
{
  static const char *nomes[] = {"nenhuma", "SHORTCKT", "LFLOWgen", "DYNSIMs", "DYNSIMa", "LFLOWgen da ilha 2"};
  return std::string(nomes[i.tipo]) + (i.viva ? " viva" : " destruida");
}

typedef std::vector<std::vector<double>> Trajetoria;

// 300 steps of simulation S, every step's sample; with another analysis built after step 50. A
// short circuit kept alive computes a fault at the end, on its own numbering.
template <class S> Trajetoria simula(Intrusa outra)
{
  Estrela e;
  S s(&e.r.see, 0);
  EVENTS ev;
  Trajetoria trajetoria;
  auto guarda = [&](int) {
    trajetoria.push_back(e.amostra());
    return true;
  };
  corre(s, &ev, 0, 50, guarda);
  const int antes = e.r.bus(2)->seq;
  std::unique_ptr<APPS> a = constroi(outra.tipo, &e.r.see);
  auto *sc = dynamic_cast<SHORTCKT *>(a.get());
  if (sc) {
    EXPECT_TRUE(sc->preparado());
    // The short circuit's ordering puts bus 2 first: the buses carry other numbers now.
    EXPECT_NE(e.r.bus(2)->seq, antes);
  }
  if (!outra.viva)
    a.reset();
  corre(s, &ev, 50, 300, guarda);
  if (sc && a) {
    // The short circuit works on its own numbering after the simulation's steps.
    EXPECT_EQ(sc->aplica(e.r.bus(3), 0.0, 0.0, 0.0, 0.0, 0), 1);
  }
  return trajetoria;
}

// The same trajectory as the simulation alone, step by step.
template <class S> void comparasimulacao(const Trajetoria &so, Intrusa o, double tol)
{
  SCOPED_TRACE(descreve(o));
  const Trajetoria com = simula<S>(o);
  ASSERT_EQ(com.size(), so.size());
  for (size_t k = 0; k < so.size(); ++k)
    for (size_t i = 0; i < so[k].size(); ++i)
      ASSERT_NEAR(com[k][i], so[k][i], tol) << "step " << k + 1 << ", sample " << i;
}

template <class S> void comparasimulacao(std::initializer_list<Intrusa> outras, double tol = 1e-9)
{
  const Trajetoria so = simula<S>({NENHUMA, false});
  ASSERT_EQ(so.size(), 300u);
  // The step moves the rotor: a numbering or settings mix-up could not hide in a flat trajectory.
  EXPECT_GT(std::abs(so.back()[0] - so.front()[0]), 1e-4);
  for (Intrusa o : outras)
    comparasimulacao<S>(so, o, tol);
}

TEST_F(Numeracao, SimulacaoSimultaneaIgnoraNumeracaoDeOutraAnalise)
{
  comparasimulacao<DYNSIMs>({{CURTO, true}});
}

TEST_F(Numeracao, SimulacaoAlternadaIgnoraNumeracaoDeOutraAnalise)
{
  comparasimulacao<DYNSIMa>({{CURTO, true}});
}

TEST_F(Numeracao, SimulacaoSimultaneaIgnoraAjustesDeOutraAnalise)
{
  comparasimulacao<DYNSIMs>(
      {{CURTO, false}, {FLUXO, true}, {FLUXO, false}, {SIMS, true}, {SIMS, false}, {SIMA, true}, {SIMA, false}});
}

TEST_F(Numeracao, SimulacaoAlternadaIgnoraAjustesDeOutraAnalise)
{
  comparasimulacao<DYNSIMa>({{CURTO, false}, {FLUXO, true}, {FLUXO, false}});
  // Another simulation evaluates every model at the present state when it is built, which brings
  // the inputs the blocks hold up to date; the alternating method's next history reads them, a
  // change far below its tolerance (1e-4) that no setting carries.
  comparasimulacao<DYNSIMa>({{SIMS, true}, {SIMS, false}, {SIMA, true}, {SIMA, false}}, 1e-8);
}

// Islands {1, 2} and {3, 4}: reference generators at 1 and 3, loads at 2 and 4. The whole network's
// load flow is solved, the load at bus 2 changes, and it is solved again, with or without another
// analysis built in between: a load flow of the second island alone (kept alive and solved), or one
// of the others on the whole network. The voltages of both solutions.
std::vector<cx> fluxo(Intrusa outra)
{
  Rede r;
  for (int i = 1; i <= 4; ++i)
    r.barra(i);
  r.linha(1, 2, 0.01, 0.1, 0.02);
  r.linha(3, 4, 0.02, 0.15, 0.01);
  r.gerador(1, true, 0.0, 1.02);
  r.gerador(3, true, 0.0, 1.0);
  CARGA *c2 = r.carga(2, 0.5, 0.2);
  r.carga(4, 0.3, 0.1);
  std::vector<cx> V;
  LFLOWgen lf(&r.see, 0);
  EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
  for (int i = 1; i <= 4; ++i)
    V.push_back(r.V(i));
  std::unique_ptr<APPS> a;
  if (outra.tipo == ILHA) {
    const int antes = r.bus(3)->posicao;
    auto ilha = std::make_unique<LFLOWgen>(r.bus(3)->ilha(), 0);
    EXPECT_NE(r.bus(3)->posicao, antes);
    EXPECT_EQ(ilha->resolve(), LFLOWgen::CONVERGIU);
    a = std::move(ilha);
  } else {
    a = constroi(outra.tipo, &r.see);
  }
  if (!outra.viva)
    a.reset();
  c2->model()->setvalor("P", 0.8, nullptr);
  EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
  for (int i = 1; i <= 4; ++i)
    V.push_back(r.V(i));
  return V;
}

void comparafluxo(std::initializer_list<Intrusa> outras)
{
  const auto so = fluxo({NENHUMA, false});
  // The second solution moved with the load.
  EXPECT_GT(std::abs(so[5] - so[1]), 1e-3);
  for (Intrusa o : outras) {
    SCOPED_TRACE(descreve(o));
    const auto com = fluxo(o);
    ASSERT_EQ(com.size(), so.size());
    for (size_t i = 0; i < so.size(); ++i) {
      EXPECT_NEAR(com[i].real(), so[i].real(), 1e-10) << i;
      EXPECT_NEAR(com[i].imag(), so[i].imag(), 1e-10) << i;
    }
  }
}

TEST_F(Numeracao, FluxoDePotenciaIgnoraNumeracaoDeOutraAnalise)
{
  comparafluxo({{ILHA, true}});
}

TEST_F(Numeracao, FluxoDePotenciaIgnoraAjustesDeOutraAnalise)
{
  comparafluxo({{CURTO, true}, {CURTO, false}, {SIMS, true}, {SIMS, false}, {SIMA, true}, {SIMA, false}});
}

// An option parameter goes back with the other settings: each load flow solves with its own "Vc".
TEST_F(Numeracao, FluxoDePotenciaUsaSeuProprioVc)
{
  Rede r;
  r.barra(1);
  r.barra(2);
  r.linha(1, 2, 0.01, 0.1, 0.02);
  r.gerador(1, true, 0.0, 1.02);
  CARGA *c = r.carga(2, 0.5, 0.2);
  MODEL *m = c->model();
  LFLOWgen a(&r.see, 0), b(&r.see, 0);
  a.setparam(8, 0.6);
  b.setparam(8, 0.8);
  EXPECT_EQ(m->valor("Vc"), 0.8);
  EXPECT_EQ(a.resolve(), LFLOWgen::CONVERGIU);
  EXPECT_EQ(m->valor("Vc"), 0.6);
  EXPECT_EQ(b.resolve(), LFLOWgen::CONVERGIU);
  EXPECT_EQ(m->valor("Vc"), 0.8);
  // Nothing moved since b's own write: a pass of b writes nothing again.
  m->setvalor("Vc", 0.7, nullptr);
  EXPECT_EQ(b.resolve(), LFLOWgen::CONVERGIU);
  EXPECT_EQ(m->valor("Vc"), 0.7);
}

} // namespace
