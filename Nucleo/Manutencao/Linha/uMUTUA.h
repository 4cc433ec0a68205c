// The dialog of one mutual coupling between two three-phase transmission lines, opened from a
// substation: its name, the first line (among the substation's three-phase lines), the second
// (any line of the network, from the network picker), its polarity and its load-flow model. The
// company combo only shows the company both lines share. The coupling is tied to its lines only
// by OK. Opened from the far end of the coupling's second line, the dialog shows that line as
// the combo's ("Linha 2") and the other as the picked one ("Linha 1"), and keeps both roles.
#ifndef NUCLEO_MANUTENCAO_LINHA_UMUTUA_H
#define NUCLEO_MANUTENCAO_LINHA_UMUTUA_H

#include "Nucleo/Manutencao/Udevice.h"

class QCheckBox;
class LT;
class MUTUA;
class SUBEST;

class TwMUTUA : public TwDEVICE
{
  Q_OBJECT

public:
  // adicionando: 1 when the caller has just created the coupling.
  TwMUTUA(QWidget *dono, int adicionando, SUBEST *subest, MUTUA *mutua);

  QLabel *lblLT01, *lblSub1, *lblLT02, *lblSub2;
  QComboBox *cmbLT01;
  QLineEdit *edtSub01, *edtLT02, *edtSub02;
  QPushButton *btnSelLT02;
  QCheckBox *chbInvPol;

protected:
  void MostraDados() override;
  void ValoresPadrao() override {}
  bool ExisteErro() override;
  void MostraModeloDinamico() override {}
  void GravaDados() override;
  void FormShow() override;

private:
  void CarregaDados();
  void cmbLT01Change();
  void btnSelLT02Click();
  void MostraLinha2();
  void MostraEmpresa();

  MUTUA *Mutua;
  SUBEST *Subest;
  LT *Linha1 = nullptr;
  LT *Linha2 = nullptr;
  bool Trocadas = false;
};

#endif
