// "wSERIE": adds or edits one two-terminal device inside a substation (transformer, on-load tap
// changer, lateral, generic series device; single- or three-phase) on the device dialog base: its
// two points and the circuit between them in the connection box, Snom and Smax in the nominal
// grid, and its load-flow model (the catalogue gives series devices no simulation model).
//
// The circuit is computed, never typed: the lowest number no other branch between the two points
// holds. OK refuses, before anything is written: an empty name (1101), a name another device of
// the substation holds (1141), the same point twice or no point at all (1278), a circuit another
// branch holds between the points (1134), an empty nominal value (1142), a point missing on
// either side (1294, 1295), and points of one phase model other than the device's (1305); points
// of different phase models are an interface, accepted after the warning 1301.
#ifndef NUCLEO_MANUTENCAO_SERIE_USERIE_H
#define NUCLEO_MANUTENCAO_SERIE_USERIE_H

#include "Nucleo/Manutencao/Udevice.h"

class NO;
class SERIE;

class TwSERIE : public TwDEVICE
{
  Q_OBJECT

public:
  // novo: 1 when the caller has just created the device, 0 to edit one.
  TwSERIE(QWidget *dono, int novo, SERIE *device);

  QLabel *lblArea, *lblSubs, *lblPto01, *lblPto02, *lblCircuit;
  QLineEdit *edtArea, *edtSubs, *edtPto01, *edtPto02, *edtCircuit;
  QComboBox *cmbPto01, *cmbPto02;
  QPushButton *btnLogicPto01, *btnLogicPto02;

protected:
  void MostraDados() override;
  void ValoresPadrao() override {}
  bool ExisteErro() override;
  void MostraModeloDinamico() override;
  void GravaDados() override;
  void FormShow() override;

private:
  void CarregaDispositivo();
  void GravaDispositivo();
  void cmbPtoChange(QComboBox *combo, QLineEdit *edt, QComboBox *outro);
  NO *Ponto(QComboBox *combo) const;
  int Circuito() const;

  SERIE *Serie;
};

#endif
