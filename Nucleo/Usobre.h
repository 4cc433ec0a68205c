// The About box.
#ifndef NUCLEO_USOBRE_H
#define NUCLEO_USOBRE_H

#include "Nucleo/Plataforma/Dialogo.h"

class QLabel;
class QPushButton;

class TwSOBRE : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwSOBRE(QWidget *pai = nullptr);
  // Escape answers as Ok does.
  void reject() override;

  QLabel *lblAppTitle;
  QLabel *lblAppBuildDate;
  QPushButton *OKButton;
};

#endif
