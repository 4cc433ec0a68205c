// The modal analysis opened from the main window on the example cases, with the library's machine
// and control models: the dynamic set is active when the window shows, and a run gives one record
// per real eigenvalue or pair.
#include "Nucleo/Aplicativos/Umodal.h"
#include "janela_fix.h"

#include <QToolButton>

namespace {

class ModalPrincipal : public JanelaPrincipal, public testing::WithParamInterface<const char *>
{
};

} // namespace

TEST_P(ModalPrincipal, AbreECalculaNoExemplo)
{
  AbreExemplo(GetParam());
  ASSERT_NE(SistemaAtual, nullptr);
  ASSERT_TRUE(janela_->actAppModal->isVisible());
  ASSERT_TRUE(janela_->actAppModal->isEnabled());

  int estados = 0, registros = 0, autovalores = 0;
  QString ativo;
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwMODAL *>(w);
    ASSERT_NE(j, nullptr);
    ativo = AplicativoAtivo;
    estados = static_cast<int>(j->Estados().size());
    if (j->sbtCalcularTodos->isEnabled()) {
      j->sbtCalcularTodos->click();
      if (j->Calculo())
        j->Calculo()->Espera(120000);
      registros = static_cast<int>(j->Modos().size());
      autovalores = static_cast<int>(j->Valores().N());
    }
    j->close();
  });
  janela_->actAppModal->trigger();
  EXPECT_EQ(ativo, "DYNAMIC");
  EXPECT_GT(estados, 0);
  EXPECT_EQ(autovalores, estados);
  EXPECT_GT(registros, 0);
  EXPECT_LE(registros, estados);
}

INSTANTIATE_TEST_SUITE_P(Exemplos, ModalPrincipal, testing::Values("maquina-barra-infinita.fdx", "ieee9.fdx"));
