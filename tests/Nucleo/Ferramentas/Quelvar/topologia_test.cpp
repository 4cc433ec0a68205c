// The chain from a generator to the network: the arrangements of a generating unit, the first
// branch connected at a node, bus-bar sections at the points, and walks that end early.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "cadeia.h"

#include "see/nvdevc.h"
#include "see/nvgrafo.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

using quelvar::InfoGerador;

namespace {

std::string Nome(DEVICE *d) { return d ? d->name() : ""; }
int Id(NO *n) { return n ? n->id() : 0; }

TEST(Topologia, ArranjosDaUnidadeGeradora)
{
  // Nodes A 1, B 2, C 3, D 4, E 5; G at A.
  struct Caso
  {
    const char *nome;
    std::function<void(Cadeia &)> monta;
    const char *djBT, *tr, *djAT;
    int p1, p2, p3, p4;
  } casos[] = {
      {"DJ TR DJ", [](Cadeia &c) { c.Dj("DJ1", 1, 2), c.Tr("TR", 2, 3), c.Dj("DJ2", 3, 4); }, "DJ1", "TR", "DJ2", 1, 2, 3, 4},
      {"TR DJ", [](Cadeia &c) { c.Tr("TR", 1, 3), c.Dj("DJ2", 3, 4); }, "", "TR", "DJ2", 1, 1, 3, 4},
      {"DJ TR, then no switch", [](Cadeia &c) { c.Dj("DJ1", 1, 2), c.Tr("TR", 2, 3), c.Tr("LT", 3, 6); }, "DJ1", "TR", "",
       1, 2, 3, 0},
      {"DJ DJ", [](Cadeia &c) { c.Dj("DJ1", 1, 2), c.Dj("DJ2", 2, 4); }, "DJ1", "", "DJ2", 1, 2, 0, 4},
      {"TR TR, then no switch", [](Cadeia &c) { c.Tr("TR1", 1, 3), c.Tr("TR2", 3, 5), c.Tr("TR3", 5, 7); }, "", "TR2", "",
       1, 1, 5, 0},
  };
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.nome);
    Cadeia c;
    k.monta(c);
    InfoGerador t(c.Gerador(1));
    EXPECT_EQ(Nome(t.DisjuntorBT()), k.djBT);
    EXPECT_EQ(Nome(t.Transformador()), k.tr);
    EXPECT_EQ(Nome(t.DisjuntorAT()), k.djAT);
    EXPECT_EQ(Id(t.Ponto1()), k.p1);
    EXPECT_EQ(Id(t.Ponto2()), k.p2);
    EXPECT_EQ(Id(t.Ponto3()), k.p3);
    EXPECT_EQ(Id(t.Ponto4()), k.p4);
    EXPECT_EQ(t.BarramentoBT(), nullptr);
    EXPECT_EQ(t.BarramentoAT(), nullptr);
  }
}

TEST(Topologia, PrimeiroRamoLigadoEBarramentos)
{
  Cadeia c;
  BARMTO *bt = c.Barra(1, 13.8, "BT"), *outra = c.Barra(2, 13.8, "BT2"), *at = c.Barra(4, 138.0, "AT");
  c.Tr("TR", 1, 3);    // connected first at the generator's node
  c.Dj("DJ1", 1, 2);
  c.Dj("DJ2", 3, 4);
  InfoGerador t(c.Gerador(1));
  EXPECT_EQ(Nome(t.Transformador()), "TR");
  EXPECT_EQ(t.DisjuntorBT(), nullptr);
  EXPECT_EQ(t.Ponto2(), t.Ponto1());
  EXPECT_EQ(t.BarramentoBT(), bt);
  EXPECT_EQ(t.BarramentoAT(), at) << "at point 4, point 3 being a plain node";
  (void)outra;

  // A section at point 1 wins over another at point 2.
  Cadeia d;
  BARMTO *b1 = d.Barra(1, 13.8, "B1");
  d.Barra(2, 13.8, "B2");
  d.Dj("DJ1", 1, 2);
  InfoGerador u(d.Gerador(1));
  EXPECT_EQ(Nome(u.DisjuntorBT()), "DJ1");
  EXPECT_EQ(u.BarramentoBT(), b1);
}

TEST(Topologia, CaminhoInterrompidoDeixaNulos)
{
  InfoGerador vazio;
  EXPECT_EQ(vazio.Ponto1(), nullptr);
  EXPECT_EQ(vazio.Gerador(), nullptr);

  GERADOR solto("SOLTO", 1, 1);
  InfoGerador t(&solto);
  EXPECT_EQ(t.Ponto1(), nullptr);
  EXPECT_EQ(t.Transformador(), nullptr);

  Cadeia c;
  GERADOR *g = c.Gerador(1);
  InfoGerador u(g);
  EXPECT_EQ(Id(u.Ponto1()), 1);
  EXPECT_EQ(u.Ponto2(), nullptr) << "no branch at the terminal node";

  // A switch beside the generator, added later: the series device moves from the first branch
  // to the second and the switch fills point 2.
  c.Tr("TR", 1, 3);
  u.Atualiza();
  EXPECT_EQ(Nome(u.Transformador()), "TR");
  EXPECT_EQ(Id(u.Ponto3()), 3);
  EXPECT_EQ(u.DisjuntorAT(), nullptr) << "point 3 has no other branch";
  Cadeia d;
  d.Dj("DJ1", 1, 2);
  d.Tr("TR", 2, 3);
  u.SetGerador(d.Gerador(1));
  EXPECT_EQ(Nome(u.DisjuntorBT()), "DJ1");
  EXPECT_EQ(Id(u.Ponto2()), 2);
  EXPECT_EQ(Id(u.Ponto3()), 3);
}

} // namespace
