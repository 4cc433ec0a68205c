// The short circuit opened from the main window on an example case with the library's machine
// models: the dynamic set is active when the window shows, and a run faults every bus it holds.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "janela_fix.h"

#include "apps/shortckt.h"

#include <QPushButton>

namespace {

class CurtoPrincipal : public JanelaPrincipal
{
};

} // namespace

TEST_F(CurtoPrincipal, AbreECalculaNoExemplo)
{
  AbreExemplo("ieee9.fdx");
  ASSERT_NE(SistemaAtual, nullptr);
  ASSERT_TRUE(janela_->actAppShortCkt->isVisible());
  ASSERT_TRUE(janela_->actAppShortCkt->isEnabled());

  QString ativo;
  int barras = -1, registros = -1;
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwSHORTCKT *>(w);
    ASSERT_NE(j, nullptr);
    ativo = AplicativoAtivo;
    ASSERT_NE(j->Aplicativo(), nullptr);
    barras = j->Aplicativo()->maxbarra();
    if (j->btnExec->isEnabled()) {
      j->btnExec->click();
      if (j->Calculo())
        j->Calculo()->Espera(60000);
      registros = static_cast<int>(j->Faltas().size());
    }
    j->btnClose->click();
  });
  janela_->actAppShortCkt->trigger();
  EXPECT_EQ(ativo, "DYNAMIC");
  EXPECT_GT(barras, 0);
  EXPECT_EQ(registros, barras);
}
