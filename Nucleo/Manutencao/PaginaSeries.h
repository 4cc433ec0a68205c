// The substation panel's page "Dispositivos Séries": the series devices inside the substation
// (transformers, on-load tap changers, laterals, generic series devices), in the order of the
// graph's branch list, with the type's caption, name, the points of terminals 1 and 2 and the
// circuit. Each row keeps the 1-based position of its branch in the graph's list, past the
// visible columns. Lines are not branches of the graph and switches' internal elements are not
// listed.
//
// Commands: add a device of each kind, single- or three-phase, between the first two points of
// that phase model with the lowest free circuit between them, open its dialog and take it out
// again on Cancel; edit the selected device; delete it (refused while a relay or a meter of the
// substation measures it); insert a breaker at terminal 1 or 2 on a new point and open the
// breaker's dialog; a hidden item duplicates a transformer between the same points, with the
// circuit raised past the taken ones and the active set's model values copied.
#ifndef NUCLEO_MANUTENCAO_PAGINASERIES_H
#define NUCLEO_MANUTENCAO_PAGINASERIES_H

#include "Nucleo/Manutencao/uSUBS.h"

class SERIE;

class PaginaSeries : public PaginaSUBS
{
public:
  explicit PaginaSeries(TwSUBS *painel);

  // MostraSeries: refills the grid.
  void Mostra() override;
  bool MostraObjeto(int linha, const void *objeto) const override;

private:
  using Fabrica = SERIE *(*)(const char *nome, int cir, int modelo);
  void GridSeriesDblClick();
  void AdicionarSerieClick(Fabrica cria, const char *nome, int modelo);
  void BitBtnExcluirSerieClick();
  void pmnuSerieInsertDisj01Click(int terminal);
  void pmnuSerieDuplicateClick();
  SERIE *Serie(int linha) const;
  SERIE *Selecionado() const;

  QAction *ExibirTransformador, *ExibirLTC, *ExibirRamal, *ExibirSerieGenerico;
};

#endif
