/*
 * Lists the substation graph's series branches in a grid and runs the commands on the selected
 * row. A row holds no pointer: Mostra writes the branch index into a hidden cell and Serie turns
 * it back into a device when a command needs it. That index is good only until the graph changes,
 * so commands that add, remove or edit a device refill the page before they select a row.
 * Insertions and removals also rebuild the topology through TwSUBS::MontaTopologia, either
 * directly or inside the helpers declared with the shunt page.
 */
#include "Nucleo/Manutencao/PaginaSeries.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/PaginaShunts.h"
#include "Nucleo/Manutencao/Serie/uSERIE.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/models/models.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <cstring>
#include <memory>

namespace {

// Columns 0 to 4 are shown; this one carries the branch index as decimal text, written by Mostra
// and read back by Serie.
constexpr int ColunaPosicao = 5;

// Gives each device class the same function signature, so that the add table in the constructor
// can hold a plain pointer to it.
template <class T>
SERIE *Novo(const char *nome, int cir, int modelo)
{
  return new T(nome, cir, modelo);
}

// Transformers start at operating voltage 1.0 on both sides.
template <class T>
SERIE *NovoTrafo(const char *nome, int cir, int modelo)
{
  return new T(nome, cir, 1.0, 1.0, modelo);
}

// The copy gets a fresh model with the values of the source's stored model of the active set;
// without an active set or such a stored model it keeps none.
void CopiaModeloAtivo(DEVICE *fonte, DEVICE *copia)
{
  const std::string tag = ParaMotor(AplicativoAtivo);
  const int indice = IndiceAtributoAplicacao(fonte, tag.c_str());
  // Index 0 means that the source stores nothing under this tag.
  if (tag.empty() || indice == 0)
    return;
  // An engine exception ends in a message box here, so the duplication that called this carries on
  // with a copy that has no model.
  try {
    // Both models belong to this block and are freed when it ends, whichever way it is left.
    std::unique_ptr<MODEL> guardado(fonte->data()->xml(indice)->model());
    std::unique_ptr<MODEL> novo(guardado ? newmodel(guardado->name()) : nullptr);
    // Without a stored model both pointers are null; a false result leaves the copy untouched.
    if (!CopiaParametrosModelo(guardado.get(), novo.get()))
      return;
    guardamodelo(copia, novo.get(), tag.c_str(), 1);
    copia->data()->ativa(tag.c_str());
  } catch (const EXCEPTION &e) {
    MsgErro(DoMotor(e.msg()));
  }
}

} // namespace

// Builds the filters and menus and ties each action to its handler. The filter actions have to
// exist before Mostra runs, because it reads their check marks.
PaginaSeries::PaginaSeries(TwSUBS *painel) : PaginaSUBS(painel, PgSeries)
{
  ExibirTransformador =
      painel->AdicionaFiltro(PgSeries, "ExibirTransformador", QStringLiteral("Exibir Tranformadores"));
  ExibirLTC = painel->AdicionaFiltro(PgSeries, "ExibirLTC", QStringLiteral("Exibir LTCs"));
  ExibirRamal = painel->AdicionaFiltro(PgSeries, "ExibirRamal", QStringLiteral("Exibir Ramais"));
  ExibirSerieGenerico =
      painel->AdicionaFiltro(PgSeries, "ExibirSerieGenerico", QStringLiteral("Exibir Séries Genéricos"));
  Quadro.Menu->addSeparator();
  painel->AdicionaLocalizar(PgSeries, "pmnuSerieSearch");
  Quadro.Menu->addSeparator();
  for (int t : {1, 2}) {
    QAction *a = Cria<QAction>(Quadro.Menu, t == 1 ? "pmnuSerieInsertDisj01" : "pmnuSerieInsertDisj02",
                               QStringLiteral("Inserir Disjuntor ( Term. %1 )").arg(t));
    Quadro.Menu->addAction(a);
    // The terminal number is captured by value, since the loop variable is gone by the time the
    // action fires.
    connect(a, &QAction::triggered, this, [this, t] { pmnuSerieInsertDisj01Click(t); });
  }
  QAction *ambos = Cria<QAction>(Quadro.Menu, "pmnuSerieInsertDisj0102",
                                 QStringLiteral("Inserir Disjuntores ( Term. 1 e Term. 2 )"));
  ambos->setEnabled(false);
  Quadro.Menu->addAction(ambos);
  Quadro.Menu->addSeparator()->setVisible(false);
  QAction *duplicar = Cria<QAction>(Quadro.Menu, "pmnuSerieDuplicate", QStringLiteral("Duplicar Dispositivo"));
  duplicar->setVisible(false);
  Quadro.Menu->addAction(duplicar);
  connect(duplicar, &QAction::triggered, this, [this] { pmnuSerieDuplicateClick(); });

  struct Item
  {
    const char *nome, *texto;
    Fabrica cria;
    const char *novo;
    int modelo;
  };
  // One row per add command. "Adicionar LTC 3Ph", for instance, ends in
  // AdicionarSerieClick(NovoTrafo<OLTC>, "Novo OLTC3", 3). The lambda copies the row because the
  // list lives only as long as this loop.
  for (const Item &i :
       {Item{"AdicionarTransformador", "Adicionar Transformador", &NovoTrafo<TRANSF>, "Novo Transformador", 1},
        Item{"AdicionarTransformador3", "Adicionar Transformador 3Ph", &NovoTrafo<TRANSF>, "Novo Transformador3", 3},
        Item{"AdicionarLTC", "Adicionar LTC", &NovoTrafo<OLTC>, "Novo OLTC", 1},
        Item{"AdicionarLTC3", "Adicionar LTC 3Ph", &NovoTrafo<OLTC>, "Novo OLTC3", 3},
        Item{"AdicionarRamal", "Adicionar Ramal", &Novo<RAMAL>, "Novo Ramal", 1},
        Item{"AdicionarRamal3", "Adicionar Ramal 3Ph", &Novo<RAMAL>, "Novo Ramal3", 3},
        Item{"AdicionarSerie", "Adicionar Série Genérico", &Novo<DISP_SER>, "Novo DSerie", 1},
        Item{"AdicionarSerie3", "Adicionar Série Genérico 3Ph", &Novo<DISP_SER>, "Novo DSerie3", 3}}) {
    QAction *a = Cria<QAction>(Quadro.MenuAdicionar, i.nome, QString::fromUtf8(i.texto));
    Quadro.MenuAdicionar->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] { AdicionarSerieClick(i.cria, i.novo, i.modelo); });
  }

  connect(Grade, &QTableWidget::cellDoubleClicked, this, [this] { GridSeriesDblClick(); });
  connect(Quadro.Excluir, &QPushButton::clicked, this, [this] { BitBtnExcluirSerieClick(); });
}

void PaginaSeries::Mostra()
{
  Grade->Inicia();
  GRAFO *g = Subestacao()->grafo();
  const std::pair<QAction *, const char *> filtros[] = {{ExibirTransformador, "TRANSF"},
                                                        {ExibirLTC, "OLTC"},
                                                        {ExibirRamal, "RAMAL"},
                                                        {ExibirSerieGenerico, "DISP_SER"}};
  // Branches are numbered from 1 and maxramo() is itself a valid index.
  for (int i = 1; i <= g->maxramo(); ++i) {
    SERIE *d = g->ramo(i)->serie();
    // Both points must exist, as their ids are read below without another test.
    if (!d || std::strcmp(d->type(), "CHAVE3ph") == 0 || !d->no01() || !d->no02())
      continue;
    // A type that is not in the table matches no filter and is therefore listed whatever is
    // checked.
    bool oculto = false;
    for (const auto &[filtro, tipo] : filtros)
      if (!filtro->isChecked() && std::strcmp(d->type(), tipo) == 0)
        oculto = true;
    if (oculto)
      continue;
    const int l = Grade->NovaLinha();
    Grade->PoeCelula(l, 0, NomeTipoDispositivo(DoMotor(d->type())));
    Grade->PoeCelula(l, 1, DoMotor(d->name()));
    Grade->PoeCelula(l, 2, QString::number(static_cast<unsigned>(d->no01()->id())));
    Grade->PoeCelula(l, 3, QString::number(static_cast<unsigned>(d->no02()->id())));
    Grade->PoeCelula(l, 4, QString::number(static_cast<unsigned>(d->cir())));
    // The branch index is stored, not the row number: if branches 1 and 2 are skipped, the first
    // row holds 3.
    Grade->PoeCelula(l, ColunaPosicao, QString::number(i));
  }
  Grade->Termina();
}

// Returns null for a cell that is no number or an index outside 1 to maxramo(). It can't tell that
// another branch has since taken the same index, so the grid must be refilled after a change to
// the graph.
SERIE *PaginaSeries::Serie(int linha) const
{
  bool ok = false;
  const int i = Grade->Celula(linha, ColunaPosicao).toInt(&ok);
  GRAFO *g = Subestacao()->grafo();
  return ok && i >= 1 && i <= g->maxramo() ? g->ramo(i)->serie() : nullptr;
}

SERIE *PaginaSeries::Selecionado() const
{
  return Grade->Vazia() ? nullptr : Serie(Grade->Linha());
}

bool PaginaSeries::MostraObjeto(int linha, const void *objeto) const
{
  SERIE *d = Serie(linha);
  // The comparison is made on the DEVICE address, so callers must pass a pointer converted to
  // DEVICE *; the SERIE address may differ from it if the class has several bases.
  return d && static_cast<DEVICE *>(d) == objeto;
}

void PaginaSeries::GridSeriesDblClick()
{
  SERIE *d = Selecionado();
  if (!d)
    return;
  // The 0 opens the dialog for an existing device; TwSERIE takes 1 as the adding state.
  TwSERIE dlg(Painel->Dono(), 0, d);
  dlg.exec();
  // Refilled whatever the dialog's result; the row is then found by the device, not by its old
  // position.
  Painel->MostraPagina(PgSeries);
  Painel->SelectSerie(d);
}

void PaginaSeries::AdicionarSerieClick(Fabrica cria, const char *nome, int modelo)
{
  SUBEST *s = Subestacao();
  // Asks for the first and second points of the wanted phase model. A 0 for either ends the
  // command before anything is created.
  const int p1 = PontoDoModelo(s, 1, modelo), p2 = PontoDoModelo(s, 2, modelo);
  if (p1 == 0 || p2 == 0)
    return;
  int c = 1;
  // Takes the lowest free circuit: with 1 and 2 in use between the points, c ends at 3.
  while (s->grafo()->buscaramo(p1, p2, c))
    ++c;
  SERIE *d = cria(nome, c, modelo);
  if (EMPRESA *e = s->owner())
    e->adddevice(d);
  s->addserie(d, p1, p2);
  // On false the lambda has already taken the device out of the substation, so d may be used only
  // on true.
  if (ConfirmaDispositivoNovo<TwSERIE>(Painel, PgSeries, d, [&] { s->delserie(d); }))
    Painel->SelectSerie(d);
}

void PaginaSeries::BitBtnExcluirSerieClick()
{
  SERIE *d = Selecionado();
  // Tested from left to right: no selection, then the user's answer, then the refusal check, which
  // runs only after a yes.
  if (!d || MsgConfirmacaoId(1279) != Resposta::Sim || Painel->RecusaExclusao(d))
    return;
  Subestacao()->delserie(d);
  // No island list may keep the deleted device.
  TwSUBS::MontaTopologia();
  Painel->MostraPagina(PgSeries);
}

// Puts a new breaker at the given terminal (1 or 2) of the selected device. If something is
// already there, the user is asked first, with the terminal number put into the message text.
void PaginaSeries::pmnuSerieInsertDisj01Click(int terminal)
{
  SERIE *d = Selecionado();
  if (!d)
    return;
  if (d->logico(terminal) && MsgConfirmacao(Texto(1292).replace("%d", QString::number(terminal))) != Resposta::Sim)
    return;
  // The breaker takes the device's phase model and a name built from the device's: "T1" gives
  // "DJ-T1".
  auto *dj = new DISJNT(("DJ-" + std::string(d->name())).c_str(), 1, 1, d->model3ph());
  d->inserelogico(dj, terminal, 0);
  if (EMPRESA *e = Subestacao()->owner())
    e->adddevice(dj);
  AbreDisjuntorInserido(Painel, PgSeries, dj);
}

// Builds the copy completely, with ratings, model and circuit, before addserie connects it between
// the source's points.
void PaginaSeries::pmnuSerieDuplicateClick()
{
  SERIE *d = Selecionado();
  // The type test is what makes the cast to TRANSF below valid.
  if (!d || std::strcmp(d->type(), "TRANSF") != 0)
    return;
  auto *fonte = static_cast<TRANSF *>(d);
  SUBEST *s = Subestacao();
  const int p1 = fonte->no01()->id(), p2 = fonte->no02()->id();
  // A source between points 12 and 15 with circuit 1 gives "TR12-15(2)".
  const std::string nome = "TR" + std::to_string(static_cast<unsigned>(p1)) + "-" +
                           std::to_string(static_cast<unsigned>(p2)) + "(" +
                           std::to_string(static_cast<unsigned>(fonte->cir() + 1)) + ")";
  auto *copia = new TRANSF(nome.c_str(), fonte->cir(), 1.0, 1.0, fonte->model3ph());
  copia->setsnom(fonte->snom());
  copia->setsmax(fonte->smax());
  copia->settensao01(fonte->tensao01());
  copia->settensao02(fonte->tensao02());
  if (EMPRESA *e = s->owner())
    e->adddevice(copia);
  CopiaModeloAtivo(fonte, copia);
  // The source holds its own circuit between the same points.
  int c = fonte->cir();
  // Starts at a circuit that is taken, so it steps at least once: with 1 and 2 in use, a source on
  // 1 gives 3.
  while (s->grafo()->buscaramo(p1, p2, c))
    ++c;
  // Replaces the circuit given to the constructor, and has to come before addserie so that the
  // branch joins the graph under a free number.
  copia->cir(c);
  s->addserie(copia, p1, p2);
  TwSUBS::MontaTopologia();
  Painel->MostraPagina(PgSeries);
  Painel->MostraPagina(PgPontos);
  Painel->SelectSerie(copia);
}

