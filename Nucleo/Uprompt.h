// One text value asked of the user, with Ok and Cancelar. After the modal display the opener
// reads Confirmado (true only after Ok) and then Valor (the text as typed; the initial value
// otherwise). With Obrigatorio set, each change of the text disables Ok while the text is blank.
#ifndef NUCLEO_UPROMPT_H
#define NUCLEO_UPROMPT_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TwPROMPT : public DialogoBase
{
  Q_OBJECT

public:
  // Caption "Veltrazon", empty value, nothing required.
  explicit TwPROMPT(QWidget *dono);
  // The label reads `rotulo` followed by ":"; the edit holds `valor`, all of it selected.
  TwPROMPT(QWidget *dono, const QString &rotulo, const QString &titulo, bool obrigatorio,
           const QString &valor);

  QString Valor;
  bool Confirmado = false;
  bool Obrigatorio = false;

  QLabel *labelCaption;
  QLineEdit *EditPrompt;
  QPushButton *ButtonOk;
  QPushButton *ButtonCancelar;

private:
  void ButtonOkClick();
  void ButtonCancelarClick();
  void EditPromptChange();
};

#endif
