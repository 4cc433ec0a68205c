// The substation panel's page "Dispositivos Shunts": the one-terminal devices of the substation,
// point by point in the graph's node order and, at a point, in the order of its connection list,
// with the type's caption, name, point, circuit and power ("Adicional": -P/-Q of a generator, P/Q
// of a load, feeder or generic shunt, the reactive power of a capacitor or reactor). Each row
// keeps the 1-based position of its connection in its point's list, past the visible columns.
//
// Commands: add a device of each kind, single- or three-phase, at the first point of that phase
// model with the lowest free circuit, open its dialog and take it out again on Cancel; edit the
// selected device; delete it (refused while a relay or a meter of the substation measures it);
// insert a breaker in front of it on a new point and open the breaker's dialog; for a generator,
// create one of its protection relays.
#ifndef NUCLEO_MANUTENCAO_PAGINASHUNTS_H
#define NUCLEO_MANUTENCAO_PAGINASHUNTS_H

#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <functional>

class LOGICO;
class SHUNT;

// After a breaker was inserted in front of a device of the page: the topology brought up to date,
// the points, switching-device and that page refilled, the breaker selected on the
// switching-device page and its dialog opened there as a double click does.
void AbreDisjuntorInserido(TwSUBS *painel, PaginaSubs pagina, LOGICO *disjuntor);

// A device just connected by an add command of a page: the topology brought up to date and its
// dialog opened in the adding state. Cancel takes it out again through `retira`; OK refills the
// page and the points. Returns whether the device stays.
template <class Dialogo, class Dispositivo, class Retira>
bool ConfirmaDispositivoNovo(TwSUBS *painel, PaginaSubs pagina, Dispositivo *d, Retira retira)
{
  TwSUBS::MontaTopologia();
  Dialogo dlg(painel->Dono(), 1, d);
  const bool fica = dlg.exec() == Resultado::Ok;
  if (!fica)
    retira();
  TwSUBS::MontaTopologia();
  if (fica) {
    painel->MostraPagina(pagina);
    painel->MostraPagina(PgPontos);
  }
  return fica;
}

class PaginaShunts : public PaginaSUBS
{
public:
  explicit PaginaShunts(TwSUBS *painel);

  // MostraShunts: refills the grid.
  void Mostra() override;
  bool MostraObjeto(int linha, const void *objeto) const override;

  // Relay creation for the generator-protection items: (relay function index, substation,
  // generator's point, generator) gives the relay created, registered and edited, or null. The
  // relay unit installs it; until then the items are disabled.
  static std::function<DEVICE *(int funcao, SUBEST *subest, NO *ponto, DEVICE *gerador)> CriaRele;

private:
  using Fabrica = SHUNT *(*)(const char *nome, int cir, int modelo);
  void GridShuntDblClick();
  void AdicionarShuntClick(Fabrica cria, const char *nome, int modelo);
  void BitBtnExcluirShuntClick();
  void pmnuShuntInsertDisj01Click();
  void pmnuShuntPopup();
  void pmnuShuntInsertProtecaoGeradorRLClick(int funcao);
  SHUNT *Shunt(int linha) const;
  SHUNT *Selecionado() const;

  QAction *ExibirGerador, *ExibirCarga, *ExibirCapacitor, *ExibirReator, *ExibirShuntGenerico,
      *ExibirAlimentador;
  QAction *pmnuShuntInsertProtecaoGerador;
  QMenu *pmnuShuntProtecaoGerador;
};

#endif
