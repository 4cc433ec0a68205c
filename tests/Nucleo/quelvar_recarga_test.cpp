// The protection test's reload between contingencies seen from the main window: its tree shows the
// new network, and the case keeps its file and its saved mark.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Usee.h"
#include "janela_fix.h"

#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QTreeWidget>

namespace {

class QuelvarRecarga : public JanelaPrincipal
{
};

SHUNT *UG1()
{
  for (SHUNT *g : Geradores())
    if (QString(g->name()) == "UG-1")
      return g;
  return nullptr;
}

} // namespace

TEST_F(QuelvarRecarga, MainWindowShowsTheReloadedNetwork)
{
  const fs::path caso = AbreExemplo("protecao-gerador.fdx");
  ASSERT_NE(SistemaAtual, nullptr);
  const QString arquivo = janela_->ArquivoCaso;
  for (bool gravado : {true, false}) {
    SCOPED_TRACE(gravado);
    ASSERT_NE(UG1(), nullptr);
    CasoGravado = gravado;
    TwQUELVAR w(janela_.get(), UG1());
    ASSERT_TRUE(w.GravaCasoBase());
    ASSERT_TRUE(w.SimularContingencias());
    EXPECT_EQ(CasoGravado, gravado);
    EXPECT_EQ(janela_->ArquivoCaso, arquivo);
    ASSERT_GT(janela_->tvwSee->topLevelItemCount(), 0);
    EXPECT_EQ(ObjetoItem<CONTAINER>(janela_->tvwSee->topLevelItem(0)), SistemaAtual->area());
    EXPECT_EQ(w.Gerador, UG1());
  }
}
