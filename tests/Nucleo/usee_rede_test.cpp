// The network queries the windows use: lines, generators, the relays of a device and the meter
// tree of the islands, on small networks built through the engine.
#include "Nucleo/Servicos.h"
#include "Nucleo/Usee.h"
#include "io/ioxml/iomodel.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "tests/Nucleo/rede.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// Root area with substations A1 and A2, its sub-area S with B1; lines A1-A2 (root), A2-B1 (root)
// and B1-A1 (owned by S).
struct Linhas : RedeAtual
{
  // Members initialise in declaration order, so s must stay above b1, whose initialiser already
  // adds a substation to it.
  AREA *s = raiz()->addarea(new AREA(2, "S"));
  SUBEST *a1 = subest(raiz(), 1, "A1");
  SUBEST *a2 = subest(raiz(), 2, "A2");
  SUBEST *b1 = subest(s, 3, "B1");
  LT *l12, *l2b, *lb1;

  Linhas()
  {
    // Each line end below names node 1 of its substation, so these bus bars have to exist before
    // the lines are added.
    for (SUBEST *x : {a1, a2, b1})
      barra(x, 1);
    l12 = raiz()->addlt(new LT("L12", 1, 1), a1, 1, a2, 1);
    l2b = raiz()->addlt(new LT("L2B", 1, 1), a2, 1, b1, 1);
    lb1 = s->addlt(new LT("LB1", 1, 1), b1, 1, a1, 1);
  }
};

TEST(UseeRede, SemSubestacoesNemLinhas)
{
  RedeAtual r;
  // These queries take no network argument. They work on the global SistemaAtual, which is why the
  // test can clear it further down.
  EXPECT_TRUE(Geradores().empty());
  EXPECT_TRUE(LinhasTransmissao().empty());
  SUBEST *se = r.subest(r.raiz(), 1, "SE");
  r.barra(se, 1);
  EXPECT_TRUE(LinhasDoDispositivo(se).empty());
  EXPECT_TRUE(LinhasDoDispositivo(nullptr).empty());
  EXPECT_TRUE(RelesDoDispositivo(nullptr).empty());
  // With no current network at all the query still answers with an empty list.
  SistemaAtual = nullptr;
  EXPECT_TRUE(LinhasTransmissao().empty());
}

TEST(UseeRede, LinhasUmaVezAreaAntesDasSubAreas)
{
  Linhas r;
  EXPECT_EQ(LinhasTransmissao(), (std::vector<LT *>{r.l12, r.l2b, r.lb1}));
  // Lines already held are not added again, and keep their place.
  std::vector<LT *> v{r.lb1};
  // A walk from the root would reach LB1 last. It keeps first place because the vector already
  // holds it, and only L12 and L2B are appended.
  LinhasDaArea(r.raiz(), v);
  EXPECT_EQ(v, (std::vector<LT *>{r.lb1, r.l12, r.l2b}));
  // Either end counts: A1 is the first end of L12 and the second end of LB1, which is found
  // although the sub-area owns it.
  EXPECT_EQ(LinhasDoDispositivo(r.a1), (std::vector<LT *>{r.l12, r.lb1}));
  EXPECT_EQ(LinhasDoDispositivo(r.b1), (std::vector<LT *>{r.l2b, r.lb1}));
}

TEST(UseeRede, GeradoresPeloTipo)
{
  Linhas r;
  SHUNT *g1 = r.a1->addshunt(new GERADOR("G1", 0, 1), 1);
  r.a1->addshunt(new CARGA("C1", 0, 1), 1);
  SHUNT *g2 = r.b1->addshunt(new GERADOR("G2", 0, 1), 1);
  // The load shares G1's node but is left out, and A1 in the root area comes before B1 in the
  // sub-area.
  EXPECT_EQ(Geradores(), (std::vector<SHUNT *>{g1, g2}));
}

class Reles : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml"), 0);
  }
};

TEST_F(Reles, PelaEntradaPeloDisjuntorOuPeloNo)
{
  Linhas r;
  r.barra(r.a1, 2);
  // Nodes 1 and 2 are taken by then, so the new one gets the number 3 that the breaker names
  // literally. Another node added before this line would shift it.
  r.a1->newno();  // a plain node 3 for the breaker's far end
  SHUNT *g = r.a1->addshunt(new GERADOR("G", 0, 1), 2);
  SERIE *tr = r.a1->addserie(new TRANSF("TR", 0, 13.8, 138.0, 1), 1, 2);
  auto *dj = static_cast<LOGICO *>(r.a1->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 3));
  // A voltage relay at the generator's node; an overcurrent relay reading the line and tripping
  // the breaker.
  RELE *v = r.a1->addrele(new RL59("59"), nullptr);
  ASSERT_NE(r.a1->ligareleno(v, 2, 1), nullptr);
  // The breaker is tied to the relay here, the line only through the input linked next.
  RELE *i = r.a1->addrele(new RL51("51"), dj);
  ASSERT_NE(r.a1->ligareledevice(i, r.l12, 1, 1), nullptr);

  EXPECT_EQ(RelesDoDispositivo(g), (std::vector<RELE *>{v}));
  EXPECT_EQ(RelesDoDispositivo(tr), (std::vector<RELE *>{v})) << "the node at its second end";
  // Neither node of the breaker carries a relay input, so this match can only come from the relay
  // that trips it.
  EXPECT_EQ(RelesDoDispositivo(dj), (std::vector<RELE *>{i}));
  EXPECT_EQ(RelesDoDispositivo(r.a1->buscabarmto(2)), (std::vector<RELE *>{v}));
  // L12 ends at this node, yet a relay reading the line does not count as a relay of the node.
  EXPECT_TRUE(RelesDoDispositivo(r.a1->buscabarmto(1)).empty());
  EXPECT_TRUE(RelesDoDispositivo(r.l12).empty()) << "a line lies in its area, not in a substation";
}

// Three substations apart, three islands; the second has no meter.
struct Ilhas : RedeAtual
{
  SUBEST *s[3];
  Ilhas()
  {
    for (int k = 0; k < 3; ++k) {
      s[k] = subest(raiz(), k + 1, ("S" + std::to_string(k + 1)).c_str());
      barra(s[k], 1);
    }
    SHUNT *g = s[2]->addshunt(new GERADOR("G", 0, 1), 1);
    s[0]->addmedidorno(new VOLT("V-mod", 1, 0), 1);
    s[0]->addmedidorno(new VOLT("V-ang", 1, 1), 1);
    s[0]->addmedidorno(new FREQ("F", 'B'), 1);
    // Added in reverse alphabetical order so that the tree's sorting shows. The last VOLT argument
    // decides the heading: 0 goes under "Tensão [Modulo]", 1 under "Tensão [Angulo]".
    s[2]->addmedidorno(new VOLT("B-mod", 1, 0), 1);
    s[2]->addmedidorno(new VOLT("A-mod", 1, 0), 1);
    s[2]->addmedidordevice(new EXPORT("X", "sinal"), g, 1);
    see->montatopologia(1);
  }
};

QStringList Textos(QTreeWidgetItem *pai)
{
  QStringList r;
  for (int i = 0; i < pai->childCount(); ++i)
    r << pai->child(i)->text(0);
  return r;
}

TEST(UseeRede, ArvoreDasIlhas)
{
  Ilhas r;
  ASSERT_EQ(r.see->maxilha(), 3);
  // Pins S2 to island 2, so the gap in the tree's numbering is the island without meters.
  ASSERT_EQ(r.s[1]->barra(1)->ilha(), r.see->ilha(2));
  QTreeWidget arvore;
  // A leftover item: the count of 2 below holds only if the tree is emptied before it is filled.
  arvore.addTopLevelItem(new QTreeWidgetItem(QStringList{"antigo"}));
  ArvoreSistemaIlhas(&arvore);

  ASSERT_EQ(arvore.topLevelItemCount(), 2);
  QTreeWidgetItem *i1 = arvore.topLevelItem(0), *i3 = arvore.topLevelItem(1);
  EXPECT_EQ(i1->text(0), "Ilha Elétrica # 1");
  EXPECT_EQ(i3->text(0), "Ilha Elétrica # 3");
  EXPECT_EQ(i1->data(0, PapelImagem).toInt(), 0);
  EXPECT_EQ(i3->data(0, PapelImagem).toInt(), 1) << "the island with a generator";
  EXPECT_TRUE(i1->isExpanded());
  // Headings are sorted by text: the frequency meter was added last and still comes first.
  EXPECT_EQ(Textos(i1), QStringList({"Frequência", "Tensão [Angulo]", "Tensão [Modulo]"}));
  EXPECT_EQ(Textos(i3), QStringList({"Sinal [sinal]", "Tensão [Modulo]"}));
  QTreeWidgetItem *tensoes = i3->child(1);
  EXPECT_EQ(Textos(tensoes), QStringList({"[S3] A-mod", "[S3] B-mod"}));
  EXPECT_EQ(ObjetoItem<DEVICE>(tensoes->child(0)), r.s[2]->buscamedidor("A-mod"));
  EXPECT_EQ(tensoes->child(0)->data(0, PapelImagem).toInt(), 2);
  EXPECT_EQ(tensoes->data(0, PapelImagem).toInt(), 2);
}

TEST(UseeRede, ArvoreDasIlhasSemMedidores)
{
  RedeAtual r;
  r.barra(r.subest(r.raiz(), 1, "S"), 1);
  // One island exists after this, so the empty tree comes from the lack of meters, not from a lack
  // of islands.
  r.see->montatopologia(1);
  QTreeWidget arvore;
  ArvoreSistemaIlhas(&arvore);
  EXPECT_EQ(arvore.topLevelItemCount(), 0);
}

} // namespace
