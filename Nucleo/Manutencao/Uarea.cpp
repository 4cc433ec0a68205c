/*
 * Shows one area's substations and lines as two sortable, searchable tables and renames the area
 * as its name is typed. MostraArea walks the area and its sub-areas into the vectors subs_ and
 * lts_. The two table models hold references to these vectors, so whoever changes a vector must
 * call the model's Recarrega afterwards. A header click reorders the vector itself, with no proxy
 * model between. Instala sets the panel's hooks in Paineis, through which the selected area
 * arrives in AreaExibida; MostraArea and the name edit do nothing while that is null.
 */
#include "Nucleo/Manutencao/Uarea.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uprocuralistview.h"
#include "see/devcmut.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/view/pict.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <numeric>

TwAREA *wAREA = nullptr;

// ---- Rows ---------------------------------------------------------------------------------------

namespace {

// Each value is an index into Subest::contagens and, plus 3, the column that shows it: CTrafos is
// 6, so column 9. NomesContagens and the header pictures are read by the same index, so all of
// them must change together.
enum Contagem { CLinhas, CPontos, CGeradores, CCargas, CCapacitores, CShunts, CTrafos, COltcs, CSeries, CLogicos,
                CMedidores, CReles };

// The device counts are raised one by one, so r must arrive with zeroed counts, as a fresh Subest
// does. Lines, points, meters and relays are taken as totals from the substation or its graph.
void Conta(SUBEST *s, TwAREA::Subest &r)
{
  GRAFO *g = s->grafo();
  r.contagens[CLinhas] = s->maxlt();
  r.contagens[CPontos] = g->maxno();
  for (int i = 1; i <= g->maxgrnd(); ++i) {
    SHUNT *d = g->grnd(i)->shunt();
    // A missing device becomes the empty text, which matches none of the types below. A type that
    // is not listed is left out of the counts.
    const char *t = d ? d->type() : "";
    if (!std::strcmp(t, "GERADOR"))
      ++r.contagens[CGeradores];
    else if (!std::strcmp(t, "CARGA"))
      ++r.contagens[CCargas];
    else if (!std::strcmp(t, "CAPACTR") || !std::strcmp(t, "REATOR"))
      ++r.contagens[CCapacitores];
    else if (!std::strcmp(t, "DISP_SHT"))
      ++r.contagens[CShunts];
  }
  for (int i = 1; i <= g->maxramo(); ++i) {
    RAMO *ramo = g->ramo(i);
    // Type 'L' alone decides here; the branch is counted without a look at its device, and must
    // not reach the type tests below.
    if (ramo->typ() == 'L') {
      ++r.contagens[CLogicos];
      continue;
    }
    DEVICE *d = ramo->device();
    const char *t = d ? d->type() : "";
    if (!std::strcmp(t, "TRANSF"))
      ++r.contagens[CTrafos];
    else if (!std::strcmp(t, "OLTC"))
      ++r.contagens[COltcs];
    else if (!std::strcmp(t, "DISP_SER"))
      ++r.contagens[CSeries];
  }
  r.contagens[CMedidores] = s->maxmedidor();
  r.contagens[CReles] = s->maxrele();
}

QString Nome(const CONTAINER *c)
{
  return c ? DoMotor(c->name()) : QString();
}

// A missing point gives an empty cell, which the sort treats as text and not as the number 0.
QString NumeroNo(const NO *no)
{
  return no ? QString::number(static_cast<unsigned>(no->id())) : QString();
}

// The sort key of a cell, computed once per row.
struct Chave
{
  // Members are initialised in the order of their declaration, and valor reads numero, so numero
  // must stay declared before it. For a text valor is 0 and Compara does not use it.
  explicit Chave(const QString &t) : texto(t), numero(EhNumero(t)), valor(numero ? TextoParaReal(t) : 0.0) {}
  QString texto;
  bool numero;
  double valor;
};

int Compara(const Chave &a, const Chave &b, bool ascendente)
{
  int r;
  if (a.numero && b.numero)
    r = a.valor < b.valor ? -1 : a.valor > b.valor ? 1 : 0;
  else
    r = QString::compare(a.texto, b.texto, Qt::CaseInsensitive);
  // QString::compare may return a value of any size; it is brought to -1, 0 or 1, as the numeric
  // case gives. Negating 0 leaves 0, so equal cells stay equal in both directions.
  r = r < 0 ? -1 : r > 0 ? 1 : 0;
  return ascendente ? r : -r;
}

// Sorts the rows by the text texto(row) gives each.
template <class R, class F>
void Ordena(std::vector<R> &linhas, bool ascendente, F texto)
{
  // The keys are worked out before sorting, so that the comparisons do not build and parse the
  // texts again and again.
  std::vector<Chave> chaves;
  chaves.reserve(linhas.size());
  for (const R &r : linhas)
    chaves.emplace_back(texto(r));
  // Row numbers are sorted instead of rows: the keys stay in the original order, and both are
  // reached by the same number.
  std::vector<size_t> ordem(linhas.size());
  std::iota(ordem.begin(), ordem.end(), size_t(0));
  // Stable, so rows with equal cells keep the order they had. Sorting by name and then by a count
  // leaves the rows of equal count in name order.
  std::stable_sort(ordem.begin(), ordem.end(),
                   [&](size_t a, size_t b) { return Compara(chaves[a], chaves[b], ascendente) < 0; });
  std::vector<R> ordenadas;
  ordenadas.reserve(linhas.size());
  // Each number occurs once in ordem, so each row is moved from exactly once; the emptied rows go
  // away with ordenadas after the swap.
  for (size_t i : ordem)
    ordenadas.push_back(std::move(linhas[i]));
  linhas.swap(ordenadas);
}

} // namespace

// Appends to linhas and adds to total without clearing either, so that the recursion can share
// them; the outermost caller must pass both empty. The engine's lists count from 1 to max
// inclusive.
void TwAREA::ListaSubestacoes(AREA *area, std::vector<Subest> &linhas, Subest &total)
{
  for (int i = 1; i <= area->maxsubest(); ++i) {
    SUBEST *s = area->subest(i);
    Subest r;
    r.nome = DoMotor(s->name());
    r.numero = s->id();
    Conta(s, r);
    for (size_t k = 0; k < r.contagens.size(); ++k)
      total.contagens[k] += r.contagens[k];
    linhas.push_back(std::move(r));
  }
  // The same total goes down to the sub-areas, which gives one sum over the whole branch and no
  // subtotal for each area.
  for (int i = 1; i <= area->maxarea(); ++i)
    ListaSubestacoes(area->area(i), linhas, total);
}

void TwAREA::ListaLinhas(AREA *area, std::vector<Lt> &linhas)
{
  for (int i = 1; i <= area->maxlt(); ++i) {
    LT *lt = area->lt(i);
    int mutuas = 0;
    // Only couplings with usuario set are counted, so the column can show fewer than the line's
    // mutuas holds.
    for (MUTUA *m : lt->mutuas)
      if (m->usuario)
        ++mutuas;
    Lt r;
    // The position is the column less one: textos[0] is the name in column 1, textos[7] the
    // couplings in column 8. The model and the sort both rely on this.
    r.textos = {DoMotor(lt->name()), Nome(lt->area01()), Nome(lt->subest01()), NumeroNo(lt->no01()),
                Nome(lt->area02()), Nome(lt->subest02()), NumeroNo(lt->no02()), QString::number(mutuas)};
    linhas.push_back(std::move(r));
  }
  for (int i = 1; i <= area->maxarea(); ++i)
    ListaLinhas(area->area(i), linhas);
}

// Gives callers outside the very comparison that the column sort uses, building both keys for each
// call.
int TwAREA::ComparaTextos(const QString &a, const QString &b, bool ascendente)
{
  return Compara(Chave(a), Chave(b), ascendente);
}

// ---- The two lists' models ------------------------------------------------------------------------

namespace {

const char *const NomesContagens[12] = {"Linhas", "Pontos", "Geradores", "Cargas", "Capacitores/Reatores",
                                        "Shunts Genéricos", "Trafos", "OLTCs", "Séries Genéricos", "Lógicos",
                                        "Medidores", "Relés"};
// Column 0 hidden, 1 name, 2 number, 3 to 14 the counts.
bool Total(const TwAREA::Subest &r)
{
  // Both conditions are needed: a substation may itself be named TOTAL, and its nonzero number
  // then keeps it apart from the sum.
  return r.numero == 0 && (r.nome == "TOTAL" || r.nome == "SUBTOTAL");
}

// Serves the display and the sort alike. For the total row column 2 gives "0" here, which is its
// sort key, while the model shows that cell blank.
QString TextoSubest(const TwAREA::Subest &r, int coluna)
{
  if (coluna == 1)
    return r.nome;
  if (coluna == 2)
    return QString::number(r.numero);
  if (coluna >= 3 && coluna <= 14)
    return QString::number(r.contagens[size_t(coluna - 3)]);
  return {};
}

} // namespace

// Table model over the panel's substation rows, which it neither copies nor owns. It finds out
// about a change only through Recarrega.
class TwAREA::ModeloSubs : public QAbstractTableModel
{
public:
  // The count columns show the panel's pictures 0 to 11 in column order.
  ModeloSubs(const std::vector<Subest> &linhas, QObject *pai)
      : QAbstractTableModel(pai), linhas_(linhas), figuras_(ListaFiguras("areapainel"))
  {
  }
  // A valid parent means a cell, and cells of a flat table have no children, hence 0.
  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(linhas_.size()); }
  int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 15; }
  QVariant data(const QModelIndex &i, int papel) const override
  {
    // The panel empties or shortens the vector before it resets the model, so a view may still
    // hold a row that is gone.
    if (!i.isValid() || size_t(i.row()) >= linhas_.size())
      return {};
    if (papel == Qt::TextAlignmentRole)
      return int((i.column() == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (papel != Qt::DisplayRole)
      return {};
    const Subest &r = linhas_[size_t(i.row())];
    return i.column() == 2 && Total(r) ? QString() : TextoSubest(r, i.column());
  }
  QVariant headerData(int s, Qt::Orientation o, int papel) const override
  {
    if (o != Qt::Horizontal)
      return {};
    // Outside a search the count columns give no caption but a picture, with the name as tooltip.
    // While nomesBusca_ is set the name takes the picture's place.
    if (papel == Qt::DisplayRole)
      return s == 1 ? QStringLiteral("Nome") : s == 2 ? QStringLiteral("Num.")
             : s >= 3 && s <= 14 && nomesBusca_ ? QString::fromUtf8(NomesContagens[s - 3])
                                              : QString();
    if (papel == Qt::DecorationRole && s >= 3 && s <= 14 && !nomesBusca_)
      return figuras_[s - 3];
    if (papel == Qt::ToolTipRole && s >= 3 && s <= 14)
      return QString::fromUtf8(NomesContagens[s - 3]);
    return {};
  }
  void Recarrega()
  {
    // The vector has already changed by now; the reset makes the views read everything anew and
    // drops their current row and selection.
    beginResetModel();
    endResetModel();
  }
  // The count columns' captions are their search names while the find dialog is made.
  void NomesBusca(bool sim)
  {
    nomesBusca_ = sim;
    // Without this signal the header would go on showing the captions it had.
    emit headerDataChanged(Qt::Horizontal, 3, 14);
  }

private:
  const std::vector<Subest> &linhas_;
  QList<QIcon> figuras_;
  bool nomesBusca_ = false;
};

class TwAREA::ModeloLinhas : public QAbstractTableModel
{
public:
  ModeloLinhas(const std::vector<Lt> &linhas, QObject *pai) : QAbstractTableModel(pai), linhas_(linhas) {}
  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(linhas_.size()); }
  int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 9; }
  QVariant data(const QModelIndex &i, int papel) const override
  {
    // Column 0 is the hidden one and has no text; without this test it would be read at
    // textos[-1].
    if (!i.isValid() || size_t(i.row()) >= linhas_.size() || i.column() < 1)
      return {};
    if (papel == Qt::TextAlignmentRole) {
      // Points and couplings are numbers and stand to the right; names stand to the left.
      const bool direita = i.column() == 4 || i.column() == 7 || i.column() == 8;
      return int((direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return papel == Qt::DisplayRole ? linhas_[size_t(i.row())].textos[size_t(i.column() - 1)] : QVariant();
  }
  QVariant headerData(int s, Qt::Orientation o, int papel) const override
  {
    static const char *const nomes[9] = {"",       "Nome",         "Area 1",  "Subestação 1", "Ponto 1",
                                         "Area 2", "Subestação 2", "Ponto 2", "Mútuas"};
    if (o == Qt::Horizontal && papel == Qt::DisplayRole && s >= 0 && s < 9)
      return QString::fromUtf8(nomes[s]);
    return {};
  }
  void Recarrega()
  {
    beginResetModel();
    endResetModel();
  }

private:
  const std::vector<Lt> &linhas_;
};

// ---- The panel ----------------------------------------------------------------------------------

namespace {

QTableView *Lista(QWidget *pai, const char *nome, QAbstractItemModel *modelo)
{
  auto *v = Cria<QTableView>(pai, nome);
  v->setModel(modelo);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setShowGrid(true);
  v->setWordWrap(false);
  v->verticalHeader()->hide();
  v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
  v->horizontalHeader()->setSectionsClickable(true);
  v->horizontalHeader()->setHighlightSections(false);
  v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Has to follow setModel: before that the header has no sections, and hiding one has no effect.
  v->setColumnHidden(0, true);
  // Makes the view emit customContextMenuRequested, to which the constructor ties the popup menus.
  v->setContextMenuPolicy(Qt::CustomContextMenu);
  return v;
}

// The plural text follows the number directly and must bring its own leading space: 3 with "
// Subestações" gives "3 Subestações".
QString Plural(size_t n, const char *nenhum, const char *um, const char *varios)
{
  if (n == 0)
    return QString::fromUtf8(nenhum);
  if (n == 1)
    return QString::fromUtf8(um);
  return QString::number(n) + QString::fromUtf8(varios);
}

} // namespace

TwAREA::TwAREA(QTreeWidget *arvoreRede, QWidget *pai)
    : PainelRede("wAREA", QStringLiteral("Topologia/Área"), pai), arvore_(arvoreRede)
{

  // Made before the lists, since Lista hands each view its model. The vectors are still empty, so
  // the tables start without rows.
  modeloSubs_ = new ModeloSubs(subs_, this);
  modeloLinhas_ = new ModeloLinhas(lts_, this);
  PageArea = Cria<QTabWidget>(PanelMain, "PageArea");
  TabSubs = Cria<QWidget>(PageArea, "TabSubs");
  ListViewSubs = Lista(TabSubs, "ListViewSubs", modeloSubs_);
  ListViewSubs->setColumnWidth(1, 140);
  ListViewSubs->setColumnWidth(2, 50);
  for (int c = 3; c <= 14; ++c)
    ListViewSubs->setColumnWidth(c, 34);
  StatusBarSubs = Cria<QStatusBar>(TabSubs, "StatusBarSubs");
  StatusBarSubs->setSizeGripEnabled(false);
  auto *ls = new QVBoxLayout(TabSubs);
  ls->setContentsMargins(0, 0, 0, 0);
  ls->setSpacing(0);
  ls->addWidget(ListViewSubs, 1);
  ls->addWidget(StatusBarSubs);
  TabLinhas = Cria<QWidget>(PageArea, "TabLinhas");
  ListViewLinhas = Lista(TabLinhas, "ListViewLinhas", modeloLinhas_);
  for (int c : {1, 3, 6})
    ListViewLinhas->setColumnWidth(c, 100);
  for (int c : {2, 5})
    ListViewLinhas->setColumnWidth(c, 70);
  for (int c : {4, 7, 8})
    ListViewLinhas->setColumnWidth(c, 50);
  StatusBarLinhas = Cria<QStatusBar>(TabLinhas, "StatusBarLinhas");
  StatusBarLinhas->setSizeGripEnabled(false);
  auto *ll = new QVBoxLayout(TabLinhas);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(0);
  ll->addWidget(ListViewLinhas, 1);
  ll->addWidget(StatusBarLinhas);
  PageArea->addTab(TabSubs, QStringLiteral("Subestações"));
  PageArea->addTab(TabLinhas, QStringLiteral("Linhas de Transmissão"));

  pmnuSubs = Cria<QMenu>(this, "pmnuSubs");
  LocalizarSubs = Cria<QAction>(pmnuSubs, "LocalizarSubs", QStringLiteral("Localizar"));
  sad1 = Cria<QAction>(pmnuSubs, "sad1", QStringLiteral("Help"));
  pmnuSubs->addAction(LocalizarSubs);
  pmnuSubs->addAction(sad1);
  pmnuLinhas = Cria<QMenu>(this, "pmnuLinhas");
  LocalizarLinha = Cria<QAction>(pmnuLinhas, "LocalizarLinha", QStringLiteral("Localizar"));
  pmnuLinhas->addAction(LocalizarLinha);

  MontaPainel(PageArea);

  // textEdited fires for the user's typing but not for setText, so showing another area in
  // MostraArea neither renames it nor clears CasoGravado.
  connect(EditNomeID, &QLineEdit::textEdited, this, [this] { EditNomeIDKeyUp(); });
  connect(ListViewSubs->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { ListViewSubsColumnClick(c); });
  connect(ListViewLinhas->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { ListViewLinhasColumnClick(c); });
  // The position arrives in the coordinates of the viewport, not of the view; mapping it from the
  // view would be off by the header's height.
  connect(ListViewSubs, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { pmnuSubs->popup(ListViewSubs->viewport()->mapToGlobal(p)); });
  connect(ListViewLinhas, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { pmnuLinhas->popup(ListViewLinhas->viewport()->mapToGlobal(p)); });
  connect(LocalizarSubs, &QAction::triggered, this, [this] { LocalizarSubsClick(); });
  connect(LocalizarLinha, &QAction::triggered, this, [this] { LocalizarLinhaClick(); });
  connect(sad1, &QAction::triggered, this, [] { Ajuda(5); });
}

TwAREA::~TwAREA() = default;

// The hooks keep this panel's address, so it must live as long as they can be called.
void TwAREA::Instala()
{
  Paineis.MostraArea = [this](AREA *area) -> QWidget * {
    // Set before the call, because MostraArea takes its area from here.
    AreaExibida = area;
    MostraArea();
    return this;
  };
  Paineis.LimpaListasArea = [this] { LimpaListas(); };
  // The substation panel answers for substations.
  Paineis.MostraInicio = [this, outro = Paineis.MostraInicio](CONTAINER *c) {
    // Anything but the area shown goes to the hook that was in place before. That one is captured
    // at this moment, so a panel that sets MostraInicio must do it before Instala runs, or it
    // would replace this handler.
    if (c && c == AreaExibida) {
      PageArea->setCurrentWidget(TabSubs);
      // Column 1, because column 0 is hidden. Row 0 is the first in the current order, and in an
      // area without substations it is the total row.
      ListViewSubs->setCurrentIndex(ListViewSubs->model()->index(0, 1));
    } else if (outro) {
      outro(c);
    }
  };
}

void TwAREA::MostraArea()
{
  if (!AreaExibida)
    return;
  AREA *a = AreaExibida;
  EditNoID->setText(QString::number(static_cast<unsigned>(a->id())));
  EditNomeID->setText(DoMotor(a->name()));

  subs_.clear();
  Subest total;
  // The sum is the whole network's only when the root area is shown; for any other area it covers
  // a part.
  total.nome = SistemaAtual && a == SistemaAtual->area() ? QStringLiteral("TOTAL") : QStringLiteral("SUBTOTAL");
  ListaSubestacoes(a, subs_, total);
  // Added after the walk, when the sums are complete, and thus the last row.
  subs_.push_back(total);
  modeloSubs_->Recarrega();
  // Less one for the total row: 4 rows are reported as "3 Subestações", and the total row alone as
  // none.
  StatusBarSubs->showMessage(Plural(subs_.size() - 1, "Nenhuma Subestação", "1 Subestação", " Subestações"));

  lts_.clear();
  ListaLinhas(a, lts_);
  modeloLinhas_->Recarrega();
  StatusBarLinhas->showMessage(
      Plural(lts_.size(), "Nenhuma Linha de Transmissão", "1 Linha de Transmissão", " Linhas de Transmissão"));
}

void TwAREA::LimpaListas()
{
  // The total row goes as well, so both tables stand without rows until the next MostraArea.
  subs_.clear();
  lts_.clear();
  modeloSubs_->Recarrega();
  modeloLinhas_->Recarrega();
}

void TwAREA::ListViewSubsColumnClick(int coluna)
{
  // A new column starts ascending, a second click on the same one turns the order round.
  // colunaSubs_ starts at -1, so the first click always ascends; it is updated last, since this
  // line needs the previous column.
  ascendenteSubs_ = coluna != colunaSubs_ ? true : !ascendenteSubs_;
  const bool figura = coluna >= 3 && coluna <= 14;
  // The last argument is the column for the headers that show a picture, 3 to 14, and -1 for the
  // name and the number.
  MarcaOrdemCabecalho(ListViewSubs->horizontalHeader(), coluna, ascendenteSubs_, figura ? coluna : -1);
  Ordena(subs_, ascendenteSubs_, [coluna](const Subest &r) { return TextoSubest(r, coluna); });
  modeloSubs_->Recarrega();
  colunaSubs_ = coluna;
}

void TwAREA::ListViewLinhasColumnClick(int coluna)
{
  ascendenteLinhas_ = coluna != colunaLinhas_ ? true : !ascendenteLinhas_;
  MarcaOrdemCabecalho(ListViewLinhas->horizontalHeader(), coluna, ascendenteLinhas_, -1);
  Ordena(lts_, ascendenteLinhas_, [coluna](const Lt &r) {
    // The range test keeps the index within the eight texts; any other column gives equal keys and
    // leaves the order alone.
    return coluna >= 1 && coluna <= 8 ? r.textos[size_t(coluna - 1)] : QString();
  });
  modeloLinhas_->Recarrega();
  colunaLinhas_ = coluna;
}

void TwAREA::LocalizarSubsClick()
{
  // The captions are switched on just while the dialog is constructed and off again before exec,
  // so the pictures are back in the header while the search is open.
  modeloSubs_->NomesBusca(true);
  TwPROCURALISTVIEW dlg(PanelMain->window(), ListViewSubs, 0);
  modeloSubs_->NomesBusca(false);
  dlg.exec();
}

void TwAREA::LocalizarLinhaClick()
{
  TwPROCURALISTVIEW dlg(PanelMain->window(), ListViewLinhas, 0);
  dlg.exec();
}

// Runs at every keystroke and carries the name to the tree node, the area and its picture, so that
// the three stay alike while typing.
void TwAREA::EditNomeIDKeyUp()
{
  AREA *a = AreaExibida;
  if (!a)
    return;
  const QString nome = EditNomeID->text();
  // Both a missing tree and an area without a node in it are accepted; the area is renamed all the
  // same.
  if (QTreeWidgetItem *no = arvore_ ? NoArvore(arvore_, a) : nullptr)
    no->setText(0, nome);
  a->setname(ParaMotor(nome).c_str());
  if (PICT *p = a->pict())
    p->setname(ParaMotor(nome).c_str());
  CasoGravado = false;
}
