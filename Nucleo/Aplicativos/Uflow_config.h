// "Configurações" of the load-flow report: the units of powers, voltages and angles, and whether
// and from which limits on the bus voltages are coloured. The report window fills it from its own
// fields and reads it back on Ok; the dialog keeps no settings of its own.
//
// Item 0 of each group is the report's unit flag set (MVA, pu, degrees). The limits are typed as
// percentages above and below 1 pu; a text that is not a number is cleared as it is typed.
#ifndef NUCLEO_APLICATIVOS_UFLOW_CONFIG_H
#define NUCLEO_APLICATIVOS_UFLOW_CONFIG_H

#include "Nucleo/Plataforma/Dialogo.h"

class GrupoRadio;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TwFLOW_CONFIG : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwFLOW_CONFIG(QWidget *dono);

  GrupoRadio *rdgRelatPotencia;
  GrupoRadio *rdgRelatTensao;
  GrupoRadio *rdgRelatAngulo;
  QCheckBox *chkTensoesLimites;
  QGroupBox *grpTensoesLimites;
  QLabel *lblTensaoLimSup, *lblTensaoLimSupPct, *lblTensaoLimInf, *lblTensaoLimInfPct;
  QLineEdit *edtTensaoLimSup, *edtTensaoLimInf;
  QPushButton *btnCancelar, *btnOk;

protected:
  void FormShow() override;

private:
  void chkTensoesLimitesClick();
  void edtLimChange(QLineEdit *edit);
};

#endif
