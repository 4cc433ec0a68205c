// "Remover Curto-Circuito em Barra": edits a bus-fault removal (RMCB) in place: the node and the
// time. The removal acts on whatever fault the node carries at that time. The node comes from the
// event and may be replaced through the picker ("NO"); the event changes only on Ok.
#ifndef NUCLEO_EVENTOS_URMCB_H
#define NUCLEO_EVENTOS_URMCB_H

#include "Nucleo/Eventos/Uevento.h"

class RMCB;

class TwRMCB : public TwEVENTO
{
  Q_OBJECT

public:
  TwRMCB(QWidget *dono, RMCB *evento);

  void MostraDispositivo(const ObjetoRede &objeto) override;
  void MostraEvento();

  QLineEdit *EditNoName;
  QPushButton *btnAjuda;

private:
  void MostraNo(NO *no);
  void ButtonOKClick();

  RMCB *evento_;
  NO *no_;
};

#endif
