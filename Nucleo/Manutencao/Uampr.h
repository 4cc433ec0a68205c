// The dialog of the meters that read a device terminal: current (AMPR), apparent, active and
// reactive power (MVA, MW, MVAR) and switch status (STAT). The device is one of the substation's
// shunt and series devices or of the lines connected to it (a switch-status meter's, one of its
// switching devices); the terminal is chosen for a series device, fixed to this end for a line
// and to the one terminal of a shunt device; the point at that terminal is shown beside it. A
// current meter also chooses its quantity.
#ifndef NUCLEO_MANUTENCAO_UAMPR_H
#define NUCLEO_MANUTENCAO_UAMPR_H

#include "Nucleo/Manutencao/Umedidor.h"

class DEVICE;

class TwAMPR : public TwMEDIDOR
{
  Q_OBJECT

public:
  // OK stays disabled while there is no device to read.
  TwAMPR(QWidget *dono, int novo, MEDIDOR *medidor);

  QLabel *lblDevice, *lblTerminal;
  QComboBox *ComboDevice, *ComboTerminal, *ComboComp;
  QLineEdit *EditPto;

private:
  void MostraDados();
  void ComboDeviceChange();
  void ComboTerminalChange();
  void BitBtnDeviceOKClick();
  // The device chosen; null when none is.
  DEVICE *Dispositivo() const;
};

#endif
