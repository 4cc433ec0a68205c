// "wSHUNT": adds or edits one one-terminal device of a substation (generator, load, capacitor,
// reactor, generic shunt; single- or three-phase) on the device dialog base: its point and circuit
// in the connection box, Snom and Vnom in the nominal grid, and its load-flow and simulation
// models.
//
// A generator whose simulation model is the group "DINÂMICO Síncrono" shows, in place of the
// parameter grid, four sub-model rows (machine, voltage regulator, speed governor, stabiliser),
// each a catalogue combo and a button that edits the sub-model in "Dados do Modelo". The
// sub-models live inside the working copy ModeloDinamico: a new group gets the defaults (machine
// "MaqSincr#Mdl:I", or "MaqSincr3ph#Mdl:I" three-phase, "RegTensao#REF", "CtrlVeloc#REF", no
// stabiliser); choosing another entry replaces the sub-model keeping the values its parameters
// share by name; "Sem Estabilizador" ("NO_MODEL") takes the stabiliser out. A sub-model is found
// in the group by its output port: "W", "Efd", "Pm", "Vpss".
//
// OK refuses, before anything is written: an empty name (1101), a name another device of the
// substation holds (1141), no point (1294), an empty or zero circuit (1009), a circuit another
// connection holds at the point (1133), an empty nominal value (1142); then the base's number
// checks.
#ifndef NUCLEO_MANUTENCAO_USHUNT_H
#define NUCLEO_MANUTENCAO_USHUNT_H

#include "Nucleo/Manutencao/Udevice.h"

class QFrame;
class SHUNT;

class TwSHUNT : public TwDEVICE
{
  Q_OBJECT

public:
  // novo: 1 when the caller has just created the device, 0 to edit one.
  TwSHUNT(QWidget *dono, int novo, SHUNT *device);

  QLabel *lblArea, *lblSubs, *lblPto01, *lblCircuit;
  QLineEdit *edtArea, *edtSubs, *edtPto01, *edtCircuit;
  QComboBox *cmbPto01;
  QPushButton *btnLogicPto01;
  QFrame *pnlDynGerdStd;
  QLabel *lblMaq, *lblAvr, *lblGov, *lblPss;
  QComboBox *cmbMaq, *cmbAvr, *cmbGov, *cmbPss;
  QPushButton *btnMaq, *btnAvr, *btnGov, *btnPss;

  // The sub-model of the group whose output port has the name ("W", "Efd", "Pm", "Vpss").
  static MODEL *BuscaSubmodelo(MODEL *grupo, const char *porta);

protected:
  void MostraDados() override;
  void ValoresPadrao() override;
  bool ExisteErro() override;
  void MostraModeloDinamico() override;
  void GravaDados() override;
  void ModeloDinamicoCarregado() override;
  void FormShow() override;

  MODEL *ModeloMaq = nullptr;
  MODEL *ModeloAvr = nullptr;
  MODEL *ModeloGov = nullptr;
  MODEL *ModeloPss = nullptr;

private:
  void CarregaDispositivo();
  void GravaDispositivo();
  void LocalizaSubmodelos();
  MODEL *TrocaSubmodelo(QComboBox *combo, MODEL *atual);
  void cmbPto01Change();
  void btnSubmodeloClick(MODEL *submodelo);
  bool Gerador() const;
  int Ponto() const;
  int Circuito() const;

  SHUNT *Shunt;
};

#endif
