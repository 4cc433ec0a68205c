// The area panel on a case built through the engine: the substation rows with their counts and
// the total row, the line rows with their ends and declared couplings, sorting, the status texts,
// the search names of the count columns, renaming and emptying.
#include "../rede.h"
#include "impressao.h"
#include "Nucleo/Manutencao/Uarea.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uprocuralistview.h"
#include "io/ioxml/iomodel.h"
#include "roteiro.h"
#include "see/devcmut.h"
#include "see/devcpmd.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The substation column texts of a row, as the list shows them: name, number, twelve counts.
QString Texto(const QAbstractItemModel *m, int linha)
{
  QStringList c;
  // Starts at 1 because the panel hides column 0. "S10|10|1|2|..." thus reads name S10, number 10,
  // one line, two points.
  for (int k = 1; k < m->columnCount(); ++k)
    c << m->index(linha, k).data().toString();
  return c.join('|');
}

// One column from top to bottom in the order shown, total row included, which is how the tests
// read the result of a sort.
QStringList Coluna(const QAbstractItemModel *m, int coluna)
{
  QStringList r;
  for (int l = 0; l < m->rowCount(); ++l)
    r << m->index(l, coluna).data().toString();
  return r;
}

// The network is built without a main window. Its substations sit at three nested levels, S10 in
// the root, s2 in "Norte" and S3 in "Norte 1", so showing one area or another changes which rows
// and sums appear.
class PainelArea : public testing::Test
{
protected:
  // The fixture constructor asks newmodel for models by name, so the library has to be open before
  // the first fixture is built. It stays open for the whole suite.
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }

  PainelArea()
  {
    rede.raiz()->setname("Raiz");
    for (SUBEST *s : {s10, s2, s3}) {
      rede.barra(s, 1, 3);
      rede.barra(s, 2, 3);
    }
    s2->addshunt(new GERADOR("G", 1, 1), 1);
    s2->addshunt(new CARGA("C", 1, 1), 1);
    s2->addshunt(new CAPACTR("K", 1, 1), 1);
    s2->addshunt(new REATOR("R", 1, 1), 2);
    s2->addshunt(new DISP_SHT("D", 1, 1), 2);
    s2->addserie(new TRANSF("T", 1, 1.0, 1.0, 1), 1, 2);
    s2->addserie(new OLTC("O", 1, 1.0, 1.0, 1), 1, 2);
    s2->addserie(new DISP_SER("S", 1, 1), 1, 2);
    // The two switches bring in points 3 and 4, which have no bus bar. That is why s2 counts 4
    // points and the others 2.
    s2->addlogico(new DISJNT("DJ", 1, 1, 1), 2, 3);
    s2->addlogico(new SECCND("SC", 1, 1, 1), 3, 4);
    s2->addmedidorno(new VOLT("V", 1, 0), 1);
    RELE *r = s2->addrele(new RL27("R27"), nullptr);
    s2->ligareleno(r, 1, 1);
    s3->addshunt(new CARGA("C3", 1, 1), 1);

    // The first argument is the area that holds the line, which need not be the area of either
    // end: L1 is in the root, L2 in "Norte", L3 and L4 in "Norte 1".
    l1 = Linha(rede.raiz(), "L1", s10, s2);
    LT *l2 = Linha(norte, "L2", s2, s3);
    LT *l3 = Linha(norte1, "L3", s3, s2);
    LT *l4 = Linha(norte1, "L4", s3, s2);
    Mutua("M12", 1, l1, l2);
    Mutua("M13", 1, l1, l3);
    // The 0 marks a coupling that is not declared by the user. L1 is in three couplings but shows
    // 2, and L4, which is only in this one, shows 0.
    Mutua("MF", 0, l1, l4);
  }

  LT *Linha(AREA *a, const char *nome, SUBEST *de, SUBEST *para)
  {
    LT *l = a->addlt(new LT(nome, 0, 3), de, 1, para, 2);
    // The model lives only until the helper returns; guardamodelo gets the pointer on loan.
    std::unique_ptr<MODEL> m(newmodel("LT3ph#pi:seq"));
    guardamodelo(l, m.get(), "LFLOW", 1);
    return l;
  }
  void Mutua(const char *nome, int usuario, LT *a, LT *b)
  {
    auto *m = new MUTUA(nome, usuario);
    std::unique_ptr<MODEL> modelo(newmodel("MUTUA3ph#pi:seq"));
    guardamodelo(m, modelo.get(), "LFLOW", 1);
    EXPECT_TRUE(m->setLT01(a));
    EXPECT_TRUE(m->setLT02(b));
  }
  void Mostra(AREA *a)
  {
    // MostraArea takes no argument and reads AreaExibida, so the field must be set before the
    // call.
    painel.AreaExibida = a;
    painel.MostraArea();
  }
  const QAbstractItemModel *Subs() const { return painel.ListViewSubs->model(); }
  const QAbstractItemModel *Linhas() const { return painel.ListViewLinhas->model(); }

  // Members are built in this order: the network first, then its areas, then the substations
  // inside them. The panel comes last and so is destroyed first, while the areas it points to
  // still exist.
  RedeAtual rede;
  AREA *norte = rede.raiz()->addarea(new AREA(4, "Norte"));
  AREA *norte1 = norte->addarea(new AREA(5, "Norte 1"));
  AREA *vazia = rede.raiz()->addarea(new AREA(6, "Vazia"));
  SUBEST *s10 = rede.subest(rede.raiz(), 10, "S10");
  SUBEST *s2 = rede.subest(norte, 2, "s2");
  SUBEST *s3 = rede.subest(norte1, 3, "S3");
  LT *l1 = nullptr;
  TwAREA painel{nullptr};
};

} // namespace

TEST_F(PainelArea, SubestacoesETotal)
{
  Mostra(rede.raiz());
  EXPECT_EQ(painel.EditNoID->text(), "0");
  ASSERT_EQ(Subs()->rowCount(), 4);
  EXPECT_EQ(Texto(Subs(), 0), "S10|10|1|2|0|0|0|0|0|0|0|0|0|0");
  // After the 4 lines and 4 points, the last ten cells add up to 12, the number of devices, meters
  // and relays put into s2. Two of the columns take in two kinds each.
  EXPECT_EQ(Texto(Subs(), 1), "s2|2|4|4|1|1|2|1|1|1|1|2|1|1");
  EXPECT_EQ(Texto(Subs(), 2), "S3|3|3|2|0|1|0|0|0|0|0|0|0|0");
  // A line counts at both of its ends, so 4 lines give 1 + 4 + 3 = 8 in the total.
  EXPECT_EQ(Texto(Subs(), 3), "TOTAL||8|8|1|2|2|1|1|1|1|2|1|1");
  EXPECT_EQ(painel.StatusBarSubs->currentMessage(), "3 Subestações");
  EXPECT_EQ(painel.StatusBarLinhas->currentMessage(), "4 Linhas de Transmissão");
  EXPECT_TRUE(painel.ListViewSubs->isColumnHidden(0));

  Mostra(norte);
  EXPECT_EQ(painel.EditNomeID->text(), "Norte");
  // An area lists the substations of its subareas too, here S3 from "Norte 1".
  EXPECT_EQ(Coluna(Subs(), 1), QStringList({"s2", "S3", "SUBTOTAL"}));
  EXPECT_EQ(Texto(Subs(), 2), "SUBTOTAL||7|6|1|2|2|1|1|1|1|2|1|1");
  EXPECT_EQ(painel.StatusBarSubs->currentMessage(), "2 Subestações");

  Mostra(norte1);
  EXPECT_EQ(painel.StatusBarSubs->currentMessage(), "1 Subestação");
  EXPECT_EQ(painel.StatusBarLinhas->currentMessage(), "2 Linhas de Transmissão");
  Mostra(vazia);
  // An area without substations still has its closing row; only LimpaListas below removes that as
  // well.
  EXPECT_EQ(Coluna(Subs(), 1), QStringList({"SUBTOTAL"}));
  EXPECT_EQ(painel.StatusBarSubs->currentMessage(), "Nenhuma Subestação");
  EXPECT_EQ(painel.StatusBarLinhas->currentMessage(), "Nenhuma Linha de Transmissão");

  painel.LimpaListas();
  EXPECT_EQ(Subs()->rowCount(), 0);
  EXPECT_EQ(Linhas()->rowCount(), 0);
}

TEST_F(PainelArea, LinhasEMutuasDeclaradas)
{
  Mostra(rede.raiz());
  ASSERT_EQ(Linhas()->rowCount(), 4);
  QStringList linhas;
  for (int l = 0; l < 4; ++l)
    linhas << Texto(Linhas(), l);
  // After the name come area, substation and point of each end, then the declared couplings. The
  // areas are those of the end substations, so L1, held by the root, shows "Norte" at its second
  // end.
  EXPECT_EQ(linhas, QStringList({"L1|Raiz|S10|1|Norte|s2|2|2", "L2|Norte|s2|1|Norte 1|S3|2|1",
                                 "L3|Norte 1|S3|1|Norte|s2|2|1", "L4|Norte 1|S3|1|Norte|s2|2|0"}));

  // A line end outside any substation shows empty cells.
  s10->desconectalt(l1);
  l1->desconecta();
  // Only terminal 2 is connected again. L1 stays in the root's list with its first end blank, and
  // its couplings still count 2.
  l1->conectaterm(s2->buscano(2), 2);
  Mostra(rede.raiz());
  EXPECT_EQ(Texto(Linhas(), 0), "L1||||Norte|s2|2|2");
}

TEST_F(PainelArea, OrdenacaoPorColuna)
{
  Mostra(rede.raiz());
  QHeaderView *h = painel.ListViewSubs->horizontalHeader();
  emit h->sectionClicked(2);
  // Numbers sort by value, 2, 3, 10, and the empty number of the total row comes before them all.
  EXPECT_EQ(Coluna(Subs(), 1), QStringList({"TOTAL", "s2", "S3", "S10"}));
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), 2);
  EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);
  // A second click on the same column turns the order round; a click on another column starts
  // again from ascending.
  emit h->sectionClicked(2);
  EXPECT_EQ(Coluna(Subs(), 1), QStringList({"S10", "S3", "s2", "TOTAL"}));
  EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
  emit h->sectionClicked(1);
  // Case is ignored, or "s2" would not fall between "S10" and "S3".
  EXPECT_EQ(Coluna(Subs(), 1), QStringList({"S10", "s2", "S3", "TOTAL"}));
  // A count column: no arrow; numbers by value.
  emit h->sectionClicked(3);
  EXPECT_FALSE(h->isSortIndicatorShown());
  EXPECT_EQ(Coluna(Subs(), 3), QStringList({"1", "3", "4", "8"}));

  // A new show keeps the sort state but lists in the area's order.
  Mostra(rede.raiz());
  EXPECT_EQ(Coluna(Subs(), 1), QStringList({"S10", "s2", "S3", "TOTAL"}));
  emit h->sectionClicked(3);
  // Descending on the first click after the new show: the column and its last direction were kept,
  // so this counts as a second click.
  EXPECT_EQ(Coluna(Subs(), 3), QStringList({"8", "4", "3", "1"}));

  QHeaderView *hl = painel.ListViewLinhas->horizontalHeader();
  emit hl->sectionClicked(8);
  // The coupling counts are 0, 1, 1, 2, and the tied L2 and L3 stay in listing order.
  EXPECT_EQ(Coluna(Linhas(), 1), QStringList({"L4", "L2", "L3", "L1"}));
}

TEST_F(PainelArea, ComparaTextos)
{
  // Two numbers compare by value, so 2 comes before 10 and 10 equals 10.0. If either side is not a
  // number both compare as text without regard to case, which puts "9" after "10x". Descending
  // turns the sign round.
  struct Caso
  {
    const char *a, *b;
    bool ascendente;
    int r;
  } casos[] = {{"2", "10", true, -1}, {"2", "10", false, 1}, {"10", "10.0", true, 0}, {"b", "A", true, 1},
               {"abc", "ABC", true, 0}, {"10", "a", true, -1}, {"9", "10x", true, 1}, {"", "", true, 0}};
  for (const Caso &c : casos)
    EXPECT_EQ(TwAREA::ComparaTextos(c.a, c.b, c.ascendente), c.r) << c.a << " " << c.b;
}

TEST_F(PainelArea, LocalizarComOsNomesDasContagens)
{
  Mostra(rede.raiz());
  QStringList colunas;
  // The handler runs inside trigger(), so the captured list is already filled when the lines after
  // it read it.
  NoProximoModal([&](QWidget *w) {
    auto *dlg = static_cast<TwPROCURALISTVIEW *>(w);
    for (int i = 0; i < dlg->cmbColuna->count(); ++i)
      colunas << dlg->cmbColuna->itemText(i);
    dlg->edtLocalizar->setText("S3");
    dlg->BitBtnLocaliza->click();
    dlg->ButtonCancelar->click();
  });
  painel.LocalizarSubs->trigger();
  // "Todas" plus the 14 visible columns: name, number and twelve counts.
  ASSERT_EQ(colunas.size(), 15);
  EXPECT_EQ(colunas.mid(0, 4), QStringList({"Todas", "Nome", "Num.", "Linhas"}));
  EXPECT_EQ(colunas.last(), "Relés");
  // The row found stays current after the search dialog is closed with Cancel.
  EXPECT_EQ(painel.ListViewSubs->currentIndex().row(), 2);
  // The count columns have no header text in the list, so the names offered by the search must
  // come from elsewhere.
  EXPECT_EQ(Subs()->headerData(3, Qt::Horizontal).toString(), "");

  roteiro().EsperaAjuda(5);
  painel.sad1->trigger();
}

TEST_F(PainelArea, RenomearArea)
{
  QTreeWidget arvore;
  PreencheArvoreSistema(&arvore);
  // The fixture's panel has no tree, so renaming needs a second one. The tree is filled first and,
  // being declared earlier, outlives the panel.
  TwAREA comArvore(&arvore);
  comArvore.AreaExibida = norte;
  comArvore.MostraArea();
  // Raised only after the area is shown, so that the typing is what brings the flag down.
  CasoGravado = true;
  QTest::keyClicks(comArvore.EditNomeID, " X");
  EXPECT_STREQ(norte->name(), "Norte X");
  EXPECT_EQ(NoArvore(&arvore, norte)->text(0), "Norte X");
  EXPECT_FALSE(CasoGravado);
}
