// The remote-unit editor: a remote terminal unit's name, owning company and channels. The list
// shows every input and output channel with its origin and its first destination; adding or
// editing a channel opens its channel dialog. Channel changes reach the network at once and stay
// on Cancel; name and company are applied by OK. Showing the editor activates the "DYNAMIC" model
// set; the channels need no activated models, so the editor opens on them even when that fails.
//
// The list is refilled when the editor is shown and after a channel dialog or a deletion; each row
// keeps its channel, so channels are found by identity, not by name.
#ifndef NUCLEO_MANUTENCAO_URTU_H
#define NUCLEO_MANUTENCAO_URTU_H

#include "Nucleo/Plataforma/Dialogo.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QWidget;
class RTU;
class SUBEST;
class VARS;

class TwRTU : public DialogoBase
{
  Q_OBJECT

public:
  // novo: 1 for a unit the caller has just created.
  TwRTU(QWidget *dono, int novo, RTU *unidade);

  // A modal run of the editor on the unit: the substation panel's remote-unit editor.
  static int Executa(QWidget *dono, int novo, RTU *unidade);

  QWidget *PanelSuperior, *PanelInferior;
  QLabel *lblNome, *lblEmpresa;
  QLineEdit *edtNome;
  QComboBox *cmbEmpresa;
  QPushButton *btnAddInput, *btnAddOutput, *btnDel;
  QTreeWidget *lvCanais;
  QMenu *ppmCanal;
  QAction *ppmiExcluirDestino;
  QPushButton *btnOk, *btnCancelar;

protected:
  void FormShow() override;

private:
  void Inicializa();
  void MostraDados();
  void MostraEmpresa();
  void MostraCanais();
  void GravaDados();
  void edtNomeChange();
  void btnAddInputClick();
  void btnAddOutputClick();
  void btnDelClick();
  void lvCanaisDblClick();
  void lvCanaisSelectItem();
  void ppmCanalPopup();
  void btnOkClick();
  // The channel of the selected row and whether it is an input; null when no row is selected.
  VARS *CanalSelecionado(bool &entrada) const;
  // Opens the channel's dialog; on OK the list is refilled. The dialog's modal result.
  int EditaCanal(VARS *canal, bool entrada, int novo);

  RTU *const unidade_;
  SUBEST *const subest_;
  const int novo_;
};

#endif
