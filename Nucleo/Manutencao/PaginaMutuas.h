// The substation panel's page "Mútuas de Linhas": the mutual couplings the user made between the
// lines of the substation (the couplings the network builds internally never show), taken from
// the lines' coupling lists in the order of the substation's line list, each coupling once. Each
// row carries its coupling.
//
// Commands: add a coupling (only while the substation has a three-phase line), edit, delete.
#ifndef NUCLEO_MANUTENCAO_PAGINAMUTUAS_H
#define NUCLEO_MANUTENCAO_PAGINAMUTUAS_H

#include "Nucleo/Manutencao/uSUBS.h"

class PaginaMutuas : public PaginaSUBS
{
public:
  explicit PaginaMutuas(TwSUBS *painel);

  // MostraMutuas: refills the grid.
  void Mostra() override;
  bool MostraObjeto(int linha, const void *objeto) const override;

private:
  void GridMutuasDblClick();
  void AdicionarMutLTClick();
  void BitBtnDelMutuaClick();
  int Executa(int adicionando, MUTUA *mutua);
};

#endif
