/*
 * Shows one control model as a tree beside a table that is filled from the selected node. The
 * constructor only builds the widgets; the tree is filled on the first showing, by a walk down the
 * groups that stores in each node its kind and an untyped pointer to the model or group. A change
 * of selection reads that record back: a parameters node lists its group's parameters, and another
 * selection empties the table. The model must therefore stay alive as long as the nodes do.
 */
#include "Nucleo/Ferramentas/Uvismodel.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"

#include <QHeaderView>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int larguraArvore = 250;

// The index is stored beside the icon because it cannot be read back from a QIcon. An index
// outside the list gives an empty icon, since value() does not fail.
void PoeImagem(QTreeWidgetItem *no, const QList<QIcon> &imagens, int imagem)
{
  no->setData(0, PapelImagem, imagem);
  no->setIcon(0, imagens.value(imagem));
}

} // namespace

TwVISMODEL::TwVISMODEL(QWidget *pai, MODEL *modelo) : DialogoBase(pai), modelo_(modelo)
{
  setObjectName("wVISMODEL");
  setWindowTitle("Visualizador de Modelos");
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setMinimumSize(640, 480);
  resize(640, 480);
  // 0 a group, 2 a group holding the output block, 4 a folder of the group, 6 the model's
  // initialised variables, 10 a parameter, 11 a reference.
  ImageList = ListaFiguras("vismodel");

  ToolBar = Cria<QToolBar>(this, "ToolBar");
  Splitter = Cria<QSplitter>(this, "Splitter", Qt::Horizontal);
  TreeView = Cria<QTreeWidget>(Splitter, "TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setIndentation(19);
  ListView = Cria<QTreeWidget>(Splitter, "ListView");
  ListView->setRootIsDecorated(false);
  ListView->setColumnCount(0);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->header()->setStretchLastSection(false);
  Splitter->addWidget(TreeView);
  Splitter->addWidget(ListView);
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({larguraArvore, width() - larguraArvore});

  auto *l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(ToolBar);
  l->addWidget(Splitter, 1);

  connect(TreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *no) { TreeViewChange(no); });
}

// montada_ keeps a second showing from adding a second root; without a model the tree stays empty.
void TwVISMODEL::FormShow()
{
  if (modelo_ && !montada_)
    PreencheArvore();
}

// A null pai makes a top-level node. Raiz and VariaveisInicializadas carry a MODEL pointer and the
// other kinds a GRP pointer; a void pointer must be cast back to the type it came from, so check
// the kind first.
QTreeWidgetItem *TwVISMODEL::NovoNo(QTreeWidgetItem *pai, const QString &texto, Tipo tipo, void *objeto,
                                    int imagem)
{
  auto *no = pai ? new QTreeWidgetItem(pai, {texto}) : new QTreeWidgetItem(TreeView, {texto});
  no->setData(0, PapelTipo, static_cast<int>(tipo));
  no->setData(0, PapelObjeto, QVariant::fromValue(objeto));
  PoeImagem(no, ImageList, imagem);
  return no;
}

void TwVISMODEL::PreencheArvore()
{
  montada_ = true;
  if (DEVICE *d = modelo_->device())
    setWindowTitle(windowTitle() + " [ " + DoMotor(d->name()) + " ]");
  QTreeWidgetItem *raiz = NovoNo(nullptr, DoMotor(modelo_->name()), Raiz, modelo_, 0);
  AdicionaFilhos(modelo_, raiz);
  TreeView->expandAll();
}

void TwVISMODEL::AdicionaFilhos(GRP *g, QTreeWidgetItem *no)
{
  if (no->data(0, PapelTipo).toInt() == Raiz && modelo_->nvars() > 0)
    NovoNo(no, "Variáveis Inicializadas", VariaveisInicializadas, modelo_, 6);
  if (g->maxparm() > 0)
    NovoNo(no, "Parâmetros", Parametros, g, 4);
  if (g->maxblc() > 0) {
    bool variaveis = false;
    for (int i = 1; i <= g->maxblc(); ++i) {
      BLC *b = g->blc(i);
      // The flag allows one "Variáveis" node per group: with blocks of 0, 2 and 1 outputs, the
      // second block adds it and the third does not.
      if (!variaveis && b->nout() > 0) {
        NovoNo(no, "Variáveis", Variaveis, g, 4);
        variaveis = true;
      }
      if (dynamic_cast<BLCOUT *>(b))
        PoeImagem(no, ImageList, 2);
    }
    NovoNo(no, "Blocos", Blocos, g, 4);
  }
  // Subgroups come after the group's own folders. Each child node is created before the recursion,
  // which needs it as parent.
  for (int i = 1; i <= g->maxgrp(); ++i) {
    GRP *sub = g->grp(i);
    AdicionaFilhos(sub, NovoNo(no, DoMotor(sub->name()), SubGrupo, sub, 0));
  }
}

void TwVISMODEL::TreeViewChange(QTreeWidgetItem *no)
{
  if (no && no->data(0, PapelTipo).toInt() == Parametros) {
    MostraParametros(static_cast<GRP *>(no->data(0, PapelObjeto).value<void *>()));
    return;
  }
  ListView->clear();
  ListView->setColumnCount(0);
}

void TwVISMODEL::MostraParametros(GRP *g)
{
  ListView->clear();
  bool expressao = false;
  // One parameter with an expression is enough to give the whole table the extra column.
  for (int i = 1; i <= g->maxparm() && !expressao; ++i)
    expressao = g->parm(i)->expr() != nullptr;

  struct Coluna
  {
    const char *titulo;
    int largura;
    bool direita;
  };
  // This order must match that of the texts built for each row below, where column 1 is again
  // taken to be the value.
  std::vector<Coluna> colunas = {{"Id", 90, false}, {"Valor", 80, true}, {"Unidade", 55, false}};
  if (expressao)
    colunas.push_back({"Expressão", 240, false});
  colunas.push_back({"Visível", 42, false});
  ListView->setColumnCount(static_cast<int>(colunas.size()));
  QStringList titulos;
  for (const Coluna &c : colunas)
    titulos << QString::fromUtf8(c.titulo);
  ListView->setHeaderLabels(titulos);
  for (int c = 0; c < static_cast<int>(colunas.size()); ++c) {
    ListView->setColumnWidth(c, colunas[c].largura);
    if (colunas[c].direita)
      ListView->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }

  QList<QTreeWidgetItem *> linhas;
  for (int i = 1; i <= g->maxparm(); ++i) {
    PARM *p = g->parm(i);
    QStringList textos{DoMotor(p->name()), FormatFloat("0.######", p->valor()), DoMotor(p->unid())};
    // A parameter without an expression still adds an empty text, or its visibility would slip
    // into the expression column.
    if (expressao)
      textos << (p->expr() ? DoMotor(p->expr()) : QString());
    textos << (p->visivel == 1 ? "Sim" : "Não");
    auto *linha = new QTreeWidgetItem(textos);
    PoeImagem(linha, ImageList, p->e(TV_REF) ? 11 : 10);
    linha->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    linhas << linha;
  }
  ListView->addTopLevelItems(linhas);
}
