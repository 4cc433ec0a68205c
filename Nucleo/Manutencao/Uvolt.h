// The dialog of voltage (VOLT) and frequency (FREQ) meters: the point of the substation's node
// graph the meter reads and, for a voltage meter, the quantity (magnitude or angle of a sequence,
// phase, neutral or line voltage).
#ifndef NUCLEO_MANUTENCAO_UVOLT_H
#define NUCLEO_MANUTENCAO_UVOLT_H

#include "Nucleo/Manutencao/Umedidor.h"

class TwVOLT : public TwMEDIDOR
{
  Q_OBJECT

public:
  // OK stays disabled while the substation has no point to read.
  TwVOLT(QWidget *dono, int novo, MEDIDOR *medidor);

  QLabel *lblNo, *lblTerminal;
  QComboBox *ComboNo, *ComboTerminal, *ComboComp;

private:
  void MostraDados();
  void BitBtnDeviceOKClick();
};

#endif
