// The island report on a case built through the engine with three islands: the first holds three
// buses (one without bus-bar section), generation, a load and two meters; the second is made
// inactive; the third is a lone bus bar. Then both windows opened from the main window on the
// example case.
#include "Nucleo/Servicos.h"
#include "Nucleo/Uempresas.h"
#include "Nucleo/Uvilha.h"
#include "janela_fix.h"
#include "rede.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/nvilha.h"
#include "see/state/state.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Failures show the texts.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Ilhas : ::testing::Test
{
  RedeAtual r;
  BARMTO *b11, *b21, *b31;
  GERADOR *g1;

  Ilhas()
  {
    SUBEST *s1 = r.subest(r.raiz(), 1, "S1"), *s2 = r.subest(r.raiz(), 2, "S2"),
           *s3 = r.subest(r.raiz(), 3, "S3");
    b11 = r.barra(s1, 11);
    r.barra(s1, 12);
    // The node has no bus bar of its own. T2 ties it to bus 12, which brings it into the first
    // island as a third bus.
    const int solto = s1->newno();
    s1->addserie(new TRANSF("T1", 0, 13.8, 13.8, 1), 11, 12);
    s1->addserie(new TRANSF("T2", 0, 13.8, 13.8, 1), 12, solto);
    g1 = static_cast<GERADOR *>(s1->addshunt(new GERADOR("G1", 0, 1), 11));
    auto *g2 = s1->addshunt(new GERADOR("G2", 0, 1), 11);
    // G3 is given no power below. It raises the generator count of its bus but adds nothing to the
    // island's totals.
    s1->addshunt(new GERADOR("G3", 0, 1), solto);
    auto *carga = s1->addshunt(new CARGA("C1", 0, 1), 12);
    s1->addmedidorno(new VOLT("V12", 1, 0), 12);
    auto *mw = static_cast<MW *>(s1->addmedidordevice(new MW("P1"), g1, 1));
    // Only P1 is set to record, so the two meters differ in the recording column: "Sim" for P1,
    // "Não" for V12.
    mw->setregistro(1);
    r.see->addempresa(new EMPRESA(1, "Alfa"))->adddevice(b11);
    b21 = r.barra(s2, 21);
    b31 = r.barra(s3, 31);

    r.see->montatopologia(1);
    // Islands exist only once the topology is built, so the flag has to be cleared after that
    // call.
    r.see->ilha(2)->ativa = 0;
    // Generation is stored negative and load positive. The two generators sum to -1.5 and -0.4,
    // which the window shows as 150.00 MW and 40.00 MVAr.
    g1->state()->setpotencia(pot(-1.0, -0.3), -1);
    g2->state()->setpotencia(pot(-0.5, -0.1), -1);
    carga->state()->setpotencia(pot(0.8, 0.2), -1);

    // The sort settings are static and outlive each window, so a test would inherit the previous
    // one's clicks. With -1 no column matches, and the first click on any column sorts ascending.
    TwVILHA::ColunaBarras = TwVILHA::ColunaMedidores = -1;
    TwVILHA::DescendenteBarras = TwVILHA::DescendenteMedidores = false;
  }

  // One "text/image" string per row, so a single comparison checks order, caption and icon, as in
  // "Ilha Elétrica # 2/0" for the inactive island.
  static QStringList Nos(const TwVILHA &w)
  {
    QStringList l;
    const QAbstractItemModel *m = w.TreeIlha->model();
    for (int i = 0; i < m->rowCount(); ++i)
      l << m->index(i, 0).data().toString() + "/" + m->index(i, 0).data(PapelImagem).toString();
    return l;
  }
  static void Seleciona(TwVILHA &w, const ILHA *ilha)
  {
    const QAbstractItemModel *m = w.TreeIlha->model();
    // Rows are matched by the island pointer they carry, not by position, because active islands
    // are listed ahead of inactive ones. If none matches, the failure is recorded and the
    // selection stays as it was.
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->index(i, 0).data(Qt::UserRole).value<void *>() == ilha)
        return w.TreeIlha->setCurrentIndex(m->index(i, 0));
    ADD_FAILURE() << "island not in the tree";
  }
  static QStringList Coluna(const QTableView *v, int c)
  {
    QStringList l;
    // Reads through the view's model, so the texts come in the order the rows currently have.
    for (int i = 0; i < v->model()->rowCount(); ++i)
      l << v->model()->index(i, c).data().toString();
    return l;
  }
  static QStringList Linha(const QTableView *v, int i)
  {
    QStringList l;
    for (int c = 0; c < v->model()->columnCount(); ++c)
      l << v->model()->index(i, c).data().toString();
    return l;
  }
};

} // namespace

TEST_F(Ilhas, AtivasPrimeiroEInativasSoMarcadas)
{
  TwVILHA w(nullptr);
  w.show();
  // Island 3 precedes island 2 because activity ranks before number. It has no generation and
  // still gets image 1, so the icon here tells activity only.
  EXPECT_EQ(Nos(w), QStringList({"Ilha Elétrica # 1/1", "Ilha Elétrica # 3/1", "Ilha Elétrica # 2/0"}));
  EXPECT_EQ(w.TreeIlha->currentIndex().row(), 0);
  w.chkIlhaInativas->setChecked(false);
  EXPECT_EQ(Nos(w), QStringList({"Ilha Elétrica # 1/1", "Ilha Elétrica # 3/1"}));
  EXPECT_EQ(w.TreeIlha->currentIndex().row(), 0);

  roteiro().EsperaAjuda(78);
  w.btnAjuda->click();
}

TEST_F(Ilhas, TotaisBarrasEMedidores)
{
  // Checks the engine's own total first, so a wrong figure in the window can be told from a wrong
  // network.
  ASSERT_NEAR(b11->barra()->ilha()->geracao().real(), -1.5, 1e-12);
  TwVILHA w(nullptr);
  w.show();
  Seleciona(w, b11->barra()->ilha());
  EXPECT_EQ(w.EditGerMW->text(), "150.00");
  EXPECT_EQ(w.EditGerMVAR->text(), "40.00");
  EXPECT_EQ(w.EditCarMW->text(), "80.00");
  EXPECT_EQ(w.EditCarMVAR->text(), "20.00");
  EXPECT_TRUE(w.EditGerMW->isReadOnly());

  // Number, name, substation, nodes, generators, loads, capacitors and reactors, transformers,
  // lines, company; the bus of a plain node has no bus-bar section: its own number and name, no
  // company.
  ASSERT_EQ(w.lsvBarras->model()->rowCount(), 3);
  QStringList linhas;
  for (int i = 0; i < 3; ++i)
    linhas << Linha(w.lsvBarras, i).join('|');
  // Sorting makes the comparison independent of the island's bus order. "1|Barra Virtual" ends up
  // last because '|' sorts after the digits that follow the 1 in "11" and "12".
  linhas.sort();
  EXPECT_EQ(linhas, QStringList({"11|B11|S1|1|2|0|0|1|0|Alfa", "12|B12|S1|1|0|1|0|2|0|",
                                 "1|Barra Virtual|S1|1|1|0|0|1|0|"}));
  EXPECT_EQ(w.lsvBarras->model()->headerData(4, Qt::Horizontal).toString(), "Geradores");
  // The role may also hold a vertical flag, so only the right-alignment bit is compared.
  EXPECT_EQ(w.lsvBarras->model()->index(0, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight,
            Qt::AlignRight);

  // Generators ascending, then descending; then names ascending.
  auto *cabecalho = w.lsvBarras->horizontalHeader();
  // Emitting the header's signal stands in for a mouse click on the column.
  cabecalho->sectionClicked(4);
  EXPECT_EQ(Coluna(w.lsvBarras, 4), QStringList({"0", "1", "2"}));
  // A second click on the same column reverses the order, while a click on another column starts
  // ascending again.
  cabecalho->sectionClicked(4);
  EXPECT_EQ(Coluna(w.lsvBarras, 4), QStringList({"2", "1", "0"}));
  EXPECT_TRUE(TwVILHA::DescendenteBarras);
  cabecalho->sectionClicked(1);
  EXPECT_EQ(Coluna(w.lsvBarras, 1), QStringList({"B11", "B12", "Barra Virtual"}));
  EXPECT_FALSE(TwVILHA::DescendenteBarras);

  // Type, name, error, recording, measured point: a node's id or a device's name.
  auto *medidores = w.lsvMedidores->horizontalHeader();
  medidores->sectionClicked(0);
  ASSERT_EQ(w.lsvMedidores->model()->rowCount(), 2);
  EXPECT_EQ(Linha(w.lsvMedidores, 0), QStringList({"MW", "P1", "1.0%", "Sim", "G1"}));
  EXPECT_EQ(Linha(w.lsvMedidores, 1), QStringList({"VOLT", "V12", "0.5%", "Não", "12"}));
  medidores->sectionClicked(2);
  EXPECT_EQ(Coluna(w.lsvMedidores, 2), QStringList({"0.5%", "1.0%"}));
  medidores->sectionClicked(3);
  EXPECT_EQ(Coluna(w.lsvMedidores, 3), QStringList({"Não", "Sim"}));

  // Another island: its own order, no meters; the sort settings stay for the next click.
  Seleciona(w, b31->barra()->ilha());
  // The list is refilled in the island's own order, although the static setting still names column
  // 1 afterwards.
  EXPECT_EQ(Coluna(w.lsvBarras, 0), QStringList({"31"}));
  EXPECT_EQ(w.lsvMedidores->model()->rowCount(), 0);
  // An island without generation shows a zero total. The field is blank only when there is no
  // island to select.
  EXPECT_EQ(w.EditGerMW->text(), "0.00");
  EXPECT_EQ(TwVILHA::ColunaBarras, 1);
}

TEST_F(Ilhas, OrdemValeParaAProximaJanela)
{
  {
    TwVILHA w(nullptr);
    w.show();
    Seleciona(w, b11->barra()->ilha());
    w.lsvBarras->horizontalHeader()->sectionClicked(4);
  }
  TwVILHA w(nullptr);
  w.show();
  Seleciona(w, b11->barra()->ilha());
  EXPECT_EQ(Coluna(w.lsvBarras, 0).first(), "11");  // the island's order until a click
  // This is the new window's first click but the second in a row on column 4, so it sorts
  // descending.
  w.lsvBarras->horizontalHeader()->sectionClicked(4);
  EXPECT_EQ(Coluna(w.lsvBarras, 4), QStringList({"2", "1", "0"}));
}

TEST(IlhasSemRede, ArvoreVazia)
{
  RedeAtual r;
  TwVILHA w(nullptr);
  w.show();
  EXPECT_EQ(w.TreeIlha->model()->rowCount(), 0);
  EXPECT_EQ(w.lsvBarras->model()->rowCount(), 0);
  EXPECT_EQ(w.EditGerMW->text(), "");
}

// Both windows through the main window's actions, on the example case.
class JanelasDoCaso : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    // The base fixture is set up before the main window is created and the case is opened.
    JanelaPrincipal::SetUp();
    janela_ = std::make_unique<TwINTERF>();
    janela_->show();
    ASSERT_TRUE(janela_->AbrirCaso(QString(VZ_SOURCE_DIR) + "/examples/duas-areas.fdx"));
  }
};

TEST_F(JanelasDoCaso, EmpresasEIlhas)
{
  ASSERT_TRUE(janela_->actSystemOwners->isVisible());
  ASSERT_TRUE(janela_->actReportIslands->isVisible());
  // The checks sit inside the callback and would be skipped silently if no window opened. The flag
  // makes that a failure.
  bool aberta = false;
  // The callback is registered before the action is triggered, because a modal window holds
  // trigger() until it closes. For the same reason each callback ends by closing its window.
  NoProximoModal([&](QWidget *w) {
    aberta = true;
    EXPECT_EQ(w->objectName(), "wEMPRESAS");
    auto *lista = w->findChild<QTreeWidget *>("ListViewEmpresas");
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->topLevelItemCount(), SistemaAtual->maxempresa());
    EXPECT_EQ(janela_->tvwSee->currentItem(), janela_->tvwSee->topLevelItem(0));
    w->findChild<QPushButton *>("ButtonFechar")->click();
  });
  janela_->actSystemOwners->trigger();
  EXPECT_TRUE(aberta);

  aberta = false;
  NoProximoModal([&](QWidget *w) {
    aberta = true;
    auto *ilhas = qobject_cast<TwVILHA *>(w);
    ASSERT_NE(ilhas, nullptr);
    // The topology is already built when the report is up, so its tree can be compared with the
    // engine's island count.
    EXPECT_EQ(SistemaAtual->topologia(), 1);
    EXPECT_EQ(ilhas->TreeIlha->model()->rowCount(), SistemaAtual->maxilha());
    // Nothing has been selected by the test, so these rows come from the island the window picks
    // on opening.
    EXPECT_GT(ilhas->lsvBarras->model()->rowCount(), 0);
    SalvaFoto(w, "wVILHA");
    // Switches to the second page so that the next picture shows the meters.
    ilhas->PageListas->setCurrentIndex(1);
    SalvaFoto(w, "wVILHA-medidores");
    w->close();
  });
  janela_->actReportIslands->trigger();
  EXPECT_TRUE(aberta);
}
