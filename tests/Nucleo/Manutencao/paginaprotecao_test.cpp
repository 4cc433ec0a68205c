// The substation panel's protection page on a case built through the engine: rows and filters,
// adding through relay creation, editing, deleting with its refusal while a meter reads the
// relay, the generator-protection items of the shunt page, and the page docked in the main window.
#include "centro_janela.h"
#include "reles.h"

#include "Nucleo/Manutencao/PaginaShunts.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Checks that the protection page's grid, menu items and delete button agree with the relays held
// by substation se. PaginaDoPainel supplies the panel and its grid, SubestacaoReles the substation
// and the helpers that fill it. Relays arrive straight through Poe, through the page's own add
// items, or through the generator items of the shunt page. Relay dialogs are answered by a
// callback queued before the action, and message boxes by answers queued in the order they appear.
// The last test uses a separate fixture with the panel docked in the main window.
class PaginaDeProtecao : public PaginaDoPainel<PgProtecao>, protected SubestacaoReles
{
protected:
  // rowCount includes hidden rows, yet filtered relays are missing from this list, so the filters
  // take rows out of the grid instead of hiding them.
  QStringList Nomes() const
  {
    QStringList r;
    for (int l = 0; l < Grade()->rowCount(); ++l)
      r << Grade()->Celula(l, 1);
    return r;
  }
  // Without a device the relay's row reads "Sem Equipamento". Returning r lets a caller chain on
  // it, as in Poe(...)->modo(0).
  RELE *Poe(RELE *r, DEVICE *dj = nullptr)
  {
    se->addrele(r, dj);
    return r;
  }
};

TEST_F(PaginaDeProtecao, LinhasEFiltros)
{
  Barra(1);
  Barra(2);
  CARGA *c = Carga("C", 1);
  DISJNT *dj = Disjuntor("DJ", 1, 2);
  RELE *a = Poe(new RL51("A"), dj);
  // The relay sits on breaker DJ and is linked to load C as well; the equipment column shows DJ.
  se->ligareledevice(a, c, 1, 1);
  // Mode 0 reads "Monitoração". Relays whose mode is left alone read "Operação", and mode 2, set
  // on A further down, reads "Alarme".
  Poe(new RL51G("B"))->modo(0);
  Poe(new RL51V("C"));
  Poe(new RL59G("D"));
  Poe(new RL87("E"));
  Poe(new RL81u("F"));
  painel->MostraSubestacao(se);
  EXPECT_EQ(Linhas(6), (QStringList{"Rele 51|A|DJ|TP: Seq. +, TC: Seq. +|Operação|1",
                                   "Rele 51G|B|Sem Equipamento|TC: Ntr.|Monitoração|2",
                                   "Rele 51V|C|Sem Equipamento|TP: Seq. +, TC: Seq. +|Operação|3",
                                   "Rele 59G|D|Sem Equipamento|TP: Ntr.|Operação|4",
                                   "RL87|E|Sem Equipamento|TC: Seq. +|Operação|5",
                                   "Rele 81U|F|Sem Equipamento|Frequencia|Operação|6"}));
  // This one filter takes out A, B and C together, that is the 51, the 51G and the 51V.
  Acao("ExibirProtecaoRL51")->trigger();
  EXPECT_EQ(Nomes(), (QStringList{"D", "E", "F"}));
  // Triggering again brings the 51 family back. The 51G filter then removes B alone and the 59G
  // filter removes D, which leaves A, C, E and F.
  Acao("ExibirProtecaoRL51")->trigger();
  Acao("ExibirProtecaoRL51G")->trigger();
  Acao("ExibirProtecaoRL59G")->trigger();
  EXPECT_EQ(Nomes(), (QStringList{"A", "C", "E", "F"})) << "RL87 always listed";
  EXPECT_EQ(Acao("ExibirProtecaoRL81u")->text(), "Exibir Relés RL 81u");
  EXPECT_EQ(Acao("AdicionarRL81u")->text(), "Adicionar RL 81U");
  EXPECT_FALSE(Acao("AdicionarRL99")->isVisible());
  a->modo(2);
  painel->MostraSubestacao(se);
  EXPECT_EQ(Grade()->Celula(0, 4), "Alarme");

  // Relays count from 1 and rows from 0. Relay 5 is E, the third of the listed A, C, E and F,
  // hence row 2; the filters outlived the reload above.
  painel->SelectProtecao(se->rele(5));
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgProtecao);
  EXPECT_EQ(Grade()->Linha(), 2) << "the filters still hide B and D";
}

TEST_F(PaginaDeProtecao, AdicionarEditarExcluir)
{
  Barra(1);
  Barra(2);
  Carga("C", 1);
  Disjuntor("DJ", 1, 2);
  painel->MostraSubestacao(se);
  // OK is pressed with nothing filled in, so the name "Rele 50" and the breaker DJ checked below
  // are what the dialog proposes.
  NoProximoModal([](QWidget *w) { static_cast<TwRELE *>(w)->btnOk->click(); });
  Acao("AdicionarRL50")->trigger();
  ASSERT_EQ(se->maxrele(), 1);
  EXPECT_EQ(Nomes(), QStringList{"Rele 50"});
  EXPECT_EQ(Grade()->Celula(0, 2), "DJ");
  NoProximoModal([](QWidget *w) { static_cast<TwRELE *>(w)->btnCancelar->click(); });
  Acao("AdicionarRL27")->trigger();
  EXPECT_EQ(se->maxrele(), 1);

  // Editing renames through the editor's OK; the row follows.
  Grade()->SelecionaLinha(0);
  NoProximoModal([](QWidget *w) {
    auto *j = static_cast<TwRELE *>(w);
    EXPECT_EQ(j->windowTitle(), "Editando Rele de Sobrecorrente Instantaneo");
    j->edtNome->setText("Protecao");
    j->btnOk->click();
  });
  emit Grade()->cellDoubleClicked(0, 0);
  EXPECT_EQ(Nomes(), QStringList{"Protecao"});

  // A meter reading the relay's signal holds it.
  RELE *r = se->rele(1);
  se->addmedidordevice(new EXPORT("S", "Imod"), r, 1);
  // Fatal on purpose: if the panel did not see the meter, the deletion would go through and the
  // refusal queued below would never appear.
  ASSERT_TRUE(painel->ExisteMedidorCnc(r));
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1499));
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1448));
  painel->Quadro(PgProtecao).Excluir->click();
  EXPECT_EQ(se->maxrele(), 1);
  se->delmedidor(se->medidor(1));
  roteiro().EsperaCaixa(Resposta::Nao, Texto(1499));
  painel->Quadro(PgProtecao).Excluir->click();
  EXPECT_EQ(se->maxrele(), 1);
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1499));
  painel->Quadro(PgProtecao).Excluir->click();
  EXPECT_EQ(se->maxrele(), 0);
  // An empty grid keeps one blank row, so the result is a single empty name and not an empty list.
  EXPECT_EQ(Nomes(), QStringList{""});
}

TEST_F(PaginaDeProtecao, ProtecaoDeGeradorPelaPaginaDeShunts)
{
  Barra(1);
  GERADOR *g = Gerador("G", 1);
  painel->MostraSubestacao(se);
  GradeTexto *shunts = painel->Quadro(PgShunts).Grade;
  for (int l = 0; l < shunts->rowCount(); ++l)
    if (shunts->Celula(l, 1) == "G")
      shunts->SelecionaLinha(l);
  // The state of the protection items is worked out when the menu is about to show. No menu opens
  // here, so the signal is sent by hand.
  emit painel->Quadro(PgShunts).Menu->aboutToShow();
  ASSERT_TRUE(Acao("pmnuShuntInsertProtecaoGerador")->isEnabled());
  for (const char *item : {"pmnuShuntInsertProtecaoGeradorRL40", "pmnuShuntInsertProtecaoGeradorRL51G",
                           "pmnuShuntInsertProtecaoGeradorRL59G"}) {
    NoProximoModal([](QWidget *w) { static_cast<TwRELE *>(w)->btnOk->click(); });
    // Each relay created moves the panel to the protection page, so the loop goes back to the
    // shunts before the next item.
    painel->PageSUBS_LTS->setCurrentIndex(PgShunts);
    Acao(item)->trigger();
  }
  EXPECT_EQ(Nomes(), (QStringList{"Rele 40", "Rele 51G", "Rele 59G"}));
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgProtecao);
  EXPECT_EQ(Grade()->Linha(), 2);
  EXPECT_TRUE(se->rele(1)->mede(g));
  EXPECT_TRUE(se->rele(2)->mede(g));
  EXPECT_EQ(Entrada(se->rele(3), "Fnc#TP", "TENS")->device(), g) << "59G reads its voltage at the generator";

  // The generator cannot be deleted while the 59G alone still reads it.
  se->delrele(se->rele(1));
  se->delrele(se->rele(1));
  ASSERT_EQ(se->maxrele(), 1);
  EXPECT_TRUE(se->rele(1)->mede(g));
  painel->MostraSubestacao(se);
  painel->PageSUBS_LTS->setCurrentIndex(PgShunts);
  for (int l = 0; l < shunts->rowCount(); ++l)
    if (shunts->Celula(l, 1) == "G")
      shunts->SelecionaLinha(l);
  roteiro().EsperaCaixa(Resposta::Sim);
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1498));
  painel->Quadro(PgShunts).Excluir->click();
  EXPECT_EQ(se->buscadevice("G"), g);
}

// The page docked in the main window, on the example case's substation with its relay.
TEST_F(CentroNaJanela, PaginaDeProtecao)
{
  // Guards the rele(1) call below, and shows that the example has exactly one relay.
  ASSERT_EQ(centro_->maxrele(), 1);
  subs_->SelectProtecao(centro_->rele(1));
  EXPECT_EQ(subs_->Quadro(PgProtecao).Grade->Celula(0, 1), "51-CENTRO");
  SalvaFoto(janela_.get(), "wINTERF-wSUBS-protecao");
}

} // namespace
