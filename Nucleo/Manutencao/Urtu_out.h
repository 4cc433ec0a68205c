// "Editar Canal de Saída": one output channel of a remote unit, its name, its remote origin (an
// input channel of any remote unit of the network) and its local destinations (remote-input blocks
// of the relays and shunt or series devices of the unit's substation), on the frame of the
// channel dialogs (Urtu_inp.h).
//
// Rows keep their device and block, so unnamed blocks (shown "==> " and their first output) keep
// their links through OK; blocks kept read the channel under its new name after a rename.
#ifndef NUCLEO_MANUTENCAO_URTU_OUT_H
#define NUCLEO_MANUTENCAO_URTU_OUT_H

#include "Nucleo/Manutencao/Urtu_inp.h"

class VAROUT;

class TwRTU_OUT : public TwRTU_CANAL
{
  Q_OBJECT

public:
  TwRTU_OUT(QWidget *dono, int novo, VAROUT *canal, RTU *unidade);

  QLabel *lblRtu, *lblCanalEntrada, *lblDispositivo, *lblVariavel;
  QComboBox *cmbRtu, *cmbCanalEntrada, *cmbDispositivo, *cmbVariavel;
  QPushButton *btnAddDispositivo;

private:
  void LimpaCampos() override;
  void MostraDados() override;
  void GravaDados() override;
  void AlvoMudou() override;
  void MostraOrigens();
  void MostraDestinos();
  void cmbRtuChange();
  void GravaOrigem();
  void GravaDestinos();

  VAROUT *const canal_;
};

#endif
