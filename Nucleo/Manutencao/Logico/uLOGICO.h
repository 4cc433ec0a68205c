// The dialog of one switching device of a substation (breaker, disconnector, fuse, generic
// switch): name, company, its two installation points among the substation's points of its
// phase model, the circuit number between them (computed, the lowest free one), nominal voltage,
// breaking current, contact resistance and the open or closed status of each phase. It has no
// model pages. OK checks everything, then writes; a terminal that is not among the points
// offered leaves its combo without a selection, which OK refuses (1294 / 1295).
#ifndef NUCLEO_MANUTENCAO_LOGICO_ULOGICO_H
#define NUCLEO_MANUTENCAO_LOGICO_ULOGICO_H

#include "Nucleo/Manutencao/Udevice.h"

#include <QList>

class QCheckBox;
class LOGICO;
class NO;

class TwLOGICO : public TwDEVICE
{
  Q_OBJECT

public:
  // adicionando: 1 when the caller has just created the device.
  TwLOGICO(QWidget *dono, int adicionando, LOGICO *logico);

  QLabel *lblArea, *lblSubs, *lblPto01, *lblPto02, *lblCircuit;
  QLineEdit *edtArea, *edtSubs, *edtPto01, *edtPto02, *edtCircuit;
  QComboBox *cmbPto01, *cmbPto02;
  QPushButton *btnLogicPto01, *btnLogicPto02;
  // One per phase, in the "Valor" cells of the status rows: checked is closed.
  QList<QCheckBox *> chbONOFF;

protected:
  void MostraDados() override;
  void ValoresPadrao() override {}
  bool ExisteErro() override;
  void MostraModeloDinamico() override {}
  void GravaDados() override;
  void FormShow() override;

private:
  void CarregaDados();
  void cmbPto01Change();
  void cmbPto02Change();
  void MostraPonto(QComboBox *combo, QLineEdit *edt);
  void chbONOFFClick(QCheckBox *chb);
  static NO *Ponto(QComboBox *combo);
  int Circuito() const;

  LOGICO *Logico;
};

#endif
