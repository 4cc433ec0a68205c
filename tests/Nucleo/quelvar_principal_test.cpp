// The protection study opened from the main window's tool action on the generator-protection
// example: the picker first, then the study of the chosen generator; "&Fechar" ends it quietly and
// "&Restaurar Caso..." ends it with the main window's restore question.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "janela_fix.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

class QuelvarPrincipal : public JanelaPrincipal
{
};

} // namespace

TEST_F(QuelvarPrincipal, PickerThenStudyClosedOrRestored)
{
  AbreExemplo("protecao-gerador.fdx");
  ASSERT_NE(SistemaAtual, nullptr);
  ASSERT_TRUE(janela_->actToolQuelvar->isVisible());

  for (bool restaura : {false, true}) {
    QString estudado;
    NoProximoModal([&](QWidget *m) {
      auto *p = qobject_cast<TwQUELVAR_GERADORES *>(m);
      ASSERT_NE(p, nullptr);
      p->EsperaCarga();
      ASSERT_FALSE(p->GeradoresProtegidos.empty());
      p->Seleciona(p->GeradoresProtegidos.front()->Gerador);
      NoProximoModal([&](QWidget *e) {
        auto *w = qobject_cast<TwQUELVAR *>(e);
        ASSERT_NE(w, nullptr);
        estudado = w->RegistroGerador->Nome;
        (restaura ? w->btnRestaurar : w->btnFechar)->click();
      });
      p->ButtonOk->click();
    });
    if (restaura)
      roteiro().EsperaCaixa(Resposta::Nao, "Todas as alterações serão perdidas");
    janela_->actToolQuelvar->trigger();
    EXPECT_EQ(estudado, "UG-1");
  }

  // A cancelled picker opens no study.
  NoProximoModal([](QWidget *m) {
    auto *p = qobject_cast<TwQUELVAR_GERADORES *>(m);
    ASSERT_NE(p, nullptr);
    p->ButtonCancelar->click();
  });
  janela_->actToolQuelvar->trigger();
}
