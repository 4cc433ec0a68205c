// "Nova Subestação": names a substation the main window has just added, chooses its owning company
// and the first bus bar the main window then makes. It creates nothing itself: OK renames the
// substation and sets its owner; Cancel changes nothing (the main window removes the substation).
#ifndef NUCLEO_MANUTENCAO_USUBS_NOVA_H
#define NUCLEO_MANUTENCAO_USUBS_NOVA_H

#include "Nucleo/Plataforma/Dialogo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SUBEST;

class TwSUBS_NOVA : public DialogoBase
{
  Q_OBJECT

public:
  TwSUBS_NOVA(QWidget *dono, SUBEST *subest);

  // The main window's hook: the dialog on each substation its "Subestação" action adds.
  static void Instala();

  // Read after OK: 0 no bus bar, 1 a single-phase one, 2 a three-phase one.
  int BarramentoInicial() const;

  QLabel *LabelNome, *LabelEmpresa;
  QLineEdit *EditNome;
  QComboBox *ComboEmpresa;
  QCheckBox *chkBarmto;
  QRadioButton *radMonofasico, *radTrifasico;
  QPushButton *BitBtnSubestOK, *BitBtnSubestCancelar;

private:
  void MostraDados();
  void chkBarmtoClick();
  void BitBtnSubestOKClick();
  bool ExisteErro();

  SUBEST *subest_;
};

#endif
