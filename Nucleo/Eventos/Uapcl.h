// "Aplicar Curto-Circuito em Linha de Transmissão": edits a line fault (APCL) in place: the line,
// the distance of the fault from terminal 1 in percent (an integer from 0 to 100) and the four
// impedances, drawn between the line's two bus bars. The line comes from the event and may be
// replaced through the picker ("LT"); the event changes only on Ok. A terminal without a bus or
// substation shows "-".
#ifndef NUCLEO_EVENTOS_UAPCL_H
#define NUCLEO_EVENTOS_UAPCL_H

#include "Nucleo/Eventos/Ucurto.h"

class APCL;
class LT;

class TwAPCL : public TwCURTO
{
  Q_OBJECT

public:
  // The event must have a line.
  TwAPCL(QWidget *dono, APCL *evento);

  void MostraDispositivo(const ObjetoRede &objeto) override;
  void MostraEvento();
  bool ExisteErro() override;

  QLabel *LabelBus1;
  QLabel *LabelBus2;
  QLabel *LabelSubs2;
  QLabel *lblDist;
  QLineEdit *edtDist;
  QWidget *UpDown;

protected:
  bool Trifasico() override;
  void PaintBoxPaint(QPainter &p) override;

private:
  void MostraLT(LT *lt);
  void MudaDistancia(int passo);
  void btnOkClick();

  APCL *evento_;
  LT *lt_;
};

#endif
