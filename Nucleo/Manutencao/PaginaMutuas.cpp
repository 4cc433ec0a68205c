/*
 * Gathers the user's mutual couplings from the lines of the substation and opens TwMUTUA to create
 * or edit them. Rows carry raw coupling pointers, so the grid is refilled after a coupling is
 * added, edited or deleted. Both dialog commands rebuild the topology at the end, whatever the
 * dialog returned.
 */
#include "Nucleo/Manutencao/PaginaMutuas.h"

#include "Nucleo/Manutencao/Linha/uMUTUA.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "see/devcmut.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QPushButton>

#include <unordered_set>

PaginaMutuas::PaginaMutuas(TwSUBS *painel) : PaginaSUBS(painel, PgMutuas)
{
  connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridMutuasDblClick(); });
  connect(Quadro.Adicionar, &QPushButton::clicked, this, [this] { AdicionarMutLTClick(); });
  connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnDelMutuaClick(); });
}

void PaginaMutuas::Mostra()
{
  Grade->Inicia();
  SUBEST *s = Subestacao();
  std::unordered_set<const MUTUA *> listadas;
  auto nome = [](const LT *lt) { return lt ? DoMotor(lt->name()) : QString(); };
  for (int i = 1; i <= s->maxlt(); ++i)
    for (MUTUA *m : s->lt(i)->mutuas) {
      if (!m->usuario || !listadas.insert(m).second)
        continue;
      const int linha = Grade->NovaLinha();
      Grade->PoeObjeto(linha, m);
      Grade->PoeCelula(linha, 0, DoMotor(m->name()));
      Grade->PoeCelula(linha, 1, nome(m->lt01()));
      Grade->PoeCelula(linha, 2, nome(m->lt02()));
      Grade->PoeCelula(linha, 3, m->invrs() ? QStringLiteral("Sim") : QStringLiteral("Não"));
    }
  Grade->Termina();
}

bool PaginaMutuas::MostraObjeto(int linha, const void *objeto) const
{
  return objeto && Grade->Objeto(linha) == objeto;
}

// The first argument is 1 for a coupling just created and 0 for an existing one; the caller acts
// on the modal result.
int PaginaMutuas::Executa(int adicionando, MUTUA *mutua)
{
  TwMUTUA dlg(Painel->Dono(), adicionando, Subestacao(), mutua);
  return dlg.exec();
}

void PaginaMutuas::GridMutuasDblClick()
{
  auto *m = Grade->Vazia() || Grade->Linha() < 0 ? nullptr : Grade->ObjetoLinha<MUTUA>(Grade->Linha());
  if (!m)
    return;
  if (Executa(0, m) == Resultado::Ok) {
    Mostra();
    Painel->SelectMutua(m);
  }
  TwSUBS::MontaTopologia();
}

void PaginaMutuas::AdicionarMutLTClick()
{
  SUBEST *s = Subestacao();
  bool tri = false;
  // Stops at the first three-phase line; without one, the command ends before allocating a
  // coupling.
  for (int i = 1; i <= s->maxlt() && !tri; ++i)
    tri = s->lt(i)->model3ph() == 3;
  if (!tri) {
    MsgErroId(1276);
    return;
  }
  auto *m = new MUTUA("Nova Mutua", 1);
  if (Executa(1, m) == Resultado::Ok) {
    Mostra();
    Painel->SelectMutua(m);
  } else {
    // Until the dialog is accepted this page owns the new coupling, so any result other than Ok
    // destroys it here.
    delete m;
  }
  TwSUBS::MontaTopologia();
}

void PaginaMutuas::BitBtnDelMutuaClick()
{
  if (Painel->Quadro(PgLinhas).Grade->Vazia())
    return;
  auto *m = Grade->Vazia() || Grade->Linha() < 0 ? nullptr : Grade->ObjetoLinha<MUTUA>(Grade->Linha());
  if (MsgConfirmacaoId(1277) != Resposta::Sim)
    return;
  if (m) {
    delete m;
    // The row still holds the deleted pointer until this refill.
    Mostra();
  }
}
