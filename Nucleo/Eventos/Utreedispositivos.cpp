/*
 * Builds a tree of the current network in a flat-vector item model and lets the user pick one node
 * of it. The dialog's constructor turns the filter text into the Mostra flags, and MontaArvore
 * then walks the areas recursively between Inicia and Termina, adding a node per object the flags
 * admit. A node's number in the vector serves as its parent reference and as the internal id of
 * its model index, so views reach the object without a search. The icon index stored with each
 * node also decides whether Ok accepts it.
 */
#include "Nucleo/Eventos/Utreedispositivos.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uprocuratree.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// The values are positions in the list returned by ImagensArvoreDispositivos, and SelecaoInvalida
// tests them too, so renumbering changes both the pictures and what Ok accepts. Relays and
// reactors share 7 and cannot be told apart by icon.
enum Imagem {
  ImgSubestacao = 0,
  ImgArea = 1,
  ImgLogico = 2,
  ImgGerador = 3,
  ImgLtc = 4,
  ImgCarga = 5,
  ImgCapacitor = 6,
  ImgReator = 7,
  ImgRele = 7,
  ImgNo = 8,
  ImgTrafo = 9,
  ImgBarramento = 10,
  ImgLinha = 11,
};

// The comparison is made on the name NomeTipoDispositivo returns, not on the raw type text, so
// these literals must match that function's spelling. An unmatched type falls to index 0: the
// device is still listed, but Ok refuses it as it does a substation.
int ImagemDispositivo(DEVICE *d)
{
  const QString tipo = NomeTipoDispositivo(DoMotor(d->type()));
  if (tipo == "Trafo") return ImgTrafo;
  if (tipo == "LTC") return ImgLtc;
  if (tipo == "Gerador") return ImgGerador;
  if (tipo == "Carga") return ImgCarga;
  if (tipo == "Capac.") return ImgCapacitor;
  if (tipo == "Reator") return ImgReator;
  return ImgSubestacao;
}

QString Nome(const char *texto)
{
  return Aparado(DoMotor(texto));
}

} // namespace

// ---- Tree model -----------------------------------------------------------------------------------

ModeloArvoreRede::ModeloArvoreRede(QObject *pai) : QAbstractItemModel(pai) {}

// Opens a model reset that Termina closes, so the two must be called as a pair, even when no node
// is added between them.
void ModeloArvoreRede::Inicia()
{
  beginResetModel();
  nos_.clear();
  inicio_.clear();
  filhos_.clear();
}

// The parent must be -1 or a number already returned here. Numbers stay valid after Termina,
// because sorting moves entries of filhos_ and leaves nos_ in place.
int ModeloArvoreRede::Adiciona(int pai, const QString &texto, int imagem, const ObjetoRede &objeto)
{
  nos_.push_back(No{texto, imagem, objeto, pai});
  return static_cast<int>(nos_.size()) - 1;
}

void ModeloArvoreRede::Termina()
{
  // Children grouped by parent in one array (a counting sort), then each group sorted by text.
  const int n = static_cast<int>(nos_.size());
  // Counts go two places past the parent number, so that parent -1 fits and the running sum turns
  // them into starts. With three nodes whose parents are -1, 0, 0, the counts are 0,1,2,0,0 and
  // the sums 0,1,3,3,3: the top owns [0,1), node 0 owns [1,3) and node 1 owns the empty [3,3).
  inicio_.assign(static_cast<size_t>(n) + 2, 0);
  for (const No &x : nos_)
    ++inicio_[x.pai + 2];
  for (int p = 2; p < n + 2; ++p)
    inicio_[p] += inicio_[p - 1];
  filhos_.assign(static_cast<size_t>(n), 0);
  // A working copy of the group starts advances as nodes are placed, while inicio_ keeps the real
  // bounds. Placing in insertion order, followed by a stable sort, leaves siblings with equal
  // texts in the order they were added.
  std::vector<int> livre(inicio_.begin(), inicio_.end() - 1);
  for (int i = 0; i < n; ++i)
    filhos_[livre[nos_[i].pai + 1]++] = i;
  for (int p = -1; p < n; ++p) {
    auto b = filhos_.begin() + inicio_[p + 1], e = filhos_.begin() + inicio_[p + 2];
    if (e - b > 1)
      std::stable_sort(b, e, [this](int x, int y) {
        return nos_[x].texto.compare(nos_[y].texto, Qt::CaseInsensitive) < 0;
      });
    // Each node remembers its row among its siblings, which lets parent() build an index without
    // searching the group.
    for (auto i = b; i != e; ++i)
      nos_[*i].linha = static_cast<int>(i - b);
  }
  endResetModel();
}

// Null covers both the invalid index, which stands for the root, and an index of another model.
// The id itself is not range-checked, so an index kept from before a rebuild must not be passed
// in.
const ModeloArvoreRede::No *ModeloArvoreRede::NoDe(const QModelIndex &i) const
{
  return i.isValid() && i.model() == this ? &nos_[i.internalId()] : nullptr;
}

ObjetoRede ModeloArvoreRede::Objeto(const QModelIndex &i) const
{
  const No *n = NoDe(i);
  return n ? n->objeto : ObjetoRede{};
}

int ModeloArvoreRede::Imagem(const QModelIndex &i) const
{
  const No *n = NoDe(i);
  return n ? n->imagem : -1;
}

QModelIndex ModeloArvoreRede::index(int row, int column, const QModelIndex &parent) const
{
  if (column != 0 || row < 0)
    return {};
  const No *p = NoDe(parent);
  // NoDe gives null for the root and for a foreign index alike. Without this test a foreign parent
  // would be answered with the top-level nodes.
  if (parent.isValid() && !p)
    return {};
  const int pai = p ? static_cast<int>(parent.internalId()) : -1;
  return row < NumeroFilhos(pai) ? createIndex(row, 0, quintptr(Filho(pai, row))) : QModelIndex();
}

QModelIndex ModeloArvoreRede::parent(const QModelIndex &child) const
{
  const No *n = NoDe(child);
  if (!n || n->pai < 0)
    return {};
  return createIndex(nos_[n->pai].linha, 0, quintptr(n->pai));
}

int ModeloArvoreRede::rowCount(const QModelIndex &parent) const
{
  // By the Qt convention only column 0 has children.
  if (parent.column() > 0)
    return 0;
  if (!parent.isValid())
    return NumeroFilhos(-1);
  return NoDe(parent) ? NumeroFilhos(static_cast<int>(parent.internalId())) : 0;
}

int ModeloArvoreRede::columnCount(const QModelIndex &) const
{
  return 1;
}

QVariant ModeloArvoreRede::data(const QModelIndex &index, int role) const
{
  const No *n = NoDe(index);
  if (!n)
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return n->texto;
  case Qt::DecorationRole: {
    const QList<QIcon> &imagens = ImagensArvoreDispositivos();
    return n->imagem >= 0 && n->imagem < imagens.size() ? imagens[n->imagem] : QIcon();
  }
  case PapelImagem:
    return n->imagem;
  default:
    return {};
  }
}

// The list is loaded on the first call and shared by later ones, so the reference stays valid for
// the rest of the run.
const QList<QIcon> &ImagensArvoreDispositivos()
{
  static const QList<QIcon> imagens = ListaFiguras("dispositivos");
  return imagens;
}

// ---- Picker ---------------------------------------------------------------------------------------

TwTREEDISPOSITIVOS::TwTREEDISPOSITIVOS(QWidget *dono, const QString &filtro) : DialogoBase(dono)
{
  setObjectName("wTREEDISPOSITIVOS");
  setWindowTitle(QStringLiteral("Selecionar Dispositivo"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  TreeRede = Cria<QTreeView>(this, "TreeRede");
  Modelo = Cria<ModeloArvoreRede>(this, "ModeloRede");
  TreeRede->setModel(Modelo);
  TreeRede->setHeaderHidden(true);
  TreeRede->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeRede->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeRede->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeRede->setContextMenuPolicy(Qt::CustomContextMenu);
  // Lets the view skip measuring every row, which matters for large networks.
  TreeRede->setUniformRowHeights(true);

  PopupMenu = Cria<QMenu>(this, "PopupMenu");
  Localizar = Cria<QAction>(PopupMenu, "Localizar", QStringLiteral("Localizar"));
  PopupMenu->addAction(Localizar);

  BitBtnDeviceOK = Cria<QPushButton>(this, "BitBtnDeviceOK", QStringLiteral("&Ok"));
  BitBtnDeviceOK->setDefault(true);
  BitBtnDeviceCancel = Cria<QPushButton>(this, "BitBtnDeviceCancel", QStringLiteral("&Cancelar"));
  // With auto-default on, Cancel would become the default button on gaining focus and take the
  // Enter key from Ok.
  BitBtnDeviceCancel->setAutoDefault(false);

  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(BitBtnDeviceOK);
  botoes->addWidget(BitBtnDeviceCancel);
  auto *tudo = Cria<QVBoxLayout>(this, "layTreeDispositivos");
  tudo->addWidget(TreeRede, 1);
  tudo->addLayout(botoes);
  setFixedSize(294, 372);

  connect(BitBtnDeviceOK, &QPushButton::clicked, this, &TwTREEDISPOSITIVOS::BitBtnDeviceOKClick);
  LigaResultado(BitBtnDeviceCancel, Resultado::Cancela);
  connect(Localizar, &QAction::triggered, this, &TwTREEDISPOSITIVOS::LocalizarClick);
  connect(TreeRede, &QWidget::customContextMenuRequested, this, &TwTREEDISPOSITIVOS::TreeRedeMenu);
  auto *ajuda = new QShortcut(QKeySequence::HelpContents, this);
  connect(ajuda, &QShortcut::activated, this, [] { Ajuda(122); });

  // The flags must be set before MontaArvore reads them. Lines are left out of MostraSubestacoes
  // because they hang directly from their area.
  MostraSeries = MostraShunts = filtro == "DISPOSITIVO";
  MostraNos = filtro == "NO";
  MostraLogicos = filtro == "DISJUNTOR";
  MostraLinhas = filtro == "LT";
  MostraReles = filtro == "RELE";
  MostraSubestacoes = MostraSeries || MostraNos || MostraLogicos || MostraReles;
  MontaArvore();
}

// May be called again after changing the flags, since Inicia drops the previous nodes. Without a
// current system the reset is still completed and the tree is left empty, with nothing selected.
void TwTREEDISPOSITIVOS::MontaArvore()
{
  TreeRede->setUpdatesEnabled(false);
  Modelo->Inicia();
  AREA *raiz = SistemaAtual ? SistemaAtual->area() : nullptr;
  if (raiz) {
    ObjetoRede o;
    o.container = raiz;
    AdicionaContainers(raiz, Modelo->Adiciona(-1, Nome(raiz->name()), ImgArea, o));
  }
  Modelo->Termina();
  const QModelIndex primeiro = Modelo->index(0, 0);
  if (primeiro.isValid()) {
    TreeRede->setCurrentIndex(primeiro);
    TreeRede->expand(primeiro);
  }
  TreeRede->setUpdatesEnabled(true);
}

// Each child is added before the descent into it, because its number is the parent its own
// contents need. The order of the calls does not set the display order, which Termina decides.
void TwTREEDISPOSITIVOS::AdicionaContainers(CONTAINER *container, int no)
{
  for (int i = 1; i <= container->maxcontainer(); ++i) {
    CONTAINER *filho = container->container(i);
    ObjetoRede o;
    o.container = filho;
    AdicionaContainers(filho, Modelo->Adiciona(no, Nome(filho->name()), ImgArea, o));
  }
  AdicionaObjetos(container, no);
}

void TwTREEDISPOSITIVOS::AdicionaDispositivo(int pai, DEVICE *d, int imagem)
{
  ObjetoRede o;
  o.device = d;
  Modelo->Adiciona(pai, Nome(d->name()), imagem, o);
}

void TwTREEDISPOSITIVOS::AdicionaObjetos(CONTAINER *container, int no)
{
  // A container that is not an AREA keeps its node but gets no objects under it.
  auto *area = dynamic_cast<AREA *>(container);
  if (!area)
    return;
  if (MostraSubestacoes)
    for (int i = 1; i <= area->maxsubest(); ++i) {
      SUBEST *s = area->subest(i);
      ObjetoRede os;
      os.container = s;
      const int ns = Modelo->Adiciona(no, Nome(s->name()), ImgSubestacao, os);
      GRAFO *g = s->grafo();
      if (MostraLogicos && g)
        for (int k = 1; k <= g->maxramo(); ++k) {
          RAMO *r = g->ramo(k);
          // The device is asked for only on 'L' branches; a branch without one, or with an unnamed
          // one, is passed over.
          DEVICE *d = r->typ() == 'L' ? r->device() : nullptr;
          if (d && d->name()[0])
            AdicionaDispositivo(ns, d, ImgLogico);
        }
      if (MostraNos && g)
        for (int k = 1; k <= g->maxno(); ++k) {
          NO *n = g->no(k);
          // Node 12 with a bus bar named B1 reads "[12] B1", and without one "[12]". The sort is
          // by text, so "[10]" comes before "[2]".
          QString texto = "[" + QString::number(n->id()) + "]";
          BARMTO *b = n->barmto();
          if (b)
            texto += " " + Nome(b->name());
          ObjetoRede on;
          on.no = n;
          Modelo->Adiciona(ns, texto, b ? ImgBarramento : ImgNo, on);
        }
      if (MostraSeries || MostraShunts)
        for (int k = 1; k <= s->maxbarra(); ++k) {
          BARRA *b = s->barra(k);
          for (int j = 1; MostraSeries && j <= b->maxserie(); ++j) {
            SERIE *d = b->serie(j);
            // A series device can be reached from the buses at both its terminals; without the
            // barra01 test it would appear twice.
            if (std::strcmp(d->type(), "LT") != 0 && d->barra01() == b)
              AdicionaDispositivo(ns, d, ImagemDispositivo(d));
          }
          for (int j = 1; MostraShunts && j <= b->maxshunt(); ++j)
            AdicionaDispositivo(ns, b->shunt(j), ImagemDispositivo(b->shunt(j)));
        }
      if (MostraReles)
        for (int k = 1; k <= s->maxrele(); ++k)
          AdicionaDispositivo(ns, s->rele(k), ImgRele);
    }
  if (MostraLinhas)
    for (int i = 1; i <= area->maxlt(); ++i)
      AdicionaDispositivo(no, area->lt(i), ImgLinha);
}

ObjetoRede TwTREEDISPOSITIVOS::Selecionado() const
{
  const QModelIndexList s = TreeRede->selectionModel()->selectedIndexes();
  return s.isEmpty() ? ObjetoRede{} : Modelo->Objeto(s.first());
}

// Returns true when the choice is refused, after telling the user why: 1119 for no selection, 1120
// for an icon of 0 or 1.
bool TwTREEDISPOSITIVOS::SelecaoInvalida()
{
  const QModelIndexList s = TreeRede->selectionModel()->selectedIndexes();
  if (s.isEmpty()) {
    MsgErroId(1119);
    return true;
  }
  const int imagem = Modelo->Imagem(s.first());
  if (imagem == ImgSubestacao || imagem == ImgArea) {
    MsgErroId(1120);
    return true;
  }
  return false;
}

void TwTREEDISPOSITIVOS::BitBtnDeviceOKClick()
{
  if (!SelecaoInvalida())
    done(Resultado::Ok);
}

void TwTREEDISPOSITIVOS::LocalizarClick()
{
  TwPROCURATREE dlg(this, TreeRede);
  dlg.exec();
}

// The node under the pointer becomes current before the menu opens; a click on empty space keeps
// the selection. The point is in viewport coordinates, hence the mapping through the viewport.
void TwTREEDISPOSITIVOS::TreeRedeMenu(const QPoint &ponto)
{
  const QModelIndex i = TreeRede->indexAt(ponto);
  if (i.isValid())
    TreeRede->setCurrentIndex(i);
  PopupMenu->popup(TreeRede->viewport()->mapToGlobal(ponto));
}
