// "Simulação Dinâmica Completa": the full simulation window. The user chooses the solution method
// (alternating I or II, TDynAThread; simultaneous, TDynSThread), which also proposes its own step,
// tolerance and iteration limit, and whether unstable islands are detected. The window always
// opens with the first method; its options live under the "Completa" settings.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UDYNSIM_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UDYNSIM_H

#include "Nucleo/Aplicativos/Simulacao/Usimulacao.h"

class QComboBox;

class TwDYNSIM : public TwSIMULACAO
{
  Q_OBJECT

public:
  explicit TwDYNSIM(QWidget *dono = nullptr);

  void ComboMetodoChange();
  void btnTorcaoClick();
  void ConfiguraMetodo(simulacao::Link &link) override;

  QLabel *lblMetodo;
  QComboBox *ComboMetodo;
  QCheckBox *chkStab;
  QPushButton *btnTorcao, *brnAjuda;

  // 1 "Alternado I", 2 "Alternado II", 3 "Simultâneo".
  int metodo = 1;

protected:
  void FormShow() override;
  void HabilitaControles(bool rodando) override;
  TSimulacaoThread *CriaThread(simulacao::Link *link) override;
};

// Opens the shaft-torsion graph window (modal).
void MostraGraficoTorcao(QWidget *dono);

#endif
