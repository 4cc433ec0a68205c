// The main window's actions that open the load change and the model viewer, on the example case.
#include "Nucleo/Ferramentas/Ualteracao.h"
#include "Nucleo/Ferramentas/Uvismodel.h"
#include "Nucleo/janela_fix.h"
#include "see/nvsee.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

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
