// The overhead-line window scripted for the VORN tests: a conductor calculated and saved, and a
// timer that hands every such window that opens, once, to a script.
#ifndef TESTS_NUCLEO_IMPORT_VORN_JANELAS_FIX_H
#define TESTS_NUCLEO_IMPORT_VORN_JANELAS_FIX_H

#include "Nucleo/Import/Vorn/Uvorncdtair.h"
#include "roteiro.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace vornteste {

// Calculates a three-wire line in the window and saves it under the name.
inline void Grava(TwVORNCDTAIR *w, const char *nome)
{
  w->findChild<QLineEdit *>("edtName")->setText(nome);
  w->findChild<QLineEdit *>("edtPhases")->setText("3");
  w->findChild<QLineEdit *>("edtNeutrals")->setText("0");
  w->findChild<QPushButton *>("btnLines")->click();
  auto *grade = w->findChild<QTableWidget *>("grdCDTAIR");
  for (int i = 0; i < 3; ++i) {
    const QStringList v{"0.19014", "0.0074368", QString::number(i), "8", "0.0183134"};
    for (int c = 0; c < v.size(); ++c)
      grade->item(i, c + 1)->setText(v[c]);
  }
  w->findChild<QPushButton *>("btnCDTAIR")->click();
  roteiro().EsperaCaixa(Resposta::Ok, "foram carregados com êxito");
  w->findChild<QPushButton *>("btnBurn")->click();
}

// Hands every overhead-line window that opens, once, to the script.
struct Janelas {
  QTimer timer;
  explicit Janelas(std::function<void(TwVORNCDTAIR *)> script)
  {
    QObject::connect(&timer, &QTimer::timeout, [script] {
      auto *w = qobject_cast<TwVORNCDTAIR *>(QApplication::activeModalWidget());
      if (!w || w->property("roteirizada").toBool())
        return;
      w->setProperty("roteirizada", true);
      script(w);
    });
    timer.start(10);
  }
};

} // namespace vornteste

#endif
