/*
 * Shows a system's containers as a tree and lets the user accept one of them. NoContainer objects
 * hold the data and ModeloContainers exposes them to the view through raw node pointers stored in
 * its indexes. The constructor builds the widgets and then fills the tree: nodes are added under
 * "Todas", sorted, and announced to the view with a model reset. On Ok, PodeFechar maps the
 * current index back to its node and compares picture numbers, which double as the kind of
 * container.
 */
#include "Nucleo/Aplicativos/Utreecontainer.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uprocuratree.h"
#include "see/nvsee.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

// One node of the tree: a text and its picture, owned by its parent.
struct TwTREECONTAINER::NoContainer
{
  QString texto;
  // Also serves as the node's kind when PodeFechar checks the choice; -1 means no picture.
  int imagem = -1;
  // Null for the invisible top; Adiciona sets it for the others.
  NoContainer *pai = nullptr;
  // Position within pai->filhos. The model's parent() builds indexes from it, so it must be
  // renewed whenever the siblings change order.
  int linha = 0;
  // Nodes are held by pointer so that their addresses survive growth and sorting of the vector;
  // model indexes and pai rely on that.
  std::vector<std::unique_ptr<NoContainer>> filhos;

  // The returned node stays owned by this one, and the pointer is good until the children are
  // cleared.
  NoContainer *Adiciona(const QString &t, int i)
  {
    auto *n = filhos.emplace_back(new NoContainer).get();
    n->texto = t;
    n->imagem = i;
    n->pai = this;
    n->linha = int(filhos.size()) - 1;
    return n;
  }
  // By text, ignoring case; the levels below too when `todos`.
  void Ordena(bool todos)
  {
    // Stable sorting keeps nodes with equal text in the order they were added.
    std::stable_sort(filhos.begin(), filhos.end(), [](const auto &a, const auto &b) {
      return QString::compare(a->texto, b->texto, Qt::CaseInsensitive) < 0;
    });
    for (int i = 0; i < int(filhos.size()); ++i) {
      // Sorting moves the pointers but not the stored positions: "B" at 0 and "A" at 1 become "A"
      // at 0 and "B" at 1 here.
      filhos[i]->linha = i;
      if (todos)
        filhos[i]->Ordena(true);
    }
  }
};

// The tree over the nodes; the invisible top holds "Todas".
class TwTREECONTAINER::ModeloContainers : public QAbstractItemModel
{
public:
  ModeloContainers(QObject *pai) : QAbstractItemModel(pai)
  {
    // The pictures of the four kinds: 0 area, 1 substation, 2 company, 3 island.
    imagens_ = ListaFiguras("container");
  }

  // Kept by value so that its address lasts as long as the model; its children point back to it
  // and parent() compares against it.
  NoContainer topo;

  // The reset makes the view drop its indexes, which would otherwise point at freed nodes.
  void Limpa()
  {
    beginResetModel();
    topo.filhos.clear();
    endResetModel();
  }
  // Nodes are added straight to topo without row signals, so this empty reset is what tells the
  // view to read them. It also discards selection and expansion, which must therefore be set
  // afterwards.
  void Recarrega()
  {
    beginResetModel();
    endResetModel();
  }
  // An invalid index stands for the invisible top, which lets index() and rowCount() treat the
  // root like any other node.
  NoContainer *No(const QModelIndex &i) const
  {
    return i.isValid() ? static_cast<NoContainer *>(i.internalPointer()) : const_cast<NoContainer *>(&topo);
  }

  QModelIndex index(int linha, int coluna, const QModelIndex &pai) const override
  {
    NoContainer *p = No(pai);
    if (coluna != 0 || linha < 0 || linha >= int(p->filhos.size()))
      return {};
    return createIndex(linha, 0, p->filhos[linha].get());
  }
  // Children of topo report no parent, which makes "Todas" a root item in the view.
  QModelIndex parent(const QModelIndex &filho) const override
  {
    NoContainer *p = filho.isValid() ? No(filho)->pai : nullptr;
    if (!p || p == &topo)
      return {};
    return createIndex(p->linha, 0, p);
  }
  int rowCount(const QModelIndex &pai) const override
  {
    return pai.column() > 0 ? 0 : int(No(pai)->filhos.size());
  }
  int columnCount(const QModelIndex &) const override { return 1; }
  // A picture number outside the loaded list, -1 included, gives a node with text and no icon.
  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid())
      return {};
    const NoContainer *n = No(i);
    if (papel == Qt::DisplayRole)
      return n->texto;
    if (papel == Qt::DecorationRole && n->imagem >= 0 && n->imagem < imagens_.size())
      return imagens_[n->imagem];
    return {};
  }

private:
  QList<QIcon> imagens_;
};

TwTREECONTAINER::TwTREECONTAINER(QWidget *dono, const QString &tipo)
    : DialogoBase(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint),
      tipoContainer(tipo)
{
  setObjectName("wTREECONTAINER");
  setWindowTitle("Selecionar container");
  // These numbers match the ones the Adiciona methods give their nodes. An unknown kind gets -1
  // and a tree with "Todas" alone.
  indiceImagem = tipo == "AREA" ? 0 : tipo == "SUBEST" ? 1 : tipo == "EMPRESA" ? 2 : tipo == "ILHA" ? 3 : -1;

  modelo_ = new ModeloContainers(this);
  TreeRede = Cria<QTreeView>(this, "TreeRede");
  TreeRede->setModel(modelo_);
  TreeRede->setHeaderHidden(true);
  TreeRede->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeRede->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeRede->setIndentation(19);
  TreeRede->setContextMenuPolicy(Qt::CustomContextMenu);
  QPalette branco = TreeRede->palette();
  branco.setColor(QPalette::Base, Qt::white);
  TreeRede->setPalette(branco);

  PopupMenu1 = Cria<QMenu>(this, "PopupMenu1");
  Localizar = Cria<QAction>(PopupMenu1, "Localizar", "Localizar");
  PopupMenu1->addAction(Localizar);
  connect(Localizar, &QAction::triggered, this, &TwTREECONTAINER::LocalizarClick);
  // A right click selects the node under the cursor before the menu opens.
  connect(TreeRede, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    const QModelIndex i = TreeRede->indexAt(p);
    if (i.isValid())
      TreeRede->setCurrentIndex(i);
    PopupMenu1->popup(TreeRede->viewport()->mapToGlobal(p));
  });

  btnAjuda = Cria<QPushButton>(this, "btnAjuda", "&Ajuda");
  btnCancel = Cria<QPushButton>(this, "btnCancel", "&Cancelar");
  btnOk = Cria<QPushButton>(this, "btnOk", "&Ok");
  btnOk->setDefault(true);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(5); });
  LigaResultado(btnCancel, Resultado::Cancela);
  LigaResultado(btnOk, Resultado::Ok);

  auto *PanelInferior = new QHBoxLayout;
  PanelInferior->addWidget(btnAjuda);
  PanelInferior->addStretch(1);
  PanelInferior->addWidget(btnCancel);
  PanelInferior->addWidget(btnOk);
  auto *coluna = new QVBoxLayout(this);
  coluna->addWidget(TreeRede, 1);
  coluna->addLayout(PanelInferior);

  setFixedSize(294, 372);
  // Comes last because filling uses the model, the view, tipoContainer and indiceImagem.
  MostraContainers();
}

TwTREECONTAINER::~TwTREECONTAINER() = default;

// An item can be current without being selected, for example after Ctrl+click clears it, so both
// are tested.
TwTREECONTAINER::NoContainer *TwTREECONTAINER::NoSelecionado() const
{
  const QModelIndex i = TreeRede->currentIndex();
  return i.isValid() && TreeRede->selectionModel()->isSelected(i) ? modelo_->No(i) : nullptr;
}

QString TwTREECONTAINER::Selecionado() const
{
  const NoContainer *n = NoSelecionado();
  return n ? n->texto : QString();
}

void TwTREECONTAINER::MostraContainers()
{
  PreencheContainers();
  // The first root is "Todas", which starts selected, so Ok works at once.
  const QModelIndex primeiro = modelo_->index(0, 0, {});
  if (primeiro.isValid()) {
    TreeRede->setCurrentIndex(primeiro);
    TreeRede->expandRecursively(primeiro);
  }
}

void TwTREECONTAINER::PreencheContainers()
{
  // The view is hidden while the nodes change behind the model's back, and shown again only after
  // Recarrega.
  TreeRede->hide();
  modelo_->Limpa();
  // "Todas" takes the picture of the chosen kind, which is why PodeFechar accepts it.
  NoContainer *raiz = modelo_->topo.Adiciona("Todas", indiceImagem);
  if (SistemaAtual) {
    if (tipoContainer == "EMPRESA")
      AdicionaEmpresas(raiz);
    else if (tipoContainer == "ILHA")
      AdicionaIlhas(raiz);
    else if (tipoContainer == "AREA" || tipoContainer == "SUBEST")
      AdicionaAreas(SistemaAtual->area(), raiz);
  }
  // Islands keep their numbers' order.
  modelo_->topo.Ordena(tipoContainer != "ILHA");
  modelo_->Recarrega();
  TreeRede->show();
}

// Walks the area tree with indexes from 1. For areas, each level hangs from the node just made,
// giving "Todas", A, then B for B inside A. For substations the same parent is passed down, so the
// list stays flat.
void TwTREECONTAINER::AdicionaAreas(AREA *area, NoContainer *pai)
{
  if (tipoContainer == "SUBEST")
    AdicionaSubestacoes(area, pai);
  for (int i = 1; i <= area->maxarea(); ++i) {
    AREA *sub = area->area(i);
    if (tipoContainer == "AREA")
      AdicionaAreas(sub, pai->Adiciona(DoMotor(sub->name()), 0));
    else
      AdicionaAreas(sub, pai);
  }
}

void TwTREECONTAINER::AdicionaSubestacoes(AREA *area, NoContainer *pai)
{
  for (int i = 1; i <= area->maxsubest(); ++i)
    pai->Adiciona(DoMotor(area->subest(i)->name()), 1);
}

void TwTREECONTAINER::AdicionaEmpresas(NoContainer *pai)
{
  for (int i = 1; i <= SistemaAtual->maxempresa(); ++i)
    pai->Adiciona(DoMotor(SistemaAtual->empresa(i)->name()), 2);
}

// Sorting by text would put "Ilha # 10" before "Ilha # 2", so the caller does not sort this level.
void TwTREECONTAINER::AdicionaIlhas(NoContainer *pai)
{
  for (int i = 1; i <= SistemaAtual->maxilha(); ++i)
    pai->Adiciona("Ilha # " + QString::number(i), 3);
}

// Any result other than Ok closes without a check. Returning false keeps the dialog open after the
// message.
bool TwTREECONTAINER::PodeFechar(int resultado)
{
  if (resultado != Resultado::Ok)
    return true;
  const NoContainer *n = NoSelecionado();
  if (!n) {
    MsgErroId(1102);
    return false;
  }
  if (n->imagem != indiceImagem) {
    MsgErroId(1103);
    return false;
  }
  return true;
}

void TwTREECONTAINER::LocalizarClick()
{
  TwPROCURATREE dlg(nullptr, TreeRede);
  dlg.exec();
}
