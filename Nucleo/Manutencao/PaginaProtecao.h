// The substation panel's page "Proteção": the protective relays of the substation in list order,
// with the type's caption, name, breaker ("Sem Equipamento" without one), what the relay measures
// and its action. Each row keeps the relay's 1-based position in the substation's relay list past
// the visible columns.
//
// Filters hide relays by type ("Exibir Relés RL 51" the types RL51, RL51G and RL51V unless their
// own item is also unchecked; RL78, RL87, RL00 and RLMF are always listed). Commands: add a relay
// of a function (relay creation chooses its breaker, points and devices and opens the editor),
// edit the selected relay in the relay editor, delete it (refused while a meter reads it). The
// page also gives the shunt page its relay creation for the generator-protection items.
#ifndef NUCLEO_MANUTENCAO_PAGINAPROTECAO_H
#define NUCLEO_MANUTENCAO_PAGINAPROTECAO_H

#include "Nucleo/Manutencao/uSUBS.h"

#include <map>

class RELE;

class PaginaProtecao : public PaginaSUBS
{
public:
  explicit PaginaProtecao(TwSUBS *painel);

  // MostraProtecao: refills the grid.
  void Mostra() override;
  bool MostraObjeto(int linha, const void *objeto) const override;

private:
  RELE *Rele(int linha) const;
  RELE *Selecionado() const;
  bool Exibe(const QByteArray &tipo) const;
  void GridProtecaoDblClick();
  void PopupMenuAdicionaProtecaoRL(int funcao);
  void BitBtnProtecaoExcluirClick();

  std::map<QByteArray, QAction *> filtros_;
};

#endif
