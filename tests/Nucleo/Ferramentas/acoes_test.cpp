// The main window's actions that open the load change, the network equivalent and the model
// viewer, on the example case.
#include "redeequivalente.h"

#include "Nucleo/Ferramentas/Ualteracao.h"
#include "Nucleo/Ferramentas/Uvismodel.h"
#include "Nucleo/janela_fix.h"
#include "see/nvsee.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Opens the example case through the window's own file action, so the tests start from a loaded
// network. Each test queues a handler with NoProximoModal before it triggers a tool action, and
// that handler checks the window and closes it. A flag set in the handler is checked after the
// trigger, so a window that never opened fails the test.
class AcoesFerramentas : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    janela_ = std::make_unique<TwINTERF>();
    const fs::path caso = pasta_ / "duas-areas.fdx";
    fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "duas-areas.fdx", caso);
    roteiro().EsperaArquivo(QString::fromStdString(caso.string()));
    janela_->actFileOpen->trigger();
  }
};

} // namespace

TEST_F(AcoesFerramentas, AlteracaoDeCargaComTopologiaEModelosDoFluxo)
{
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_TRUE(janela_->actToolLoadChange->isVisible());
  // Clearing both states first means that the topology result and "LFLOW" seen by the handler must
  // come from the action itself.
  SistemaAtual->invalidatopologia();
  AplicativoAtivo.clear();
  bool aberta = false;
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwALTERACAO *>(w);
    ASSERT_TRUE(j);
    aberta = true;
    EXPECT_EQ(SistemaAtual->topologia(), 1);
    EXPECT_EQ(AplicativoAtivo, "LFLOW");
    EXPECT_GT(j->trvDisp->topLevelItemCount(), 0);
    EXPECT_TRUE(j->btnOk->isEnabled());
    j->btnCancelar->click();
  });
  janela_->actToolLoadChange->trigger();
  EXPECT_TRUE(aberta);
}

TEST_F(AcoesFerramentas, VisualizadorDoGrupoDoGerador)
{
  EXPECT_TRUE(janela_->actToolVisModel->isVisible());
  bool aberta = false;
  NoProximoModal([&](QWidget *w) {
    auto *v = qobject_cast<TwVISMODEL *>(w);
    ASSERT_TRUE(v);
    aberta = true;
    ASSERT_EQ(v->TreeView->topLevelItemCount(), 1);
    EXPECT_EQ(v->TreeView->topLevelItem(0)->text(0), "GERADOR#GRP");
    v->close();
  });
  janela_->actToolVisModel->trigger();
  EXPECT_TRUE(aberta);
}

TEST_F(AcoesFerramentas, EquivalenteAceitoTornaSeOCasoSemArquivo)
{
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_TRUE(janela_->actToolEquivalent->isVisible());
  SEE *caso = SistemaAtual;
  // Converting to CONTAINER before const void * fixes which address is kept, because a base
  // pointer may differ from the derived one.
  const void *norte = static_cast<CONTAINER *>(caso->area()->buscaarea("Norte"));
  bool aberta = false, relatorio = false;
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwEQUIVALENTE *>(w);
    ASSERT_TRUE(j);
    aberta = true;
    arvoreeq::Seleciona(j->arvoreExterna, {norte});
    j->btnToIntClick();
    EXPECT_EQ(j->numInjEquiv, 1);
    // The report is the next modal, so its handler must be queued before the buttons below are
    // clicked.
    NoProximoModal([&](QWidget *r) {
      relatorio = true;
      r->close();
    });
    j->btnCheck->click();
    j->btnOK->click();
  });
  janela_->actToolEquivalent->trigger();
  EXPECT_TRUE(aberta);
  EXPECT_TRUE(relatorio);
  // The old pointer serves only for this address comparison and is not dereferenced after the
  // equivalent replaces the case.
  ASSERT_NE(SistemaAtual, caso);
  EXPECT_TRUE(janela_->CasoNovo);
  EXPECT_EQ(janela_->PainelStatus(1)->text(), "Sistema Equivalente.fdx");
  EXPECT_TRUE(SistemaAtual->area()->buscasubest("USINA-13"));
  EXPECT_FALSE(SistemaAtual->area()->buscasubest("CENTRO-138"));
  EXPECT_EQ(janela_->tvwSee->topLevelItem(0)->childCount(), 1);
}
