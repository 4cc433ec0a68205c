// "Limites de Exibição do Gráfico": the minimum and maximum of a chart's bottom (X) and left (Y)
// axes, typed and checked key by key. A field that fails a check turns red with the reason on the
// red line below and "Ok" disabled; a field that passes becomes its axis's accepted limit and
// clears every mark. "Ok" checks the four fields once more, refuses a minimum not below its
// maximum, and only then hands the four numbers back (and sets the chart's axes when asked to at
// construction). A logarithmic axis (read from the chart) and an axis the caller marks as a time
// scale take only positive values.
//   TwVSIM_DIMENSOES dlg(this, false, grafico);  // throws "Grafico Indefinido!" without a chart
//   dlg.EscalaTemporalX(true);
//   if (dlg.exec() == 1) use(dlg.MinimoX(), dlg.MaximoX(), dlg.MinimoY(), dlg.MaximoY());
#ifndef NUCLEO_GRAFICOS_UVSIM_DIMENSOES_H
#define NUCLEO_GRAFICOS_UVSIM_DIMENSOES_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <stdexcept>

class QLabel;
class QLineEdit;
class QPushButton;
class TGrafico;

class TwVSIM_DIMENSOES : public DialogoBase
{
  Q_OBJECT

public:
  TwVSIM_DIMENSOES(QWidget *dono, bool aplica, TGrafico *grafico);

  void EscalaTemporalX(bool e) { temporal_[0] = e; }
  void EscalaTemporalY(bool e) { temporal_[1] = e; }
  double MinimoX() const { return min_[0]; }
  double MaximoX() const { return max_[0]; }
  double MinimoY() const { return min_[1]; }
  double MaximoY() const { return max_[1]; }

protected:
  void FormShow() override;
  bool eventFilter(QObject *o, QEvent *e) override;

private:
  void FormActivate();
  // Checks one field against its partner; true when it is accepted.
  bool Verifica(QLineEdit *campo);
  void Falha(const QString &mensagem, std::initializer_list<QLineEdit *> campos);
  void ButtonOkClick();
  void ButtonCancelarClick();

  TGrafico *grafico_;
  bool aplica_;
  bool log_[2] = {false, false}, temporal_[2] = {false, false};
  double min_[2] = {0, 0}, max_[2] = {0, 0};

  QLineEdit *edtXMin, *edtXMax, *edtYMin, *edtYMax;
  QLabel *lblErro;
  QPushButton *ButtonOk, *ButtonCancelar;
};

#endif
