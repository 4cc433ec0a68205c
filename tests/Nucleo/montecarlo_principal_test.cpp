// The Monte Carlo analysis opened from the main window: a copy of the open case and, by default,
// results beside the case file.
#include "Nucleo/Aplicativos/MonteCarlo/Umontecarlo.h"
#include "janela_fix.h"

#include <QPushButton>

TEST_F(JanelaPrincipal, MonteCarloAbreSobreOCaso)
{
  AbreExemplo("ieee9.fdx");
  ASSERT_NE(SistemaAtual, nullptr);
  ASSERT_TRUE(janela_->actAppMonteCarlo->isVisible());
  ASSERT_TRUE(janela_->actAppMonteCarlo->isEnabled());
  QString arquivo;
  bool copia = false;
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwMONTECARLO *>(w);
    ASSERT_NE(j, nullptr);
    arquivo = j->ArquivoResultados();
    copia = j->DocSistema.child("SEE").first_child();
    j->btnClose->click();
  });
  janela_->actAppMonteCarlo->trigger();
  EXPECT_TRUE(copia);
  EXPECT_EQ(arquivo, QString::fromStdString((pasta_ / "ieee9.xlsx").string()));
}
