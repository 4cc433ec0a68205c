// The shaft-torsion window: the generators' electrical-power signals ("PELE" export meters), one
// at a time, between two limit lines "Lim. Máximo" and "Lim. Mínimo" at the signal's first
// recorded value plus and minus half the generator's nominal power. Every signal goes to the left
// axis; a new plot replaces the chart's content.
//   TwVSIM_TORCAO::Executa(this);
#ifndef NUCLEO_GRAFICOS_UVSIM_TORCAO_H
#define NUCLEO_GRAFICOS_UVSIM_TORCAO_H

#include "Nucleo/Graficos/Uvsim.h"

class TwVSIM_TORCAO : public TwVSIM
{
  Q_OBJECT

public:
  explicit TwVSIM_TORCAO(QWidget *dono);

  static int Executa(QWidget *dono);

  void CarregaMedidores() override;
  void AdicionaSerie(MEDIDOR *medidor, TGrafico *grafico, bool direito, bool lembra) override;

private:
  QToolButton *btnAJuda;
};

#endif
