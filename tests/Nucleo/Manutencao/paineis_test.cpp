// The area and substation panels in the main window on the example case: docking as tree nodes
// are selected, renaming through the tree, the lists emptied when the case closes, the
// "Subestação" action with the new-substation dialog, and the pictures of the panels and dialogs.
#include "../janela_fix.h"
#include "Nucleo/Manutencao/Uarea.h"
#include "Nucleo/Manutencao/Ubarmto.h"
#include "Nucleo/Manutencao/Ucombosubs.h"
#include "Nucleo/Manutencao/Usubs_nova.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "impressao.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// The fixture opens a real main window on a case and sets the area and substation forms on its
// tree. Each form owns a PanelMain that moves into the window's pnlSeeDetails when a matching node
// is selected, so the tests drive the tree and then look at whose child the panel is.
class PaineisNaJanela : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    // The window opens a copy under pasta_, so nothing a test does to the open file reaches the
    // example in the source tree.
    fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "duas-areas.fdx", pasta_ / "duas-areas.fdx");
    janela_ = std::make_unique<TwINTERF>();
    // Both forms take the window's tree in their constructors, so the window has to exist first.
    area_ = std::make_unique<TwAREA>(janela_->tvwSee);
    subs_ = std::make_unique<TwSUBS>(janela_->tvwSee);
    area_->Instala();
    subs_->Instala();
    TwSUBS_NOVA::Instala();
    janela_->setWindowState(Qt::WindowNoState);
    janela_->resize(870, 560);
    janela_->show();
    // A fatal failure in SetUp makes the test body be skipped, so the tests can count on a window
    // on screen and an open case.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
    ASSERT_TRUE(janela_->AbrirCaso(QString::fromStdString((pasta_ / "duas-areas.fdx").string())));
    // The splitter lays the network panel out again once the events run.
    QCoreApplication::processEvents();
  }
  void TearDown() override
  {
    // The window first: it gives the docked panel back to its form.
    JanelaPrincipal::TearDown();
    subs_.reset();
    area_.reset();
  }

  // Finds a node by its whole text at any depth. The first match wins when texts repeat, and
  // nullptr comes back when there is none.
  QTreeWidgetItem *No(const QString &texto) const
  {
    auto achados = janela_->tvwSee->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
    return achados.isEmpty() ? nullptr : achados[0];
  }
  // Docking is a change of parent, so the parent of the panel alone tells where it is.
  bool Acoplado(QWidget *painel) const { return painel->parentWidget() == janela_->pnlSeeDetails; }
  // Goes through SistemaAtual on each call, so it needs an open case: the pointer is null once the
  // case closes.
  SUBEST *Subestacao(const char *nome) const { return SistemaAtual->area()->buscasubest(nome); }

  std::unique_ptr<TwAREA> area_;
  std::unique_ptr<TwSUBS> subs_;
};

} // namespace

TEST_F(PaineisNaJanela, AcoplamentoPelaArvore)
{
  janela_->tvwSee->setCurrentItem(No("Area Base"));
  EXPECT_TRUE(Acoplado(area_->PanelMain));
  EXPECT_EQ(area_->StatusBarSubs->currentMessage(), "2 Subestações");
  // The total row closes the row list but is not counted in the status text, which says 2.
  EXPECT_EQ(area_->Subestacoes().back().nome, "TOTAL");
  EXPECT_EQ(area_->StatusBarLinhas->currentMessage(), "1 Linha de Transmissão");

  janela_->tvwSee->setCurrentItem(No("CENTRO-138"));
  EXPECT_TRUE(Acoplado(subs_->PanelMain));
  EXPECT_FALSE(Acoplado(area_->PanelMain));
  // A panel that gives up its place has to go back to its own form, not just leave the window.
  EXPECT_EQ(area_->PanelMain->parentWidget(), area_.get());
  EXPECT_EQ(subs_->Subestacao(), Subestacao("CENTRO-138"));
  EXPECT_EQ(subs_->EditNomeID->text(), "CENTRO-138");
  EXPECT_EQ(subs_->Quadro(PgPontos).Grade->Celula(0, 0), "--Barramento--");
  EXPECT_FALSE(CasoGravado);

  // A second substation keeps the panel docked; an area docks the other one again.
  janela_->tvwSee->setCurrentItem(No("USINA-13"));
  EXPECT_TRUE(Acoplado(subs_->PanelMain));
  EXPECT_EQ(subs_->EditNomeID->text(), "USINA-13");
  // No Enter is sent, so the tree item and the network object must follow the text while it is
  // typed.
  QTest::keyClicks(subs_->EditNomeID, " B");
  EXPECT_EQ(janela_->tvwSee->currentItem()->text(0), "USINA-13 B");
  EXPECT_NE(Subestacao("USINA-13 B"), nullptr);

  janela_->tvwSee->setCurrentItem(No("Sul"));
  EXPECT_TRUE(Acoplado(area_->PanelMain));
  // An area below the root closes its list with SUBTOTAL, where "Area Base" has TOTAL.
  EXPECT_EQ(area_->Subestacoes().back().nome, "SUBTOTAL");

  // The answer is queued first because the question comes up inside trigger(), which does not
  // return until it is answered.
  roteiro().EsperaCaixa(Resposta::Nao, "Salvar Estudo?");
  janela_->actFileClose->trigger();
  EXPECT_EQ(SistemaAtual, nullptr);
  // The form outlives the case, so its rows have to be emptied along with it.
  EXPECT_TRUE(area_->Subestacoes().empty());
  EXPECT_FALSE(Acoplado(area_->PanelMain));
}

TEST_F(PaineisNaJanela, ResultadosDaBuscaNaRede)
{
  SUBEST *centro = Subestacao("CENTRO-138");
  GradeTexto *pontos = subs_->Quadro(PgPontos).Grade;
  ASSERT_TRUE(janela_->SelecionarObjeto(centro->buscabarmto(4)));
  EXPECT_TRUE(Acoplado(subs_->PanelMain));
  EXPECT_EQ(subs_->PageSUBS_LTS->currentIndex(), PgPontos);
  // Reads the number at the grid's current line, so the search must have moved to the row of point
  // 4 and not just opened the page.
  EXPECT_EQ(pontos->Celula(pontos->Linha(), 1), "4");
  ASSERT_TRUE(janela_->SelecionarObjeto(centro->rele(1)));
  EXPECT_EQ(subs_->PageSUBS_LTS->currentIndex(), PgProtecao);

  // The relay search left the protection page in front, so going back to the points page is a real
  // change here.
  Paineis.MostraInicio(centro);
  EXPECT_EQ(subs_->PageSUBS_LTS->currentIndex(), PgPontos);
  EXPECT_EQ(pontos->Linha(), 0);

  AREA *sul = SistemaAtual->area()->buscaarea("Sul");
  janela_->SelecionarObjeto(static_cast<const void *>(sul));
  // The lines tab is brought forward by hand to give MostraInicio something to undo.
  area_->PageArea->setCurrentWidget(area_->TabLinhas);
  Paineis.MostraInicio(sul);
  EXPECT_EQ(area_->PageArea->currentWidget(), area_->TabSubs);
  EXPECT_EQ(area_->ListViewSubs->currentIndex().row(), 0);
}

TEST_F(PaineisNaJanela, NovaSubestacao)
{
  // The selected node decides the parent: the substation created below must land in "Norte".
  janela_->tvwSee->setCurrentItem(No("Norte"));
  // The handler is set before the action because the dialog runs inside trigger(). A failed ASSERT
  // in it leaves only the lambda, not the test.
  NoProximoModal([](QWidget *w) {
    auto *d = qobject_cast<TwSUBS_NOVA *>(w);
    ASSERT_NE(d, nullptr);
    d->BitBtnSubestCancelar->click();
  });
  janela_->actSystemSubstation->trigger();
  EXPECT_EQ(Subestacao("Nova Subestação"), nullptr);

  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwSUBS_NOVA *>(w);
    d->EditNome->setText("SE Nova");
    d->chkBarmto->setChecked(true);
    d->radTrifasico->setChecked(true);
    d->BitBtnSubestOK->click();
  });
  janela_->actSystemSubstation->trigger();
  SUBEST *nova = Subestacao("SE Nova");
  ASSERT_NE(nova, nullptr);
  EXPECT_EQ(nova->parent(), SistemaAtual->area()->buscaarea("Norte"));
  // The ticked bus bar is the only point of the new substation. Points count from 1, so it is
  // no(1), and the three-phase choice shows as model 3.
  ASSERT_EQ(nova->grafo()->maxno(), 1);
  EXPECT_EQ(nova->grafo()->no(1)->barmto()->model3ph(), 3);
  EXPECT_TRUE(Acoplado(subs_->PanelMain));
  // The new substation is shown right after OK, with no click on its node.
  EXPECT_EQ(subs_->Subestacao(), nova);
  EXPECT_EQ(subs_->Quadro(PgPontos).Grade->Celula(0, 2), "Novo Barramento Trifásico");
}

// Has no expectations of its own: it brings each panel and dialog into a telling state and saves
// its picture.
TEST_F(PaineisNaJanela, Imagens)
{
  janela_->tvwSee->expandAll();
  janela_->tvwSee->setCurrentItem(No("Area Base"));
  SalvaFoto(janela_.get(), "wINTERF-wAREA");
  area_->PageArea->setCurrentWidget(area_->TabLinhas);
  SalvaFoto(janela_.get(), "wINTERF-wAREA-linhas");

  janela_->tvwSee->setCurrentItem(No("CENTRO-138"));
  SalvaFoto(janela_.get(), "wINTERF-wSUBS");
  subs_->PageSUBS_LTS->setCurrentIndex(PgComunicacao);
  SalvaFoto(janela_.get(), "wINTERF-wSUBS-comunicacao");

  SUBEST *centro = Subestacao("CENTRO-138");
  NO *barra = centro->grafo()->no(1);
  TwBARMTO mono(janela_.get(), 0, barra);
  SalvaFoto(&mono, "TwBARMTO");
  mono.close();
  BARMTO *tri = centro->addbarmto(new BARMTO(9, "Novo Barramento Trifásico", 1.0, 3));
  // The topology is built again after the bus bar is added, so the dialog opens on a point it
  // already covers.
  SistemaAtual->montatopologia(1);
  // The 1 opens the dialog as for a new point, with the "Adicionando" caption; the 0 above opens
  // it for editing.
  TwBARMTO trifasico(janela_.get(), 1, tri);
  SalvaFoto(&trifasico, "TwBARMTO-trifasico");
  trifasico.close();

  TwSUBS_NOVA nova(janela_.get(), centro);
  nova.chkBarmto->setChecked(true);
  SalvaFoto(&nova, "TwSUBS_NOVA");
  nova.close();

  QString resultado = "NO_SUBS";
  TwCOMBOSUBS combo(janela_.get(), resultado, centro);
  combo.TreeRede->expandAll();
  SalvaFoto(&combo, "TwCOMBOSUBS");
  combo.close();
}
