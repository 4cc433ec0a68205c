// What the simulation window tests share: typing into an option field, a whole run through the
// window, the options of the direct runs, and a fixture with the current case and empty settings.
#ifndef TESTS_NUCLEO_APLICATIVOS_SIMULACAO_JANELA_H
#define TESTS_NUCLEO_APLICATIVOS_SIMULACAO_JANELA_H

#include "caso.h"

#include "Nucleo/Aplicativos/Simulacao/Usimulacao.h"
#include "Nucleo/Plataforma/Configuracao.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace simteste {

// Types the text and leaves the field.
inline void Digita(QLineEdit *e, const QString &texto)
{
  e->setText(texto);
  QFocusEvent saida(QEvent::FocusOut);
  QCoreApplication::sendEvent(e, &saida);
}

// Starts a run and waits for its end (and the thread's deletion).
inline void Executa(TwSIMULACAO &w)
{
  w.btnEXEC->click();
  QPointer<TSimulacaoThread> t = w.Thread();
  ASSERT_TRUE(t);
  EXPECT_TRUE(w.Rodando());
  EXPECT_FALSE(w.btnEXEC->isEnabled());
  EXPECT_TRUE(w.btnEXIT->isEnabled());
  ASSERT_TRUE(t->Espera(120000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(t.isNull());
  EXPECT_FALSE(w.Rodando());
  EXPECT_TRUE(w.btnEXEC->isEnabled());
  EXPECT_FALSE(w.btnEXIT->isEnabled());
}

// The options every run test turns to the engine's defaults of the direct runs: nothing locked,
// tolerance 1e-6.
inline void Destrava(TwSIMULACAO &w)
{
  w.chkCTAP->setChecked(false);
  w.chkCREM->setChecked(false);
  Digita(w.edtTOLER, "1e-6");
}

struct Janela : CasoAtual
{
  Janela() { Configuracao().clear(); }
  ~Janela() override { Configuracao().clear(); }
};

} // namespace simteste

#endif
