// The substation panel's page "Linhas de Conexão": the transmission lines with an end in the
// substation, in the order of its line list, read from their end in this substation (the
// internal end; terminal 1 for a line with both ends here): destination area and substation,
// internal and external points, circuit. Each row keeps the 1-based position of its line in the
// substation's line list, in the column past the visible ones.
//
// Commands: add a single- or three-phase line from the first point of that phase model here to
// the first such point of a far substation chosen in the tree (the lowest free circuit between
// them, filed in this substation's area, taken out again on Cancel); edit the selected line;
// delete it (refused while it has couplings, or while a relay or a meter of either end's
// substation measures it); insert a breaker at the internal end on a new point and open its
// dialog.
#ifndef NUCLEO_MANUTENCAO_PAGINALINHAS_H
#define NUCLEO_MANUTENCAO_PAGINALINHAS_H

#include "Nucleo/Manutencao/uSUBS.h"

class PaginaLinhas : public PaginaSUBS
{
public:
  explicit PaginaLinhas(TwSUBS *painel);

  // MostraLTs: refills the grid.
  void Mostra() override;
  bool MostraObjeto(int linha, const void *objeto) const override;

private:
  void GridCnxDblClick();
  void AdicionarLinhaClick(int modelo);
  void BitBtnExcluirLTClick();
  void InserirDisjuntorNoLT1Click();
  LT *Linha(int linha) const;
  LT *Selecionada() const;
  bool RecusaExclusao(LT *lt) const;
};

#endif
