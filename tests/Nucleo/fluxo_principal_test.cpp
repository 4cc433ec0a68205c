// The load-flow dialog and the sequential load flow opened from the main window on the example
// cases with the library's models: the static set is active, and a run converges.
#include "Nucleo/Aplicativos/Useqflow.h"
#include "Nucleo/Aplicativos/uFLOW.h"
#include "janela_fix.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class FluxoPrincipal : public JanelaPrincipal, public testing::WithParamInterface<const char *>
{
};

} // namespace

TEST_P(FluxoPrincipal, AbreEConvergeNoExemplo)
{
  AbreExemplo(GetParam());
  ASSERT_NE(SistemaAtual, nullptr);
  ASSERT_TRUE(janela_->actAppLoadFlow->isEnabled());

  QString ativo;
  QColor cor, corSequencia;
  int linhas = 0, passos = 0;
  NoProximoModal([&](QWidget *w) {
    auto *d = qobject_cast<TwFLOW *>(w);
    ASSERT_NE(d, nullptr);
    ativo = AplicativoAtivo;
    EXPECT_TRUE(d->btnExec->isEnabled());
    d->btnExec->click();
    linhas = d->Converg->Linhas();
    cor = d->PanelIters->palette().color(QPalette::Window);
    d->close();
  });
  janela_->actAppLoadFlow->trigger();
  EXPECT_EQ(ativo, "LFLOW");
  EXPECT_GT(linhas, 0);
  EXPECT_EQ(cor, QColor(0, 255, 0));

  NoProximoModal([&](QWidget *w) {
    auto *d = qobject_cast<TwSEQFLOW *>(w);
    ASSERT_NE(d, nullptr);
    d->edtIterFinal->setText("2");
    d->btnExec->click();
    passos = d->Log->Linhas();
    corSequencia = d->PanelIters->palette().color(QPalette::Window);
    d->close();
  });
  janela_->actToolSeqFlow->trigger();
  EXPECT_EQ(passos, 4);
  EXPECT_EQ(corSequencia, QColor(0, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(Exemplos, FluxoPrincipal, testing::Values("duas-areas.fdx", "ieee9.fdx", "alimentador-gd.fdx"));
