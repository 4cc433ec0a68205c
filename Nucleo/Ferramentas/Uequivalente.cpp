/*
 * Lets the user divide the buses of the current case into a retained internal system and an
 * external one, then replaces the case with its equivalent. Two trees hold twin nodes for the same
 * areas, substations and buses; a move hides one twin, shows the other and updates the two bus
 * lists. Branches crossing the division are then listed again as boundary nodes under the internal
 * buses. Tree changes must run between Inicia and Termina. Verificar builds the equivalent and
 * shows its flow report; Aceitar needs a successful Verificar since the last move, and swaps the
 * equivalent with the current case.
 */
#include "Nucleo/Ferramentas/Uequivalente.h"

#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Ferramentas/Equivalente.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Umsg.h"
#include "apps/events.h"
#include "io/ioxml/ioevent.h"
#include "io/ioxml/savexml.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/numeric/excecao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSize>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>

// Set by the constructor and cleared by FormClose or the destructor.
QPointer<TwEQUIVALENTE> wEQUIVALENTE;

namespace {

// Any unit code but the per-unit one gives MVA.
constexpr int UnidadeMVA = 0;
constexpr QSize TamanhoBotao(90, 25);

} // namespace

// The folder may not exist yet: Verifica creates it before opening the file.
QString ArquivoLogEquivalente()
{
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Debug.txt";
}

// ---- The buses of a system -------------------------------------------------------------------------

void TwEQUIVALENTE::ListaBarras::Adiciona(BARRA *b)
{
  // emplace refuses a bus that is already listed, so a move may add the same bus twice without
  // duplicating it. The stored position is the index the bus gets in barras_ just below.
  if (posicao_.emplace(b, barras_.size()).second)
    barras_.push_back(b);
}

void TwEQUIVALENTE::ListaBarras::Remove(BARRA *b)
{
  auto p = posicao_.find(b);
  if (p == posicao_.end())
    return;
  // The slot is only emptied, because erasing it would shift the positions of the buses after it.
  // With 100 buses, the 59th removal leaves 41; 100 > 2 * 41 + 16 = 98, so the holes are closed
  // then.
  barras_[p->second] = nullptr;
  posicao_.erase(p);
  // Holes are closed once they are half the list, so a removal costs constant time on average.
  if (barras_.size() > 2 * posicao_.size() + 16)
    Lista();
}

// Gives the buses in the order they were added, without holes. Although const, it compacts the
// list and renumbers posicao_. The reference is to the list itself, so a later Adiciona or Remove
// changes what it shows.
const std::vector<BARRA *> &TwEQUIVALENTE::ListaBarras::Lista() const
{
  // Each listed bus has one entry in posicao_, so equal sizes mean there are no holes.
  if (barras_.size() == posicao_.size())
    return barras_;
  barras_.erase(std::remove(barras_.begin(), barras_.end(), nullptr), barras_.end());
  for (std::size_t i = 0; i < barras_.size(); ++i)
    posicao_[barras_[i]] = i;
  return barras_;
}

// ---- The trees ------------------------------------------------------------------------------------

// One node of a tree, owned by its parent. `mostrados` and `linha` are what the model shows: the
// visible children and the node's row among its parent's, rebuilt at the end of each change.
struct TwEQUIVALENTE::No
{
  DadosNo dados;
  No *pai = nullptr;
  std::vector<std::unique_ptr<No>> filhos;
  bool visivel = true;
  // The number of entries in `filhos` with `visivel` set. Adiciona, Apaga and Visivel keep it
  // current during a change, when `mostrados` is still the old list; DefineVisivel uses it to find
  // emptied parents.
  int nvisiveis = 0;
  bool expandido = false;
  bool selecionado = false;  // carried across a change
  // Below a hidden node this list is not rebuilt and may point to boundary nodes already deleted.
  // Walk it only from the top node, through visible nodes.
  std::vector<No *> mostrados;
  int linha = 0;
};

// The model of one tree: the nodes below an invisible top, hidden ones left out. Changes happen
// between Inicia and Termina, which reset the model once and give the view back its expanded and
// selected nodes and its scroll position.
class TwEQUIVALENTE::Modelo : public QAbstractItemModel
{
public:
  Modelo(TwEQUIVALENTE *janela) : QAbstractItemModel(janela), j(janela) {}

  No topo;
  QTreeView *vista = nullptr;

  // A new node is visible, hence the count. The node lives on the heap, so pointers to it stay
  // valid when `filhos` grows or is sorted.
  No *Adiciona(No *pai, const DadosNo &dados)
  {
    No *n = pai->filhos.emplace_back(new No).get();
    n->dados = dados;
    n->pai = pai;
    ++pai->nvisiveis;
    return n;
  }
  // Destroys the node and what is below it. Pointers to it in `mostrados` stay behind until
  // Termina rebuilds them, so the visible nodes must not be walked in between.
  void Apaga(No *n)
  {
    No *pai = n->pai;
    if (n->visivel)
      --pai->nvisiveis;
    auto i = std::find_if(pai->filhos.begin(), pai->filhos.end(), [n](const auto &f) { return f.get() == n; });
    pai->filhos.erase(i);
  }
  // Hides or shows this node alone; its children keep their own flags. The early return keeps the
  // parent's count right when the same state is set twice.
  void Visivel(No *n, bool visivel)
  {
    if (n->visivel == visivel)
      return;
    n->visivel = visivel;
    if (n->pai)
      n->pai->nvisiveis += visivel ? 1 : -1;
  }
  static No *DoIndice(const QModelIndex &i) { return static_cast<No *>(i.internalPointer()); }
  // The row comes from the last Reconstroi, so the index is right only for a node that is shown.
  // The top node maps to the invalid index, which is how Qt names the root.
  QModelIndex Indice(No *n) const { return n && n != &topo ? createIndex(n->linha, 0, n) : QModelIndex(); }

  void Inicia()
  {
    // The selection is copied into the nodes before the reset, which discards it in the view.
    // Expansion needs no copy, as the view's signals keep `expandido` current.
    for (const QModelIndex &i : vista->selectionModel()->selectedRows())
      DoIndice(i)->selecionado = true;
    rolagem_ = vista->verticalScrollBar()->value();
    beginResetModel();
  }
  void Termina()
  {
    // The rows must be ready before endResetModel, since the view may query the model at once.
    // Expansion and selection come after it, because the reset would wipe them.
    Reconstroi(&topo);
    endResetModel();
    QItemSelection selecao;
    Restaura(&topo, selecao);
    vista->selectionModel()->select(selecao, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The layout is forced now so that the scroll bar has its new range; otherwise the saved
    // position could be cut to the old one.
    vista->doItemsLayout();
    vista->verticalScrollBar()->setValue(rolagem_);
  }
  // The visible nodes in tree order.
  template <class F> void ParaCadaVisivel(No *n, F &&f)
  {
    for (No *m : n->mostrados) {
      f(m);
      ParaCadaVisivel(m, f);
    }
  }
  // Selected nodes in tree order, from the flags Inicia set.
  std::vector<No *> Selecionados()
  {
    std::vector<No *> r;
    ParaCadaVisivel(&topo, [&r](No *n) {
      if (n->selecionado)
        r.push_back(n);
    });
    return r;
  }
  // The first level below the top node in the order of their texts.
  void OrdenaPrimeiroNivel()
  {
    if (topo.filhos.empty())
      return;
    // The first level is the children of the single root node, where areas and substations are
    // mixed by name. Equal names keep the order in which they were filled.
    auto &nivel = topo.filhos.front()->filhos;
    std::vector<std::pair<QString, std::unique_ptr<No>>> chaves;
    // Each text is computed once, not at each comparison, and travels with the ownership of its
    // node.
    for (auto &n : nivel)
      chaves.emplace_back(Texto(n.get()), std::move(n));
    std::stable_sort(chaves.begin(), chaves.end(), [](const auto &a, const auto &b) {
      return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (std::size_t i = 0; i < chaves.size(); ++i)
      nivel[i] = std::move(chaves[i].second);
  }

  static QString Texto(const No *n)
  {
    const DadosNo &d = n->dados;
    switch (d.tipo) {
    case NoAreaBase:
      return "Area Base";
    case NoArea:
    case NoSubestacao:
      return DoMotor(static_cast<CONTAINER *>(d.objeto)->name());
    case NoBarra:
    case NoBarraFases: {
      const BARRA *b = static_cast<BARRA *>(d.objeto);
      return QString("[ %1 ] %2").arg(b->num()).arg(DoMotor(b->name()));
    }
    default: {
      // The power the branch brings into the internal bus.
      SERIE *s = static_cast<SERIE *>(d.objeto);
      // The sign of the terminal's power is reversed. For 10 + j2 at the terminal, S is -10 - j2:
      // the real part keeps its minus sign, while the imaginary one is written as " -j " and the
      // absolute value 2. A zero imaginary part also takes " -j ".
      const complex S = -complex(s->state()->potenciatotal(d.terminal1 ? 1 : 2, UnidadeMVA));
      return "(" + FormatFloat("0.000", S.real()) + (S.imag() > 0 ? " +j " : " -j ") +
             FormatFloat("0.000", std::abs(S.imag())) + ") MVA { " + DoMotor(s->name()) + " }";
    }
    }
  }

  QModelIndex index(int linha, int coluna, const QModelIndex &pai) const override
  {
    const No *p = pai.isValid() ? DoIndice(pai) : &topo;
    if (coluna != 0 || linha < 0 || linha >= int(p->mostrados.size()))
      return {};
    return createIndex(linha, 0, p->mostrados[std::size_t(linha)]);
  }
  QModelIndex parent(const QModelIndex &filho) const override
  {
    return filho.isValid() ? Indice(DoIndice(filho)->pai) : QModelIndex();
  }
  int rowCount(const QModelIndex &pai) const override
  {
    if (pai.column() > 0)
      return 0;
    return int((pai.isValid() ? DoIndice(pai) : &topo)->mostrados.size());
  }
  int columnCount(const QModelIndex &) const override { return 1; }
  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid())
      return {};
    const No *n = DoIndice(i);
    switch (papel) {
    case Qt::DisplayRole:
      return Texto(n);
    case Qt::DecorationRole: {
      // Indexed by the node's type, so the order must follow that enumeration. The first two types
      // share a picture.
      static const int imagens[] = {0, 0, 1, 2, 3, 4};
      return j->ImageList.value(imagens[n->dados.tipo]);
    }
    case PapelObjeto:
      return VarianteObjeto(n->dados.objeto);
    case PapelTipo:
      return int(n->dados.tipo);
    default:
      return {};
    }
  }

private:
  // Renumbers the visible children from 0 and does not descend into hidden ones. With children A,
  // B and C and B hidden, A gets row 0 and C row 1.
  static void Reconstroi(No *n)
  {
    n->mostrados.clear();
    for (auto &f : n->filhos)
      if (f->visivel) {
        f->linha = int(n->mostrados.size());
        n->mostrados.push_back(f.get());
        Reconstroi(f.get());
      }
  }
  void Restaura(No *n, QItemSelection &selecao)
  {
    for (No *m : n->mostrados) {
      const QModelIndex i = Indice(m);
      // A node left without visible children is not expanded in the view, but its flag stays set,
      // so it opens again when children return.
      if (m->expandido && !m->mostrados.empty())
        vista->setExpanded(i, true);
      if (m->selecionado)
        selecao.select(i, i);
      // Cleared here so that the next Inicia starts from the view's selection alone.
      m->selecionado = false;
      Restaura(m, selecao);
    }
  }

  TwEQUIVALENTE *j;
  int rolagem_ = 0;
};

// ---- The window -----------------------------------------------------------------------------------

TwEQUIVALENTE::TwEQUIVALENTE(QWidget *dono)
    : DialogoBase(dono, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                            Qt::WindowCloseButtonHint)
{
  setObjectName("wEQUIVALENTE");
  setWindowTitle("Equivalente de Rede");
  wEQUIVALENTE = this;
  Espera espera("Inicializando ferramenta de equivalentes ...");
  ImageList = ListaFiguras("equivalente");
  // The models must exist before CriaControles, which attaches each one to its tree.
  interno_ = new Modelo(this);
  externo_ = new Modelo(this);
  CriaControles();

  if (SistemaAtual) {
    // The topology is in place before the case is copied and the trees are filled. Without an open
    // case both trees stay empty, and Verifica reports the error.
    if (!SistemaAtual->topologia())
      SistemaAtual->montatopologia(1);
    writesee(copiaCaso.append_child("SEE"), SistemaAtual);
    PreencheArvores();
  }
  AtualizaTitulos();
  AtualizaBotoes();
}

TwEQUIVALENTE::~TwEQUIVALENTE()
{
  if (wEQUIVALENTE == this)
    wEQUIVALENTE = nullptr;
}

void TwEQUIVALENTE::CriaControles()
{
  pnlIntern = Cria<QWidget>(this, "pnlIntern");
  pnlInternTop = Cria<QLabel>(pnlIntern, "pnlInternTop");
  arvoreInterna = CriaArvore(pnlIntern, "arvoreInterna", interno_);
  pnlExtern = Cria<QWidget>(this, "pnlExtern");
  pnlExternTop = Cria<QLabel>(pnlExtern, "pnlExternTop");
  arvoreExterna = CriaArvore(pnlExtern, "arvoreExterna", externo_);
  for (QWidget *painel : {pnlIntern, pnlExtern}) {
    QLabel *titulo = painel == pnlIntern ? pnlInternTop : pnlExternTop;
    titulo->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    titulo->setMargin(3);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    auto *coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(4);
    coluna->addWidget(titulo);
    coluna->addWidget(painel == pnlIntern ? arvoreInterna : arvoreExterna, 1);
  }

  // The arrows between the trees act on the tree that has the focus, so they never take it.
  pnlSetas = Cria<QWidget>(this, "pnlSetas");
  btnToExt = Cria<QPushButton>(pnlSetas, "btnToExt", "Equivalentar Selecionado");
  btnToExt->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  btnToExt->setLayoutDirection(Qt::RightToLeft);
  btnToInt = Cria<QPushButton>(pnlSetas, "btnToInt", "Reter Selecionado");
  btnToInt->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  auto *setas = new QVBoxLayout(pnlSetas);
  setas->setContentsMargins(0, 0, 0, 0);
  setas->addStretch(1);
  for (QPushButton *b : {btnToExt, btnToInt}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(25);
    setas->addWidget(b);
  }
  setas->addStretch(1);
  connect(btnToExt, &QPushButton::clicked, this, &TwEQUIVALENTE::btnToExtClick);
  connect(btnToInt, &QPushButton::clicked, this, &TwEQUIVALENTE::btnToIntClick);

  pnlBotoes = Cria<QWidget>(this, "pnlBotoes");
  btnAjuda = Cria<QPushButton>(pnlBotoes, "btnAjuda", "&Ajuda");
  btnCheck = Cria<QPushButton>(pnlBotoes, "btnCheck", "Verificar");
  btnOK = Cria<QPushButton>(pnlBotoes, "btnOK", "Aceitar");
  btnCancel = Cria<QPushButton>(pnlBotoes, "btnCancel", "Cancelar");
  // Enabled only by btnCheckClick, after a successful check.
  btnOK->setEnabled(false);
  auto *botoes = new QHBoxLayout(pnlBotoes);
  botoes->setContentsMargins(0, 0, 0, 0);
  botoes->addWidget(btnAjuda);
  botoes->addStretch(1);
  for (QPushButton *b : {btnAjuda, btnCheck, btnOK, btnCancel}) {
    b->setAutoDefault(false);
    b->setMinimumSize(TamanhoBotao);
    if (b != btnAjuda)
      botoes->addWidget(b);
  }
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(73); });
  connect(btnCheck, &QPushButton::clicked, this, &TwEQUIVALENTE::btnCheckClick);
  connect(btnOK, &QPushButton::clicked, this, &TwEQUIVALENTE::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TwEQUIVALENTE::btnCancelClick);

  auto *sistemas = new QHBoxLayout;
  sistemas->addWidget(pnlIntern, 1);
  sistemas->addWidget(pnlSetas);
  sistemas->addWidget(pnlExtern, 1);
  auto *janela = new QVBoxLayout(this);
  janela->addLayout(sistemas, 1);
  janela->addWidget(pnlBotoes);

  setTabOrder(arvoreExterna, arvoreInterna);
  arvoreExterna->setFocus();
  connect(arvoreInterna, &QTreeView::doubleClicked, this, &TwEQUIVALENTE::ArvoreNodeDblClick);
  // Each tree 392 by 490 below its caption, the arrows between them, the buttons below.
  resize(980, 600);
}

QTreeView *TwEQUIVALENTE::CriaArvore(QWidget *pai, const char *nome, Modelo *modelo)
{
  auto *arvore = Cria<QTreeView>(pai, nome);
  // Inicia and Termina work through this pointer, so it must be set before the model's first
  // change.
  modelo->vista = arvore;
  arvore->setModel(modelo);
  arvore->setHeaderHidden(true);
  arvore->setRootIsDecorated(false);
  arvore->setUniformRowHeights(true);
  arvore->setIndentation(19);
  arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
  arvore->setSelectionMode(QAbstractItemView::ExtendedSelection);
  arvore->installEventFilter(this);
  // The flags live in the nodes, because the view forgets its expanded rows at each model reset.
  connect(arvore, &QTreeView::expanded, this, [](const QModelIndex &i) { Modelo::DoIndice(i)->expandido = true; });
  connect(arvore, &QTreeView::collapsed, this, [](const QModelIndex &i) { Modelo::DoIndice(i)->expandido = false; });
  // Connected after setModel, which gives the view a new selection model; a connection made to an
  // earlier one would be lost.
  connect(arvore->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TwEQUIVALENTE::AtualizaBotoes);
  return arvore;
}

// The arrow buttons depend on which tree has the focus, so both gaining and losing it recompute
// them. The event itself goes on to the tree.
bool TwEQUIVALENTE::eventFilter(QObject *alvo, QEvent *evento)
{
  if ((alvo == arvoreInterna || alvo == arvoreExterna) &&
      (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut))
    AtualizaBotoes();
  return DialogoBase::eventFilter(alvo, evento);
}

// ---- Filling ----------------------------------------------------------------------------------------

void TwEQUIVALENTE::PreencheArvores()
{
  // Both models are open during the filling because Gemeos adds to the two trees at once.
  interno_->Inicia();
  externo_->Inicia();
  PreencheContainer(SistemaAtual->area(), &interno_->topo, &externo_->topo);
  // The order of the first level never changes afterwards: moves only show and hide.
  interno_->OrdenaPrimeiroNivel();
  externo_->OrdenaPrimeiroNivel();
  for (Modelo *m : {interno_, externo_})
    if (!m->topo.filhos.empty())
      m->topo.filhos.front()->expandido = true;
  numInjEquiv = 0;
  interno_->Termina();
  externo_->Termina();
}

namespace {

// A twin pair under the given parents, hidden in the internal tree.
template <class M>
std::pair<TwEQUIVALENTE::No *, TwEQUIVALENTE::No *> Gemeos(M *interno, M *externo, TwEQUIVALENTE::No *pi,
                                                         TwEQUIVALENTE::No *pe, unsigned char tipo, void *objeto)
{
  // `par` links the twins both ways, so a move in either direction finds its counterpart directly.
  // The external twin stays visible: at the start the whole network is external.
  TwEQUIVALENTE::DadosNo d;
  d.tipo = tipo;
  d.objeto = objeto;
  TwEQUIVALENTE::No *ni = interno->Adiciona(pi, d);
  TwEQUIVALENTE::No *ne = externo->Adiciona(pe, d);
  ni->dados.par = ne;
  ne->dados.par = ni;
  interno->Visivel(ni, false);
  return {ni, ne};
}

} // namespace

void TwEQUIVALENTE::PreencheContainer(AREA *area, No *interno, No *externo)
{
  // The object is kept as void *, so it must be stored as the same CONTAINER * that Texto casts
  // back to; storing the AREA * could give a wrong address where the base is not at the start of
  // the object.
  auto [ni, ne] = Gemeos(interno_, externo_, interno, externo, area->parent() ? NoArea : NoAreaBase,
                            static_cast<CONTAINER *>(area));
  for (int i = 1; i <= area->maxarea(); ++i)
    PreencheContainer(area->area(i), ni, ne);
  for (int i = 1; i <= area->maxsubest(); ++i)
    PreencheSubestacao(area->subest(i), ni, ne);
}

void TwEQUIVALENTE::PreencheSubestacao(SUBEST *subest, No *interno, No *externo)
{
  auto [ni, ne] = Gemeos(interno_, externo_, interno, externo, NoSubestacao, static_cast<CONTAINER *>(subest));
  GRAFO *g = subest->grafo();
  // A substation without a graph gets a node with no buses, and graph nodes without a bus are
  // skipped. Numbering starts at 1.
  for (int i = 1; g && i <= g->maxno(); ++i)
    if (BARRA *b = g->no(i)->barra())
      PreencheBarra(b, ni, ne);
}

void TwEQUIVALENTE::PreencheBarra(BARRA *barra, No *interno, No *externo)
{
  // A bus reached again through another graph node keeps its first tree node, so each bus has one
  // pair of twins.
  if (barrasExternas.Contem(barra))
    return;
  barrasExternas.Adiciona(barra);
  auto [ni, ne] = Gemeos(interno_, externo_, interno, externo, barra->model3ph() == 1 ? NoBarra : NoBarraFases, barra);
  (void)ni;
  // AdicionaInjecao uses this map to find the node of the bus at the far end of a boundary branch.
  nosExternos_[barra] = ne;
}

// ---- Captions and buttons -----------------------------------------------------------------------------

void TwEQUIVALENTE::AtualizaTitulos()
{
  // The texts are printf formats: 1151 must take the internal bus count and the injection count,
  // in that order, and 1152 the external bus count. asprintf reads the format as UTF-8.
  pnlInternTop->setText(QString::asprintf(Texto(1151).toUtf8().constData(), barrasInternas.Conta(), numInjEquiv));
  pnlExternTop->setText(QString::asprintf(Texto(1152).toUtf8().constData(), barrasExternas.Conta()));
}

namespace {

// Whether the node or any node below it, hidden or not, is a bus.
bool ContemBarra(const TwEQUIVALENTE::No *n)
{
  if (n->dados.tipo == TwEQUIVALENTE::NoBarra || n->dados.tipo == TwEQUIVALENTE::NoBarraFases)
    return true;
  for (const auto &f : n->filhos)
    if (ContemBarra(f.get()))
      return true;
  return false;
}

} // namespace

void TwEQUIVALENTE::AtualizaBotoes()
{
  // A tree without the focus gives false, so at most one arrow is enabled. One selected node that
  // holds a bus is enough.
  auto pode = [](QTreeView *arvore) {
    if (!arvore->hasFocus())
      return false;
    const QModelIndexList selecionados = arvore->selectionModel()->selectedRows();
    return std::any_of(selecionados.begin(), selecionados.end(),
                       [](const QModelIndex &i) { return ContemBarra(Modelo::DoIndice(i)); });
  };
  btnToExt->setEnabled(pode(arvoreInterna));
  btnToInt->setEnabled(pode(arvoreExterna));
}

// ---- Moves ------------------------------------------------------------------------------------------

void TwEQUIVALENTE::btnToExtClick()
{
  Move(arvoreInterna, arvoreExterna);
}

void TwEQUIVALENTE::btnToIntClick()
{
  Move(arvoreExterna, arvoreInterna);
}

// Moves the selected nodes with all that is below them. Both trees are open for change throughout,
// and the moved nodes end up selected in the destination, beside what was already selected there.
void TwEQUIVALENTE::Move(QTreeView *origem, QTreeView *destino)
{
  Modelo *mo = origem == arvoreInterna ? interno_ : externo_;
  Modelo *md = destino == arvoreInterna ? interno_ : externo_;
  interno_->Inicia();
  externo_->Inicia();
  const std::vector<No *> selecionados = mo->Selecionados();
  // A boundary node below a moved bus goes with it: it is skipped when its turn comes.
  std::unordered_set<No *> pendentes(selecionados.begin(), selecionados.end());
  // Lets ApagaFronteira strike deleted nodes off the set, so the loop tests an address without
  // reading freed memory. No node is created in the loop, so no address is reused.
  pendentes_ = &pendentes;
  for (No *n : selecionados) {
    if (!pendentes.count(n))
      continue;
    // Read, and the flag cleared, before DefineVisivel: when n is itself a boundary node that call
    // deletes it, and n must not be used afterwards. Its `par` is the external bus at the other
    // end.
    No *par = n->dados.par;
    n->selecionado = false;
    DefineVisivel(mo, n, true, false);
    DefineVisivel(md, par, true, true);
    par->selecionado = true;
  }
  pendentes_ = nullptr;
  // Runs over the whole internal tree, because a move can also create or remove boundaries at
  // buses that stayed where they were.
  AtualizaInjecoes(&interno_->topo);
  interno_->Termina();
  externo_->Termina();
  // The division has changed, so the last check no longer describes it and Verificar is required
  // again.
  btnOK->setEnabled(false);
  btnCheck->setEnabled(true);
  AtualizaBotoes();
  AtualizaTitulos();
}

// Shows or hides a node and its whole subtree in one tree, keeping that tree's bus list in step.
// Boundary nodes are deleted instead, whichever way the move goes; AtualizaInjecoes creates the
// valid ones afterwards. `ancestrais` is true only for the node being moved, as its parents need
// handling once.
void TwEQUIVALENTE::DefineVisivel(Modelo *arvore, No *no, bool ancestrais, bool mostra)
{
  if (no->dados.tipo == NoFronteira) {
    ApagaFronteira(no);
    return;
  }
  if (no->dados.tipo == NoBarra || no->dados.tipo == NoBarraFases) {
    ListaBarras &lista = arvore == interno_ ? barrasInternas : barrasExternas;
    BARRA *b = static_cast<BARRA *>(no->dados.objeto);
    if (mostra)
      lista.Adiciona(b);
    else
      lista.Remove(b);
  }
  arvore->Visivel(no, mostra);
  if (ancestrais) {
    // Showing makes the whole path visible and open. Hiding climbs only while parents are left
    // empty: if a substation loses its last visible bus it disappears too, but an area with
    // another visible child stops the climb.
    for (No *a = no->pai; a && a != &arvore->topo; a = a->pai) {
      if (mostra) {
        arvore->Visivel(a, true);
        a->expandido = true;
      } else if (a->nvisiveis == 0) {
        arvore->Visivel(a, false);
      } else {
        break;
      }
    }
  }
  for (std::size_t i = 0; i < no->filhos.size();) {
    No *f = no->filhos[i].get();
    // Read before the call, which destroys a boundary node. The next child then slides into
    // position i, so i advances only when nothing was deleted.
    const bool apagado = f->dados.tipo == NoFronteira;
    DefineVisivel(arvore, f, false, mostra);
    if (!apagado)
      ++i;
  }
}

// The only place that removes a boundary node, so numInjEquiv stays equal to the number of them.
// `pendentes_` is null outside the loop of Move.
void TwEQUIVALENTE::ApagaFronteira(No *no)
{
  if (pendentes_)
    pendentes_->erase(no);
  --numInjEquiv;
  interno_->Apaga(no);
}

// Works from the leaves up: old boundary nodes go first, then each visible bus gets one node per
// branch that leads to an external bus. For a branch A-B with only A internal, A gets one node;
// once B is internal too, it gets none. Hidden buses are skipped, since DefineVisivel has already
// deleted their boundary nodes.
void TwEQUIVALENTE::AtualizaInjecoes(No *no)
{
  for (std::size_t i = 0; i < no->filhos.size();) {
    No *f = no->filhos[i].get();
    const bool apagado = f->visivel && f->dados.tipo == NoFronteira;
    if (f->visivel)
      AtualizaInjecoes(f);
    if (!apagado)
      ++i;
  }
  if (no->dados.tipo == NoFronteira) {
    ApagaFronteira(no);
  } else if (no->dados.tipo == NoBarra || no->dados.tipo == NoBarraFases) {
    ParaCadaFronteira(static_cast<BARRA *>(no->dados.objeto),
                      [this](const BARRA *b) { return barrasExternas.Contem(b); },
                      [this, no](SERIE *s, int t) {
                        ++numInjEquiv;
                        AdicionaInjecao(no, s, t);
                      });
  }
}

void TwEQUIVALENTE::AdicionaInjecao(No *barra, SERIE *device, int terminal)
{
  DadosNo d;
  d.tipo = NoFronteira;
  d.terminal1 = terminal == 1;
  d.objeto = device;
  // The far bus was just found in barrasExternas, so its node is in the map and visible in the
  // external tree.
  d.par = nosExternos_[device->outrabarra(static_cast<BARRA *>(barra->dados.objeto))];
  interno_->Adiciona(barra, d);
  for (No *a = barra; a != &interno_->topo; a = a->pai) {
    interno_->Visivel(a, true);
    a->expandido = true;
  }
}

void TwEQUIVALENTE::ArvoreNodeDblClick(const QModelIndex &indice)
{
  No *n = indice.isValid() ? Modelo::DoIndice(indice) : nullptr;
  if (!n || n->dados.tipo != NoFronteira || !n->dados.par)
    return;
  No *alvo = n->dados.par;
  // The target is a visible external bus, so its index is valid. Its parents are opened first so
  // that scrollTo can reach it.
  for (No *a = alvo->pai; a && a != &externo_->topo; a = a->pai)
    arvoreExterna->setExpanded(externo_->Indice(a), true);
  const QModelIndex i = externo_->Indice(alvo);
  arvoreExterna->selectionModel()->clearSelection();
  arvoreExterna->selectionModel()->setCurrentIndex(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  arvoreExterna->scrollTo(i);
  // Moves the focus as well, which enables "Reter Selecionado" for the bus just selected.
  arvoreExterna->setFocus();
}

// ---- Verificar, Aceitar, Cancelar -------------------------------------------------------------------

bool TwEQUIVALENTE::Verifica()
{
  Espera espera("Processando sistema equivalente ...");
  QStringList log;
  // The previous equivalent is freed first, so a failed attempt leaves none behind.
  sistemaEquivalente.reset();
  DivisaoRede divisao;
  divisao.internas = barrasInternas.Lista();
  divisao.externas = barrasExternas.Lista();
  divisao.externa = [this](const BARRA *b) { return barrasExternas.Contem(b); };
  std::unique_ptr<SEE> equivalente;
  QString erro;
  try {
    if (!SistemaAtual)
      throw EXCEPTION("Nenhum estudo aberto.");
    equivalente = ConstroiEquivalente(copiaCaso.first_child(), SistemaAtual, divisao, numInjEquiv, log);
  } catch (const EXCEPTION &e) {
    erro = DoMotor(e.msg());
  } catch (const std::bad_alloc &) {
    erro = "Memória insuficiente.";
  } catch (const std::exception &e) {
    erro = QString::fromLocal8Bit(e.what());
  } catch (...) {
    erro = Texto(1020);
  }
  // The log is written whether or not the build succeeded, which keeps the steps before an error.
  // If the file cannot be opened, the check goes on without it.
  QDir().mkpath(QFileInfo(ArquivoLogEquivalente()).absolutePath());
  QFile arquivo(ArquivoLogEquivalente());
  if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
    for (const QString &linha : log)
      arquivo.write(linha.toUtf8() + "\r\n");
  // Checking the same division again is pointless, even after a failure; the next move enables the
  // button again.
  btnCheck->setEnabled(false);
  btnOK->setEnabled(false);
  if (!equivalente) {
    if (wMSG)
      wMSG->close();
    MsgErro("Não foi possível construir o sistema equivalente.\n\n" + erro);
    return false;
  }
  // The activation runs even when the case's own set is "LFLOW", and the name describes the
  // case again afterwards.
  const QString ativo = AplicativoAtivo;
  AplicativoAtivo.clear();
  const bool ativou = AtivaModelos(equivalente.get(), "LFLOW");
  AplicativoAtivo = ativo;
  // Kept even if the activation failed, but btnCheckClick then returns before enabling Aceitar.
  sistemaEquivalente = std::move(equivalente);
  return ativou;
}

void TwEQUIVALENTE::btnCheckClick()
{
  if (!Verifica())
    return;
  SEE *caso = SistemaAtual;
  // The equivalent stands in as the current case only while the report is made. Ownership stays
  // with sistemaEquivalente, and the case is put back on both paths, exception included.
  SistemaAtual = sistemaEquivalente.get();
  try {
    MostraRelatorioFluxo();
  } catch (...) {
    SistemaAtual = caso;
    throw;
  }
  SistemaAtual = caso;
  btnOK->setEnabled(true);
}

// Must run before the cases are swapped: it writes the events against SistemaAtual and reads them
// against sistemaEquivalente.
void TwEQUIVALENTE::AceitaEventos()
{
  if (!EventosAtuais)
    return;
  // The events are bound again by name in the equivalent; those whose objects were deleted stay
  // behind with the case they pointed into.
  pugi::xml_document doc;
  pugi::xml_node eventos = doc.append_child("EVENTS");
  writeevents(eventos, EventosAtuais, SistemaAtual, nullptr);
  auto novos = std::make_unique<EVENTS>();
  EVENTS *lista = novos.get();
  readevents(eventos, &lista, sistemaEquivalente.get(), nullptr);
  // Counted before the old list is deleted. With 5 events of which 3 are bound again, 2 are
  // reported as discarded.
  const int perdidos = EventosAtuais->lista.n - novos->lista.n;
  delete EventosAtuais;
  EventosAtuais = novos.release();
  if (perdidos > 0)
    MsgAviso(QString("%1 evento(s) do estudo referia(m)-se ao sistema externo e foi(ram) descartado(s).").arg(perdidos));
}

void TwEQUIVALENTE::btnOKClick()
{
  if (!sistemaEquivalente)
    return;
  AceitaEventos();
  // release comes first, so that reset does not delete the equivalent. The window then owns the
  // old case, which FormClose deletes.
  SEE *equivalente = sistemaEquivalente.release();
  sistemaEquivalente.reset(SistemaAtual);
  SistemaAtual = equivalente;
  // Verifica activated this set of models on the equivalent and then restored the old name, so the
  // name is updated now that the case is current.
  AplicativoAtivo = "LFLOW";
  done(Resultado::Ok);
}

void TwEQUIVALENTE::btnCancelClick()
{
  done(Resultado::Cancela);
}

void TwEQUIVALENTE::FormClose(int)
{
  // The trees show objects of the case the window may now delete.
  for (Modelo *m : {interno_, externo_}) {
    m->Inicia();
    m->topo.filhos.clear();
    // Clearing `filhos` directly bypasses Apaga, so the count is reset by hand.
    m->topo.nvisiveis = 0;
    m->Termina();
  }
  nosExternos_.clear();
  barrasInternas = {};
  barrasExternas = {};
  // Deletes the old case after Aceitar, or an equivalent that was built but not accepted. It comes
  // after the trees are emptied, because their texts read the objects of the case.
  sistemaEquivalente.reset();
  wEQUIVALENTE = nullptr;
}
