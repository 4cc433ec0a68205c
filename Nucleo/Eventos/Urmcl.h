// "Remover Curto-Circuito em Linha de Transmissão": edits a line-fault removal (RMCL) in place:
// the line, shown with the substations of its two terminals ("-" for an unconnected one), and the
// time. The line comes from the event and may be replaced through the picker ("LT"); the event
// changes only on Ok.
#ifndef NUCLEO_EVENTOS_URMCL_H
#define NUCLEO_EVENTOS_URMCL_H

#include "Nucleo/Eventos/Uevento.h"

class LT;
class RMCL;

class TwRMCL : public TwEVENTO
{
  Q_OBJECT

public:
  TwRMCL(QWidget *dono, RMCL *evento);

  void MostraDispositivo(const ObjetoRede &objeto) override;
  void MostraEvento();

  QLabel *LabelSubs2;
  QLineEdit *edtSubs2;
  QPushButton *btnAjuda;

private:
  void MostraLT(LT *lt);
  void ButtonOKClick();

  RMCL *evento_;
  LT *lt_;
};

#endif
