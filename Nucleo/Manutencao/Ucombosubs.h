// "Selecionar Subestação Final": picks, in a tree of the network's areas and substations, the
// substation at the far end of a new transmission line. OK refuses an area and the start
// substation; otherwise it writes the chosen node's text into the caller's result text and hands
// back the substation itself (names need not be unique). Cancel leaves both untouched.
#ifndef NUCLEO_MANUTENCAO_UCOMBOSUBS_H
#define NUCLEO_MANUTENCAO_UCOMBOSUBS_H

#include "Nucleo/Plataforma/Dialogo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class SUBEST;

// The refusals of OK.
extern const char *const TextoEscolhaSubestacao;
extern const char *const TextoSubestacaoInicial;

class TwCOMBOSUBS : public DialogoBase
{
  Q_OBJECT

public:
  TwCOMBOSUBS(QWidget *dono, QString &resultado, SUBEST *inicial);

  // The substation chosen; null until OK.
  SUBEST *Escolhida() const { return escolhida_; }

  QLabel *LabelSub1, *LabelSub2;
  QLineEdit *EditSub1, *EditSub2;
  QTreeWidget *TreeRede;
  QPushButton *BitBtnDeviceOK, *BitBtnDeviceCancelar;

private:
  void MostraDados();
  void TreeRedeClick();
  void BitBtnDeviceOKClick();
  bool ExisteErro();

  QString &resultado_;
  SUBEST *inicial_;
  SUBEST *escolhida_ = nullptr;
};

#endif
