// "Simulação Dinâmica Rápida": the fast simulation window. The user may choose the reference
// generator among the network's generators whose model has the speed "w"; until one is chosen a
// run gets the reference mode without a generator (the largest of each island). Runs are
// TFastThread; the options live under the "Rapida" settings, which the combined window shares.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UFASTSIM_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UFASTSIM_H

#include "Nucleo/Aplicativos/Simulacao/Usimulacao.h"

#include <vector>

class QComboBox;
class SHUNT;

class TwFASTSIM : public TwSIMULACAO
{
  Q_OBJECT

public:
  explicit TwFASTSIM(QWidget *dono = nullptr);

  void cmbGerdRefChange();
  void ConfiguraMetodo(simulacao::Link &link) override;

  QLabel *lblGerdRef;
  QComboBox *cmbGerdRef;
  QPushButton *btnAjuda;

  // The network's generators (borrowed); 0 no reference generator, 1 reference generator; the
  // one chosen (null until the user chooses).
  std::vector<SHUNT *> geradoresReferencia;
  int modoReferencia = 1;
  DEVICE *geradorReferencia = nullptr;

protected:
  void FormShow() override;
  void HabilitaControles(bool rodando) override;
  TSimulacaoThread *CriaThread(simulacao::Link *link) override;
};

#endif
