// "Editar Canal de Saída": one output channel of a remote unit, its name, its remote origin (an
// input channel of any remote unit of the network) and its local destinations (remote-input blocks
// of the relays and shunt or series devices of the unit's substation). The controls are loaded
// from the network when the dialog is shown; nothing is applied before OK, and Cancel applies
// nothing.
//
// Every combo item and every destination row keeps the object it shows (unit, channel, device,
// block), so namesakes and unnamed blocks (shown "==> " and their first output) are told apart. OK
// releases only the blocks of the rows removed, binds those of the rows added, and keeps the others
// bound under the channel's name.
#ifndef NUCLEO_MANUTENCAO_URTU_OUT_H
#define NUCLEO_MANUTENCAO_URTU_OUT_H

#include "Nucleo/Plataforma/Dialogo.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class RTU;
class SUBEST;
class VAROUT;

class TwRTU_OUT : public DialogoBase
{
  Q_OBJECT

public:
  TwRTU_OUT(QWidget *dono, int novo, VAROUT *canal, RTU *unidade);

  QLabel *lblNome, *lblRtu, *lblCanalEntrada, *lblDispositivo, *lblVariavel;
  QLineEdit *edtNome;
  QGroupBox *grpOrigem, *grpDestino;
  QComboBox *cmbRtu, *cmbCanalEntrada, *cmbDispositivo, *cmbVariavel;
  QPushButton *btnAddDispositivo;
  QTreeWidget *lvSaidas;
  QMenu *ppmDestino;
  QAction *ppmiExcluirDestino;
  QPushButton *btnOk, *btnCancelar;

protected:
  void FormShow() override;

private:
  void LimpaCampos();
  void MostraDados();
  void MostraOrigens();
  void MostraDestinos();
  void edtNomeChange();
  void cmbRtuChange();
  void cmbDispositivoChange();
  void cmbVariavelChange();
  void btnAddDispositivoClick();
  void ppmiExcluirDestinoClick();
  void btnOkClick();
  void GravaDados();
  void GravaOrigem();
  void GravaDestinos();

  RTU *const unidade_;
  VAROUT *const canal_;
  SUBEST *const subest_;
};

#endif
