// The dialog of one transmission line: name, company, its installation point in each of its two
// substations, the circuit number between them (computed: the lowest one no other line between
// the same points of the line's area uses), nominal power, maximum power and nominal voltage, and
// its load-flow and simulation models (pages shown only for the models the catalogue offers
// lines). A single-phase line is offered only single-phase points; a point the line is not
// offered leaves its combo without a selection, which OK refuses (1294 / 1295).
#ifndef NUCLEO_MANUTENCAO_LINHA_ULINHA_H
#define NUCLEO_MANUTENCAO_LINHA_ULINHA_H

#include "Nucleo/Manutencao/Udevice.h"

class AREA;
class LT;
class NO;
class SUBEST;

// The lowest circuit number, counting from 1, that no line of the area's tree other than propria
// uses between point no1 of s1 and point no2 of s2, in either orientation. Only the lines listed
// by s1 are read.
int CircuitoLivreLT(AREA *area, const LT *propria, SUBEST *s1, int no1, SUBEST *s2, int no2);
// Whether such a line uses that circuit.
bool CircuitoOcupadoLT(AREA *area, const LT *propria, SUBEST *s1, int no1, SUBEST *s2, int no2, int cir);

class TwLINHA : public TwDEVICE
{
  Q_OBJECT

public:
  // adicionando: 1 when the caller has just created the line.
  TwLINHA(QWidget *dono, int adicionando, LT *linha);

  QLabel *lblArea, *lblSubs, *lblPto01, *lblPto02, *lblCircuit;
  QLineEdit *edtArea, *edtSubs, *edtPto01, *edtPto02, *edtCircuit;
  QComboBox *cmbPto01, *cmbPto02;
  QPushButton *btnLogicPto01, *btnLogicPto02;

protected:
  void MostraDados() override;
  void ValoresPadrao() override {}
  bool ExisteErro() override;
  void MostraModeloDinamico() override;
  void GravaDados() override;
  void FormShow() override;

private:
  void CarregaDados();
  void cmbPto01Change();
  void cmbPto02Change();
  void MostraPonto(QComboBox *combo, QLineEdit *edt);
  static NO *Ponto(QComboBox *combo);
  int Circuito() const;
  AREA *Area() const;
  SUBEST *Subestacao(int term) const;

  LT *Linha;
};

#endif
