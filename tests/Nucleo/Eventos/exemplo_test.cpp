// The event editor on the nine-bus example as a user meets it: the case opened in the main
// window, its fault events merged from the example's events file, "Controle de Eventos" opened
// from the main window, every kind of event added through its dialog and every row edited.
#include "Nucleo/Eventos/Ucvpr.h"
#include "Nucleo/Eventos/Udgpr.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Eventos/Umdpr.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Uinterf.h"
#include "apps/events.h"
#include "tests/Nucleo/janela_fix.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Runs `acao` on the next dialog, expecting its form name, and presses its button.
void Dialogo(const char *forma, const char *botao, std::function<void(QWidget *)> acao = {})
{
  NoProximoModal([=](QWidget *d) {
    ASSERT_EQ(d->objectName(), forma);
    if (acao)
      acao(d);
    auto *b = d->findChild<QPushButton *>(botao);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isEnabled()) << forma;
    b->click();
  });
}

TEST_F(JanelaPrincipal, EventosDoExemploDeNoveBarras)
{
  janela_ = std::make_unique<TwINTERF>();
  janela_->show();
  ASSERT_TRUE(janela_->AbrirCaso(QString(VZ_SOURCE_DIR) + "/examples/ieee9.fdx"));
  ASSERT_NE(EventosAtuais, nullptr);

  NoProximoModal([](QWidget *janela) {
    auto *w = qobject_cast<TwEVENTOS *>(janela);
    ASSERT_NE(w, nullptr);
    roteiro().EsperaArquivo(QString(VZ_SOURCE_DIR) + "/examples/ieee9-falta.fex");
    w->actOpenFile->trigger();
    ASSERT_EQ(EventosAtuais->lista.n, 4);

    Dialogo("wRMCB", "btnOk");
    w->actAddRMCB->trigger();
    Dialogo("wRMCL", "btnOk");
    w->actAddRMCL->trigger();
    Dialogo("wABDJ", "btnOk");
    w->actAddABDJ->trigger();
    Dialogo("wFEDJ", "btnOk");
    w->actAddFEDJ->trigger();
    Dialogo("wMDPR", "btnOk", [](QWidget *d) {
      auto *m = qobject_cast<TwMDPR *>(d);
      EXPECT_FALSE(m->cbParm->currentText().isEmpty());
      m->editValor->setText("1.1");
    });
    w->actAddMDPR->trigger();
    Dialogo("wDGPR", "btnOk", [](QWidget *d) {
      auto *g = qobject_cast<TwDGPR *>(d);
      EXPECT_EQ(g->Dispositivos.modelo->Linhas(), 1);
      g->edtValor->setText("5");
    });
    w->actAddDGPR->trigger();
    Dialogo("wCVPR", "btOk", [](QWidget *d) {
      auto *c = qobject_cast<TwCVPR *>(d);
      for (const char *t : {"2", "2.5"}) {
        c->editTempoCurv->setText(t);
        c->editValorCurv->setText("0.9");
        c->btnAdicionarPonto->click();
      }
    });
    w->actAddCVPR->trigger();
    ASSERT_EQ(EventosAtuais->lista.n, 11);

    // Every row opens its kind's dialog; Cancelar leaves the list as it was.
    for (int r = 0; r < w->Modelo->rowCount(); ++r) {
      const QModelIndex i = w->Modelo->index(r, 1);
      w->LVEventos->setCurrentIndex(i);
      NoProximoModal([](QWidget *d) {
        EXPECT_TRUE(d->objectName().startsWith('w'));
        auto *b = d->findChild<QPushButton *>("btnCancelar");
        if (!b)
          b = d->findChild<QPushButton *>("btCancelar");
        ASSERT_NE(b, nullptr) << d->objectName().toStdString();
        b->click();
      });
      emit w->LVEventos->doubleClicked(i);
    }
    EXPECT_EQ(EventosAtuais->lista.n, 11);
    SalvaFoto(w, "TwEVENTOS_ieee9");
    w->btnFechar->click();
  });
  janela_->actSystemEvents->trigger();
  CasoGravado = true;
}

} // namespace
