/*
 * Lists the switching devices found among the branches of the substation's graph and runs the
 * commands on the selected one. A row holds no pointer, only its branch position, so a command
 * first resolves the row through Selecionado and Logico and gives up when that yields null. Adding
 * and editing run a modal dialog, rebuild the topology, then refill the grid before selecting the
 * device, because positions stored earlier can be stale once the branch list changes.
 */
#include "Nucleo/Manutencao/PaginaLogicos.h"

#include "Nucleo/Manutencao/Logico/uLOGICO.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

// Mostra writes this column and Logico reads it back; it has to stay clear of columns 0 to 5,
// which hold the displayed values.
constexpr int ColunaPosicao = 6;

// Phase 0 asks about the device as a whole, phases 1 to 3 about A, B and C. A three-phase device
// with A and C open gives Desligado followed by "AC"; a device without a state object counts as
// open.
QString Estado(LOGICO *l)
{
  STATElog *st = l->state();
  if (st && st->fechado(0))
    return QStringLiteral("Ligado");
  QString abertas;
  if (st && st->model3ph() == 3)
    for (int i = 1; i <= 3; ++i)
      if (!st->fechado(i))
        abertas += QChar("ABC"[i - 1]);
  // With all three phases open the letters would add nothing, so that case reads the same as an
  // open single-phase device.
  if (abertas.isEmpty() || abertas == "ABC")
    return QStringLiteral("Desligado");
  return QStringLiteral("Desligado  \"") + abertas + '"';
}

} // namespace

PaginaLogicos::PaginaLogicos(TwSUBS *painel) : PaginaSUBS(painel, PgLogicos)
{
  ExibirDisjuntor = painel->AdicionaFiltro(PgLogicos, "ExibirDisjuntor", QStringLiteral("Exibir Disjuntores"));
  ExibirSeccionador = painel->AdicionaFiltro(PgLogicos, "ExibirSeccionador", QStringLiteral("Exibir Seccionadoras"));
  Quadro.Menu->addSeparator();
  painel->AdicionaLocalizar(PgLogicos, "pmnuLogicoSearch");
  Quadro.Menu->addSeparator();
  ExibirLogicoLigado =
      painel->AdicionaFiltro(PgLogicos, "ExibirLogicoLigado", QStringLiteral("Exibir Dispositivos Ligados"));
  ExibirLogicoDesligado =
      painel->AdicionaFiltro(PgLogicos, "ExibirLogicoDesligado", QStringLiteral("Exibir Dispositivos Desligados"));
  ExibirLogicoLigado->setEnabled(false);
  ExibirLogicoDesligado->setEnabled(false);
  Quadro.Menu->addSeparator();
  QAction *estado = Cria<QAction>(Quadro.Menu, "pmnuLogicoChangeState", QStringLiteral("Mudar Status (Lig. / Deslig.)"));
  Quadro.Menu->addAction(estado);
  connect(estado, &QAction::triggered, this, [this] { pmnuLogicoChangeStateClick(); });

  struct Item
  {
    const char *nome, *texto;
    bool seccionadora;
    int modelo;
  };
  for (const Item &i : {Item{"AdicionarDisj", "Adicionar Disjuntor", false, 1},
                        Item{"AdicionarDisj3", "Adicionar Disjuntor 3Ph", false, 3},
                        Item{"AdicionarSecc", "Adicionar Seccionador", true, 1},
                        Item{"AdicionarSecc3", "Adicionar Seccionador 3Ph", true, 3}}) {
    QAction *a = Cria<QAction>(Quadro.MenuAdicionar, i.nome, QString::fromUtf8(i.texto));
    Quadro.MenuAdicionar->addAction(a);
    // The item is captured by value because the loop's list is gone when the action fires; its
    // text pointers refer to literals, which stay valid.
    connect(a, &QAction::triggered, this, [this, i] { AdicionaLogicoClick(i.seccionadora, i.modelo); });
  }
  connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridLogicosDblClick(); });
  connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnExcluirLogicoClick(); });
}

void PaginaLogicos::Mostra()
{
  Grade->Inicia();
  GRAFO *g = Subestacao()->grafo();
  const bool disjuntores = ExibirDisjuntor->isChecked(), seccionadoras = ExibirSeccionador->isChecked();
  const bool ligados = ExibirLogicoLigado->isChecked(), desligados = ExibirLogicoDesligado->isChecked();
  for (int p = 1; p <= g->maxramo(); ++p) {
    RAMO *r = g->ramo(p);
    LOGICO *l = r->typ() == 'L' ? r->logico() : nullptr;
    if (!l)
      continue;
    // The filters compare display names, so these two texts must match what NomeTipoDispositivo
    // returns, shortened form included. Devices with other names are subject only to the state
    // filters below.
    const QString tipo = NomeTipoDispositivo(DoMotor(l->type()));
    if ((tipo == "Disjuntor" && !disjuntores) || (tipo == "Seccionad." && !seccionadoras))
      continue;
    const bool fechado = l->state() && l->state()->fechado(0);
    if ((fechado && !ligados) || (!fechado && !desligados))
      continue;
    const int linha = Grade->NovaLinha();
    Grade->PoeCelula(linha, 0, tipo);
    Grade->PoeCelula(linha, 1, DoMotor(l->name()));
    Grade->PoeCelula(linha, 2, r->no01() ? QString::number(static_cast<unsigned>(r->no01()->id())) : QString());
    Grade->PoeCelula(linha, 3, r->no02() ? QString::number(static_cast<unsigned>(r->no02()->id())) : QString());
    Grade->PoeCelula(linha, 4, QString::number(static_cast<unsigned>(r->cir())));
    Grade->PoeCelula(linha, 5, Estado(l));
    // The branch position differs from the row number as soon as a branch is skipped: if branch 1
    // is a line and branch 2 a listed breaker, the first row stores 2.
    Grade->PoeCelula(linha, ColunaPosicao, QString::number(p));
  }
  Grade->Termina();
}

// Turns a row back into its device. Text that isn't a number, a position outside 1 to maxramo, or
// a branch that is no longer of type 'L' gives null, so callers must test the result.
LOGICO *PaginaLogicos::Logico(int linha) const
{
  bool ok = false;
  const int p = Grade->Celula(linha, ColunaPosicao).toInt(&ok);
  GRAFO *g = Subestacao()->grafo();
  if (!ok || p < 1 || p > g->maxramo())
    return nullptr;
  RAMO *r = g->ramo(p);
  return r->typ() == 'L' ? r->logico() : nullptr;
}

bool PaginaLogicos::MostraObjeto(int linha, const void *objeto) const
{
  // The null test matters: Logico returns null for an unresolvable row, which would otherwise
  // match a null object.
  return objeto && Logico(linha) == objeto;
}

LOGICO *PaginaLogicos::Selecionado() const
{
  return Grade->Vazia() || Grade->Linha() < 0 ? nullptr : Logico(Grade->Linha());
}

void PaginaLogicos::GridLogicosDblClick()
{
  LOGICO *l = Selecionado();
  if (!l)
    return;
  {
    TwLOGICO dlg(Painel->Dono(), 0, l);
    dlg.exec();
  }
  TwSUBS::MontaTopologia();
  // A terminal moved to a new plain point shows on the points page too.
  Painel->MostraPagina(PgPontos);
  // The refill comes before the selection, since SelectLogico needs a row for the device as it
  // stands after the edit.
  Mostra();
  Painel->SelectLogico(l);
}

void PaginaLogicos::AdicionaLogicoClick(bool seccionadora, int modelo)
{
  SUBEST *s = Subestacao();
  // PontoDoModelo gives 0 when the substation lacks a first or second point of this phase model;
  // the command then ends before creating anything.
  const int no1 = PontoDoModelo(s, 1, modelo), no2 = PontoDoModelo(s, 2, modelo);
  if (no1 == 0 || no2 == 0)
    return;
  GRAFO *g = s->grafo();
  // Counts up from 1 until no branch joins the two points with that circuit: with 1 and 3 taken,
  // the new device gets 2.
  int c = 1;
  while (g->buscaramo(no1, no2, c))
    ++c;
  LOGICO *l;
  if (seccionadora)
    l = new SECCND(modelo == 3 ? "Nova Seccionadora3" : "Nova Seccionadora", c, 1, modelo);
  else
    l = new DISJNT(modelo == 3 ? "Novo Disjuntor3" : "Novo Disjuntor", c, 1, modelo);
  // A substation may have no owner; the device is then added to the substation alone.
  if (EMPRESA *e = s->owner())
    e->adddevice(l);
  s->addlogico(l, no1, no2);
  TwSUBS::MontaTopologia();
  int r;
  {
    TwLOGICO dlg(Painel->Dono(), 1, l);
    r = dlg.exec();
  }
  if (r == Resultado::Cancela) {
    // The device was already in the network while the dialog was open, so Cancel has to remove it
    // and rebuild the topology. The pointer must not be used after this.
    s->dellogico(l);
    TwSUBS::MontaTopologia();
    return;
  }
  TwSUBS::MontaTopologia();
  Mostra();
  Painel->MostraPagina(PgPontos);
  Painel->SelectLogico(l);
}

void PaginaLogicos::BitBtnExcluirLogicoClick()
{
  LOGICO *l = Selecionado();
  if (!l || MsgConfirmacaoId(1299) != Resposta::Sim)
    return;
  // Asked only after the user confirms; a refusal leaves both the device and the grid as they
  // were.
  if (Painel->RecusaExclusao(l))
    return;
  Subestacao()->dellogico(l);
  Mostra();
}

void PaginaLogicos::pmnuLogicoChangeStateClick()
{
  LOGICO *l = Selecionado();
  STATElog *st = l ? l->state() : nullptr;
  if (!st)
    return;
  // A three-phase device with only some phases open doesn't read as closed here, so the command
  // closes it instead of opening the remaining phases.
  if (st->fechado(0))
    st->abre(0, 0);
  else
    st->fecha(0, 0);
  Mostra();
  TwSUBS::MontaTopologia();
}
