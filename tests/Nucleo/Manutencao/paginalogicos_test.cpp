// The substation panel's switching-device page on a case built through the engine: the rows and
// their state texts, filters, adding (circuits, Cancel), editing, deleting with its refusals and
// switching; and the page docked in the main window on the nine-bus example.
#include "../janela_fix.h"
#include "../rede.h"
#include "impressao.h"
#include "Nucleo/Manutencao/Logico/uLOGICO.h"
#include "Nucleo/Manutencao/PaginaLogicos.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/UFramePopupButton.h"
#include "io/ioxml/iomodel.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/state/state.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Drives the switching-device page of a TwSUBS panel on a one-substation network and compares the
// grid's text with the engine objects behind it. The tests on the panel alone fill substation se,
// call MostraSubestacao to load the grid, then trigger menu actions by object name. A change made
// straight on an engine object reaches the grid only after the page is shown again or a command
// reloads it. Dialogs are answered by a callback queued through NoProximoModal and message boxes
// through roteiro(), in both cases before the action that opens them. A second fixture docks the
// panel in the main window for a picture.
class PaginaDeLogicos : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  GradeTexto *Grade() const { return painel->Quadro(PgLogicos).Grade; }
  QAction *Acao(const char *nome) const
  {
    // EXPECT records a wrong name but does not leave the method, because the ASSERT macros need a
    // void function. The null pointer still goes back to callers that dereference it.
    QAction *a = painel->findChild<QAction *>(nome);
    EXPECT_NE(a, nullptr) << nome;
    return a;
  }
  // Visible cells joined by '|', then the branch position.
  QStringList Linhas() const
  {
    QStringList r;
    for (int l = 0; l < Grade()->rowCount(); ++l) {
      QStringList c;
      // The seven columns are type, name, first point, second point, circuit, state and branch
      // position. The position is the engine's, not the row's: with the breakers filtered out, SC
      // still shows 2 and FU still shows 4.
      for (int k = 0; k <= 6; ++k)
        c << Grade()->Celula(l, k);
      r << c.join('|');
    }
    return r;
  }
  // Adds through the menu item; the dialog answered by acao (OK when none).
  void Adiciona(const char *item, std::function<void(TwLOGICO *)> acao = {})
  {
    // Queued before the trigger because the dialog runs modally inside trigger(). A custom acao
    // has to press OK or Cancel itself, as nothing is pressed on its behalf.
    NoProximoModal([acao](QWidget *w) {
      auto *d = static_cast<TwLOGICO *>(w);
      if (acao)
        acao(d);
      else
        d->btnOK->click();
    });
    Acao(item)->trigger();
  }
  void Exclui(LOGICO *l, const char *erro = nullptr)
  {
    painel->SelectLogico(l);
    // Both answers are queued before the click, in the order the boxes appear: the question, then
    // the refusal when erro is given. The Vazio check afterwards proves that no expected box
    // failed to appear.
    roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir o Dispositivo Lógico?");
    if (erro)
      roteiro().EsperaCaixa(Resposta::Ok, erro);
    painel->Quadro(PgLogicos).Excluir->click();
    EXPECT_TRUE(roteiro().Vazio());
  }

  // Declaration order matters: se is made from rede, and members are destroyed in reverse, so the
  // panel goes before the network it shows.
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 7, "SE1");
  std::unique_ptr<TwSUBS> painel = std::make_unique<TwSUBS>(nullptr);
};

} // namespace

TEST_F(PaginaDeLogicos, LinhasEstadosEFiltros)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  rede.barra(se, 4, 3);
  rede.barra(se, 5, 3);
  se->addlogico(new DISJNT("DJ", 1, 1, 1), 1, 2);
  // The third constructor argument is the starting state: SC is given 0 and shows as Desligado,
  // while DJ is given 1 and shows as Ligado. No barra call makes point 3, yet the rows show SC and
  // FU ending on it.
  se->addlogico(new SECCND("SC", 1, 0, 1), 2, 3);
  auto *tri = new DISJNT("DJ3", 2, 1, 3);
  se->addlogico(tri, 4, 5);
  se->addlogico(new FUSIVEL("FU", 1, 1, 1), 1, 3);
  // Opening phases 2 and 3 of a closed three-phase breaker gives a partly open device, whose state
  // text names the open phases: "BC".
  tri->state()->abre(2, 0);
  tri->state()->abre(3, 0);
  painel->MostraSubestacao(se);
  EXPECT_EQ(Linhas(), QStringList({"Disjuntor|DJ|1|2|1|Ligado|1", "Seccionad.|SC|2|3|1|Desligado|2",
                                   "Disjuntor|DJ3|4|5|2|Desligado  \"BC\"|3", "FUSIVEL|FU|1|3|1|Ligado|4"}));
  EXPECT_FALSE(Acao("ExibirLogicoLigado")->isEnabled());

  Acao("ExibirDisjuntor")->trigger();
  EXPECT_EQ(Linhas(), QStringList({"Seccionad.|SC|2|3|1|Desligado|2", "FUSIVEL|FU|1|3|1|Ligado|4"}));
  // Another tab and row 1 are chosen first so the next checks mean something. The filter hides
  // tri, so SelectLogico brings its page to the front but finds no row for it, and the selection
  // stays on 1.
  painel->PageSUBS_LTS->setCurrentIndex(PgPontos);
  Grade()->SelecionaLinha(1);
  painel->SelectLogico(tri);
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgLogicos);
  EXPECT_EQ(Grade()->Linha(), 1);
  Acao("ExibirDisjuntor")->trigger();

  // Switching: all phases open, then all closed again.
  painel->SelectLogico(tri);
  // Phases 2 and 3 are already open, so this opens the last one and the text loses its phase
  // letters. MostraPagina is needed because the breaker was changed behind the grid's back.
  tri->state()->abre(1, 0);
  painel->MostraPagina(PgLogicos);
  EXPECT_EQ(Grade()->Celula(2, 5), "Desligado");
  Acao("pmnuLogicoChangeState")->trigger();
  EXPECT_EQ(Grade()->Celula(2, 5), "Ligado");
  EXPECT_TRUE(tri->state()->fechado(0));
  // One open phase is enough for the command to close the device, just as it did with all three
  // open. Only the next trigger, on a fully closed breaker, opens it.
  tri->state()->abre(2, 0);
  painel->MostraPagina(PgLogicos);
  Acao("pmnuLogicoChangeState")->trigger();
  EXPECT_TRUE(tri->state()->fechado(0));
  Acao("pmnuLogicoChangeState")->trigger();
  EXPECT_EQ(Grade()->Celula(2, 5), "Desligado");
  EXPECT_FALSE(tri->state()->fechado(1));
}

TEST_F(PaginaDeLogicos, AdicionarExcluirECircuitos)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  painel->MostraSubestacao(se);
  EXPECT_TRUE(Acao("AdicionarDisj")->isEnabled());
  // Both points were made with barra's default phase model, which leaves the three-phase item
  // without a pair to join.
  EXPECT_FALSE(Acao("AdicionarDisj3")->isEnabled());

  QString titulo;
  Adiciona("AdicionarDisj", [&titulo](TwLOGICO *d) {
    titulo = d->windowTitle();
    EXPECT_EQ(d->edtName->text(), "Novo Disjuntor");
    d->edtName->setText("DJ A");
    d->btnOK->click();
  });
  EXPECT_EQ(titulo, "Adicionando Disjuntor");
  Adiciona("AdicionarDisj", [](TwLOGICO *d) {
    d->edtName->setText("DJ B");
    d->btnOK->click();
  });
  // Both breakers join points 1 and 2, so the second one gets circuit 2.
  EXPECT_EQ(Linhas(), QStringList({"Disjuntor|DJ A|1|2|1|Ligado|1", "Disjuntor|DJ B|1|2|2|Ligado|2"}));
  EXPECT_EQ(Grade()->Celula(Grade()->Linha(), 1), "DJ B");

  Exclui(se->buscalogico("DJ A"));
  Adiciona("AdicionarSecc", [](TwLOGICO *d) {
    EXPECT_EQ(d->windowTitle(), "Adicionando Seccionadora");
    d->edtName->setText("SC");
    d->btnOK->click();
  });
  // Deleting DJ A moves DJ B from branch position 2 to 1 but leaves its circuit at 2. SC then
  // takes the freed circuit 1 and position 2.
  EXPECT_EQ(Linhas(), QStringList({"Disjuntor|DJ B|1|2|2|Ligado|1", "Seccionad.|SC|1|2|1|Ligado|2"}));

  // Cancel takes the new device out again.
  Adiciona("AdicionarDisj", [](TwLOGICO *d) { d->btnCancel->click(); });
  EXPECT_EQ(se->grafo()->maxramo(), 2);
  EXPECT_EQ(se->buscalogico("Novo Disjuntor"), nullptr);
}

TEST_F(PaginaDeLogicos, ExclusaoRecusadaPorReleEMedidor)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  auto *dj1 = new DISJNT("DJ1", 1, 1, 1), *dj2 = new DISJNT("DJ2", 2, 1, 1);
  se->addlogico(dj1, 1, 2);
  se->addlogico(dj2, 1, 2);
  // The relay is tied to dj1 and the meter to dj2, so each deletion below meets just one of the
  // two refusals.
  RELE *r = se->addrele(new RL50("R50"), nullptr);
  ASSERT_EQ(se->ligareledevice(r, dj1, 1, 1), r);
  se->addmedidordevice(new STAT("ST"), dj2, 1);
  painel->MostraSubestacao(se);
  Exclui(dj1, "Existe um Relé de Proteção associado ao Dispositivo, primeiro desconecte o Relé.");
  Exclui(dj2, "Existe um Medidor associado ao Dispositivo, primeiro desconecte o Medidor.");
  EXPECT_EQ(se->grafo()->maxramo(), 2);
  painel->SelectLogico(dj1);
  // Only the question is queued. dj1 still has its relay, but after a No the refusal is never
  // reached.
  roteiro().EsperaCaixa(Resposta::Nao);
  painel->Quadro(PgLogicos).Excluir->click();
  EXPECT_EQ(Linhas().size(), 2);
}

TEST_F(PaginaDeLogicos, EdicaoCanceladaAindaRecarregaESeleciona)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  auto *dj = new DISJNT("DJ", 1, 1, 1);
  se->addlogico(new DISJNT("Outro", 1, 1, 1), 1, 2);
  se->addlogico(dj, 1, 2);
  painel->MostraSubestacao(se);
  painel->SelectLogico(dj);
  // The grid still holds the old name at this point. Seeing the new one after Cancel proves that
  // the page reloads even when the edit is dropped.
  dj->setname("Mudado por fora");
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwLOGICO *>(w);
    EXPECT_EQ(d->windowTitle(), "Editando Disjuntor");
    d->btnCancel->click();
  });
  emit Grade()->cellDoubleClicked(1, 0);
  EXPECT_EQ(Grade()->Celula(1, 1), "Mudado por fora");
  EXPECT_EQ(Grade()->Linha(), 1);

  // The dialog's OK: phase state and name shown on return.
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwLOGICO *>(w);
    d->chbONOFF[0]->click();
    d->btnOK->click();
  });
  // Calls the double-click handler without a cell, so it works on the selected row, which is still
  // dj's row 1.
  static_cast<PaginaLogicos *>(painel->Pagina(PgLogicos))->GridLogicosDblClick();
  EXPECT_EQ(Grade()->Celula(1, 5), "Desligado");

  // An empty page: commands do nothing.
  se->dellogico(dj);
  se->dellogico(se->buscalogico("Outro"));
  painel->MostraPagina(PgLogicos);
  // Vazia is the test for an empty grid. No dialog or box answer is queued for the three commands
  // that follow.
  EXPECT_TRUE(Grade()->Vazia());
  Acao("pmnuLogicoChangeState")->trigger();
  painel->Quadro(PgLogicos).Excluir->click();
  emit Grade()->cellDoubleClicked(0, 0);
}

// The page docked in the main window, on an example case with breakers.
class PaginaDeLogicosNaJanela : public JanelaPrincipal
{
protected:
  void TearDown() override
  {
    // The window first: it gives the docked panel back to its form.
    JanelaPrincipal::TearDown();
    subs.reset();
  }
  std::unique_ptr<TwSUBS> subs;
};

TEST_F(PaginaDeLogicosNaJanela, Imagem)
{
  fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "ieee9.fdx", pasta_ / "ieee9.fdx");
  janela_ = std::make_unique<TwINTERF>();
  // This panel gets the window's tree, unlike the null one in the other fixture, so a selection in
  // the tree can reach it.
  subs = std::make_unique<TwSUBS>(janela_->tvwSee);
  subs->Instala();
  janela_->setWindowState(Qt::WindowNoState);
  janela_->resize(870, 560);
  janela_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  ASSERT_TRUE(janela_->AbrirCaso(QString::fromStdString((pasta_ / "ieee9.fdx").string())));
  QCoreApplication::processEvents();
  janela_->tvwSee->expandAll();
  SUBEST *alvo = nullptr;
  // Looks for the first substation that has a branch of type 'L'. Items of other classes fail the
  // dynamic_cast, branches count from 1, and once alvo is set the remaining items are passed over.
  for (QTreeWidgetItem *i : janela_->tvwSee->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
    if (auto *s = dynamic_cast<SUBEST *>(ObjetoItem<CONTAINER>(i)); s && !alvo) {
      for (int k = 1; k <= s->grafo()->maxramo() && !alvo; ++k)
        if (s->grafo()->ramo(k)->typ() == 'L') {
          alvo = s;
          // Selecting the tree item is what loads the substation into the docked panel, as
          // MostraSubestacao is not called here.
          janela_->tvwSee->setCurrentItem(i);
        }
    }
  ASSERT_NE(alvo, nullptr);
  subs->PageSUBS_LTS->setCurrentIndex(PgLogicos);
  EXPECT_FALSE(subs->Quadro(PgLogicos).Grade->Vazia());
  SalvaFoto(janela_.get(), "wINTERF-wSUBS-logicos");
}
