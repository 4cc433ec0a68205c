// The network queries the simulation run uses, on small networks built through the engine.
#include "Nucleo/Usee.h"
#include "apps/events.h"
#include "see/nvdevcs.h"
#include "tests/Nucleo/modelos.h"
#include "tests/Nucleo/rede.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Root area with substation A (buses 1, 2, a transformer between them, generators at 1) and the
// sub-area S with substation B (bus 1, an OLTC to bus 2); a line from A to B.
struct Areas : RedeAtual
{
  AREA *sub = raiz()->addarea(new AREA(2, "S"));
  SUBEST *a = subest(raiz(), 1, "A");
  SUBEST *b = subest(sub, 2, "B");
  TRANSF *tr;
  OLTC *ol;
  LT *lt;

  Areas()
  {
    barra(a, 1);
    barra(a, 2);
    barra(b, 1);
    barra(b, 2);
    tr = static_cast<TRANSF *>(a->addserie(new TRANSF("TR", 0, 13.8, 13.8, 1), 1, 2));
    ol = static_cast<OLTC *>(b->addserie(new OLTC("OL", 0, 13.8, 13.8, 1), 1, 2));
    lt = raiz()->addlt(new LT("LT", 1, 1), a, 2, b, 1);
  }
  // A generator at bus 1 of A whose model holds a limiter directly (at model level) or in a
  // sub-group; without a model when neither.
  GERADOR *gerador(const char *nome, bool noModelo, bool noSubgrupo, bool comModelo = true)
  {
    auto *g = static_cast<GERADOR *>(a->addshunt(new GERADOR(nome, 0, MOD_SEQPOS), 1));
    if (!comModelo)
      return g;
    g->setmodel(modelos::GeradorComLimitadores(noModelo, noSubgrupo));
    return g;
  }
};

TEST(Usee, RedeVaziaDaResultadosVazios)
{
  RedeAtual r;
  EXPECT_TRUE(GeradoresComLimitador().empty());
  EXPECT_TRUE(Oltcs().empty());
  EXPECT_TRUE(FiltraSeriesSistema({}).empty());
  SistemaAtual = nullptr;
  EXPECT_TRUE(FiltraShuntsSistema({}).empty());
}

TEST(Usee, SeriesUmaVezPorAreaELinhaEntreAreasDuasVezes)
{
  Areas r;
  std::vector<DEVICE *> todos = FiltraSeriesSistema({});
  EXPECT_EQ(std::count(todos.begin(), todos.end(), r.tr), 1);
  EXPECT_EQ(std::count(todos.begin(), todos.end(), r.ol), 1);
  EXPECT_EQ(std::count(todos.begin(), todos.end(), r.lt), 2);
  EXPECT_EQ(todos.front(), r.tr) << "the area's own substations before its sub-areas";
  ASSERT_EQ(Oltcs().size(), 1u);
  EXPECT_EQ(Oltcs()[0], r.ol);
  EXPECT_EQ(FiltraSeries(r.sub, {}).size(), 2u);
}

TEST(Usee, GeradoresComLimitadorSoOsDeSubgrupo)
{
  Areas r;
  GERADOR *sub = r.gerador("G1", false, true);
  r.gerador("G2", true, false);
  r.gerador("G3", false, false, false);
  GERADOR *ambos = r.gerador("G4", true, true);
  r.a->addshunt(new CARGA("C", 0, 1), 1);
  EXPECT_EQ(GeradoresComLimitador(), (std::vector<SHUNT *>{sub, ambos}));
  EXPECT_EQ(FiltraShuntsSistema({}).size(), 5u);
}

TEST(Usee, CurvasAPartirDe)
{
  EVENTS ev;
  auto curva = [&](double t) { return ev.addevento(new CVPR(t)); };
  DISTURB *c0 = curva(0.0), *c01 = curva(0.1), *c5a = curva(5.0), *c5b = curva(5.0);
  DISTURB *c10 = curva(10.0);
  ev.addevento(new MDPR(nullptr, 3.0));
  EXPECT_EQ(CurvasAPartirDe(&ev, 0.0), (std::deque<DISTURB *>{c0, c01, c5b, c5a, c10}));
  // A start of 0.1 s takes a curve stored at exactly 0.1 s.
  EXPECT_EQ(CurvasAPartirDe(&ev, 0.1), (std::deque<DISTURB *>{c01, c5b, c5a, c10}));
  EXPECT_EQ(CurvasAPartirDe(&ev, 10.0), (std::deque<DISTURB *>{c10}));
  EXPECT_TRUE(CurvasAPartirDe(&ev, 10.5).empty());
  EXPECT_TRUE(CurvasAPartirDe(nullptr, 0.0).empty());
}

} // namespace
