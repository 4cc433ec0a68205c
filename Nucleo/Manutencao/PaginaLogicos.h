// The substation panel's page "Dispositivos Lógicos": the switching devices of the substation
// (breakers, disconnectors, fuses, generic switches) in the order of the substation graph's
// branches, with their two points, circuit and state ("Ligado", "Desligado", or "Desligado" with
// the open phases of a three-phase device in double quotes). Each row keeps the 1-based position
// of its device's branch in the graph's branch list, in the column past the visible ones.
//
// Commands: add a breaker or disconnector, single- or three-phase, between the first two points
// of that phase model (the lowest free circuit between them), open its dialog and take it out
// again on Cancel; edit the selected device in its dialog; delete it (refused while a relay or a
// meter of the substation measures it); switch it open or closed (all phases).
#ifndef NUCLEO_MANUTENCAO_PAGINALOGICOS_H
#define NUCLEO_MANUTENCAO_PAGINALOGICOS_H

#include "Nucleo/Manutencao/uSUBS.h"

class LOGICO;

class PaginaLogicos : public PaginaSUBS
{
public:
  explicit PaginaLogicos(TwSUBS *painel);

  // MostraLogicos: refills the grid.
  void Mostra() override;
  bool MostraObjeto(int linha, const void *objeto) const override;

  // The dialog on the selected device, then the grid refilled and the device selected again;
  // what a breaker inserted by another page calls after selecting it.
  void GridLogicosDblClick();

private:
  void AdicionaLogicoClick(bool seccionadora, int modelo);
  void BitBtnExcluirLogicoClick();
  void pmnuLogicoChangeStateClick();
  LOGICO *Logico(int linha) const;
  LOGICO *Selecionado() const;

  QAction *ExibirDisjuntor, *ExibirSeccionador, *ExibirLogicoLigado, *ExibirLogicoDesligado;
};

#endif
