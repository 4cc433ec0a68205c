/*
 * Builds a tree by walking the network recursively from a root area, shows it in a dialog and
 * turns the user's choice back into typed object lists. The tree nodes are the shared state: the
 * Qt model's indexes point straight at them, and ticking, enabling OK and collecting the result
 * all work on the same nodes. A fill has a fixed order: copy the caller's lists into sets, append
 * nodes, sort, derive the parents' ticks, end the model reset, and then expand and select. Later
 * clicks, key moves and ticks re-evaluate whether OK is enabled, and pressing OK rewrites the
 * lists.
 */
#include "Nucleo/Config/Uselector.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "see/devcpmd.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvilha.h"
#include "see/nvsee.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

// A node of the picker's tree. Its object is held as a pointer to the type of the result list its
// picture names (AREA, SUBEST, NO, BARRA or DEVICE), so it compares with the caller's lists.
struct TwSELECTOR::NoSelector
{
  QString texto;
  QString chave;  // the text case-folded: the sort key within a kind
  void *objeto = nullptr;
  int imagem = 0;
  int estado = 1;  // 1 unticked, 2 ticked, 3 partly ticked
  NoSelector *pai = nullptr;
  // Model indexes are built from this value, so it must match the node's real place in the
  // parent's list; Ordena renumbers it after sorting.
  int linha = 0;   // position under the parent
  // Owned through pointers, so sorting or growing the list moves the pointers and not the nodes;
  // addresses kept in indexes, in pai and in the fill's selection stay good.
  std::vector<std::unique_ptr<NoSelector>> filhos;
};

using NoSelector = TwSELECTOR::NoSelector;
using ModeloSelector = TwSELECTOR::ModeloSelector;

namespace {

constexpr int AlturaBotoes = 35;
constexpr int LarguraBotao = 90, AlturaBotao = 25;

// Order of the tree: kind (picture index), then name ignoring case.
int ttvSEECompare(const NoSelector &a, const NoSelector &b)
{
  // The picture number decides first: a bus (7 or 8) comes before a load (9) whatever their names.
  // Names are compared only within one picture, so single-phase and three-phase buses form
  // separate groups.
  if (a.imagem != b.imagem)
    return a.imagem < b.imagem ? -1 : 1;
  return QString::compare(a.chave, b.chave);
}

// Sorts one level, renumbers its rows and descends into each child. The sort is stable, so nodes
// with the same picture and name keep the order in which the network listed them.
void Ordena(std::vector<std::unique_ptr<NoSelector>> &nos)
{
  std::stable_sort(nos.begin(), nos.end(),
                   [](const auto &a, const auto &b) { return ttvSEECompare(*a, *b) < 0; });
  for (size_t i = 0; i < nos.size(); ++i) {
    nos[i]->linha = static_cast<int>(i);
    Ordena(nos[i]->filhos);
  }
}

// Each node gets the state its children share, 3 when they differ; a leaf keeps its own.
void AtualizaMarcas(NoSelector *no)
{
  if (no->filhos.empty())
    return;
  // 0 means no child seen yet. Children 2, 2 give 2; children 2, 1 give 3, and once it is 3 it
  // stays 3, because a later child either differs or is itself 3.
  int comum = 0;
  for (auto &f : no->filhos) {
    AtualizaMarcas(f.get());
    comum = comum == 0 || comum == f->estado ? f->estado : 3;
  }
  no->estado = comum;
}

// Overwrites the state of the node and everything below it, partial ticks included. The nodes
// above are not touched, so AtualizaMarcas must run afterwards.
void PropagaMarca(NoSelector *no, int estado)
{
  no->estado = estado;
  for (auto &f : no->filhos)
    PropagaMarca(f.get(), estado);
}

// A missing bus or a bus without an island gives false, so callers may pass a null bus.
bool Energizada(const BARRA *b)
{
  return b && b->ilha() && b->ilha()->maxgerador() != 0;
}

struct TipoDispositivo
{
  const char *tipo;
  TwSELECTOR::Opcao opcao;
  int imagem;
};

// Ties a device's type text to the option that offers it and to its picture. The text is compared
// whole, so "TRANSF" does not catch "TRANSFgnd"; a device whose type is not in the table gets no
// node from it.
const TipoDispositivo TiposDispositivo[] = {
    {"CARGA", TwSELECTOR::selCargas, TwSELECTOR::imgCarga},
    {"GERADOR", TwSELECTOR::selGeradores, TwSELECTOR::imgGerador},
    {"REATOR", TwSELECTOR::selReatores, TwSELECTOR::imgReator},
    {"CAPACTR", TwSELECTOR::selCapacitores, TwSELECTOR::imgCapacitor},
    {"MOTOR", TwSELECTOR::selMotores, TwSELECTOR::imgMotor},
    {"TRANSFgnd", TwSELECTOR::selTrafosAterramento, TwSELECTOR::imgTrafoAterramento},
    {"DISP_SHT", TwSELECTOR::selShuntsGenericos, TwSELECTOR::imgShuntGenerico},
    {"TRANSF", TwSELECTOR::selTransformadores, TwSELECTOR::imgTransformador},
    {"RAMAL", TwSELECTOR::selRamais, TwSELECTOR::imgRamal},
    {"OLTC", TwSELECTOR::selOltcs, TwSELECTOR::imgOltc},
};

// Converts to DEVICE * before the pointer becomes void *. A derived pointer turned directly into
// void * could hold another address, which would break both the comparison with the caller's lists
// and the cast back in ColetaSelecionados.
void *Objeto(DEVICE *d)
{
  return d;
}

} // namespace

// ---- The tree model -----------------------------------------------------------------------------

class TwSELECTOR::ModeloSelector : public QAbstractItemModel
{
public:
  explicit ModeloSelector(TwSELECTOR *janela) : QAbstractItemModel(janela), janela_(janela) {}

  std::vector<std::unique_ptr<NoSelector>> topo;
  QList<QIcon> imagens = ListaFiguras("seletor");
  std::function<void()> aoMarcar;

  // The tree is rebuilt between these two.
  void Comeca() { beginResetModel(); topo.clear(); }
  void Termina() { endResetModel(); }

  NoSelector *No(const QModelIndex &i) const
  {
    return i.isValid() ? static_cast<NoSelector *>(i.internalPointer()) : nullptr;
  }
  // A null node gives the invalid index, which is how Qt names the invisible root. The row comes
  // from linha, so the result is right only once the level has been numbered.
  QModelIndex Indice(const NoSelector *no) const
  {
    return no ? createIndex(no->linha, 0, const_cast<NoSelector *>(no)) : QModelIndex();
  }
  const std::vector<std::unique_ptr<NoSelector>> &Filhos(const NoSelector *no) const
  {
    return no ? no->filhos : topo;
  }

  // The boxes of the branch under the node changed.
  void MarcasMudaram(NoSelector *no)
  {
    // Announces the node, then its children as one range from first to last, and recurses only
    // into children that have children of their own, since leaves are already covered by the
    // range.
    emit dataChanged(Indice(no), Indice(no), {Qt::CheckStateRole});
    if (no->filhos.empty())
      return;
    emit dataChanged(Indice(no->filhos.front().get()), Indice(no->filhos.back().get()), {Qt::CheckStateRole});
    for (auto &f : no->filhos)
      if (!f->filhos.empty())
        MarcasMudaram(f.get());
  }
  // Makes the view read boxes and flags again without a model reset. No row moves, so existing
  // indexes stay valid and the view can keep its expanded branches and selection.
  void TudoMudou()
  {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
  }

  QModelIndex index(int linha, int coluna, const QModelIndex &pai = {}) const override
  {
    const auto &lista = Filhos(No(pai));
    if (coluna != 0 || linha < 0 || linha >= static_cast<int>(lista.size()))
      return {};
    return createIndex(linha, 0, lista[linha].get());
  }
  QModelIndex parent(const QModelIndex &i) const override
  {
    NoSelector *no = No(i);
    return no ? Indice(no->pai) : QModelIndex();
  }
  int rowCount(const QModelIndex &pai = {}) const override
  {
    // Following Qt's convention, only column 0 has children.
    if (pai.isValid() && pai.column() != 0)
      return 0;
    return static_cast<int>(Filhos(No(pai)).size());
  }
  int columnCount(const QModelIndex & = {}) const override { return 1; }

  QVariant data(const QModelIndex &i, int papel) const override
  {
    NoSelector *no = No(i);
    if (!no)
      return {};
    switch (papel) {
    case Qt::DisplayRole:
      return no->texto;
    case Qt::DecorationRole:
      return imagens.value(no->imagem);
    case Qt::CheckStateRole:
      // An empty value, unlike Unchecked, makes the view draw no box at all, so single mode shows
      // a plain tree.
      if (!janela_->MultiSelect())
        return {};
      return no->estado == 2 ? Qt::Checked : no->estado == 3 ? Qt::PartiallyChecked : Qt::Unchecked;
    case Qt::UserRole:
      return QVariant::fromValue(no->objeto);
    case PapelImagem:
      return no->imagem;
    default:
      return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex &i) const override
  {
    if (!i.isValid())
      return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return janela_->MultiSelect() ? f | Qt::ItemIsUserCheckable : f;
  }
  // A click on a box follows the picker's own rule, whatever state the view asks for.
  bool setData(const QModelIndex &i, const QVariant &, int papel) override
  {
    NoSelector *no = No(i);
    if (!no || papel != Qt::CheckStateRole || !janela_->MultiSelect())
      return false;
    // The toggle comes before the hook, because the hook reads the new states to enable or disable
    // OK.
    janela_->AlternaMarca(no);
    if (aoMarcar)
      aoMarcar();
    return true;
  }

private:
  TwSELECTOR *janela_;
};

// ---- The window ---------------------------------------------------------------------------------

TwSELECTOR::TwSELECTOR(QWidget *dono, const QString &titulo, AREA *area) : DialogoBase(dono), Area(area)
{
  setObjectName("wSELECTOR");
  setWindowTitle(titulo.isEmpty() ? QStringLiteral("Selecione") : titulo);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto *coluna = new QVBoxLayout(this);
  coluna->setContentsMargins(0, 0, 0, 0);
  coluna->setSpacing(0);

  ttvSEE = Cria<QTreeView>(this, "ttvSEE");
  ttvSEE->setHeaderHidden(true);
  ttvSEE->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ttvSEE->setIndentation(19);
  ttvSEE->setSelectionMode(QAbstractItemView::SingleSelection);
  ttvSEE->setUniformRowHeights(true);
  modelo_ = new ModeloSelector(this);
  modelo_->aoMarcar = [this] { ttvSEEClick(); };
  // Must come before the connections below: setModel gives the view a new selection model, and a
  // connection made to the earlier one would not follow this tree.
  ttvSEE->setModel(modelo_);
  coluna->addWidget(ttvSEE, 1);

  pnlButtons = Cria<QWidget>(this, "pnlButtons");
  pnlButtons->setFixedHeight(AlturaBotoes);
  auto *botoes = new QHBoxLayout(pnlButtons);
  botoes->setContentsMargins(6, 4, 8, 6);
  botoes->addStretch(1);
  btnOK = Cria<QPushButton>(pnlButtons, "btnOK", "Ok");
  btnCancel = Cria<QPushButton>(pnlButtons, "btnCancel", "Cancelar");
  for (QPushButton *b : {btnOK, btnCancel}) {
    b->setFixedSize(LarguraBotao, AlturaBotao);
    botoes->addWidget(b);
  }
  btnOK->setDefault(true);
  coluna->addWidget(pnlButtons);

  connect(btnOK, &QPushButton::clicked, this, &TwSELECTOR::btnOKClick);
  LigaResultado(btnCancel, Resultado::Cancela);
  connect(ttvSEE, &QTreeView::clicked, this, &TwSELECTOR::ttvSEEClick);
  // The keyboard moves the choice in single mode as a click does.
  connect(ttvSEE->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TwSELECTOR::ttvSEEClick);
  // In single mode a double click on a leaf accepts it at once. On a node with children it leaves
  // the view's usual expanding and collapsing, and in multiple mode it does not close the dialog.
  connect(ttvSEE, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
    NoSelector *no = modelo_->No(i);
    if (!multiplo_ && no && no->filhos.empty() && btnOK->isEnabled())
      btnOKClick();
  });

  setFixedSize(374, 471);
}

TwSELECTOR::~TwSELECTOR() = default;

// Changes only how the nodes are shown and judged; their tick states are kept. The model asks
// MultiSelect() each time it is queried, so a repaint is enough.
void TwSELECTOR::SetMultiSelect(bool ligado)
{
  if (ligado == multiplo_)
    return;
  multiplo_ = ligado;
  modelo_->TudoMudou();
}

DEVICE *TwSELECTOR::AdicionaSelecionado(DEVICE *objeto)
{
  if (std::find(Dispositivos.begin(), Dispositivos.end(), objeto) != Dispositivos.end())
    return nullptr;
  Dispositivos.push_back(objeto);
  return objeto;
}

BARRA *TwSELECTOR::AdicionaBarraSelecionada(BARRA *barra)
{
  if (std::find(Barras.begin(), Barras.end(), barra) != Barras.end())
    return nullptr;
  Barras.push_back(barra);
  return barra;
}

void TwSELECTOR::FormShow()
{
  PreencheArvore();
  ttvSEE->setFocus();
  if (!multiplo_)
    if (QModelIndex i = ttvSEE->currentIndex(); i.isValid())
      ttvSEE->scrollTo(i);
}

// ---- Filling the tree -----------------------------------------------------------------------------

// What the fill compares with: the caller's lists as sets, and the pre-selected node.
struct TwSELECTOR::Preenchimento
{
  // Sets of plain addresses, so each node built costs one lookup instead of a search through the
  // caller's list.
  std::unordered_set<const void *> dispositivos, barras, nos;
  NoSelector *selecionar = nullptr;
};

namespace {

// Appends a node to the list, which is the parent's children or the top level when the parent is
// null. The returned pointer stays valid as the list grows, but not after the node is popped from
// it.
NoSelector *Adiciona(NoSelector *pai, std::vector<std::unique_ptr<NoSelector>> &lista,
                     const QString &texto, void *objeto, int imagem, int estado)
{
  auto no = std::make_unique<NoSelector>();
  no->texto = texto;
  no->chave = texto.toCaseFolded();
  no->objeto = objeto;
  no->imagem = imagem;
  no->estado = estado;
  no->pai = pai;
  no->linha = static_cast<int>(lista.size());
  lista.push_back(std::move(no));
  return lista.back().get();
}

} // namespace

// Whether the caller's list that the picture names holds the object.
bool TwSELECTOR::Escolhido(const void *objeto, int imagem) const
{
  // Works only during a fill, while preenchendo_ is set. Bus-bar sections (pictures 5 and 6) fall
  // to the last case because they are kept among the devices.
  const auto &lista = imagem == imgNo                           ? preenchendo_->nos
                      : imagem == imgBarra1 || imagem == imgBarra3 ? preenchendo_->barras
                                                                   : preenchendo_->dispositivos;
  return lista.count(objeto) != 0;
}

// A node that stands for one of the caller's devices: ticked and selected when pre-selected.
void TwSELECTOR::AdicionaDispositivo(NoSelector *pai, DEVICE *d, int imagem)
{
  // If several devices are pre-selected, each is ticked and the last one met in the fill becomes
  // the current row. Its substation and areas then have a child, so the pruning of empty nodes
  // cannot remove it.
  const bool escolhido = Escolhido(Objeto(d), imagem);
  NoSelector *no = Adiciona(pai, pai->filhos, DoMotor(d->name()), Objeto(d), imagem, escolhido ? 2 : 1);
  if (escolhido)
    preenchendo_->selecionar = no;
}

void TwSELECTOR::PreencheArvore()
{
  Preenchimento p;
  p.dispositivos.insert(Dispositivos.begin(), Dispositivos.end());
  p.barras.insert(Barras.begin(), Barras.end());
  p.nos.insert(Nos.begin(), Nos.end());
  // Points to a local, so it must be cleared before this method returns.
  preenchendo_ = &p;
  ttvSEE->setUpdatesEnabled(false);
  modelo_->Comeca();
  if (Area)
    AdicionaArea(Area, nullptr);
  // Sorting must precede the end of the reset, since it sets the row numbers that the view's
  // indexes rely on. The ticks come after all nodes exist: parents are created unticked and get
  // their state from their children here.
  Ordena(modelo_->topo);
  for (auto &t : modelo_->topo)
    AtualizaMarcas(t.get());
  modelo_->Termina();
  preenchendo_ = nullptr;
  if (!modelo_->topo.empty())
    ttvSEE->expand(modelo_->Indice(modelo_->topo.front().get()));
  // Possible only after the reset has ended, because a reset discards the view's current index and
  // selection.
  if (p.selecionar)
    ttvSEE->setCurrentIndex(modelo_->Indice(p.selecionar));
  ttvSEE->setUpdatesEnabled(true);
  // Evaluated explicitly because a fill need not cause a selection signal, for example when the
  // pre-selection shows only as ticks.
  btnOK->setEnabled(ExisteSelecao(nullptr));
}

// Adds the area, its sub-areas, substations and lines depth first; the network's collections are
// counted from 1.
void TwSELECTOR::AdicionaArea(AREA *area, NoSelector *pai)
{
  auto &lista = pai ? pai->filhos : modelo_->topo;
  NoSelector *no = Adiciona(pai, lista, DoMotor(area->name()), area, imgArea, 1);
  for (int i = 1; i <= area->maxarea(); ++i)
    if (AREA *sub = area->area(i))
      AdicionaArea(sub, no);
  // Depends on the order of Opcao: the values from selBarras on are things found inside a
  // substation. Lines are left out since an area can list them itself, so asking for lines alone
  // does not visit the substations.
  const bool dentro = std::any_of(Opcoes.begin(), Opcoes.end(),
                                  [](Opcao o) { return o >= selBarras && o != selLinhas; });
  if (Tem(selSubestacoes) || dentro)
    for (int i = 1; i <= area->maxsubest(); ++i)
      AdicionaSubestacao(area->subest(i), no);
  if (Tem(selLinhas) && !Tem(selSubestacoes))
    for (int i = 1; i <= area->maxlt(); ++i) {
      LT *lt = area->lt(i);
      Adiciona(no, no->filhos, DoMotor(lt->name()), Objeto(lt), imgLinha,
               Escolhido(Objeto(lt), imgLinha) ? 2 : 1);
    }
  // Drops an area that ended up with nothing to offer. The recursion appends to this node's own
  // children and not to lista, so the last entry is still this node. Empty branches vanish from
  // the bottom up, as sub-areas are pruned before their parent is tested.
  if (no->filhos.empty() && !Tem(selAreas))
    lista.pop_back();
}

void TwSELECTOR::AdicionaSubestacao(SUBEST *subest, NoSelector *pai)
{
  NoSelector *no = Adiciona(pai, pai->filhos, DoMotor(subest->name()), subest, imgSubestacao, 1);
  const bool desenergizados = Tem(selDesenergizados);
  // Shown unless the options leave out its phase model; another model has no picture.
  auto imagemFases = [this](int fases, int img1, int img3) {
    // With selSemTrifasicos set, a three-phase item gives -1 and is skipped, while a single-phase
    // one still gets img1. The sentinel is negative because 0 is a real picture index.
    if (fases == 1 && !Tem(selSemMonofasicos))
      return img1;
    if (fases == 3 && !Tem(selSemTrifasicos))
      return img3;
    return -1;
  };

  GRAFO *grafo = subest->grafo();
  if (grafo && (Tem(selNos) || Tem(selBarramentos)))
    for (int i = 1; i <= grafo->maxno(); ++i) {
      NO *pto = grafo->no(i);
      // A graph node without a bus passes null here, so it is listed only when de-energised items
      // are wanted.
      if (!desenergizados && !Energizada(pto->barra()))
        continue;
      const QString id = QString::number(pto->id());
      if (pto->typ() == 'N' && Tem(selNos)) {
        Adiciona(no, no->filhos, "Nó [" + id + "]", pto, imgNo, Escolhido(pto, imgNo) ? 2 : 1);
      } else if (pto->typ() == 'B' && Tem(selBarramentos)) {
        BARMTO *b = pto->barmto();
        if (!b)
          continue;
        // The picture follows the phase model, and the stored pointer goes through Objeto because
        // the section is later read back as a DEVICE.
        if (int img = imagemFases(b->model3ph(), imgBarramento1, imgBarramento3); img >= 0)
          Adiciona(no, no->filhos, DoMotor(b->name()) + " [" + id + "]", Objeto(b), img,
                   Escolhido(Objeto(b), img) ? 2 : 1);
      }
    }

  if (Tem(selBarras))
    for (int i = 1; i <= subest->maxbarra(); ++i) {
      BARRA *b = subest->barra(i);
      if (!desenergizados && !Energizada(b))
        continue;
      if (int img = imagemFases(b->model3ph(), imgBarra1, imgBarra3); img >= 0)
        Adiciona(no, no->filhos, DoMotor(b->name(0)) + " [" + QString::number(b->num(0)) + "]", b,
                 img, Escolhido(b, img) ? 2 : 1);
    }

  for (int i = 1; i <= subest->maxdevice(); ++i) {
    DEVICE *d = subest->device(i);
    // The phase filter applies to shunt and series devices alone. Unlike imagemFases it rejects
    // only the excluded models, so a device with a phase model other than 1 or 3 passes.
    if (dynamic_cast<SHUNT *>(d) || dynamic_cast<SERIE *>(d)) {
      const int fases = d->model3ph();
      if ((fases == 1 && Tem(selSemMonofasicos)) || (fases == 3 && Tem(selSemTrifasicos)))
        continue;
    }
    for (const TipoDispositivo &t : TiposDispositivo)
      if (std::strcmp(d->type(), t.tipo) == 0) {
        if (Tem(t.opcao))
          AdicionaDispositivo(no, d, t.imagem);
        // The type has been recognised, so the search ends even when its option is off.
        break;
      }
  }

  if (Tem(selMedidores))
    for (int i = 1; i <= subest->maxmedidor(); ++i)
      AdicionaDispositivo(no, subest->medidor(i), imgMedidor);
  if (Tem(selReles))
    for (int i = 1; i <= subest->maxrele(); ++i)
      AdicionaDispositivo(no, subest->rele(i), imgRele);
  if (Tem(selUtrs))
    for (int i = 1; i <= subest->maxrtu(); ++i)
      AdicionaDispositivo(no, subest->rtu(i), imgUtr);
  if (Tem(selLinhas))
    for (int i = 1; i <= subest->maxlt(); ++i)
      AdicionaDispositivo(no, subest->lt(i), imgLinha);

  // The same pruning as for areas: an empty substation stays only when substations themselves can
  // be chosen, and the last child of pai is still this one.
  if (no->filhos.empty() && !Tem(selSubestacoes))
    pai->filhos.pop_back();
}

// ---- Ticks and the choice -------------------------------------------------------------------------

NoSelector *TwSELECTOR::NoSelecionado() const
{
  QModelIndex i = ttvSEE->currentIndex();
  // The current index alone is not enough, since Qt can keep a current row that is not selected.
  return i.isValid() && ttvSEE->selectionModel()->isSelected(i) ? modelo_->No(i) : nullptr;
}

bool TwSELECTOR::ExisteSelecao(const NoSelector *no) const
{
  const auto &filhos = modelo_->Filhos(no);
  // The root and any node with children answer for their leaves, so selecting a branch in single
  // mode leaves OK disabled. An empty tree gives false.
  if (!no || !filhos.empty())
    return std::any_of(filhos.begin(), filhos.end(), [this](const auto &f) { return ExisteSelecao(f.get()); });
  return multiplo_ ? no->estado == 2 : no == NoSelecionado();
}

void TwSELECTOR::AlternaMarca(NoSelector *no)
{
  if (!no)
    return;
  // A partly ticked node (3) goes to 1, as a ticked one does; with leaves 2 and 1 under it, a
  // first click clears both and a second ticks both.
  PropagaMarca(no, no->estado == 1 ? 2 : 1);
  NoSelector *topo = no;
  while (topo->pai)
    topo = topo->pai;
  // Recomputed from the top-level node, because one leaf can change the state of every ancestor:
  // ticking one of two unticked leaves turns the parent from 1 to 3.
  AtualizaMarcas(topo);
  modelo_->MarcasMudaram(topo);
}

void TwSELECTOR::ttvSEEClick()
{
  btnOK->setEnabled(ExisteSelecao(nullptr));
}

void TwSELECTOR::ColetaSelecionados()
{
  // The lists are rebuilt purely from the leaves, so a pre-selected object that the tree does not
  // show is gone after OK.
  Nos.clear();
  Barras.clear();
  Dispositivos.clear();
  Subestacoes.clear();
  const NoSelector *selecionado = NoSelecionado();
  std::function<void(const NoSelector *)> coleta = [&](const NoSelector *no) {
    if (!no->filhos.empty()) {
      for (auto &f : no->filhos)
        coleta(f.get());
      return;
    }
    // Reached by leaves only: in multiple mode the tick decides and the highlighted row is
    // ignored, in single mode the reverse.
    if (multiplo_ ? no->estado != 2 : no != selecionado)
      return;
    // The pointer has lost its type, and the picture is what tells which type it was stored as. A
    // new kind of node that is not a DEVICE needs its own case here, or the default would cast it
    // wrongly.
    switch (no->imagem) {
    case imgArea:
      break;
    case imgSubestacao:
      Subestacoes.push_back(static_cast<SUBEST *>(no->objeto));
      break;
    case imgNo:
      Nos.push_back(static_cast<NO *>(no->objeto));
      break;
    case imgBarra1:
    case imgBarra3:
      Barras.push_back(static_cast<BARRA *>(no->objeto));
      break;
    default:
      Dispositivos.push_back(static_cast<DEVICE *>(no->objeto));
    }
  };
  for (auto &t : modelo_->topo)
    coleta(t.get());
}

void TwSELECTOR::btnOKClick()
{
  // Collected before the dialog ends, so the lists are ready when the caller regains control.
  ColetaSelecionados();
  done(Resultado::Ok);
}
