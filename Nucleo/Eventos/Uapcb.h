// "Aplicar Curto-Circuito em Barra": edits a bus fault (APCB) in place, on one node of a
// substation, with its four impedances drawn as a star to earth. The node comes from the event
// and may be replaced through the picker ("NO"); the event changes only on Ok. The node is
// three-phase when the bus it belongs to is; a node outside any bus counts as not three-phase.
#ifndef NUCLEO_EVENTOS_UAPCB_H
#define NUCLEO_EVENTOS_UAPCB_H

#include "Nucleo/Eventos/Ucurto.h"

class APCB;
class NO;

class TwAPCB : public TwCURTO
{
  Q_OBJECT

public:
  // The event must have a node.
  TwAPCB(QWidget *dono, APCB *evento);

  void MostraDispositivo(const ObjetoRede &objeto) override;
  void MostraEvento();

  QLineEdit *EditNoName;

protected:
  bool Trifasico() override;
  void PaintBoxPaint(QPainter &p) override;

private:
  void MostraNo(NO *no);
  void btnOkClick();

  APCB *evento_;
  NO *no_;
};

#endif
