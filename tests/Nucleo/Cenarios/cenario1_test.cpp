// Scenario 1: no case; IEEE 118 imported through the ANAREDE window, saved with Save As, closed,
// opened, closed again and reopened from the recent-files menu: the tree (109 substations holding
// the 118 bus bars) and the island report hold its 118 buses.
#include "Nucleo/Uvilha.h"
#include "cenarios.h"

#include <QMenu>
#include <QTableView>
#include <QTreeView>

TEST_F(Cenario, ImportaGravaFechaEReabreDosRecentes)
{
  EXPECT_EQ(SistemaAtual, nullptr);
  Importa(IEEE118, "cenario1-wANAREDE");
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_EQ(janela_->ArquivoCaso, "Importado ANAREDE.fdx");
  EXPECT_FALSE(CasoGravado);
  EXPECT_EQ(SubestacoesEBarras(), std::make_pair(109, 118));

  const QString caso = Em("ieee118.fdx");
  roteiro().EsperaArquivo(caso);
  janela_->actFileSaveAs->trigger();
  EXPECT_TRUE(CasoGravado);
  EXPECT_EQ(janela_->ArquivoCaso, caso);
  janela_->actFileClose->trigger();
  EXPECT_EQ(SistemaAtual, nullptr);

  // A saved file joins the recent files once it is opened.
  EXPECT_TRUE(janela_->ArquivosRecentes().isEmpty());
  roteiro().EsperaArquivo(caso);
  janela_->actFileOpen->trigger();
  ASSERT_NE(SistemaAtual, nullptr);
  janela_->actFileClose->trigger();
  ASSERT_EQ(janela_->mnuFileReopen->actions().size(), 1);
  janela_->mnuFileReopen->actions()[0]->trigger();
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_EQ(janela_->ArquivoCaso, caso);
  EXPECT_TRUE(CasoGravado);
  EXPECT_EQ(SubestacoesEBarras(), std::make_pair(109, 118));

  int barras = 0, ilhas = 0;
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwVILHA *>(w);
    ASSERT_NE(j, nullptr);
    const QAbstractItemModel *m = j->TreeIlha->model();
    ilhas = m->rowCount();
    for (int i = 0; i < ilhas; ++i) {
      j->TreeIlha->setCurrentIndex(m->index(i, 0));
      barras += j->lsvBarras->model()->rowCount();
    }
    j->TreeIlha->setCurrentIndex(m->index(0, 0));
    SalvaFoto(j, "cenario1-wVILHA");
    j->close();
  });
  janela_->actReportIslands->trigger();
  EXPECT_EQ(ilhas, 1);
  EXPECT_EQ(barras, 118);

  janela_->tvwSee->expandAll();
  SalvaFoto(janela_.get(), "cenario1-wINTERF");
}
