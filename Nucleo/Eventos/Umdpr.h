// "Modificar Parâmetro": edits a parameter change (MDPR) in place: the device, which of its
// model's dynamic parameters, the time and the new value, with the parameter's value before the
// event and the model's name beside them. The dialog works on its own copy of the device and
// parameter: the event changes only on Ok, where the time and the new value must be numbers and
// a parameter chosen (else an error box, and the dialog stays open), and the event must accept
// the device's group and model.
#ifndef NUCLEO_EVENTOS_UMDPR_H
#define NUCLEO_EVENTOS_UMDPR_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DEVICE;
class MDPR;

// The parameters a change may set on the device, in order: from a model built from its stored
// "DYNAMIC" definition (none for a "DISJNT"), the top group's listed parameters and the
// sub-groups' visible ones; failing that, the visible parameters of the installed model (shunt,
// series device, line) or of its first "Fnc" sub-group (relay). Empty when there is none, or when
// the definition builds no model.
QStringList ParametrosModificaveis(DEVICE *device);

class TwMDPR : public DialogoBase
{
  Q_OBJECT

public:
  TwMDPR(QWidget *dono, MDPR *evento);

  void MostraEvento();
  void ListaParametros();
  bool ExisteErro();

  QString FiltroArvore;

  QLineEdit *editTempo, *editSubs, *editDisp, *editModel, *editValorAtual, *editValor;
  QPushButton *btAdicionarDisp;
  QComboBox *cbParm;
  QPushButton *btnOk, *btnCancelar, *btnAjuda;

private:
  void btAdicionarDispClick();
  void cbParmChange();
  void EditImportanteChange();
  void btnOkClick();

  MDPR *evento_;
  DEVICE *devc_;
  QString parm_;
};

#endif
