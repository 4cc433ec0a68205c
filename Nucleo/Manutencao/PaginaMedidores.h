// The meters page of the substation panel (" Medidores"): type, name, whether it records, and
// what it reads (a point's number, a device's name, "Sem Equipamento"). The add menu creates a
// meter of each kind but switch status on a default point or device, with recording on, and
// completes it in its dialog (Cancel removes it again); a double click edits a meter that reads
// something; the delete button removes one after asking. The "Exibir ..." items of the grid's
// menu hide or show each kind.
//
// Rows carry their meter (GradeTexto::PoeObjeto); past the visible columns, its position in the
// substation's meter list and whether it reads anything ("1" or "0").
#ifndef NUCLEO_MANUTENCAO_PAGINAMEDIDORES_H
#define NUCLEO_MANUTENCAO_PAGINAMEDIDORES_H

#include "Nucleo/Manutencao/uSUBS.h"

#include <array>
#include <functional>

class MEDIDOR;

class PaginaMedidores : public PaginaSUBS
{
public:
  explicit PaginaMedidores(TwSUBS *painel);

  void Mostra() override;
  bool MostraObjeto(int linha, const void *objeto) const override;

private:
  // The meter of the row; null when the grid is refilling or empty, or the meter has gone.
  MEDIDOR *Medidor(int linha) const;
  void GridMEDCDblClick();
  void AdicionarVOLTClick(bool frequencia);
  void PopupAdicionaMedMVA(const char *tipo);
  void AdicionarEXPORTClick();
  void BitBtnMedidorExcluirClick();
  // Sets the new meter up, adds it through liga, opens its dialog; removes it on Cancel.
  void Completa(MEDIDOR *medidor, const std::function<void(SUBEST *)> &liga, bool ponto);

  // The filter items, in the order of the types of TiposMedidor.
  std::array<QAction *, 8> exibir_{};
};

#endif
