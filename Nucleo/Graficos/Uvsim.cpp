/*
 * Plots recorded meter samples on one to four charts fed from a tree of meters. PreencheArvore
 * builds the tree from the current network; a meter dropped on a chart passes through
 * ChartDragDrop, PlotaNo and PlotaMedidor, and CriaSerieMedidor turns its samples into a scaled
 * curve. The kind of quantity, the scale factor, the plotted meters and the reference belong to
 * the window and not to a chart, so clearing or switching kind must reset them together. Layout
 * changes move the same widgets between splitters, and whatever is to survive must be moved out
 * before its old parent is deleted.
 */
#include "Nucleo/Graficos/Uvsim.h"

#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Graficos/Uvsimref.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uicons.h"
#include "apps/events.h"
#include "see/devcpmd.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/models/grpio.h"
#include "see/models/models.h"

#include <QActionGroup>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int larguraDivisor = 9;
constexpr int margemPainel = 5;
constexpr double pi = 3.14159265358979323846;
const QColor corTitulo(0, 0x70, 0xBC);
const QString semReferencia = QStringLiteral("REF: Sem Referencia.");

// Widgets moved to another parent while the window is shown: a new parent hides them.
void Mostra(std::initializer_list<QWidget *> ws)
{
  // A widget is shown only if its parent is already visible, so callers list outer widgets before
  // the ones inside them. In a window not yet on screen nothing happens here.
  for (QWidget *w : ws)
    if (w->parentWidget() && w->parentWidget()->isVisible())
      w->show();
}

Eixo Vertical(bool direito) { return direito ? Eixo::Direito : Eixo::Esquerdo; }

// The look every chart of the window shares (the extra charts copy it from pltCrv).
void AparenciaRegistrador(TGrafico *g)
{
  // The appearance is edited as a copy and takes effect only through DefineAparencia below.
  TGrafico::Aparencia a = g->AparenciaAtual();
  a.fundo = a.fundoPlot = Qt::white;
  QFont titulo = a.fonteTitulo;
  titulo.setPixelSize(16);
  titulo.setBold(false);
  a.fonteTitulo = titulo;
  a.corTitulo = corTitulo;
  a.fonteLegenda.setPixelSize(13);
  a.legenda = true;
  a.zoom = true;
  a.panoramica = false;
  a.cursor = Qt::CrossCursor;
  a.borda = QPen(QApplication::palette().color(QPalette::Window), 2);
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito}) {
    TGrafico::EstiloEixo &x = a.eixos[static_cast<int>(e)];
    x.fonteTitulo.setBold(true);
    x.fonteTitulo.setPixelSize(13);
    x.marcasMenores = e == Eixo::Inferior ? 2 : 10;
  }
  TGrafico::EstiloEixo &inferior = a.eixos[static_cast<int>(Eixo::Inferior)];
  inferior.grade = QPen(QColor(0xDB, 0xDB, 0xDB), 1, Qt::SolidLine);
  g->DefineAparencia(a);
  g->DefineTitulo(QStringLiteral("Nenhum Gráfico Exibido"));
  g->DefineTituloEixo(Eixo::Inferior, QStringLiteral("[s]"));
  // The vertical axes are not left automatic because AjustaEixos works out their ranges from the
  // series.
  g->DefineAutomatico(Eixo::Esquerdo, false);
  g->DefineAutomatico(Eixo::Direito, false);
}

// Row of the table of quantity kinds.
struct Grandeza
{
  const char *tipo;
  float fator;   // NaN: left as the caller set it
  QString titulo, eixo;
};

// Multiplying by this factor, about 57.296, turns radians into degrees: 1.5708 becomes about 90.
float Radianos() { return static_cast<float>(180.0 / pi); }

// Fills g with the row for the meter's type and returns false, with g untouched, for a type it
// does not know. Voltage and current get an "a" or "m" after the type, so that angle and magnitude
// count as different kinds when PreparaEixo compares them with tipoAtual. The factor multiplies
// the samples: 0.85 of a "MW" meter is plotted as 85.
bool Grandeza_(MEDIDOR *m, const QString &variavel, Grandeza &g)
{
  const char *tipo = m->type();
  const float manter = std::numeric_limits<float>::quiet_NaN();
  if (std::strcmp(tipo, "VOLT") == 0)
    g = TwVSIM::Angulo(m) ? Grandeza{"VOLTa", Radianos(), QStringLiteral("Ângulo da Tensão"), QStringLiteral("graus")}
                 : Grandeza{"VOLTm", 1.0f, QStringLiteral("Módulo da Tensão"), QStringLiteral("[pu]")};
  else if (std::strcmp(tipo, "AMPR") == 0)
    g = TwVSIM::Angulo(m) ? Grandeza{"AMPRa", Radianos(), QStringLiteral("Angulo da Corrente"), QStringLiteral("graus")}
                 : Grandeza{"AMPRm", 1.0f, QStringLiteral("Corrente"), QStringLiteral("[pu]")};
  else if (std::strcmp(tipo, "MVA") == 0)
    g = {"MVA", 100.0f, QStringLiteral("Potência Aparente"), QStringLiteral("[MVA]")};
  else if (std::strcmp(tipo, "MW") == 0)
    g = {"MW", 100.0f, QStringLiteral("Potência Ativa"), QStringLiteral("[MW]")};
  else if (std::strcmp(tipo, "MVAR") == 0)
    g = {"MVAR", 100.0f, QStringLiteral("Potência Reativa"), QStringLiteral("[Mvar]")};
  else if (std::strcmp(tipo, "STAT") == 0)
    g = {"STAT", manter, QStringLiteral("Estado Lógico"), QStringLiteral("[pu]")};
  else if (std::strcmp(tipo, "FREQ") == 0)
    g = {"FREQ", 60.0f, QStringLiteral("Frequência"), QStringLiteral("[Hz]")};
  else if (std::strcmp(tipo, "EXPORT") == 0) {
    // Every exported signal has the same tipo, whatever its variable, so plotting "W" after "delt"
    // is not a change of kind and does not clear the axis; only the titles and the factor change.
    if (variavel == "delt")
      g = {"EXPORT", Radianos(), QStringLiteral("Ângulo Delta"), QStringLiteral("[graus]")};
    else if (variavel == "W")
      g = {"EXPORT", 1.0f, QStringLiteral("Velocidade Angular"), QStringLiteral("[rad/s]")};
    else if (variavel == "FMAQ")
      g = {"EXPORT", 1.0f, QStringLiteral("FMAQ"), QStringLiteral("[Hz]")};
    else if (variavel == "PMEC")
      g = {"EXPORT", 1.0f, QStringLiteral("PMEC"), QStringLiteral("[MW]")};
    else if (variavel == "PELE")
      g = {"EXPORT", 1.0f, QStringLiteral("PELE"), QStringLiteral("[MW]")};
    else
      g = {"EXPORT", 1.0f, QStringLiteral("Sinal Interno"), QStringLiteral("[pu]")};
  } else
    return false;
  return true;
}

// A letter without its accents, case folded.
QChar Base(QChar c)
{
  // The decomposition of "É" is "E" followed by the combining accent, so its first character is
  // the bare letter. A character that has none gives an empty string and is used as it is.
  const QString d = c.decomposition();
  return (d.isEmpty() ? c : d[0]).toCaseFolded();
}

// Natural order of two texts: runs of digits by value, letters without accents or case.
int Natural(const QString &a, const QString &b)
{
  // "Barra 9" comes before "Barra 10" because the digit runs are compared as numbers. Zero means
  // equal under these rules, not identical: "Área 07" and "area 7" also give zero, which is why
  // Ordem adds a second comparison.
  int i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      int fi = i, fj = j;
      // Leading zeros are skipped, then the longer run is the larger number. No run is converted
      // to an integer, so its length cannot cause an overflow. A run of zeros only is left with
      // length 0, which makes "0" equal to "00".
      while (fi < a.size() && a[fi] == '0')
        ++fi;
      while (fj < b.size() && b[fj] == '0')
        ++fj;
      int ei = fi, ej = fj;
      while (ei < a.size() && a[ei].isDigit())
        ++ei;
      while (ej < b.size() && b[ej].isDigit())
        ++ej;
      if (ei - fi != ej - fj)
        return (ei - fi) < (ej - fj) ? -1 : 1;
      // With equal lengths the first differing digit decides, as in 127 against 131, where 2 is
      // less than 3.
      for (int k = 0; k < ei - fi; ++k)
        if (a[fi + k] != b[fj + k])
          return a[fi + k] < b[fj + k] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    const QChar ca = Base(a[i]), cb = Base(b[j]);
    if (ca != cb)
      return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // One text is the beginning of the other here, and the shorter comes first.
  if (i < a.size() || j < b.size())
    return i < a.size() ? 1 : -1;
  return 0;
}

} // namespace

// ---- The meter tree -------------------------------------------------------------------------------

ArvoreMedidores::ArvoreMedidores(QObject *pai) : QAbstractItemModel(pai), imagens_(ListaFiguras("medidores")) {}

// Opens a model reset that Conclui closes, so each call needs its Conclui. Nodes are added and
// sorted between the two without telling the view row by row, and indexes obtained before the
// reset no longer hold.
void ArvoreMedidores::Reinicia()
{
  beginResetModel();
  nos_.clear();
  raizes_.clear();
  primeiro_.clear();
}

void ArvoreMedidores::Conclui()
{
  // The first node of every meter in index order: a walk before the children.
  std::vector<int> pilha(raizes_.rbegin(), raizes_.rend());
  // The stack takes children in reverse so that the first one is popped first: for children B and
  // C, C is pushed before B and B is visited next, with all its descendants, before C.
  while (!pilha.empty()) {
    const int n = pilha.back();
    pilha.pop_back();
    // emplace does not replace an existing entry, so a meter present under several nodes keeps the
    // first one.
    if (nos_[n].medidor)
      primeiro_.emplace(nos_[n].medidor, n);
    pilha.insert(pilha.end(), nos_[n].filhos.rbegin(), nos_[n].filhos.rend());
  }
  endResetModel();
}

// A node's id is its position in nos_ and does not change when the tree is sorted; linha, its row
// among its siblings, does. A meter is sorted by its container's name and then by its own, while
// other nodes are sorted by their text. A meter without a container has an empty first key and so
// comes before the others.
QModelIndex ArvoreMedidores::AdicionaNo(const QModelIndex &pai, const QString &texto, int imagem, MEDIDOR *medidor)
{
  No n;
  n.texto = n.chave1 = texto;
  n.imagem = imagem;
  n.medidor = medidor;
  n.pai = No_(pai);
  if (medidor) {
    CONTAINER *c = medidor->container();
    n.chave1 = c ? QString::fromUtf8(c->name()) : QString();
    n.chave2 = QString::fromUtf8(medidor->name());
  }
  std::vector<int> &irmaos = n.pai < 0 ? raizes_ : nos_[n.pai].filhos;
  n.linha = static_cast<int>(irmaos.size());
  const int id = static_cast<int>(nos_.size());
  // irmaos may refer to a vector inside an element of nos_. The id has to be added through it
  // before nos_ grows, because push_back can move the elements and leave the reference dangling.
  irmaos.push_back(id);
  nos_.push_back(std::move(n));
  return Indice(id);
}

// Looks only at direct children and needs the exact text. PreencheArvore uses it to put meters of
// one group under one node.
QModelIndex ArvoreMedidores::Filho(const QModelIndex &pai, const QString &texto) const
{
  for (int f : Filhos(No_(pai)))
    if (nos_[f].texto == texto)
      return Indice(f);
  return {};
}

// The case-sensitive comparison settles what Natural calls equal, so "Barra 07" and "Barra 7" have
// a fixed order and only identical texts give zero.
int ArvoreMedidores::Ordem(const QString &a, const QString &b)
{
  const int n = Natural(a, b);
  return n != 0 ? n : QString::compare(a, b, Qt::CaseSensitive);
}

// Sorts the children of the node and then, by recursion, everything below. Only the lists of ids
// are reordered; the nodes stay where they are in nos_, so ids remain good. Nodes with equal keys
// keep the order in which they were added.
void ArvoreMedidores::Ordena(const QModelIndex &no)
{
  std::vector<int> &filhos = No_(no) < 0 ? raizes_ : nos_[No_(no)].filhos;
  std::stable_sort(filhos.begin(), filhos.end(), [this](int a, int b) {
    const No &x = nos_[a], &y = nos_[b];
    const int c = Ordem(x.chave1, y.chave1);
    return c != 0 ? c < 0 : Ordem(x.chave2, y.chave2) < 0;
  });
  for (std::size_t i = 0; i < filhos.size(); ++i) {
    // The stored row must follow the new order, or a node would report the place it had before the
    // sort.
    nos_[filhos[i]].linha = static_cast<int>(i);
    Ordena(Indice(filhos[i]));
  }
}

QString ArvoreMedidores::Texto(const QModelIndex &no) const { return No_(no) < 0 ? QString() : nos_[No_(no)].texto; }
int ArvoreMedidores::Imagem(const QModelIndex &no) const { return No_(no) < 0 ? -1 : nos_[No_(no)].imagem; }
MEDIDOR *ArvoreMedidores::Medidor(const QModelIndex &no) const { return No_(no) < 0 ? nullptr : nos_[No_(no)].medidor; }

// The map is filled by Conclui, so between Reinicia and Conclui no meter is found. An invalid
// index means the meter has no node.
QModelIndex ArvoreMedidores::NoDoMedidor(const MEDIDOR *m) const
{
  auto i = primeiro_.find(m);
  return i == primeiro_.end() ? QModelIndex() : Indice(i->second);
}

QModelIndex ArvoreMedidores::index(int linha, int coluna, const QModelIndex &pai) const
{
  const std::vector<int> &f = Filhos(No_(pai));
  if (coluna != 0 || linha < 0 || linha >= static_cast<int>(f.size()))
    return {};
  return Indice(f[linha]);
}

QModelIndex ArvoreMedidores::parent(const QModelIndex &filho) const
{
  return No_(filho) < 0 ? QModelIndex() : Indice(nos_[No_(filho)].pai);
}

int ArvoreMedidores::rowCount(const QModelIndex &pai) const
{
  // By Qt's convention only column 0 has children.
  if (pai.column() > 0)
    return 0;
  return static_cast<int>(Filhos(No_(pai)).size());
}

int ArvoreMedidores::columnCount(const QModelIndex &) const { return 1; }

QVariant ArvoreMedidores::data(const QModelIndex &i, int papel) const
{
  const int n = No_(i);
  if (n < 0)
    return {};
  if (papel == Qt::DisplayRole)
    return nos_[n].texto;
  if (papel == Qt::DecorationRole && nos_[n].imagem >= 0 && nos_[n].imagem < imagens_.size())
    return imagens_[nos_[n].imagem];
  if (papel == PapelImagem)
    return nos_[n].imagem;
  return {};
}

Qt::ItemFlags ArvoreMedidores::flags(const QModelIndex &i) const
{
  if (No_(i) < 0)
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Picture 2 is the one PreencheArvore gives to meter nodes, so meters can be dragged while
  // islands and groups cannot. The charts' drag handlers test the same number; change them
  // together.
  if (nos_[No_(i)].imagem == 2)
    f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList ArvoreMedidores::mimeTypes() const { return {QString::fromLatin1(TipoMime)}; }

QMimeData *ArvoreMedidores::mimeData(const QModelIndexList &indices) const
{
  // The model's address first: data of another tree (or another program) names no node here.
  auto *d = new QMimeData;
  QByteArray ids = QByteArray::number(reinterpret_cast<quintptr>(this));
  // The ids follow the address, separated by blanks: nodes 5 and 8 give the address and then "5
  // 8".
  for (const QModelIndex &i : indices)
    ids += ' ' + QByteArray::number(No_(i));
  d->setData(QString::fromLatin1(TipoMime), ids);
  return d;
}

QModelIndexList ArvoreMedidores::NosDoMime(const QMimeData *d) const
{
  QModelIndexList r;
  if (!d)
    return r;
  const QList<QByteArray> partes = d->data(QString::fromLatin1(TipoMime)).split(' ');
  bool ok = false;
  // Empty or foreign data fails here, either because the first part is not a number or because it
  // is not this tree's address.
  if (partes.isEmpty() || partes[0].toULongLong(&ok) != reinterpret_cast<quintptr>(this) || !ok)
    return r;
  for (qsizetype i = 1; i < partes.size(); ++i) {
    const int n = partes[i].toInt(&ok);
    // The tree may have been rebuilt with fewer nodes since the ids were written, so ids outside
    // the present range are dropped.
    if (ok && n >= 0 && n < Total())
      r << Indice(n);
  }
  return r;
}

// ---- The window -----------------------------------------------------------------------------------

TwVSIM::TwVSIM(QWidget *dono)
    : DialogoBase(dono, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                            Qt::WindowCloseButtonHint)
{
  setObjectName("wVSIM");
  setWindowTitle(QStringLiteral("Registradores Gráficos"));
  // The order matters: the menus connect to tool buttons and to the tree panel made by
  // CriaControles, the list of charts has to be filled before one is selected, and the palette has
  // to exist before the colour menu is built from it.
  CriaControles();
  CriaMenus();
  janela_.paleta = PaletaPadrao();
  AtualizaGraficos();
  SelecionaGrafico(janela_, pltCrv);
  tamanhoFonteBase = std::abs(pltCrv->AparenciaAtual().fonteTitulo.pixelSize());
  // The filter sees the events of the whole application, not only those of this window. Qt removes
  // it when the window is destroyed.
  qApp->installEventFilter(this);
  CriaMenuCores(mnuCorSerie, janela_.paleta);
  // Puts the checked items and buttons, and the enabled state of next and previous chart, in
  // agreement with the single chart just created.
  mnuGrafico1Click();
  RefazReferenciaStatus(semReferencia);
  resize(999, 635);
}

// The settings are written here because the child widgets still exist: QWidget deletes them only
// after this body has run.
TwVSIM::~TwVSIM() { FormDestroy(); }

void TwVSIM::Inicia()
{
  CarregaMedidores();
  FormCreate();
}

void TwVSIM::CriaControles()
{
  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  mainMenu = Cria<QMenuBar>(this, "mainMenu");
  raiz->setMenuBar(mainMenu);

  ToolBar1 = Cria<QToolBar>(this, "ToolBar1");
  ToolBar1->setIconSize(QSize(24, 24));
  auto botao = [this](const char *nome, const char *figura, const QString &dica) {
    auto *b = Cria<QToolButton>(ToolBar1, nome);
    b->setIcon(Icone(QString::fromLatin1(figura)));
    b->setToolTip(dica);
    b->setFixedSize(37, 30);
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
    return b;
  };
  tbSalvarImagem = botao("tbSalvarImagem", "acao/salvarimagem", QStringLiteral("Salvar Imagem do Gráfico (CTRL+I)"));
  tbSalvarDadosGrafico = botao("tbSalvarDadosGrafico", "acao/salvardados", QStringLiteral("Salvar dados do Gráfico (CTRL + S)"));
  tbSalvarMedidores = botao("tbSalvarMedidores", "acao/salvarmedidores", QStringLiteral("Salvar todos os Medidores (CTRL+SHIFT+S)"));
  ToolBar1->addSeparator();
  tbMostrarMedidores = botao("tbMostrarMedidores", "acao/mostrarmedidores", QStringLiteral("Mostrar/Ocultar Medidores"));
  tbMostrarMedidores->setCheckable(true);
  ToolBar1->addSeparator();
  tb1Grafico = botao("tb1Grafico", "acao/grafico1", QStringLiteral("Exibir 1 Gráfico (CTRL+1)"));
  tb2GraficosHor = botao("tb2GraficosHor", "acao/grafico2h", QStringLiteral("Exibir 2 Gráficos lado-a-lado (CTRL+2)"));
  tb2GraficosVer = botao("tb2GraficosVer", "acao/grafico2v", QStringLiteral("Exibir 2 Gráficos empilhados (CTRL+3)"));
  tb4Graficos = botao("tb4Graficos", "acao/grafico4", QStringLiteral("Exibir 4 Gráficos (CTRL+4)"));
  for (QToolButton *b : {tb1Grafico, tb2GraficosHor, tb2GraficosVer, tb4Graficos})
    b->setCheckable(true);
  ToolBar1->addSeparator();
  tbMaisZoom = botao("tbMaisZoom", "acao/zoommais", QStringLiteral("Aumentar Zoom (=)"));
  tbMenosZoom = botao("tbMenosZoom", "acao/zoommenos", QStringLiteral("Reduzir Zoom (-)"));
  tbRestaurarZoom = botao("tbRestaurarZoom", "acao/zoomtudo", QStringLiteral("Restaurar Zoom (0)"));
  // Kept for their handlers; never shown.
  for (QToolButton *b : {tbMaisZoom, tbMenosZoom, tbRestaurarZoom}) {
    b->setEnabled(false);
    b->setVisible(false);
    // A toolbar shows an added widget through the action that addWidget made for it, so hiding the
    // button alone is not enough. The action is found by asking which one holds the button.
    for (QAction *a : ToolBar1->actions())
      if (ToolBar1->widgetForAction(a) == b)
        a->setVisible(false);
  }
  raiz->addWidget(ToolBar1);

  Splitter1 = Cria<QSplitter>(this, "Splitter1", Qt::Horizontal);
  Splitter1->setHandleWidth(larguraDivisor);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setOpaqueResize(true);
  pnlTree = Cria<QWidget>(Splitter1, "pnlTree");
  auto *arvoreLayout = new QVBoxLayout(pnlTree);
  arvoreLayout->setContentsMargins(0, 0, 0, 0);
  arvoreLayout->setSpacing(0);
  PanelMEDC = RotuloTitulo(pnlTree, "PanelMEDC", QStringLiteral("Medidores"));
  {
    QPalette cores = PanelMEDC->palette();
    cores.setColor(QPalette::Window, corTitulo);
    PanelMEDC->setPalette(cores);
    // The title is at least 23 pixels high and grows if its font needs more.
    PanelMEDC->setFixedHeight(std::max(23, PanelMEDC->sizeHint().height()));
  }
  arvoreLayout->addWidget(PanelMEDC);
  TreeMEDC = Cria<QTreeView>(pnlTree, "TreeMEDC");
  arvore_ = new ArvoreMedidores(TreeMEDC);
  TreeMEDC->setModel(arvore_);
  TreeMEDC->setHeaderHidden(true);
  TreeMEDC->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeMEDC->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeMEDC->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeMEDC->setDragEnabled(true);
  TreeMEDC->setDragDropMode(QAbstractItemView::DragOnly);
  TreeMEDC->setMinimumWidth(150);
  TreeMEDC->setIconSize(QSize(16, 16));
  arvoreLayout->addWidget(TreeMEDC, 1);
  Splitter1->addWidget(pnlTree);

  areaGraficos = Cria<QWidget>(Splitter1, "areaGraficos");
  auto *area = new QHBoxLayout(areaGraficos);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  PanelMain = Cria<QWidget>(areaGraficos, "PanelMain");
  auto *principal = new QVBoxLayout(PanelMain);
  // The left margin is 0 while the meter tree stands beside the charts; MostraMedidores sets it
  // when the tree is hidden or shown.
  principal->setContentsMargins(0, margemPainel, margemPainel, margemPainel);
  principal->setSpacing(0);
  area->addWidget(PanelMain);
  Splitter1->addWidget(areaGraficos);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // The widths match the 999 pixels the constructor gives the window: 220 for the tree, 9 for the
  // handle and 770 for the charts.
  Splitter1->setSizes({220, 999 - 220 - larguraDivisor});
  raiz->addWidget(Splitter1, 1);

  pltCrv = Cria<TGrafico>(PanelMain, "pltCrv");
  AparenciaRegistrador(pltCrv);
  // The handlers ask TGrafico::Remetente() which chart called instead of capturing pltCrv, so the
  // same set can work for another chart. Only the clicked position, the pressed chart and similar
  // state are kept in the window.
  auto &m = pltCrv->manipuladores;
  m.aposSeries = [this](QPainter &p, const QRectF &r) { ChartAfterDraw(TGrafico::Remetente(), p, r); };
  m.arrasta = [this](QDragMoveEvent *e) { ChartDragOver(TGrafico::Remetente(), e); };
  m.solta_arrasto = [this](QDropEvent *e) { ChartDragDrop(TGrafico::Remetente(), e); };
  m.pressiona = [this](QMouseEvent *e) { ChartMouseDown(TGrafico::Remetente(), e); };
  m.move = [this](QMouseEvent *e) { ChartMouseMove(TGrafico::Remetente(), e); };
  m.sai = [this] { ChartMouseLeave(TGrafico::Remetente()); };
  m.clique = [this] { SelecionaGrafico(janela_, TGrafico::Remetente()); };
  m.duploClique = [this](QMouseEvent *) { RenomeiaEm(TGrafico::Remetente(), QPoint(cliqueX, cliqueY)); };
  m.cliqueSerie = [this](TSerie *s, QMouseEvent *e) { ChartClickSeries(s, e); };
  m.cliqueLegenda = [this](TSerie *s, QMouseEvent *e) { ChartClickSeries(s, e); };
  LigaGrafico(pltCrv);
  principal->addWidget(pltCrv, 1);

  StatusBarMain = Cria<QStatusBar>(this, "StatusBarMain");
  StatusBarMain->setSizeGripEnabled(false);
  const int larguras[3] = {300, 200, 150};
  // Panel 1 holds the name of the reference, written by RefazReferenciaStatus.
  for (int i = 0; i < 3; ++i) {
    paineis_[i] = Cria<QLabel>(StatusBarMain, ("pnlStatus" + std::to_string(i)).c_str());
    paineis_[i]->setFixedWidth(larguras[i]);
    paineis_[i]->setFrameShape(QFrame::StyledPanel);
    StatusBarMain->addWidget(paineis_[i]);
  }
  raiz->addWidget(StatusBarMain);
}

void TwVSIM::CriaMenus()
{
  auto item = [](QMenu *m, const char *nome, const QString &texto, const QKeySequence &atalho = {}) {
    QAction *a = Cria<QAction>(m, nome, texto);
    a->setShortcut(atalho);
    m->addAction(a);
    return a;
  };
  mnuArquivo = Cria<QMenu>(mainMenu, "mnuArquivo", QStringLiteral("&Arquivo"));
  mainMenu->addMenu(mnuArquivo);
  mnuSalvarMedidores = item(mnuArquivo, "mnuSalvarMedidores", QStringLiteral("Salvar Dados de todos Medidores..."),
                            QKeySequence("Ctrl+Shift+S"));
  mnuSalvarMedidores->setStatusTip(QStringLiteral("Salva uma tabela de dados numéricos de todos os medidores."));
  mnuSalvarDados = item(mnuArquivo, "mnuSalvarDados", QStringLiteral("Salvar Dados do Gráfico Selecionado..."),
                        QKeySequence("Ctrl+S"));
  mnuSalvarDados->setStatusTip(QStringLiteral("Salva uma tabela com dados numéricos dos medidores disponíveis no gráfico."));
  mnuSalvarImagem = item(mnuArquivo, "mnuSalvarImagem", QStringLiteral("Salvar Imagem do Gráfico Selecionado..."),
                         QKeySequence("Ctrl+I"));
  mnuSalvarImagem->setStatusTip(QStringLiteral("Salva uma imagem do gráfico no formato bmp."));
  mnuArquivo->addSeparator();
  mnuArquivoFechar = item(mnuArquivo, "mnuArquivoFechar", QStringLiteral("Fechar"), QKeySequence("Ctrl+W"));

  mnuExibir = Cria<QMenu>(mainMenu, "mnuExibir", QStringLiteral("&Exibir"));
  mainMenu->addMenu(mnuExibir);
  mnuMedidores = item(mnuExibir, "mnuMedidores", QStringLiteral("Esconder Medidores"), QKeySequence("F11"));
  mnuExibir->addSeparator();
  // A QActionGroup is exclusive by default, so checking one layout unchecks the others. The tool
  // buttons are in no such group, and Layout sets them one by one.
  grupoLayouts = new QActionGroup(this);
  mnuGrafico1 = item(mnuExibir, "mnuGrafico1", QStringLiteral("1 Gráfico"), QKeySequence("Ctrl+1"));
  mnuGrafico2H = item(mnuExibir, "mnuGrafico2H", QStringLiteral("2 Gráficos na Horizontal"), QKeySequence("Ctrl+2"));
  mnuGrafico2V = item(mnuExibir, "mnuGrafico2V", QStringLiteral("2 Gráficos na Vertical"), QKeySequence("Ctrl+3"));
  mnuGraficos4 = item(mnuExibir, "mnuGraficos4", QStringLiteral("4 Gráficos"), QKeySequence("Ctrl+4"));
  for (QAction *a : {mnuGrafico1, mnuGrafico2H, mnuGrafico2V, mnuGraficos4}) {
    a->setCheckable(true);
    grupoLayouts->addAction(a);
  }
  mnuGrafico1->setChecked(true);
  QAction *sepSinc = mnuExibir->addSeparator();
  mnuSincChart = item(mnuExibir, "mnuSincChart", QStringLiteral("Sincronizar Gráficos"));
  mnuSincChart->setCheckable(true);
  mnuSincChart->setChecked(true);
  sepSinc->setVisible(false);
  mnuSincChart->setVisible(false);
  mnuExibir->addSeparator();
  mnuSelecionarProximo = item(mnuExibir, "mnuSelecionarProximo", QStringLiteral("Próximo Gráfico"), QKeySequence("Ctrl+Tab"));
  mnuSelecionarAnterior = item(mnuExibir, "mnuSelecionarAnterior", QStringLiteral("Gráfico Anterior"),
                               QKeySequence("Ctrl+Shift+Tab"));
  mnuExibir->addSeparator();
  mnuAumentarZoom2 = item(mnuExibir, "mnuAumentarZoom2", QStringLiteral("Aumentar Zoom"), QKeySequence("="));
  mnuReduzirZoom2 = item(mnuExibir, "mnuReduzirZoom2", QStringLiteral("Reduzir Zoom"), QKeySequence("-"));
  mnuRestaurarZoom2 = item(mnuExibir, "mnuRestaurarZoom2", QStringLiteral("Restaurar Zoom"), QKeySequence("0"));
  mnuExibir->addSeparator();
  mnuAumentarFonte = item(mnuExibir, "mnuAumentarFonte", QStringLiteral("Aumentar Fonte"), QKeySequence("Ctrl+="));
  mnuReduzirFonte = item(mnuExibir, "mnuReduzirFonte", QStringLiteral("Reduzir Fonte"), QKeySequence("Ctrl+-"));
  mnuRestaurarFonte = item(mnuExibir, "mnuRestaurarFonte", QStringLiteral("Restaurar Fonte"), QKeySequence("Ctrl+0"));
  mnuExibir->addSeparator();
  mnuEixoCima = item(mnuExibir, "mnuEixoCima", QStringLiteral("Deslocar Eixo para Cima"), QKeySequence("Alt+Up"));
  mnuEixoBaixo = item(mnuExibir, "mnuEixoBaixo", QStringLiteral("Deslocar Eixo para Baixo"), QKeySequence("Alt+Down"));
  mnuExibir->addSeparator();
  mnuLimparGrafico2 = item(mnuExibir, "mnuLimparGrafico2", QStringLiteral("Limpar Gráfico"), QKeySequence("Backspace"));

  mnuCurvas = Cria<QMenu>(mainMenu, "mnuCurvas", QStringLiteral("&Curvas"));
  mainMenu->addMenu(mnuCurvas);
  mnuEixosVerticais = item(mnuCurvas, "mnuEixosVerticais", QStringLiteral("Habilitar dois eixos verticais"));
  mnuEixosVerticais->setCheckable(true);
  mnuEixosVerticais->setChecked(true);
  mnuCurvas->addSeparator();
  auto curva = [&](QAction *&a, const char *nome, const QString &texto, int tag) {
    a = item(mnuCurvas, nome, texto);
    a->setData(tag);
  };
  curva(mnuAddCurvaSoma, "mnuAddCurvaSoma", QStringLiteral("Curva Soma..."), 2);
  curva(mnuAddCurvaDif, "mnuAddCurvaDif", QStringLiteral("Curva Diferença..."), 4);
  curva(mnuAddInvertida, "mnuAddInvertida", QStringLiteral("Curva Invertida..."), 3);
  curva(mnuAddCurvaGanho, "mnuAddCurvaGanho", QStringLiteral("Curva Deslocada..."), 5);
  curva(mnuAddCurvaMultiplo, "mnuAddCurvaMultiplo", QStringLiteral("Curva Múltiplo..."), 6);
  curva(mnuAddCurvaNormal, "mnuAddCurvaNormal", QStringLiteral("Curva Normalizada..."), 7);
  mnuCurvas->addSeparator();
  curva(mnuAddRVertical, "mnuAddRVertical", QStringLiteral("Reta Vertical..."), 1);
  curva(mnuAddRHorizontal, "mnuAddRHorizontal", QStringLiteral("Reta Horizontal..."), 0);
  QAction *sepGenerica = mnuCurvas->addSeparator();
  curva(mnuAddCurvaGenerica, "mnuAddCurvaGenerica", QStringLiteral("Curva Genérica..."), 8);
  for (QAction *a : {mnuAddCurvaNormal, mnuAddCurvaGenerica, sepGenerica}) {
    a->setVisible(false);
    a->setEnabled(false);
  }

  ppmChart = Cria<QMenu>(this, "ppmChart");
  ppmiCopiarImagem = item(ppmChart, "ppmiCopiarImagem", QStringLiteral("Copiar Imagem"), QKeySequence("Ctrl+C"));
  ppmiSalvarImagem = item(ppmChart, "ppmiSalvarImagem", QStringLiteral("Salvar Imagem..."), QKeySequence("Ctrl+I"));
  ppmiSalvarDados = item(ppmChart, "ppmiSalvarDados", QStringLiteral("Salvar Dados do Gráfico..."), QKeySequence("Ctrl+S"));
  ppmiSalvarMedidores = item(ppmChart, "ppmiSalvarMedidores", QStringLiteral("Salvar Dados de todos Medidores..."),
                             QKeySequence("Ctrl+Shift+S"));
  ppmiImprimir = item(ppmChart, "ppmiImprimir", QStringLiteral("Imprimir"));
  ppmiImprimir->setEnabled(false);
  ppmChart->addSeparator();
  ppmiSelectReferencia = item(ppmChart, "ppmiSelectReferencia", QStringLiteral("Selecionar Referência"));
  ppmChart->addSeparator();
  ppmiMedidorAng = Cria<QMenu>(ppmChart, "ppmiMedidorAng", QStringLiteral("Medidor de Ângulo"));
  ppmChart->addMenu(ppmiMedidorAng);
  ppmiMedidorAngCont = item(ppmiMedidorAng, "ppmiMedidorAngCont", QStringLiteral("Eliminar Descontinuidade"));
  ppmiMedidorAngCont->setCheckable(true);
  ppmChart->addSeparator();
  ppmiRestaurarZoom = item(ppmChart, "ppmiRestaurarZoom", QStringLiteral("Restaurar Zoom"), QKeySequence("0"));
  ppmiLimparGrafico = item(ppmChart, "ppmiLimparGrafico", QStringLiteral("Limpar Gráfico"), QKeySequence("Backspace"));
  ppmChart->addSeparator();
  ppmiOpcoesdoGrafico = item(ppmChart, "ppmiOpcoesdoGrafico", QStringLiteral("Opções do Gráfico"));
  // The popup's shortcuts are those of the main menu; shown, not bound twice.
  for (QAction *a : ppmChart->actions())
    a->setShortcutContext(Qt::WidgetShortcut);

  CriaMenuSerie();
  LigaComandos();


  connect(mnuArquivoFechar, &QAction::triggered, this, [this] { done(Resultado::Cancela); });
  // isHidden tells the panel's own state even when the whole window is off screen, which isVisible
  // would not.
  connect(mnuMedidores, &QAction::triggered, this, [this] { MostraMedidores(pnlTree->isHidden()); });
  connect(tbMostrarMedidores, &QToolButton::clicked, this, [this] { MostraMedidores(pnlTree->isHidden()); });
  connect(mnuGrafico1, &QAction::triggered, this, &TwVSIM::mnuGrafico1Click);
  connect(mnuGrafico2H, &QAction::triggered, this, &TwVSIM::mnuGrafico2HClick);
  connect(mnuGrafico2V, &QAction::triggered, this, &TwVSIM::mnuGrafico2VClick);
  connect(mnuGraficos4, &QAction::triggered, this, &TwVSIM::mnuGraficos4Click);
  connect(tb1Grafico, &QToolButton::clicked, this, &TwVSIM::mnuGrafico1Click);
  connect(tb2GraficosHor, &QToolButton::clicked, this, &TwVSIM::mnuGrafico2HClick);
  connect(tb2GraficosVer, &QToolButton::clicked, this, &TwVSIM::mnuGrafico2VClick);
  connect(tb4Graficos, &QToolButton::clicked, this, &TwVSIM::mnuGraficos4Click);
  connect(mnuSelecionarProximo, &QAction::triggered, this, [this] { ProximoGrafico(janela_); });
  connect(mnuSelecionarAnterior, &QAction::triggered, this, [this] { GraficoAnterior(janela_); });
  connect(mnuLimparGrafico2, &QAction::triggered, this, [this] { LimpaGrafico(janela_.selecionado); });
  // The popup acts on the chart it was opened over, which is kept in graficoMenu and becomes null
  // if that chart is discarded; the main menu item acts on the selected chart.
  connect(ppmiLimparGrafico, &QAction::triggered, this, [this] {
    if (graficoMenu)
      LimpaGrafico(graficoMenu);
  });
  connect(mnuEixosVerticais, &QAction::triggered, this, [this] { doisEixos = mnuEixosVerticais->isChecked(); });
  connect(ppmiSelectReferencia, &QAction::triggered, this, [this] { SelecionaReferencia(janela_.selecionado); });
  // Removing jumps makes sense only for angles, so the item is enabled each time the submenu opens
  // according to the kind plotted last.
  connect(ppmiMedidorAng, &QMenu::aboutToShow, this,
          [this] { ppmiMedidorAngCont->setEnabled(tipoAtual == "VOLTa" || tipoAtual == "AMPRa"); });
  connect(ppmiMedidorAngCont, &QAction::triggered, this, [this] {
    // The item toggles itself when clicked; the handler does the toggling.
    ppmiMedidorAngCont->setChecked(!ppmiMedidorAngCont->isChecked());
    AlternaDescontinuidade(graficoMenu);
  });
}

void TwVSIM::CriaMenuCores(QMenu *item, const QList<QColor> &cores)
{
  // At most ten colours are offered, and each action carries its colour as data.
  for (int i = 0; i < cores.size() && i < 10; ++i) {
    QPixmap amostra(16, 16);
    amostra.fill(cores[i]);
    QAction *a = Cria<QAction>(item, ("mnuCor" + std::to_string(i)).c_str(), QIcon(amostra), QStringLiteral("Cor"));
    a->setData(cores[i]);
    item->addAction(a);
  }
  item->addSeparator();
  mnuMaisCores = Cria<QAction>(item, "mnuMaisCores", QStringLiteral("Mais cores..."));
  item->addAction(mnuMaisCores);
  // One connection serves the whole menu. The series is read from serieMenu_ at the time of the
  // click, so that pointer must be set before the menu opens and cleared when its series goes.
  connect(item, &QMenu::triggered, this, [this](QAction *a) {
    if (a == mnuMaisCores)
      MaisCores(serieMenu_);
    else if (a->data().canConvert<QColor>())
      PintaSerie(serieMenu_, a->data().value<QColor>());
  });
}

QToolButton *TwVSIM::AdicionaAjuda(const char *nome, int contexto)
{
  ToolBar1->addSeparator();
  auto *b = Cria<QToolButton>(ToolBar1, nome);
  b->setIcon(Icone("acao/ajuda"));
  b->setToolTip(QStringLiteral("Ajuda"));
  b->setFixedSize(37, 30);
  b->setAutoRaise(true);
  ToolBar1->addWidget(b);
  connect(b, &QToolButton::clicked, this, [contexto] { Ajuda(contexto); });
  return b;
}

// ---- Settings -------------------------------------------------------------------------------------

void TwVSIM::FormCreate()
{
  QSettings &c = Configuracao();
  // The window's position is restored only if the stored status is not zero; without one, the size
  // from the constructor remains.
  if (c.value(ChaveEm(Chave::SecaoGrafico, Chave::Status), 0).toInt() != 0)
    RestauraPosicaoJanela(this, Chave::SecaoGrafico);
  bool ok = false;
  // A missing or unreadable width leaves ok false and the splitter as it was. Otherwise the total
  // is kept: with 220 and 770, a stored 300 gives 300 and 690. A stored width above the total
  // still leaves the charts 1 pixel.
  const int largura = c.value(ChaveEm(Chave::SecaoGrafico, Chave::TreeWidth)).toInt(&ok);
  if (ok && largura > 0) {
    QList<int> tamanhos = Splitter1->sizes();
    const int total = tamanhos[0] + tamanhos[1];
    Splitter1->setSizes({largura, std::max(total - largura, 1)});
  }
  MostraMedidores(c.value(ChaveEm(Chave::SecaoGrafico, Chave::TreeVisible), true).toBool());
}

void TwVSIM::FormDestroy()
{
  GravaPosicaoJanela(this, Chave::SecaoGrafico);
  QSettings &c = Configuracao();
  // If the splitter reports no sizes, the panel's own width is stored instead.
  c.setValue(ChaveEm(Chave::SecaoGrafico, Chave::TreeWidth), Splitter1->sizes().value(0, pnlTree->width()));
  c.setValue(ChaveEm(Chave::SecaoGrafico, Chave::TreeVisible), pnlTree->isHidden() ? 0 : 1);
}

void TwVSIM::FormShow() { AtualizaBotoes(); }

// ---- Tool buttons and tree ------------------------------------------------------------------------

void TwVSIM::AtualizaBotoes()
{
  const bool temSeries = janela_.selecionado && janela_.selecionado->NumSeries() > 0;
  tbSalvarDadosGrafico->setEnabled(temSeries);
  tbSalvarImagem->setEnabled(temSeries);
  tbSalvarMedidores->setEnabled(arvore_->rowCount() > 0);
  tbMostrarMedidores->setChecked(!pnlTree->isHidden());
  HabilitaComandos();
}

void TwVSIM::MostraMedidores(bool mostra)
{
  pnlTree->setVisible(mostra);
  QMargins m = PanelMain->layout()->contentsMargins();
  // With the tree hidden, the left margin copies the right one so that the charts do not touch the
  // window's edge. The right column of the four-chart layout gets the same margins, which keeps
  // both columns of equal height.
  m.setLeft(mostra ? 0 : m.right());
  PanelMain->layout()->setContentsMargins(m);
  if (painelDireito)
    painelDireito->layout()->setContentsMargins(m);
  tbMostrarMedidores->setChecked(mostra);
  mnuMedidores->setText(mostra ? QStringLiteral("Esconder Medidores") : QStringLiteral("Mostrar Medidores"));
}

// ---- Plotting -------------------------------------------------------------------------------------

void TwVSIM::MarcaSerie(TSerie *s, MEDIDOR *m) { s->setProperty("medidor", VarianteObjeto(m)); }

// Reads the pointer left by MarcaSerie. A series that was never marked has no such property and
// gives null; that is how a derived curve is told from a plotted meter. The pointer is not owned
// and says nothing about the meter's life.
MEDIDOR *TwVSIM::MedidorDaSerie(const TSerie *s)
{
  return s ? static_cast<MEDIDOR *>(s->property("medidor").value<void *>()) : nullptr;
}

// The class alone does not decide: the type text must match too, so an object of a derived class
// with another type is not taken for an angle.
bool TwVSIM::Angulo(MEDIDOR *m)
{
  if (auto *v = dynamic_cast<VOLT *>(m); v && std::strcmp(m->type(), "VOLT") == 0)
    return v->angulo() != 0;
  if (auto *a = dynamic_cast<AMPR *>(m); a && std::strcmp(m->type(), "AMPR") == 0)
    return a->angulo() != 0;
  return false;
}

// grupo gives the title under which a meter is placed, and an empty title leaves the meter out.
// The selected chart is cleared first, along with the window's plotting state.
void TwVSIM::PreencheArvore(const std::function<QString(MEDIDOR *)> &grupo, int imagemGrupo)
{
  RestauraZoom(janela_.selecionado);
  LimpaGrafico(janela_.selecionado);
  arvore_->Reinicia();
  // The test for an open case is part of the loop condition, so without one the tree is still
  // reset and concluded, and ends empty.
  for (int i = 1; SistemaAtual && i <= SistemaAtual->maxilha(); ++i) {
    ILHA *ilha = SistemaAtual->ilha(i);
    if (ilha->maxmedidor() == 0)
      continue;
    // The picture tells islands with a generator, 1, from those without, 0. Islands with no meters
    // have already been skipped.
    const QModelIndex no = arvore_->AdicionaNo({}, ::Texto(1153) + QString::number(i), ilha->maxgerador() > 0 ? 1 : 0);
    for (int j = 1; j <= ilha->maxmedidor(); ++j) {
      auto *m = dynamic_cast<MEDIDOR *>(ilha->medidor(j));
      const QString texto = m ? grupo(m) : QString();
      if (texto.isEmpty())
        continue;
      // The group node is made by the first meter that needs it and reused by the following ones.
      QModelIndex g = arvore_->Filho(no, texto);
      if (!g.isValid())
        g = arvore_->AdicionaNo(no, texto, imagemGrupo);
      const QString container = m->container() ? QString::fromUtf8(m->container()->name()) : QString();
      arvore_->AdicionaNo(g, "[" + container + "] " + QString::fromUtf8(m->name()), 2, m);
    }
    // Sorting has to come before Conclui, which records the first node of each meter in the final
    // order.
    arvore_->Ordena(no);
  }
  arvore_->Conclui();
}

QString TwVSIM::NomeMedidor(MEDIDOR *medidor) { return QString::fromUtf8(medidor->name()).trimmed(); }

// The exported variable is known by the name of the model's first output, with "export" standing
// in when there is no model or no output. Other types give an empty text.
QString TwVSIM::VariavelExportada(MEDIDOR *m)
{
  if (std::strcmp(m->type(), "EXPORT") != 0)
    return {};
  MODEL *modelo = m->model();
  return modelo && modelo->nout() >= 1 ? QString::fromUtf8(modelo->out(1)->name()) : QStringLiteral("export");
}

// The device is that of the first input of the meter's model, and null if there is no model, no
// input, or an input of another class.
DEVICE *TwVSIM::DispositivoMedido(MEDIDOR *m)
{
  MODEL *modelo = m->model();
  auto *entrada = modelo && modelo->entradas.n() > 0 ? dynamic_cast<INPDEVC *>(modelo->entradas[1]) : nullptr;
  return entrada ? entrada->device() : nullptr;
}

// Power measured on a generator is shown with its sign reversed: a sample of -0.8 with a factor of
// 100 is plotted as 80. Any other quantity or device keeps its sign.
int TwVSIM::Sinal(MEDIDOR *m)
{
  if (std::strcmp(m->type(), "MW") != 0 && std::strcmp(m->type(), "MVAR") != 0)
    return 1;
  DEVICE *d = DispositivoMedido(m);
  return d && std::strcmp(d->type(), "GERADOR") == 0 ? -1 : 1;
}

// A capacity of zero means the meter has no room for samples, so there is nothing to plot and the
// user is told. The message text is used as a printf format whose only argument is the meter's
// name.
bool TwVSIM::Registra(MEDIDOR *m)
{
  if (m->amostras.capacidade() > 0)
    return true;
  MsgErro(QString::asprintf(::Texto(1116).toUtf8().constData(), m->name()));
  return false;
}

// The reference is a position in medidoresPlotados, so whoever empties or reorders that list must
// also reset the index. A position outside the list counts as no reference.
MEDIDOR *TwVSIM::MedidorReferencia() const
{
  return indiceReferencia >= 0 && indiceReferencia < medidoresPlotados.size() ? medidoresPlotados[indiceReferencia]
                                                                              : nullptr;
}

// Plots the node's own meter, if it has one, and then everything below, so that a group node
// stands for all its meters.
void TwVSIM::PlotaNo(const QModelIndex &no, TGrafico *grafico, bool direito)
{
  if (!no.isValid())
    return;
  if (arvore_->Medidor(no))
    PlotaMedidor(no, grafico, direito, true);
  for (int i = 0, n = arvore_->rowCount(no); i < n; ++i)
    PlotaNo(arvore_->index(i, 0, no), grafico, direito);
}

// The right axis is used only while two axes are enabled, whatever side the drop chose.
void TwVSIM::PlotaMedidor(const QModelIndex &no, TGrafico *grafico, bool direito, bool lembra)
{
  AdicionaSerie(arvore_->Medidor(no), grafico, direito && doisEixos, lembra);
}

void TwVSIM::PreparaEixo(TGrafico *grafico, MEDIDOR *medidor, bool direito)
{
  Grandeza g;
  if (!Grandeza_(medidor, VariavelExportada(medidor), g))
    return;
  const Eixo eixo = Vertical(direito);
  // A kind whose factor is NaN keeps the fatorEscala already in force. isnan is needed because NaN
  // differs even from itself.
  if (!std::isnan(g.fator))
    fatorEscala = g.fator;
  const bool exporta = std::strcmp(g.tipo, "EXPORT") == 0;
  if (exporta) {
    grafico->DefineTitulo(g.titulo);
    grafico->DefineTituloEixo(eixo, g.eixo);
  }
  // A new kind empties the list of meters and removes the series of the axis being used, because
  // values of different units cannot share it. Series on the other axis stay: a voltage dropped on
  // the right leaves the power curves on the left. The reference goes too, as its index pointed
  // into the emptied list.
  if (tipoAtual != QLatin1String(g.tipo)) {
    medidoresPlotados.clear();
    RemoveSeriesEixo(grafico, direito ? 1 : 0);
    if (!exporta) {
      grafico->DefineTitulo(g.titulo);
      grafico->DefineTituloEixo(eixo, g.eixo);
    }
    tipoAtual = QLatin1String(g.tipo);
    indiceReferencia = -1;
    RefazReferenciaStatus(semReferencia);
  }
}

void TwVSIM::AjustaEixos(TGrafico *grafico, bool direito)
{
  const Limites l = LimitesSeries(grafico, direito ? 1 : 0);
  AplicaMargemEixo(grafico, Vertical(direito), 0.1f, l.ymax, l.ymin);
  grafico->DefineTituloEixo(Eixo::Inferior, QStringLiteral("[s]"));
  // The first series sets the time axis, from 0 to its last sample; with no samples or no positive
  // time, the chart chooses the range.
  const TSerie *primeira = grafico->Serie(0);
  if (primeira && primeira->Conta() > 0 && primeira->MaxX() > 0)
    grafico->DefineLimites(Eixo::Inferior, 0.0, primeira->MaxX());
  else
    grafico->DefineAutomatico(Eixo::Inferior, true);
  // The axes' labels are laid out for the new ranges only by a repaint.
  grafico->Repinta();
}

// Builds the curve with the fatorEscala and reference in force at the moment, so the kind of
// quantity must have been set by PreparaEixo before. contaSaltos asks for angle jumps to be
// removed.
TSerie *TwVSIM::CriaSerieMedidor(MEDIDOR *m, TGrafico *grafico, bool direito, bool contaSaltos)
{
  const int sinal = Sinal(m);
  MEDIDOR *ref = MedidorReferencia();
  const int sinalRef = ref ? Sinal(ref) : 1;

  TSerie *s = grafico->CriaSerie(TSerie::LinhaRapida);
  FormataSerie(grafico, s, janela_.paleta);
  if (direito)
    s->DefineEixoVertical(Eixo::Direito);
  MarcaSerie(s, m);
  const QModelIndex no = arvore_->NoDoMedidor(m);
  // The title is normally the tree's "[container] name"; a meter that has no node falls back to
  // its bare name.
  s->DefineTitulo(no.isValid() ? arvore_->Texto(no) : NomeMedidor(m));

  // Samples pair with recorded times; a reference shorter than the meter limits the curve to
  // their common samples.
  int n = std::min(m->amostras.n, TemposRegistrados.n);
  if (ref)
    n = std::min(n, ref->amostras.n);
  std::vector<double> x(n), y(n);
  // A step larger than about 6.233 radians is taken as a wrap of the angle and not as movement.
  const double salto = 2 * pi - 0.05;
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    const double v = m->amostras[i];
    valorReferencia = ref ? static_cast<float>(ref->amostras[i] * sinalRef) : 0.0f;
    // Raw neighbours are compared and k counts the turns so far. Samples 3.13 and -3.13 differ by
    // 6.26, so k becomes 1 and the second is plotted from -3.13 + 6.283 = 3.153, continuing the
    // curve. A wrap the other way takes one turn off.
    if (contaSaltos && i > 1) {
      const double p = m->amostras[i - 1];
      if (std::abs(p - v) > salto)
        k += p > v ? 1 : -1;
    }
    x[i - 1] = TemposRegistrados[i];
    // The sign applies to the meter before the reference, already signed, is subtracted, and the
    // factor multiplies the difference: 0.9 against a reference of 0.4 with a factor of 100 gives
    // 50. The lists count from 1 and the vectors from 0.
    y[i - 1] = ((v + 2 * pi * k) * sinal - valorReferencia) * fatorEscala;
  }
  if (n > 0) {
    const auto [mn, mx] = std::minmax_element(y.begin(), y.end());
    // A curve that varies by no more than 0.0001 in plotted units is flattened to its middle
    // value, so a tiny ripple is not stretched over the whole axis. The n > 0 test protects the
    // dereference of the extremes.
    if (*mx - *mn <= 0.0001) {
      const double meio = static_cast<float>((*mx + *mn) / 2);
      std::fill(y.begin(), y.end(), meio);
    }
  }
  s->Acrescenta(x.data(), y.data(), x.size());
  grafico->Adiciona(s);
  return s;
}

// Clearing a chart also forgets the window's kind and reference, turns off the removal of jumps
// and allows a reference to be chosen again. A null chart is accepted and changes nothing.
void TwVSIM::LimpaGrafico(TGrafico *grafico)
{
  if (!grafico)
    return;
  ReiniciaGrafico(grafico);
  tipoAtual.clear();
  indiceReferencia = -1;
  RefazReferenciaStatus(semReferencia);
  ppmiMedidorAngCont->setChecked(false);
  ppmiSelectReferencia->setEnabled(true);
  AtualizaBotoes();
}

// Destroys every series and plots the remembered meters again, on the left axis, so a new
// reference or jump setting takes effect. Derived curves belong to no meter in the list and do not
// come back.
void TwVSIM::RefazGrafico(TGrafico *grafico)
{
  grafico->DestroiSeries();
  // The loop runs over a copy because adding a series can reach PreparaEixo, which may clear
  // medidoresPlotados. The last argument is false since these meters are already remembered.
  const QList<MEDIDOR *> medidores = medidoresPlotados;
  for (MEDIDOR *m : medidores)
    AdicionaSerie(m, grafico, false, false);
}

void TwVSIM::RefazReferenciaStatus(const QString &texto) { paineis_[1]->setText(texto); }

void TwVSIM::SelecionaReferencia(TGrafico *grafico)
{
  if (!grafico || grafico->NumSeries() == 0)
    return;
  int posicao;
  {
    TwVSIMREF dlg(this, grafico, indiceReferencia);
    if (dlg.exec() != Resultado::Ok)
      return;
    // The dialog leaves the chosen position in the chart's Tag, which is read only after it was
    // accepted.
    posicao = grafico->Tag;
  }
  // The position is one among the chart's series; it names a reference only through a series of
  // a plotted meter (never a derived curve), found in medidoresPlotados.
  const TSerie *escolhida = grafico->Serie(posicao);
  MEDIDOR *m = MedidorDaSerie(escolhida);
  int indice = -1;
  // The same position is preferred so that a meter plotted twice keeps the occurrence chosen. If
  // the lists do not line up, the first occurrence is used, and a meter that is not in the list
  // gives -1, meaning no reference.
  if (m)
    indice = posicao < medidoresPlotados.size() && medidoresPlotados[posicao] == m
                 ? posicao
                 : static_cast<int>(medidoresPlotados.indexOf(m));
  indiceReferencia = indice;
  // The title must be read before RefazGrafico, which destroys the series that escolhida points
  // to.
  const QString texto = indice >= 0 ? QStringLiteral("REF: ") + escolhida->Titulo() : semReferencia;
  RefazGrafico(grafico);
  RefazReferenciaStatus(texto);
  grafico->Repinta();
  AtualizaBotoes();
}

// This method flips the check mark itself, so it must be called with the item still in its old
// state. While jumps are being removed no reference can be selected. The rebuild comes after the
// flip because the curves depend on the new setting.
void TwVSIM::AlternaDescontinuidade(TGrafico *grafico)
{
  if (!grafico)
    return;
  ppmiMedidorAngCont->setChecked(!ppmiMedidorAngCont->isChecked());
  ppmiSelectReferencia->setEnabled(!ppmiMedidorAngCont->isChecked());
  RefazGrafico(grafico);
  grafico->Repinta();
  AtualizaBotoes();
}

// ---- Charts' handlers -----------------------------------------------------------------------------

void TwVSIM::ChartAfterDraw(TGrafico *g, QPainter &p, const QRectF &plot)
{
  // When DesenhaDica reports that it drew its hint, the event lines are left out. They also need
  // at least one series and a list of events.
  if (!g || DesenhaDica(g, p) || g->NumSeries() == 0 || !EventosAtuais)
    return;
  p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
  for (int i = 1; i <= EventosAtuais->lista.n; ++i) {
    const double x = g->PixelDoValor(Eixo::Inferior, static_cast<float>(EventosAtuais->lista[i]->time()));
    // A time that the axis cannot turn into a finite pixel is skipped.
    if (std::isfinite(x))
      p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
}

void TwVSIM::ChartDragOver(TGrafico *g, QDragMoveEvent *e)
{
  if (!g) {
    e->ignore();
    return;
  }
  const QModelIndexList nos = arvore_->NosDoMime(e->mimeData());
  TGrafico *origem = GraficoDoMime(e->mimeData());
  // The entering event only marks the target chart. Later moves choose the axis by the half of the
  // chart under the pointer: on a chart 600 wide, 300 and beyond means right.
  if (e->type() == QEvent::DragEnter) {
    arrastoArvore = arrastoSobreGrafico = true;
    alvoArrasto_ = g;
  } else if (arrastoArvore && doisEixos) {
    eixoDireitoAlvo = static_cast<int>(e->position().x()) >= g->width() / 2;
  }
  g->Repinta();
  // Accepts a meter node of this tree or a different chart; a chart dropped on itself is refused.
  const bool aceita = (!nos.isEmpty() && arvore_->Imagem(nos.first()) == 2) || (origem && origem != g);
  if (aceita)
    e->acceptProposedAction();
  else
    e->ignore();
}

void TwVSIM::ChartDragLeave(TGrafico *g)
{
  arrastoArvore = arrastoSobreGrafico = false;
  alvoArrasto_ = nullptr;
  if (g)
    g->Repinta();
}

void TwVSIM::ChartDragDrop(TGrafico *g, QDropEvent *e)
{
  // The drag marks are cleared before anything else, so that a refused drop does not leave the
  // hint on screen.
  arrastoArvore = false;
  arrastoSobreGrafico = false;
  alvoArrasto_ = nullptr;
  if (!g)
    return;
  const QModelIndexList nos = arvore_->NosDoMime(e->mimeData());
  TGrafico *origem = GraficoDoMime(e->mimeData());
  if (!nos.isEmpty() && arvore_->Imagem(nos.first()) == 2) {
    e->acceptProposedAction();
    // The target becomes the selected chart before plotting, and only the first node dragged is
    // plotted.
    SelecionaGrafico(janela_, g);
    PlotaNo(nos.first(), g, eixoDireitoAlvo);
  } else if (origem && origem != g) {
    e->acceptProposedAction();
    // The Ctrl press that began this drag had turned zoom off on the source chart, so it is turned
    // on again before the copy.
    origem->DefineZoomPermitido(true);
    CopiaGrafico(origem, g);
  } else {
    e->ignore();
    g->Repinta();
    return;
  }
  g->Repinta();
  AtualizaBotoes();
}

void TwVSIM::ChartMouseDown(TGrafico *g, QMouseEvent *e)
{
  if (!g)
    return;
  SelecionaGrafico(janela_, g);
  cliqueX = static_cast<int>(e->position().x());
  cliqueY = static_cast<int>(e->position().y());
  // With Ctrl the press starts dragging the chart instead of a zoom rectangle.
  ModificadoresTeclas(e->modifiers());
  // teclaCtrl is only up to date after ModificadoresTeclas, so the order of these two calls
  // matters.
  g->DefineZoomPermitido(!teclaCtrl);
  graficoPressionado_ = e->button() == Qt::LeftButton ? g : nullptr;
  pontoPressionado_ = e->position().toPoint();
}

void TwVSIM::LigaGrafico(TGrafico *g)
{
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint &p) { AbreMenuGrafico(g, p); });
}

void TwVSIM::AbreMenuGrafico(TGrafico *g, const QPoint &p)
{
  // A series or its legend symbol has the series menu instead (opened by the press).
  const TGrafico::Parte parte = g->ParteEm(p).parte;
  if (parte == TGrafico::Parte::Serie || parte == TGrafico::Parte::SimboloLegenda)
    return;
  // The chart is recorded before the menu opens, because the menu's actions run while exec waits
  // and read graficoMenu.
  graficoMenu = g;
  ppmChartPopup();
  ppmChart->exec(g->mapToGlobal(p));
}

// ---- Layouts --------------------------------------------------------------------------------------

void TwVSIM::AtualizaGraficos()
{
  janela_.graficos.clear();
  for (TGrafico *g : {pltCrv, grafico2, grafico3, grafico4})
    if (g)
      janela_.graficos.append(g);
}

// An existing chart is returned as it is, so switching between side by side and stacked keeps its
// curves. A new one copies its looks from pltCrv.
TGrafico *TwVSIM::CriaGrafico(QWidget *pai, TGrafico *&slot, const char *nome)
{
  if (slot)
    return slot;
  slot = new TGrafico(pai);
  slot->setObjectName(nome);
  CopiaAparencia(pltCrv, slot, true);
  slot->DefineCorBorda(QApplication::palette().color(QPalette::Window));
  LigaGrafico(slot);
  return slot;
}

// The splitter is created once; a later call only turns it to the new orientation.
QSplitter *TwVSIM::CriaDivisor(QWidget *pai, QSplitter *&slot, const char *nome, Qt::Orientation orientacao)
{
  if (!slot) {
    slot = new QSplitter(orientacao, pai);
    slot->setObjectName(nome);
  }
  slot->setOrientation(orientacao);
  slot->setHandleWidth(larguraDivisor);
  slot->setChildrenCollapsible(false);
  slot->setOpaqueResize(true);
  return slot;
}

// Clears every pointer the window keeps to this chart or to a series in it before letting it go.
// It is detached at once so that layouts stop counting it, but deleted later, since the call may
// come from one of its own events. The empty slot lets CriaGrafico make a new chart.
void TwVSIM::DescartaGrafico(TGrafico *&slot)
{
  if (!slot)
    return;
  if (janela_.selecionado == slot)
    janela_.selecionado = nullptr;
  if (graficoMenu == slot)
    graficoMenu = nullptr;
  if (graficoPressionado_ == slot)
    graficoPressionado_ = nullptr;
  if (alvoArrasto_ == slot)
    alvoArrasto_ = nullptr;
  if (serieMenu_ && serieMenu_->Grafico() == slot)
    serieMenu_ = nullptr;
  slot->hide();
  slot->setParent(nullptr);
  slot->deleteLater();
  slot = nullptr;
}

// The right panel exists only in the four-chart layout, so its pointer tells whether there is
// anything to undo.
void TwVSIM::DesfazQuatroGraficos()
{
  if (!painelDireito)
    return;
  DescartaGrafico(grafico3);
  DescartaGrafico(grafico4);
  // PanelMain back in the chart area, then the right column and its splitters go.
  areaGraficos->layout()->addWidget(PanelMain);
  Mostra({PanelMain});
  // This must come after PanelMain has been moved out, or the main charts would be deleted with
  // the splitter. painelDireito and divisor4 are its descendants and die with it, so their
  // pointers are only set to null.
  divisorDireito->hide();
  divisorDireito->setParent(nullptr);
  divisorDireito->deleteLater();
  divisorDireito = nullptr;
  painelDireito = nullptr;
  divisor4 = nullptr;
}

void TwVSIM::DesfazDoisGraficos()
{
  if (!divisor2)
    return;
  DescartaGrafico(grafico2);
  // pltCrv has to leave divisor2 before the splitter is deleted, otherwise it would be deleted as
  // its child.
  PanelMain->layout()->addWidget(pltCrv);
  Mostra({pltCrv});
  divisor2->hide();
  divisor2->setParent(nullptr);
  divisor2->deleteLater();
  divisor2 = nullptr;
}

// Called once the charts are in place: it rebuilds the list of charts and, if the selected one was
// discarded, selects pltCrv.
void TwVSIM::Layout(QAction *item, QToolButton *botao, bool variosGraficos)
{
  item->setChecked(true);
  for (QToolButton *b : {tb1Grafico, tb2GraficosHor, tb2GraficosVer, tb4Graficos})
    b->setChecked(b == botao);
  mnuSelecionarProximo->setEnabled(variosGraficos);
  mnuSelecionarAnterior->setEnabled(variosGraficos);
  mnuSincChart->setEnabled(variosGraficos);
  AtualizaGraficos();
  if (!janela_.selecionado)
    SelecionaGrafico(janela_, pltCrv);
}

void TwVSIM::DoisGraficos(Qt::Orientation orientacao)
{
  DesfazQuatroGraficos();
  // novo limits the connection and the insertion in the layout to the first time; repeated
  // connections would run the handler several times for one movement.
  const bool novo = !divisor2;
  CriaDivisor(PanelMain, divisor2, "divisor2", orientacao);
  if (novo)
    connect(divisor2, &QSplitter::splitterMoved, this, [this] { SplitterGraf1Moved(divisor2); });
  CriaGrafico(divisor2, grafico2, "grafico2");
  // Stacked: grafico2 on top; side by side: grafico2 on the right.
  const bool empilhados = orientacao == Qt::Vertical;
  // insertWidget also moves a widget that is already in the splitter, so a change of orientation
  // puts the two charts in their new order.
  divisor2->insertWidget(0, empilhados ? grafico2 : pltCrv);
  divisor2->insertWidget(1, empilhados ? pltCrv : grafico2);
  if (novo)
    PanelMain->layout()->addWidget(divisor2);
  Mostra({divisor2, grafico2, pltCrv});
  // The splitter's own size is used once it has one, else the panel's. The half without pltCrv
  // gives up the handle's width: 600 pixels stacked become 291 above and 300 below, plus 9 for the
  // handle.
  const int total = empilhados ? divisor2->height() : divisor2->width();
  const int n = total > 0 ? total : (empilhados ? PanelMain->height() : PanelMain->width());
  divisor2->setSizes(empilhados ? QList<int>{n / 2 - larguraDivisor, n - n / 2}
                                : QList<int>{n - n / 2, n / 2 - larguraDivisor});
}

void TwVSIM::mnuGrafico2VClick()
{
  DoisGraficos(Qt::Vertical);
  Layout(mnuGrafico2V, tb2GraficosVer, true);
}

void TwVSIM::mnuGrafico2HClick()
{
  DoisGraficos(Qt::Horizontal);
  Layout(mnuGrafico2H, tb2GraficosHor, true);
}

void TwVSIM::mnuGraficos4Click()
{
  // grafico4 exists only in this layout, so choosing it again rebuilds nothing. Otherwise it
  // starts from the stacked pair, which becomes the left column.
  if (!grafico4) {
    mnuGrafico2VClick();
    // The width is read before the widgets change parents and is then split in two: 770 gives 385
    // and 376, plus 9 for the handle.
    const int largura = areaGraficos->width();
    CriaDivisor(areaGraficos, divisorDireito, "divisorDireito", Qt::Horizontal);
    painelDireito = Cria<QWidget>(divisorDireito, "painelDireito");
    auto *coluna = new QVBoxLayout(painelDireito);
    coluna->setContentsMargins(PanelMain->layout()->contentsMargins());
    coluna->setSpacing(0);
    CriaDivisor(painelDireito, divisor4, "divisor4", Qt::Vertical);
    coluna->addWidget(divisor4);
    CriaGrafico(divisor4, grafico3, "grafico3");
    CriaGrafico(divisor4, grafico4, "grafico4");
    divisor4->addWidget(grafico3);
    divisor4->addWidget(grafico4);
    divisorDireito->addWidget(PanelMain);
    divisorDireito->addWidget(painelDireito);
    areaGraficos->layout()->addWidget(divisorDireito);
    Mostra({divisorDireito, PanelMain, painelDireito, divisor4, grafico3, grafico4});
    divisorDireito->setSizes({largura - largura / 2, largura / 2 - larguraDivisor});
    // Both columns start with the same heights, so that the rows line up; SplitterGraf1Moved keeps
    // them so.
    divisor4->setSizes(divisor2->sizes());
    connect(divisor4, &QSplitter::splitterMoved, this, [this] { SplitterGraf1Moved(divisor4); });
  }
  Layout(mnuGraficos4, tb4Graficos, true);
}

void TwVSIM::mnuGrafico1Click()
{
  // The series come back to pltCrv first.
  TGrafico *atual = janela_.selecionado;
  // The selected chart's curves win, even over those of pltCrv. If the selection has nothing to
  // offer and pltCrv is empty, the first extra chart with series is used. The copy must come
  // before the layouts are undone, because that discards the extra charts.
  if (atual && atual != pltCrv && atual->NumSeries() > 0)
    CopiaGrafico(atual, pltCrv);
  else if (pltCrv->NumSeries() == 0)
    for (TGrafico *g : {grafico2, grafico3, grafico4})
      if (g && g->NumSeries() > 0) {
        CopiaGrafico(g, pltCrv);
        break;
      }
  DesfazQuatroGraficos();
  DesfazDoisGraficos();
  Layout(mnuGrafico1, tb1Grafico, false);
  SelecionaGrafico(janela_, pltCrv);
}

void TwVSIM::SplitterGraf1Moved(QSplitter *movido)
{
  // With fewer than four charts there is no second column to keep aligned.
  if (!painelDireito || !divisor2 || !divisor4 || !grafico2 || !grafico3)
    return;
  QSplitter *outro = movido == divisor2 ? divisor4 : divisor2;
  // The other splitter's signals are blocked while it is resized, so the two cannot answer each
  // other.
  const QSignalBlocker b(outro);
  outro->setSizes(movido->sizes());
}
