// "Degrau em Parâmetro": edits a parameter step (DGPR): at one time the named parameter of every
// listed device's model is multiplied by one plus the step (typed in percent). Each device row
// names its parameter; on Ok the rows become one event per distinct parameter, in the order the
// parameters first occur, each with its rows' devices. The event shown is neither changed nor
// deleted: the caller's list then holds the new events in its place. Rows are ordered by
// substation. Ok is enabled only while every row has a parameter and both numbers read.
#ifndef NUCLEO_EVENTOS_UDGPR_H
#define NUCLEO_EVENTOS_UDGPR_H

#include "Nucleo/Eventos/Ucvpr.h"

class TwDGPR : public DialogoBase
{
  Q_OBJECT

public:
  // `eventos` holds the one step to show; on Ok it holds the new events, which the caller owns.
  TwDGPR(QWidget *dono, std::vector<DISTURB *> &eventos);

  void MostraEvento();
  bool ExisteErro();

  QString FiltroArvore;
  int ColunaOrdem = 0;
  QLineEdit *edtTempo, *edtValor;
  QTabWidget *pgEvento;
  PainelDispositivos Dispositivos;
  QPushButton *btnAjuda, *btnOk, *btnCancelar;

private:
  void AtualizaOk();
  void btnOkClick();

  std::vector<DISTURB *> &eventos_;
  DISTURB *evento_;
};

#endif
