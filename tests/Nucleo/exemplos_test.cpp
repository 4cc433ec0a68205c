// Every example case opens in the main window as the command line opens it: the network tree
// shows its areas and substations and no box is raised. Pictures of the window on each case go to
// imagens/ in the test folder.
#include "Nucleo/Globais.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "janela_fix.h"
#include "see/nvsee.h"

#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

TEST_F(JanelaPrincipal, AbreCadaExemplo)
{
  struct Exemplo
  {
    const char *arquivo;
    const char *subestacao; // selected for the picture
  };
  const Exemplo exemplos[] = {{"duas-areas.fdx", "CENTRO-138"},
                              {"maquina-barra-infinita.fdx", "USINA"},
                              {"ieee9.fdx", "USINA 2"},
                              {"empresas-areas.fdx", "CAPITAL-138"},
                              {"linhas-mutuas.fdx", "GERACAO"},
                              {"alimentador-gd.fdx", "SE CENTRAL"}};
  janela_ = std::make_unique<TwINTERF>();
  janela_->setWindowState(Qt::WindowNoState);
  janela_->resize(1000, 640);
  janela_->show();
  for (const Exemplo &e : exemplos) {
    SCOPED_TRACE(e.arquivo);
    const QString caminho = QString(VZ_SOURCE_DIR) + "/examples/" + e.arquivo;
    ASSERT_TRUE(janela_->AbrirCaso(caminho));
    ASSERT_NE(SistemaAtual, nullptr);
    EXPECT_TRUE(janela_->tvwSee->isEnabled());
    QTreeWidgetItem *escolhido = nullptr;
    int subestacoes = 0;
    for (QTreeWidgetItemIterator it(janela_->tvwSee); *it; ++it)
      if ((*it)->data(0, PapelImagem).toInt() == 1) {
        ++subestacoes;
        if ((*it)->text(0) == e.subestacao)
          escolhido = *it;
      }
    EXPECT_GT(subestacoes, 0);
    ASSERT_NE(escolhido, nullptr);
    janela_->tvwSee->expandAll();
    janela_->tvwSee->setCurrentItem(escolhido);
    SalvaFoto(janela_.get(), QString("wINTERF-") + QString(e.arquivo).section('.', 0, 0));
    CasoGravado = true;
    janela_->FecharCaso();
    EXPECT_EQ(SistemaAtual, nullptr);
  }
}
