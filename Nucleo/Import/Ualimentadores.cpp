/*
 * Builds the window base that two feeder importers share: the open case's trees above, the read
 * file's feeders below, and a log with buttons at the foot. Choosing a substation in TreeViewSEE
 * refills TreeViewSUBS, and a feeder dragged from TreeViewIO onto a bar or load there goes to the
 * derived window's Converte, after which that tree is rebuilt. Tree items hold raw pointers plus a
 * kind and a picture number, and most decisions are taken from those two. A derived window must
 * call CriaModelo before a file can be loaded, because the list model is null until then.
 */
#include "Nucleo/Import/Ualimentadores.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Import/LogImportacao.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Umsg.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <unordered_set>

namespace {

QIcon Icone(int imagem)
{
  // An out-of-range number, such as the -1 of the loop mark, or a picture list not yet created
  // gives an empty icon instead of an index error.
  if (!wICONS || imagem < 0 || imagem >= wICONS->IconsSEE.size())
    return {};
  return wICONS->IconsSEE[imagem];
}

// Items sort by their text, ignoring case.
class ItemRede : public QTreeWidgetItem
{
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem &outro) const override
  {
    return QString::compare(text(0), outro.text(0), Qt::CaseInsensitive) < 0;
  }
};

// The substation tree: drops from the window's feeder tree.
class ArvoreDestino : public QTreeWidget
{
public:
  ArvoreDestino(TwALIMENTADORES *janela, QWidget *pai) : QTreeWidget(pai), janela_(janela)
  {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
  }

protected:
  // Enter and move answer differently on purpose: enter looks at the source alone, move also at
  // the item under the pointer.
  void dragEnterEvent(QDragEnterEvent *e) override
  {
    // The pointer may enter over an item that takes no drop: the moves decide.
    if (e->source() == janela_->TreeViewIO)
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dragMoveEvent(QDragMoveEvent *e) override
  {
    if (janela_->TreeViewSUBSDragOver(e->source(), itemAt(e->position().toPoint())))
      e->acceptProposedAction();
    else
      e->ignore();
  }
  // The target is tested again at the release point. The base class handler is not called, so Qt
  // inserts no copy of the dragged item; the tree changes through TreeViewSUBSDragDrop alone.
  void dropEvent(QDropEvent *e) override
  {
    QTreeWidgetItem *alvo = itemAt(e->position().toPoint());
    if (!janela_->TreeViewSUBSDragOver(e->source(), alvo)) {
      e->ignore();
      return;
    }
    e->acceptProposedAction();
    janela_->TreeViewSUBSDragDrop(e->source(), alvo);
  }

private:
  TwALIMENTADORES *janela_;
};

QLabel *BarraTitulo(QWidget *pai, const char *nome, const QString &texto)
{
  auto *barra = Cria<QLabel>(pai, nome, texto);
  barra->setAlignment(Qt::AlignCenter);
  barra->setFrameShape(QFrame::StyledPanel);
  barra->setFrameShadow(QFrame::Raised);
  barra->setMargin(2);
  QFont f = barra->font();
  f.setBold(true);
  barra->setFont(f);
  return barra;
}

// Takes a tree already built, so that a plain QTreeWidget and an ArvoreDestino get the same looks.
// The minimum width holds in the splitters because their children cannot collapse.
QTreeWidget *Arvore(QTreeWidget *arvore, const char *nome)
{
  arvore->setObjectName(nome);
  arvore->setHeaderHidden(true);
  arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
  arvore->setMinimumWidth(320);
  return arvore;
}

// The kind is tested before the pointer is read: items of the other kinds store a CONTAINER, a
// DEVICE or something else under the same role, and reading those as NO would be wrong. Gives null
// for them and for a null item.
NO *NoItem(const QTreeWidgetItem *item)
{
  return item && TwALIMENTADORES::TipoItem(item) == TwALIMENTADORES::Ponto ? ObjetoItem<NO>(item) : nullptr;
}

QString Nome(const DEVICE *d) { return DoMotor(d->name()); }

} // namespace

// ---- ModeloAlimentadores ----------------------------------------------------------------------

ModeloAlimentadores::ModeloAlimentadores(QObject *pai, std::vector<Coluna> colunas)
    : QAbstractTableModel(pai), colunas_(std::move(colunas))
{
}

void ModeloAlimentadores::Preenche(std::vector<Linha> linhas)
{
  // The reset makes attached views drop their current row and selection, so a row has to be chosen
  // again after each fill.
  beginResetModel();
  linhas_ = std::move(linhas);
  endResetModel();
}

int ModeloAlimentadores::rowCount(const QModelIndex &pai) const
{
  // The table is flat: a valid parent is a cell, and cells have no children.
  return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloAlimentadores::columnCount(const QModelIndex &pai) const
{
  return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

QVariant ModeloAlimentadores::data(const QModelIndex &indice, int papel) const
{
  if (!indice.isValid() || indice.row() >= rowCount())
    return {};
  const Linha &l = linha(indice.row());
  switch (papel) {
  case Qt::DisplayRole:
    // A row may bring fewer texts than there are columns; the cells left over show empty.
    return indice.column() < l.textos.size() ? l.textos[indice.column()] : QString();
  case Qt::ForegroundRole:
    // Struck out wins over the row's own colour, so such a row is grey even when cor is set.
    if (l.riscada)
      return QColor(Qt::gray);
    return l.cor.isValid() ? QVariant(l.cor) : QVariant();
  case Qt::FontRole:
    if (l.riscada) {
      QFont f;
      f.setStrikeOut(true);
      return f;
    }
    return {};
  case Qt::UserRole:
    return VarianteObjeto(l.registro);
  default:
    return {};
  }
}

QVariant ModeloAlimentadores::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
  if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount())
    return {};
  const Coluna &c = colunas_[static_cast<size_t>(secao)];
  if (papel == Qt::DisplayRole)
    return c.titulo;
  if (papel == Qt::DecorationRole && c.imagem >= 0)
    return Icone(c.imagem);
  // Gives the bare picture number, -1 included, where the decoration role gives the icon made from
  // it.
  if (papel == PapelImagemCabecalho)
    return c.imagem;
  return {};
}

Qt::ItemFlags ModeloAlimentadores::flags(const QModelIndex &indice) const
{
  // A row that is struck out or has no record gets no flags at all, so the user can't select it
  // and SelecionaPrimeira skips it.
  if (!indice.isValid() || linha(indice.row()).riscada || !linha(indice.row()).registro)
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- TwALIMENTADORES --------------------------------------------------------------------------

TwALIMENTADORES::TwALIMENTADORES(QWidget *pai, const Descricao &d, Qt::WindowFlags f)
    : DialogoBase(pai, f), d_(d), marca_(QStringLiteral("DJ-") + d.sistema)
{
  // The widgets are all created before the signals are connected at the end, so no slot runs on a
  // half-built window. Two things are left to the derived class: the lower panel has no layout
  // until MontaPainelInferior, and the list has no model until CriaModelo.
  setObjectName(d.nome);
  setWindowTitle(d.titulo);
  const QString sistema = QString::fromLatin1(d.sistema);

  // Upper panel: the case.
  PanelSEE = Cria<QWidget>(this, "PanelSEE");
  // The caption bar carries the check box at its right; the caption is centred in what is left.
  pnlSEE = Cria<QFrame>(PanelSEE, "pnlSEE");
  pnlSEE->setFrameShape(QFrame::StyledPanel);
  pnlSEE->setFrameShadow(QFrame::Raised);
  QLabel *titulo = BarraTitulo(pnlSEE, "lblSEE", QString::fromUtf8("SISTEMA ELÉTRICO"));
  // The surrounding pnlSEE already draws the raised border; a second one on the caption would cut
  // the bar in two before the check box.
  titulo->setFrameShape(QFrame::NoFrame);
  chkAL = Cria<QCheckBox>(pnlSEE, "chkAL", QString::fromUtf8("Importar como Equipamentos da Subestação"));
  chkAL->setChecked(true);
  auto *barraSEE = new QHBoxLayout(pnlSEE);
  barraSEE->setContentsMargins(0, 0, 4, 0);
  barraSEE->addWidget(titulo, 1);
  barraSEE->addWidget(chkAL);
  Splitter1 = Cria<QSplitter>(PanelSEE, "Splitter1", Qt::Horizontal);
  TreeViewSEE = Arvore(new QTreeWidget(Splitter1), "TreeViewSEE");
  TreeViewSUBS = Arvore(new ArvoreDestino(this, Splitter1), "TreeViewSUBS");
  // The menu stays off until TreeViewSUBSChange finds a feeder mark that is current and not yet
  // expanded.
  TreeViewSUBS->setContextMenuPolicy(Qt::NoContextMenu);
  Splitter1->setChildrenCollapsible(false);
  auto *see = new QVBoxLayout(PanelSEE);
  see->setContentsMargins(0, 0, 0, 0);
  see->setSpacing(0);
  see->addWidget(pnlSEE);
  see->addWidget(Splitter1, 1);
  PanelSEE->setMinimumHeight(d.minimoSEE);

  // Middle panel: the file's feeders.
  PanelIO = new QWidget(this);
  PanelIO->setObjectName("Panel" + sistema);
  pnlIO = BarraTitulo(PanelIO, "pnlIO", "ALIMENTADORES " + sistema);
  Splitter3 = Cria<QSplitter>(PanelIO, "Splitter3", Qt::Horizontal);
  ListView = new QTableView(Splitter3);
  ListView->setObjectName("ListView" + sistema);
  ListView->setMinimumWidth(d.minimoLista);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setShowGrid(true);
  ListView->setWordWrap(false);
  ListView->verticalHeader()->hide();
  // Rows of one line of text: fixed, so that a long list costs nothing to lay out.
  ListView->verticalHeader()->setMinimumSectionSize(0);
  // One text line plus the style's focus margin above and below: a line spacing of 15 and a margin
  // of 1 give rows of 17 pixels. The minimum is set to 0 first so that it can't raise this height.
  ListView->verticalHeader()->setDefaultSectionSize(
      ListView->fontMetrics().lineSpacing() + 2 * ListView->style()->pixelMetric(QStyle::PM_FocusFrameVMargin));
  ListView->horizontalHeader()->setHighlightSections(false);
  TreeViewIO = Arvore(new QTreeWidget(Splitter3), ("TreeView" + sistema).toLatin1().constData());
  TreeViewIO->setDragEnabled(true);
  TreeViewIO->setDragDropMode(QAbstractItemView::DragOnly);
  TreeViewIO->setDefaultDropAction(Qt::CopyAction);
  Splitter3->setChildrenCollapsible(false);
  auto *io = new QVBoxLayout(PanelIO);
  io->setContentsMargins(0, 0, 0, 0);
  io->setSpacing(0);
  io->addWidget(pnlIO);
  io->addWidget(Splitter3, 1);
  PanelIO->setMinimumHeight(d.minimoIO);

  Splitter2 = Cria<QSplitter>(this, "Splitter2", Qt::Vertical);
  Splitter2->addWidget(PanelSEE);
  Splitter2->addWidget(PanelIO);
  Splitter2->setChildrenCollapsible(false);

  // Lower panel, laid out by MontaPainelInferior.
  PanelBUTTONS = Cria<QWidget>(this, "PanelBUTTONS");
  PanelBUTTONS->setFixedHeight(d.alturaBotoes);
  Log = Cria<LogImportacao>(PanelBUTTONS, "Log");
  btnAjuda = Cria<QPushButton>(PanelBUTTONS, "btnAjuda", "&Ajuda");
  btnLOAD = Cria<QPushButton>(PanelBUTTONS, "btnLOAD", sistema);
  btnOK = Cria<QPushButton>(PanelBUTTONS, "btnOK", "OK");
  btnSair = Cria<QPushButton>(PanelBUTTONS, "btnSair", "Sair");

  PopupMenu = Cria<QMenu>(this, "PopupMenu");
  Expand = Cria<QAction>(PopupMenu, "Expand", Figura("expandir"), QString::fromUtf8("Expandir Rede de Distribuição"));
  PopupMenu->addAction(Expand);

  auto *tudo = new QVBoxLayout(this);
  tudo->setContentsMargins(0, 0, 0, 0);
  tudo->setSpacing(0);
  tudo->addWidget(Splitter2, 1);
  tudo->addWidget(PanelBUTTONS);

  connect(btnLOAD, &QPushButton::clicked, this, &TwALIMENTADORES::btnLOADClick);
  LigaResultado(btnOK, Resultado::Ok);
  LigaResultado(btnSair, Resultado::Cancela);
  connect(btnAjuda, &QPushButton::clicked, this, [this] { Ajuda(d_.ajuda); });
  // This signal also fires when code changes the current item, and PreencheAreas counts on that to
  // fill the second tree.
  connect(TreeViewSEE, &QTreeWidget::currentItemChanged, this, &TwALIMENTADORES::TreeViewSEEChange);
  connect(TreeViewSUBS, &QTreeWidget::currentItemChanged, this, &TwALIMENTADORES::TreeViewSUBSChange);
  connect(TreeViewSUBS, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { PopupMenu->popup(TreeViewSUBS->viewport()->mapToGlobal(p)); });
  connect(Expand, &QAction::triggered, this, &TwALIMENTADORES::ExpandClick);
  connect(Splitter1, &QSplitter::splitterMoved, this, &TwALIMENTADORES::Splitter1Moved);
  connect(Splitter3, &QSplitter::splitterMoved, this, &TwALIMENTADORES::Splitter3Moved);
}

// Call it once, from the derived window, after its own controls exist: PanelBUTTONS can hold a
// single layout. A null controles leaves just the buttons; otherwise the layout passes to botoes,
// which owns it from then on.
void TwALIMENTADORES::MontaPainelInferior(QLayout *controles)
{
  auto *botoes = new QHBoxLayout;
  if (controles)
    botoes->addLayout(controles);
  // The stretch takes the spare width, keeping the controls at the left and the buttons at the
  // right.
  botoes->addStretch(1);
  for (QPushButton *b : {btnAjuda, btnLOAD, btnOK, btnSair})
    botoes->addWidget(b, 0, Qt::AlignBottom);
  auto *painel = new QVBoxLayout(PanelBUTTONS);
  painel->setContentsMargins(4, 4, 4, 4);
  painel->addWidget(Log, 1);
  painel->addLayout(botoes);
}

void TwALIMENTADORES::CriaModelo(std::vector<ModeloAlimentadores::Coluna> colunas)
{
  // The model belongs to the window. It has to be attached before the widths are set, because the
  // header has no sections until the view has a model.
  modelo_ = new ModeloAlimentadores(this, std::move(colunas));
  ListView->setModel(modelo_);
  const auto &c = modelo_->Colunas();
  // Columns of no given width share what the others leave.
  for (int i = 0; i < static_cast<int>(c.size()); ++i)
    if (c[static_cast<size_t>(i)].largura > 0)
      ListView->setColumnWidth(i, c[static_cast<size_t>(i)].largura);
    else
      ListView->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Stretch);
  // The first column stands for the list's captionless item column.
  ListView->setColumnHidden(0, true);
}

void TwALIMENTADORES::SelecionaPrimeira()
{
  // The tree is emptied even when no row can be chosen, so it never keeps a feeder of an earlier
  // list.
  TreeViewIO->clear();
  // Column 1 is used because column 0 is hidden. If the first row is barred by its flags no other
  // row is tried, and the list stays without a current one.
  if (modelo_->rowCount() > 0 && (modelo_->flags(modelo_->index(0, 1)) & Qt::ItemIsSelectable))
    ListView->setCurrentIndex(modelo_->index(0, 1));
}

QTreeWidgetItem *TwALIMENTADORES::NovoItem(QTreeWidget *arvore, QTreeWidgetItem *pai, const QString &texto,
                                           int imagem, int tipo, const void *objeto)
{
  // Without tree nor parent the item stands alone, for its caller to add.
  auto *item = pai ? new ItemRede(pai) : arvore ? new ItemRede(arvore) : new ItemRede;
  item->setText(0, texto);
  // The pointer travels as void, so tipo must name the exact type it had when passed in. That is
  // why callers cast a SUBEST to CONTAINER, or a BARMTO or SHUNT to DEVICE, before the call:
  // reading it back as the base is valid only if the base pointer was stored.
  item->setData(0, Qt::UserRole, VarianteObjeto(objeto));
  item->setData(0, PapelTipo, tipo);
  item->setData(0, PapelImagem, imagem);
  if (imagem >= 0)
    item->setIcon(0, Icone(imagem));
  return item;
}

int TwALIMENTADORES::Imagem(const QTreeWidgetItem *item)
{
  // No item gives -1, which matches none of the picture constants. It can't be 0, since 0 is
  // ImgRaiz.
  return item ? item->data(0, PapelImagem).toInt() : -1;
}

int TwALIMENTADORES::TipoItem(const QTreeWidgetItem *item)
{
  return item ? item->data(0, PapelTipo).toInt() : SemObjeto;
}

void TwALIMENTADORES::RegistraLog(int contagem, const QString &texto, const QString &status)
{
  Log->Registra(contagem, texto, status);
}

// ---- The case's trees -------------------------------------------------------------------------

void TwALIMENTADORES::FormShow()
{
  // Sizes are set on the first show only; later shows keep the divisions the user has dragged,
  // while the trees are refilled each time.
  if (!dimensionado_) {
    // The upper panel's height and the left columns' widths; the rest to the other side.
    dimensionado_ = true;
    // Forces the pending layout now, since the division below reads the splitters' real widths and
    // heights.
    layout()->activate();
    auto divide = [](QSplitter *s, int primeiro) {
      // The handle is taken off before sharing: a splitter 1000 wide with a handle of 5 and a
      // first part of 329 leaves 666 for the second.
      const int total = (s->orientation() == Qt::Vertical ? s->height() : s->width()) - s->handleWidth();
      s->setSizes({primeiro, std::max(0, total - primeiro)});
    };
    divide(Splitter2, d_.alturaSEE);
    divide(Splitter1, LarguraArvoreSEE);
    divide(Splitter3, d_.larguraLista);
  }
  PreencheAreas();
}

void TwALIMENTADORES::PreencheAreas()
{
  {
    // Keeps TreeViewSEEChange from running while items are deleted and added. The blocker ends
    // with this block, so the setCurrentItem further down does raise the signal.
    QSignalBlocker bloqueio(TreeViewSEE);
    TreeViewSEE->setUpdatesEnabled(false);
    TreeViewSEE->clear();
    if (SistemaAtual && SistemaAtual->area()) {
      AREA *raiz = SistemaAtual->area();
      // Built apart and added whole: the view then takes the items in one go.
      QTreeWidgetItem *topo = NovoItem(nullptr, nullptr, DoMotor(raiz->name()), ImgRaiz, Container,
                                       static_cast<CONTAINER *>(raiz));
      // Containers depth first, each with its substations when it is an area.
      std::vector<std::pair<CONTAINER *, QTreeWidgetItem *>> pilha{{raiz, topo}};
      while (!pilha.empty()) {
        auto [c, item] = pilha.back();
        pilha.pop_back();
        // The engine's collections count from 1 up to and including their maximum, here and in the
        // other loops over them.
        for (int i = 1; i <= c->maxcontainer(); ++i) {
          CONTAINER *filho = c->container(i);
          pilha.emplace_back(filho, NovoItem(nullptr, item, DoMotor(filho->name()),
                                             TwICONS::IndiceContainer(filho), Container, filho));
        }
        if (auto *area = dynamic_cast<AREA *>(c))
          for (int i = 1; i <= area->maxsubest(); ++i) {
            SUBEST *s = area->subest(i);
            NovoItem(nullptr, item, DoMotor(s->name()), ImgSubestacao, Container, static_cast<CONTAINER *>(s));
          }
      }
      TreeViewSEE->addTopLevelItem(topo);
      // Sorting comes after the items are in the tree and reaches every level. Automatic sorting
      // is not switched on, so items added later stay where they are put.
      TreeViewSEE->sortItems(0, Qt::AscendingOrder);
      topo->setExpanded(true);
    }
    TreeViewSEE->setUpdatesEnabled(true);
  }
  // Needed for a case without substations: no current item is set then, and nothing else would
  // empty this tree.
  TreeViewSUBS->clear();
  for (QTreeWidgetItemIterator it(TreeViewSEE); *it; ++it)
    if (Imagem(*it) == ImgSubestacao) {
      // Chooses the first substation in tree order. The signal raised here runs TreeViewSEEChange,
      // which fills the other tree.
      TreeViewSEE->setCurrentItem(*it);
      return;
    }
}

void TwALIMENTADORES::TreeViewSEEChange()
{
  QTreeWidgetItem *item = TreeViewSEE->currentItem();
  // Cleared before the test, so choosing an area or another container leaves the tree empty.
  // TreeViewSUBSDragDrop also calls this method directly, to show the substation again after a
  // conversion.
  TreeViewSUBS->clear();
  if (!item || Imagem(item) != ImgSubestacao)
    return;
  // The item holds a CONTAINER pointer, so it is read as that and then narrowed to SUBEST.
  auto *s = dynamic_cast<SUBEST *>(ObjetoItem<CONTAINER>(item));
  if (s)
    PreencheSubestacao(s);
}

void TwALIMENTADORES::PreencheSubestacao(SUBEST *s)
{
  QTreeWidgetItem *raiz;
  {
    QSignalBlocker bloqueio(TreeViewSUBS);
    TreeViewSUBS->setUpdatesEnabled(false);
    raiz = NovoItem(TreeViewSUBS, nullptr, DoMotor(s->name()), TwICONS::IndiceContainer(s), Container,
                    static_cast<CONTAINER *>(s));
    // A substation without a graph shows its root item alone.
    GRAFO *g = s->grafo();
    for (int i = 1; g && i <= g->maxno(); ++i) {
      NO *no = g->no(i);
      // Only nodes of type 'B' that hold a BARMTO get an item of their own; other nodes appear as
      // far as AtrasDaChave reaches them from a switch.
      BARMTO *b = no->typ() == 'B' ? no->barmto() : nullptr;
      if (!b)
        continue;
      QTreeWidgetItem *barra = NovoItem(TreeViewSUBS, raiz, Nome(b), TwICONS::IndiceDispositivo(b), Dispositivo,
                                        static_cast<DEVICE *>(b));
      for (int k = 1; k <= no->maxgrnd(); ++k)
        if (SHUNT *sh = no->grnd(k)->shunt())
          NovoItem(TreeViewSUBS, barra, Nome(sh), TwICONS::IndiceDispositivo(sh), Dispositivo,
                   static_cast<DEVICE *>(sh));
      for (int k = 1; k <= no->maxramo(); ++k) {
        RAMO *r = no->ramo(k);
        if (r->typ() == 'S') {
          ItemSerie(barra, r);
        } else if (LOGICO *l = r->typ() == 'L' ? r->logico() : nullptr) {
          // The switch item carries the near node, not the switch itself. ExpandeRede reads it
          // from here as the node the feeder came from, so changing this object would break the
          // expansion. A switch between two bars is listed under both.
          QTreeWidgetItem *chave = NovoItem(TreeViewSUBS, barra, Nome(l), TwICONS::IndiceDispositivo(l), Ponto, no);
          AtrasDaChave(chave, r, no);
        }
      }
    }
    TreeViewSUBS->sortItems(0, Qt::AscendingOrder);
    TreeViewSUBS->setUpdatesEnabled(true);
  }
  // Done after the blocker is gone, so TreeViewSUBSChange runs and takes away a context menu left
  // from the previous substation.
  TreeViewSUBS->setCurrentItem(raiz);
  raiz->setExpanded(true);
}

void TwALIMENTADORES::ItemSerie(QTreeWidgetItem *pai, RAMO *r)
{
  DEVICE *d = r->device();
  if (!d)
    return;
  QString texto = Nome(d);
  // A line by the substations it joins; by its own name when an end is in none.
  if (auto *lt = dynamic_cast<LT *>(d)) {
    CONTAINER *s1 = lt->subest01(), *s2 = lt->subest02();
    // Joining substations A and B with a cir() of 2, the line reads "A - B (2)".
    if (s1 && s2)
      texto = QStringLiteral("%1 - %2 (%3)").arg(DoMotor(s1->name()), DoMotor(s2->name())).arg(r->cir());
  }
  NovoItem(TreeViewSUBS, pai, texto, TwICONS::IndiceDispositivo(d), Dispositivo, d);
}

void TwALIMENTADORES::AtrasDaChave(QTreeWidgetItem *chave, RAMO *r, NO *barra)
{
  // Looks one node beyond the switch and no further. Three cases, in this order: a feeder breaker
  // gets the mark, a bus bar is just named, and any other node has its shunts and series devices
  // listed.
  NO *oposto = r->nooposto(barra);
  if (!oposto)
    return;
  // A feeder's breaker: the mark alone, whatever its far node holds (the conversions put a bus
  // bar, the feeder device or the head's loads there).
  if (Nome(r->device()).startsWith(marca_)) {
    // The mark carries the far node, where ExpandeRede starts when the user asks for the network.
    NovoItem(TreeViewSUBS, chave, QString::fromUtf8("<<< ALIMENTADOR DE DISTRIBUIÇÃO >>>"), ImgRede, Ponto, oposto);
    return;
  }
  if (oposto->typ() == 'B') {
    if (BARMTO *b = oposto->barmto())
      NovoItem(TreeViewSUBS, chave, Nome(b), TwICONS::IndicePonto(oposto), Dispositivo, static_cast<DEVICE *>(b));
    return;
  }
  for (int k = 1; k <= oposto->maxgrnd(); ++k)
    if (SHUNT *sh = oposto->grnd(k)->shunt())
      NovoItem(TreeViewSUBS, chave, Nome(sh), TwICONS::IndiceDispositivo(sh), Dispositivo, static_cast<DEVICE *>(sh));
  // Other switches at the far node are left out. This also drops the switch just crossed, so its
  // near side is not listed again.
  for (int k = 1; k <= oposto->maxramo(); ++k)
    if (oposto->ramo(k)->typ() == 'S')
      ItemSerie(chave, oposto->ramo(k));
}

void TwALIMENTADORES::TreeViewSUBSChange()
{
  QTreeWidgetItem *item = TreeViewSUBS->currentItem();
  // A mark that already has children counts as expanded and loses the menu.
  const bool marca = NoItem(item) && Imagem(item) == ImgRede && item->childCount() == 0;
  TreeViewSUBS->setContextMenuPolicy(marca ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void TwALIMENTADORES::ExpandClick()
{
  QTreeWidgetItem *marca = TreeViewSUBS->currentItem();
  NO *no = NoItem(marca);
  // The conditions of the menu are tested again because this method is public and can be called
  // with any item current.
  if (!no || Imagem(marca) != ImgRede || marca->childCount() > 0)
    return;
  TreeViewSUBS->setUpdatesEnabled(false);
  ExpandeRede(no, marca);
  // Opens the mark and everything below it, again with a list in place of recursion.
  std::vector<QTreeWidgetItem *> abrir{marca};
  while (!abrir.empty()) {
    QTreeWidgetItem *item = abrir.back();
    abrir.pop_back();
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
      abrir.push_back(item->child(i));
  }
  TreeViewSUBS->setUpdatesEnabled(true);
  // The current item did not change, so no signal comes; this call switches the menu off now that
  // the mark has children.
  TreeViewSUBSChange();
}

// Lists, depth first in the nodes' branch order, what lies beyond `inicio` under `pai`. A branch
// back to the node it came from adds nothing; one to a node already in the tree adds the loop
// mark and goes no further that way. An explicit stack keeps long feeders off the call stack.
void TwALIMENTADORES::ExpandeRede(NO *inicio, QTreeWidgetItem *pai)
{
  // Starts from every node already in the tree, including the near nodes of the switches and other
  // feeders expanded before. Reaching one of those also ends in a loop mark, so no stretch of
  // network is listed twice.
  std::unordered_set<const NO *> mostrados;
  for (QTreeWidgetItemIterator it(TreeViewSUBS); *it; ++it)
    if (NO *n = NoItem(*it))
      mostrados.insert(n);
  mostrados.insert(inicio);

  struct Quadro
  {
    NO *no;
    QTreeWidgetItem *item;
    NO *volta; // the node it came from
    int ramo;  // next branch, 1-based
  };
  // The mark's parent is the breaker's item, which holds the bar's node. Taking it as the node of
  // origin makes the walk skip the way back through the breaker instead of marking a loop there.
  std::vector<Quadro> pilha{{inicio, pai, NoItem(pai->parent()), 0}};
  while (!pilha.empty()) {
    Quadro &q = pilha.back();
    // Branches count from 1, so 0 is free to mean a node not yet opened. Its shunts are listed
    // once, before its branches.
    if (q.ramo == 0) {
      for (int k = 1; k <= q.no->maxgrnd(); ++k)
        if (SHUNT *sh = q.no->grnd(k)->shunt())
          NovoItem(TreeViewSUBS, q.item, Nome(sh), TwICONS::IndiceDispositivo(sh), Dispositivo,
                   static_cast<DEVICE *>(sh));
      q.ramo = 1;
    }
    if (q.ramo > q.no->maxramo()) {
      pilha.pop_back();
      continue;
    }
    // The counter moves on before going down, so the frame resumes at the next branch when the
    // walk comes back to it.
    RAMO *r = q.no->ramo(q.ramo++);
    NO *oposto = r->nooposto(q.no);
    DEVICE *d = r->device();
    if (!oposto || oposto == q.volta || !d)
      continue;
    // In a ring A, B, C entered at A, the walk goes to B and then C. The branch from C to A finds
    // A listed and gets the mark under C; later the branch from A to C gets another under A. A
    // second branch parallel to one already followed is marked in the same way.
    if (mostrados.count(oposto)) {
      NovoItem(TreeViewSUBS, q.item, "<<< LOOP >>>", -1, SemObjeto, nullptr);
      continue;
    }
    mostrados.insert(oposto);
    // The text and picture are those of the device crossed, while the object is the node reached.
    QTreeWidgetItem *filho = NovoItem(TreeViewSUBS, q.item, Nome(d), TwICONS::IndiceDispositivo(d), Ponto, oposto);
    // Copied first because q refers into pilha, and push_back may move the frames. Don't use q
    // after the push.
    NO *de = q.no;
    pilha.push_back({oposto, filho, de, 0});
  }
}

void TwALIMENTADORES::Splitter1Moved()
{
  const int w = TreeViewSEE->width();
  // Keeps the left columns of both panels equally wide. setSizes does not emit splitterMoved, so
  // the two handlers don't set each other off.
  Splitter3->setSizes({w, std::max(0, Splitter3->width() - Splitter3->handleWidth() - w)});
}

void TwALIMENTADORES::Splitter3Moved()
{
  const int w = ListView->width();
  Splitter1->setSizes({w, std::max(0, Splitter1->width() - Splitter1->handleWidth() - w)});
}

// ---- Reading a file and dropping a feeder -------------------------------------------------------

void TwALIMENTADORES::btnLOADClick()
{
  const QString sistema = QString::fromLatin1(d_.sistema);
  PedidoArquivo pedido;
  pedido.titulo = "Carregar Arquivo de Dados";
  pedido.filtro = QStringLiteral("Todos os Aquivos (*.*)|*.*|Arquivos %1 (*.%2) |*.%2").arg(sistema, d_.extensao);
  pedido.indiceFiltro = 2;
  pedido.deveExistir = true;
  if (!DialogoArquivo(pedido))
    return;

  // Cleared only once a file has been chosen; cancelling the dialog keeps the log of the last
  // read.
  Log->clear();
  QString erro;
  {
    // Lives in its own block so that the wait window is gone before an error message opens.
    Espera espera("Carregando dados do " + sistema + " ...");
    notificaalteracao = nullptr;
    try {
      erro = Carrega(QFile::encodeName(pedido.nome).toStdString());
    } catch (const EXCEPTION &e) {
      // A reader may report failure by returning a text or by throwing EXCEPTION; both end up in
      // erro and are handled alike below.
      erro = DoMotor(e.msg());
    }
  }
  pnlIO->setText("ALIMENTADORES " + sistema + (erro.isEmpty() ? ": " + QFileInfo(pedido.nome).fileName() : QString()));
  // Runs after a failed read too, so the derived window must be able to fill its list from
  // whatever Carrega left.
  PreencheAlimentadores();
  if (!erro.isEmpty())
    MsgErro(erro);
}

bool TwALIMENTADORES::TreeViewSUBSDragOver(QObject *fonte, const QTreeWidgetItem *alvo) const
{
  // Bars and loads are told by picture number, not by class. Switches and feeder marks have the
  // kind Ponto, so they fail the kind test before the picture counts.
  return fonte && fonte == TreeViewIO && alvo && TipoItem(alvo) == Dispositivo &&
         (Imagem(alvo) == ImgBarra || Imagem(alvo) == ImgCarga);
}

void TwALIMENTADORES::TreeViewSUBSDragDrop(QObject *fonte, QTreeWidgetItem *alvo)
{
  // The dragged item is taken from the feeder tree's current item; the drag's own data is not
  // read.
  QTreeWidgetItem *alimentador = TreeViewIO->currentItem();
  if (!TreeViewSUBSDragOver(fonte, alvo) || !alimentador)
    return;
  // A false result means nothing was changed, so the saved state, the tree and the topology are
  // left alone.
  if (!Converte(ObjetoItem<DEVICE>(alvo), alimentador))
    return;
  CasoGravado = false;
  // Rebuilding deletes the item that alvo points to; it must not be used past this line.
  TreeViewSEEChange();
  try {
    if (SistemaAtual)
      SistemaAtual->montatopologia(1);
  } catch (const EXCEPTION &e) {
    // A topology error is shown, but the conversion is not undone: the feeder stays in the case,
    // which is already marked as not saved.
    MsgErro(DoMotor(e.msg()));
  }
}
