/*
 * Lists the lines of the panel's substation and adds, edits and deletes them or puts a breaker at
 * their near end. Each grid row carries the line's position in the substation's list, and
 * Selecionada turns the current row back into an LT through it, so the grid has to be refilled by
 * Mostra after the list changes. New lines and breakers enter the network first and are edited
 * afterwards. The topology is rebuilt after such an insertion, before other pages are shown.
 */
#include "Nucleo/Manutencao/PaginaLinhas.h"

#include "Nucleo/Manutencao/Linha/uLINHA.h"
#include "Nucleo/Manutencao/PaginaLogicos.h"
#include "Nucleo/Manutencao/Ucombosubs.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <array>

namespace {

// Column with the line's position in the substation's list, counted from 1. Linha reads it back,
// so looking up a line does not depend on the order of the rows.
constexpr int ColunaPosicao = 6;

QString Numero(NO *no)
{
  return no ? QString::number(static_cast<unsigned>(no->id())) : QString();
}

QString Nome(const CONTAINER *c)
{
  return c ? DoMotor(c->name()) : QString();
}

// Phase model of a bus, or 0 when the bus or its state is missing.
int ModeloBarra(BARRA *b)
{
  return b && b->state() ? b->state()->model3ph() : 0;
}

} // namespace

PaginaLinhas::PaginaLinhas(TwSUBS *painel) : PaginaSUBS(painel, PgLinhas)
{
  QMenu *menu = Quadro.Menu;
  QAction *interno = Cria<QAction>(menu, "InserirDisjuntorNoLT1", QStringLiteral("Inserir Disjuntor ( Term. Int. )"));
  QAction *externo = Cria<QAction>(menu, "InserirDisjuntorNoLT2", QStringLiteral("Inserir Disjuntor ( Term. Ext. )"));
  QAction *ambos = Cria<QAction>(menu, "InserirDisjuntoresNoLT",
                                 QStringLiteral("Inserir Disjuntores ( Term. Int. e Term. Ext. )"));
  externo->setEnabled(false);
  ambos->setEnabled(false);
  menu->addActions({interno, externo, ambos});
  menu->addSeparator()->setVisible(false);
  QAction *duplicar = Cria<QAction>(menu, "DuplicarLT", QStringLiteral("Duplicar Linha de Conexão"));
  duplicar->setVisible(false);
  menu->addAction(duplicar);
  connect(interno, &QAction::triggered, this, [this] { InserirDisjuntorNoLT1Click(); });

  // Both menu entries share one handler. The model is copied into each lambda, because the loop
  // variables are gone by the time an entry is triggered.
  for (auto [nome, texto, modelo] : {std::tuple{"AdicionarLinha", "Adicionar Linha Trans.", 1},
                                     std::tuple{"AdicionarLinha3", "Adicionar Linha Trans. 3Ph", 3}}) {
    QAction *a = Cria<QAction>(Quadro.MenuAdicionar, nome, QString::fromUtf8(texto));
    Quadro.MenuAdicionar->addAction(a);
    connect(a, &QAction::triggered, this, [this, m = modelo] { AdicionarLinhaClick(m); });
  }
  connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridCnxDblClick(); });
  connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnExcluirLTClick(); });
}

void PaginaLinhas::Mostra()
{
  Grade->Inicia();
  SUBEST *s = Subestacao();
  for (int i = 1; i <= s->maxlt(); ++i) {
    LT *lt = s->lt(i);
    // The page shows each line as seen from this substation: area and substation of the far end,
    // then the near node number, then the far one. The line's own end order is therefore reversed
    // when this substation is its second end.
    const bool t1 = lt->subest01() == s;
    const int linha = Grade->NovaLinha();
    Grade->PoeCelula(linha, 0, DoMotor(lt->name()));
    Grade->PoeCelula(linha, 1, Nome(t1 ? lt->area02() : lt->area01()));
    Grade->PoeCelula(linha, 2, Nome(t1 ? lt->subest02() : lt->subest01()));
    Grade->PoeCelula(linha, 3, Numero(t1 ? lt->no01() : lt->no02()));
    Grade->PoeCelula(linha, 4, Numero(t1 ? lt->no02() : lt->no01()));
    Grade->PoeCelula(linha, 5, QString::number(static_cast<unsigned>(lt->cir())));
    Grade->PoeCelula(linha, ColunaPosicao, QString::number(i));
  }
  Grade->Termina();
}

LT *PaginaLinhas::Linha(int linha) const
{
  bool ok = false;
  const int p = Grade->Celula(linha, ColunaPosicao).toInt(&ok);
  SUBEST *s = Subestacao();
  // Text that is not a number, or a position outside the present list, gives null instead of an
  // access beyond its end.
  return ok && p >= 1 && p <= s->maxlt() ? s->lt(p) : nullptr;
}

bool PaginaLinhas::MostraObjeto(int linha, const void *objeto) const
{
  // A null objeto must be refused first, as it would equal the null that Linha gives for a row
  // without a valid position.
  return objeto && Linha(linha) == objeto;
}

LT *PaginaLinhas::Selecionada() const
{
  return Grade->Vazia() || Grade->Linha() < 0 ? nullptr : Linha(Grade->Linha());
}

void PaginaLinhas::GridCnxDblClick()
{
  LT *lt = Selecionada();
  if (!lt)
    return;
  {
    // The inner block destroys the dialog before the grid is refilled. The line is then selected
    // again by its pointer, as refilling rebuilds the rows.
    TwLINHA dlg(Painel->Dono(), 0, lt);
    dlg.exec();
  }
  Mostra();
  Painel->SelectLT(lt);
}

void PaginaLinhas::AdicionarLinhaClick(int modelo)
{
  SUBEST *s = Subestacao();
  QString resultado = QStringLiteral("NO_SUBS");
  SUBEST *outra;
  {
    TwCOMBOSUBS dlg(Painel->Dono(), resultado, s);
    if (dlg.exec() != Resultado::Ok)
      return;
    outra = dlg.Escolhida();
  }
  auto *area = dynamic_cast<AREA *>(s->parent());
  if (!outra || !area)
    return;
  // The first point of the wanted phase model on each side serves as a provisional end, which the
  // user can change in the dialog. A substation without such a point gives 0, and nothing is
  // created.
  const int no1 = PontoDoModelo(s, 1, modelo), no2 = PontoDoModelo(outra, 1, modelo);
  if (no1 == 0 || no2 == 0)
    return;
  // No line is left out of the search, as the new one does not exist yet.
  const int c = CircuitoLivreLT(area, nullptr, s, no1, outra, no2);
  auto *lt = new LT(modelo == 3 ? "Nova Linha3" : "Nova Linha", c, modelo);
  // The line must be in the area before the dialog opens, because the dialog reads its
  // substations, nodes and container.
  area->addlt(lt, s, no1, outra, no2);
  TwSUBS::MontaTopologia();
  int r;
  {
    TwLINHA dlg(Painel->Dono(), 1, lt);
    r = dlg.exec();
  }
  // Cancelling takes the line out again and rebuilds the topology, undoing both earlier steps.
  // Returning here also keeps the selection below from using the removed line.
  if (r == Resultado::Cancela) {
    area->dellt(lt);
    TwSUBS::MontaTopologia();
    return;
  }
  Mostra();
  Painel->MostraPagina(PgPontos);
  Painel->SelectLT(lt);
}

// Looks for relays and then meters that measure the line, in the substations at both ends, and
// reports the first kind found. Each loop stops once erro is set, so 1498 for a relay wins over
// 1448 for a meter. An end that is not a substation is skipped.
bool PaginaLinhas::RecusaExclusao(LT *lt) const
{
  const std::array<SUBEST *, 2> pontas{dynamic_cast<SUBEST *>(lt->subest01()), dynamic_cast<SUBEST *>(lt->subest02())};
  int erro = 0;
  for (SUBEST *s : pontas)
    for (int i = 1; s && !erro && i <= s->maxrele(); ++i)
      if (s->rele(i)->mede(lt))
        erro = 1498;
  for (SUBEST *s : pontas)
    for (int i = 1; s && !erro && i <= s->maxmedidor(); ++i)
      if (s->medidor(i)->mede(lt))
        erro = 1448;
  if (erro)
    MsgErroId(erro);
  return erro != 0;
}

void PaginaLinhas::BitBtnExcluirLTClick()
{
  LT *lt = Selecionada();
  if (!lt || MsgConfirmacaoId(1249) != Resposta::Sim)
    return;
  // A line that takes part in a mutual coupling is not deleted; the coupling has to go first.
  if (lt->mutuas.n > 0) {
    MsgErroId(1289);
    return;
  }
  if (RecusaExclusao(lt))
    return;
  if (auto *area = dynamic_cast<AREA *>(lt->container()))
    area->dellt(lt);
  Mostra();
}

void PaginaLinhas::InserirDisjuntorNoLT1Click()
{
  LT *lt = Selecionada();
  if (!lt)
    return;
  SUBEST *s = Subestacao();
  // Terminal of the line at this substation. It numbers the end for the engine and also ends the
  // breaker's name.
  const int term = lt->subest01() == s ? 1 : 2;
  // The buses read next come from the topology, so it is brought up to date first.
  TwSUBS::MontaTopologia();
  BARRA *b1 = lt->barra01(), *b2 = lt->barra02();
  // Both ends need a bus, and the two must have the same phase model.
  if (!b1 || !b2 || ModeloBarra(b1) != ModeloBarra(b2)) {
    MsgErroId(1303);
    return;
  }
  // If the terminal already has a switching device, another is inserted only after the user
  // confirms.
  if (lt->logico(term) &&
      MsgConfirmacao(Texto(1293).replace("%d", QString::number(term))) != Resposta::Sim)
    return;
  // For a line named L5 at terminal 2 this gives DJ-L52.
  const QString nome = QStringLiteral("DJ-") + DoMotor(lt->name()) + QString::number(term);
  auto *dj = new DISJNT(ParaMotor(nome).c_str(), 1, 1, lt->model3ph() == 3 ? 3 : 1);
  lt->inserelogico(dj, term, 0);
  // The breaker is registered with the company that owns the substation, if there is one.
  if (EMPRESA *e = s->owner())
    e->adddevice(dj);
  TwSUBS::MontaTopologia();
  Painel->MostraPagina(PgPontos);
  Painel->MostraPagina(PgLogicos);
  Mostra();
  // The selection must come first, as the double-click handler called next takes no argument and
  // is meant to open the new breaker. The cast relies on the page registered under PgLogicos being
  // a PaginaLogicos.
  Painel->SelectLogico(dj);
  static_cast<PaginaLogicos *>(Painel->Pagina(PgLogicos))->GridLogicosDblClick();
}
