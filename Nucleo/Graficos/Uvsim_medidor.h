// The meter graph window: every meter of the current network, grouped per electrical island and
// per measured quantity, plotted against the recorded sample times; several meters share a chart.
// A generator's "MW" and "MVAR" meters are drawn negated; with "Eliminar Descontinuidade" ticked
// an angle curve continues across its jumps of 2π.
//
// Opening it after a run, modally, on the current case's meters:
//   TwVSIM_MEDIDOR::Executa(this);
#ifndef NUCLEO_GRAFICOS_UVSIM_MEDIDOR_H
#define NUCLEO_GRAFICOS_UVSIM_MEDIDOR_H

#include "Nucleo/Graficos/Uvsim.h"

class TwVSIM_MEDIDOR : public TwVSIM
{
  Q_OBJECT

public:
  explicit TwVSIM_MEDIDOR(QWidget *dono);

  // Builds the window, shows it modally and returns its result.
  static int Executa(QWidget *dono);

  void CarregaMedidores() override;
  void AdicionaSerie(MEDIDOR *medidor, TGrafico *grafico, bool direito, bool lembra) override;
  // The group a meter is listed under.
  static QString TextoGrupo(MEDIDOR *m);

private:
  QToolButton *btnAjuda;
};

#endif
