// "Configurações" of the short-circuit window: units of voltages, currents and powers, neighbour
// levels around a fault (0 = no limit) and the voltage limits flagged, as percentages of deviation
// from 1 pu. The dialog only edits its controls; TwSHORTCKT::Configura copies values in and out.
#ifndef NUCLEO_APLICATIVOS_SHORTCKT_USHORTCKT_CONFIG_H
#define NUCLEO_APLICATIVOS_SHORTCKT_USHORTCKT_CONFIG_H

#include "Nucleo/Plataforma/Dialogo.h"

class GrupoRadio;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TwSHORTCKT_CONFIG : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwSHORTCKT_CONFIG(QWidget *dono = nullptr);

  static constexpr int Largura = 250, Altura = 285;

  // The level count the edit stands for; a text that is not a whole number keeps the last one.
  int Niveis() const { return niveis_; }
  void DefineNiveis(int n);

  void chkTensoesLimitesClick();
  void spbLevelsDownClick();
  void spbLevelsUpClick();
  void edtLevelsChange();

  QLabel *lblUnid;
  GrupoRadio *rdgUnidV, *rdgUnidI, *rdgUnidS;
  QGroupBox *grpLevels;
  QLabel *lblLevels;
  QLineEdit *edtLevels;
  QToolButton *spbLevelsUp, *spbLevelsDown;
  QCheckBox *chkTensoesLimites;
  QGroupBox *grpTensoesLimites;
  QLabel *lblTensaoLimSup, *lblTensaoLimSupPct, *lblTensaoLimInf, *lblTensaoLimInfPct;
  QLineEdit *edtTensaoLimSup, *edtTensaoLimInf;
  QPushButton *btnAjuda, *btnCancelar, *btnOk;

protected:
  void FormShow() override;

private:
  int niveis_ = 0;
};

#endif
