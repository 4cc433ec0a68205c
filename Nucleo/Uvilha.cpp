/*
 * Shows the electrical islands of the loaded system: a tree on the left, and on the right the
 * power totals, buses and meters of the selected island. Showing the window rebuilds the topology,
 * fills the tree and selects its first row; that selection runs TreeIlhaChange, which fills the
 * rest. The bus and meter lists hold only pointers in two vectors, and the table models ask the
 * window for each cell's text when the view needs it. A header click reorders the vector and
 * resets the model, so vector and row count must be changed together.
 */
#include "Nucleo/Uvilha.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

// Static, so the last sorted column and its direction outlive the window and are shared by its
// instances. No column has the number -1, so the first click on a header sorts ascending.
int TwVILHA::ColunaBarras = -1;
bool TwVILHA::DescendenteBarras = false;
int TwVILHA::ColunaMedidores = -1;
bool TwVILHA::DescendenteMedidores = false;

namespace {

constexpr int AJUDA = 78;
constexpr int LARGURA_PAINEL = 170;
constexpr int PADRAO = -1; // the view's default column width

// One list column: its title in UTF-8, its width in pixels or PADRAO, and whether title and cells
// align right.
struct Coluna
{
  const char *titulo;
  int largura;
  bool direita;
};

// A column's position here is the number that ColunaInteira, InteiroBarra, TextoBarra and
// ChaveBarra test, so inserting or moving a column means renumbering those too.
const Coluna COLUNAS_BARRAS[] = {
    {"Número", PADRAO, false}, {"Nome", 110, false},    {"Subestação", 110, false},
    {"Pontos", 45, true},      {"Geradores", 63, true}, {"Cargas", 46, true},
    {"Capac./Reat.", 78, true}, {"Trafos", 46, true},   {"Linhas", 46, true},
    {"Empresa", 120, false},
};

// CelulaMedidor and ChaveMedidor depend on these positions in the same way.
const Coluna COLUNAS_MEDIDORES[] = {
    {"Tipo", 60, false},    {"Nome", 120, false},          {"Erro", 60, true},
    {"Registr.", PADRAO, false}, {"Nó/Equipamento", 110, false},
};

using Chave = TwVILHA::Chave;

bool Igual(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// Bus columns shown as unsigned integers: the number, then the counts of 3 to 8.
bool ColunaInteira(int coluna) { return coluna == 0 || (coluna >= 3 && coluna <= 8); }

int InteiroBarra(BARRA *b, int coluna)
{
  switch (coluna) {
  case 0: return b->num(0);
  case 3: return b->maxno();
  case 4: return b->conta("GERADOR");
  case 5: return b->conta("CARGA");
  // Capacitors and reactors share a column: two of one and one of the other show as 3.
  case 6: return b->conta("CAPACTR") + b->conta("REATOR");
  case 7: return b->conta("TRANSF");
  case 8: return b->conta("LT");
  default: return 0;
  }
}

QString TextoBarra(BARRA *b, int coluna)
{
  switch (coluna) {
  case 1: return DoMotor(b->name(0));
  case 2: return b->container() ? DoMotor(b->container()->name()) : QString();
  case 9: {
    // The company is taken from the bus's first section alone; a bus without a section, or a
    // section without an owner, shows a blank.
    BARMTO *secao = b->barmto(1);
    EMPRESA *e = secao ? secao->owner() : nullptr;
    return e ? DoMotor(e->name()) : QString();
  }
  default: return {};
  }
}

QString CelulaBarra(BARRA *b, int coluna)
{
  return ColunaInteira(coluna) ? QString::number(unsigned(InteiroBarra(b, coluna))) : TextoBarra(b, coluna);
}

// Builds what the sort compares. Counts stay numbers, so 9 comes before 10, which as text would be
// the other way round; names use the very text the cell shows.
Chave ChaveBarra(BARRA *b, int coluna)
{
  Chave k;
  if (ColunaInteira(coluna)) {
    k.tipo = Chave::Inteiro;
    k.inteiro = InteiroBarra(b, coluna);
  } else if (coluna == 1 || coluna == 2 || coluna == 9) {
    k.tipo = Chave::Texto;
    k.texto = TextoBarra(b, coluna);
  }
  return k;
}

// The point the meter measures, from the first input block of its model: the node's id for
// voltage and frequency meters, the device's name for the others that measure a device.
QString PontoMedido(DEVICE *d)
{
  MODEL *m = d->model();
  // The model's inputs count from 1, and the first is read only after checking that there is one.
  BLCINP *entrada = m && m->entradas.n() > 0 ? m->entradas[1] : nullptr;
  if (!entrada)
    return {};
  const char *tipo = d->type();
  if (Igual(tipo, "VOLT") || Igual(tipo, "FREQ")) {
    // The cast also guards against a first input of another kind, which gives a blank cell.
    auto *e = dynamic_cast<INPNO *>(entrada);
    return e && e->no() ? QString::number(unsigned(e->no()->id())) : QString();
  }
  // Meter types outside this list and the two above get a blank point.
  for (const char *t : {"MVA", "MW", "MVAR", "AMPR", "STAT", "EXPORT"})
    if (Igual(tipo, t)) {
      auto *e = dynamic_cast<INPDEVC *>(entrada);
      return e && e->device() ? DoMotor(e->device()->name()) : QString();
    }
  return {};
}

// A meter counts as recording when its sample buffer has room reserved, even if no sample is
// stored yet.
bool Registra(const MEDIDOR *m) { return m->amostras.capacidade() > 0; }

QString CelulaMedidor(DEVICE *d, int coluna)
{
  // Null when the device is not a MEDIDOR; the error and recording columns are then blank, while
  // type, name and point are still shown.
  auto *m = dynamic_cast<MEDIDOR *>(d);
  switch (coluna) {
  case 0: return DoMotor(d->type());
  case 1: return DoMotor(d->name());
  // The error is held as a fraction: 0.005 is shown as 0.5 percent.
  case 2: return m ? FormatFloat("0.0%", m->cls() * 100.0) : QString();
  case 3: return m ? QString(Registra(m) ? "Sim" : "Não") : QString();
  case 4: return PontoMedido(d);
  default: return {};
  }
}

Chave ChaveMedidor(DEVICE *d, int coluna)
{
  auto *m = dynamic_cast<MEDIDOR *>(d);
  Chave k;
  if (coluna == 0 || coluna == 1 || coluna == 4) {
    k.tipo = Chave::Texto;
    k.texto = CelulaMedidor(d, coluna);
  } else if (coluna == 2) {
    k.tipo = Chave::Real;
    // The raw fraction is compared, not the cell's text, which would put 10.0% before 2.0%. A
    // device that is not a MEDIDOR sorts as zero although its cell is blank.
    k.real = m ? m->cls() : 0.0;
  } else if (coluna == 3) {
    k.tipo = Chave::Inteiro;
    k.inteiro = m && Registra(m) ? 1 : 0;
  }
  return k;
}

// A not-a-number error (from a file) goes before every number, so the order stays total.
int ComparaReais(double a, double b)
{
  // Plain comparisons would make NaN equal to every number while the numbers differ among
  // themselves, an order std::stable_sort does not allow. Here NaN against 0.5 gives -1, 0.5
  // against NaN gives 1, and two NaNs give 0.
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) == std::isnan(b) ? 0 : std::isnan(a) ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

int ComparaChaves(const Chave &a, const Chave &b)
{
  // Only the first key's type is looked at, so both keys must come from the same column, as they
  // do in Ordena.
  switch (a.tipo) {
  case Chave::Inteiro: return a.inteiro < b.inteiro ? -1 : a.inteiro > b.inteiro ? 1 : 0;
  case Chave::Real: return ComparaReais(a.real, b.real);
  case Chave::Texto: return a.texto.compare(b.texto, Qt::CaseInsensitive);
  default: return 0;
  }
}

// Sorts the list by the column, each row's key computed once.
template <class T>
void Ordena(std::vector<T *> &lista, int coluna, Chave (*chave)(T *, int),
            int (*compara)(const Chave &, const Chave &))
{
  // Keys are paired with their pointers because building one may walk the model or convert text,
  // too much to repeat in each comparison.
  std::vector<std::pair<Chave, T *>> linhas;
  linhas.reserve(lista.size());
  for (T *x : lista)
    linhas.emplace_back(chave(x, coluna), x);
  // Stability lets sorts build on each other: clicking the name and then the company leaves the
  // buses of one company in name order.
  std::stable_sort(linhas.begin(), linhas.end(),
                   [compara](const auto &a, const auto &b) { return compara(a.first, b.first) < 0; });
  for (size_t i = 0; i < linhas.size(); ++i)
    lista[i] = linhas[i].second;
}

QTableView *NovaLista(QWidget *pai, const char *nome)
{
  auto *v = Cria<QTableView>(pai, nome);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setShowGrid(false);
  v->setWordWrap(false);
  v->verticalHeader()->hide();
  v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The fixed height follows the font, so rows need not be measured one by one.
  v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
  v->horizontalHeader()->setHighlightSections(false);
  v->horizontalHeader()->setSectionsClickable(true);
  v->horizontalHeader()->setStretchLastSection(false);
  return v;
}

void AplicaLarguras(QTableView *v, const Coluna *colunas, int n)
{
  for (int c = 0; c < n; ++c)
    if (colunas[c].largura != PADRAO)
      v->setColumnWidth(c, colunas[c].largura);
}

// Only draws the arrow. The view's own sorting is not used; the order comes from Ordena.
void MostraOrdem(QTableView *v, int coluna, bool descendente)
{
  v->horizontalHeader()->setSortIndicatorShown(true);
  v->horizontalHeader()->setSortIndicator(coluna, descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace

// The island tree's nodes.
class TwVILHA::ModeloIlhas : public QAbstractListModel
{
public:
  struct No
  {
    // Not owned; it points into SistemaAtual and is good only until the topology is rebuilt.
    ILHA *ilha;
    // The island's position in the system's list, kept because the row differs from it when active
    // islands are listed first.
    int numero;
    int imagem; // 0 inactive, 1 active
  };

  explicit ModeloIlhas(QObject *pai) : QAbstractListModel(pai), icones_(ListaFiguras("ilhas")) {}

  void Define(std::vector<No> nos)
  {
    // The reset drops the view's current row without a currentChanged signal, so callers that want
    // the right side refilled must select a row afterwards.
    beginResetModel();
    nos_ = std::move(nos);
    endResetModel();
  }

  int rowCount(const QModelIndex &pai = {}) const override
  {
    return pai.isValid() ? 0 : static_cast<int>(nos_.size());
  }

  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid() || i.row() >= rowCount())
      return {};
    const No &no = nos_[i.row()];
    switch (papel) {
    case Qt::DisplayRole: return QString("Ilha Elétrica # %1").arg(no.numero);
    // QList::value gives an empty icon, not a failure, if the picture list is shorter than
    // expected.
    case Qt::DecorationRole: return icones_.value(no.imagem);
    case Qt::UserRole: return VarianteObjeto(no.ilha);
    case PapelImagem: return no.imagem;
    default: return {};
    }
  }

private:
  std::vector<No> nos_;
  QList<QIcon> icones_;
};

// Rows produced on demand by the window's cell function.
class TwVILHA::ModeloLinhas : public QAbstractTableModel
{
public:
  using Celula = std::function<QString(int linha, int coluna)>;

  // The column table is kept by pointer and must outlive the model; the constant tables above do.
  ModeloLinhas(QObject *pai, const Coluna *colunas, int n, Celula celula)
      : QAbstractTableModel(pai), colunas_(colunas), n_(n), celula_(std::move(celula))
  {
  }

  // Call it after each change of the rows behind the cell function, even when their number is the
  // same: the reset is what makes the view ask for the texts again.
  void Recarrega(int linhas)
  {
    beginResetModel();
    linhas_ = linhas;
    endResetModel();
  }

  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : linhas_; }
  int columnCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : n_; }

  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid() || i.row() >= linhas_ || i.column() >= n_)
      return {};
    if (papel == Qt::DisplayRole)
      return celula_(i.row(), i.column());
    if (papel == Qt::TextAlignmentRole)
      return Alinhamento(i.column());
    return {};
  }

  QVariant headerData(int secao, Qt::Orientation o, int papel) const override
  {
    if (o != Qt::Horizontal || secao < 0 || secao >= n_)
      return {};
    if (papel == Qt::DisplayRole)
      return QString::fromUtf8(colunas_[secao].titulo);
    if (papel == Qt::TextAlignmentRole)
      return Alinhamento(secao);
    return {};
  }

private:
  QVariant Alinhamento(int coluna) const
  {
    return QVariant::fromValue(
        Qt::Alignment((colunas_[coluna].direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }

  const Coluna *colunas_;
  int n_;
  Celula celula_;
  int linhas_ = 0;
};

TwVILHA::TwVILHA(QWidget *dono)
    : DialogoBase(dono, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                            Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
  setObjectName("wVILHA");
  setWindowTitle("Relatório de Ilha");
  setMinimumSize(736, 568);
  resize(736, 568);

  // Left: the island tree under its title bar.
  auto *painel = Cria<QWidget>(this, "PanelIlhas");
  painel->setFixedWidth(LARGURA_PAINEL);
  auto *titulo = Cria<QLabel>(painel, "LabelIlhas", "Ilhas Elétricas");
  QFont negrito = titulo->font();
  negrito.setBold(true);
  titulo->setFont(negrito);
  QPalette cores = titulo->palette();
  cores.setColor(QPalette::Window, Qt::blue);
  cores.setColor(QPalette::WindowText, Qt::white);
  titulo->setPalette(cores);
  titulo->setAutoFillBackground(true);
  titulo->setMargin(3);
  TreeIlha = Cria<QTreeView>(painel, "TreeIlha");
  TreeIlha->setHeaderHidden(true);
  TreeIlha->setRootIsDecorated(false);
  TreeIlha->setUniformRowHeights(true);
  TreeIlha->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeIlha->setSelectionMode(QAbstractItemView::SingleSelection);
  ilhas_ = new ModeloIlhas(this);
  // This must precede the selection connection below, because setModel gives the view a new
  // selection model.
  TreeIlha->setModel(ilhas_);
  chkIlhaInativas = Cria<QCheckBox>(painel, "chkIlhaInativas", "  Mostrar Ilhas Inativas");
  chkIlhaInativas->setChecked(true);
  auto *esquerda = new QVBoxLayout(painel);
  esquerda->setContentsMargins(0, 0, 0, 0);
  esquerda->setSpacing(2);
  esquerda->addWidget(titulo);
  esquerda->addWidget(TreeIlha, 1);
  esquerda->addWidget(chkIlhaInativas);

  // Right: the totals, the two lists, help.
  auto *totais = Cria<QGroupBox>(this, "GroupBoxTotais");
  EditGerMW = Cria<QLineEdit>(totais, "EditGerMW");
  EditGerMVAR = Cria<QLineEdit>(totais, "EditGerMVAR");
  EditCarMW = Cria<QLineEdit>(totais, "EditCarMW");
  EditCarMVAR = Cria<QLineEdit>(totais, "EditCarMVAR");
  auto *grade = new QGridLayout(totais);
  const std::pair<QLineEdit *, const char *> campos[] = {
      {EditGerMW, "Geração (MW)........ :"},
      {EditGerMVAR, "Geração (Mvar).......:"},
      {EditCarMW, "Carga (MW) ...........:"},
      {EditCarMVAR, "Carga (Mvar)..........:"},
  };
  for (int i = 0; i < 4; ++i) {
    QLineEdit *e = campos[i].first;
    e->setReadOnly(true);
    // The label's object name comes from the edit's: "EditGerMW" loses its first four letters and
    // becomes "LabelGerMW".
    auto *rotulo = Cria<QLabel>(totais, ("Label" + e->objectName().mid(4)).toUtf8().constData(),
                                QString::fromUtf8(campos[i].second));
    rotulo->setBuddy(e);
    // Generation on the left, load on the right.
    grade->addWidget(rotulo, i % 2, (i / 2) * 2);
    // With i = 2, the load in MW, the label goes to row 0, column 2 and the edit to column 3; i =
    // 1 gives row 1, columns 0 and 1.
    grade->addWidget(e, i % 2, (i / 2) * 2 + 1);
  }
  grade->setColumnStretch(1, 1);
  grade->setColumnStretch(3, 1);

  PageListas = Cria<QTabWidget>(this, "PageListas");
  auto *abaBarras = Cria<QWidget>(PageListas, "TabBarras");
  auto *abaMedidores = Cria<QWidget>(PageListas, "TabMedidores");
  constexpr int nb = std::size(COLUNAS_BARRAS), nm = std::size(COLUNAS_MEDIDORES);
  lsvBarras = NovaLista(abaBarras, "lsvBarras");
  lsvMedidores = NovaLista(abaMedidores, "lsvMedidores");
  // The cell functions read the window's vectors at the moment of painting, so the models hold no
  // copy of the rows.
  modeloBarras_ = new ModeloLinhas(this, COLUNAS_BARRAS, nb,
                                   [this](int l, int c) { return lsvBarrasData(l, c); });
  modeloMedidores_ = new ModeloLinhas(this, COLUNAS_MEDIDORES, nm,
                                      [this](int l, int c) { return lsvMedidoresData(l, c); });
  lsvBarras->setModel(modeloBarras_);
  lsvMedidores->setModel(modeloMedidores_);
  // Widths can be set only once the model is in place, since the header has no sections before
  // that.
  AplicaLarguras(lsvBarras, COLUNAS_BARRAS, nb);
  AplicaLarguras(lsvMedidores, COLUNAS_MEDIDORES, nm);
  (new QVBoxLayout(abaBarras))->addWidget(lsvBarras);
  (new QVBoxLayout(abaMedidores))->addWidget(lsvMedidores);
  PageListas->addTab(abaBarras, "          Barras          ");
  PageListas->addTab(abaMedidores, "          Medidores          ");

  btnAjuda = Cria<QPushButton>(this, "btnAjuda", "&Ajuda");
  btnAjuda->setAutoDefault(false);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnAjuda);

  auto *direita = new QVBoxLayout;
  direita->addWidget(totais);
  direita->addWidget(PageListas, 1);
  direita->addLayout(botoes);
  auto *l = new QHBoxLayout(this);
  l->addWidget(painel);
  l->addLayout(direita, 1);

  connect(TreeIlha->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &atual) {
            // Takes back the pointer that ModeloIlhas::data gives under Qt::UserRole. An invalid
            // index yields null, so losing the current row leaves the right side as it is.
            if (auto *ilha = static_cast<ILHA *>(atual.data(Qt::UserRole).value<void *>()))
              TreeIlhaChange(ilha);
          });
  connect(chkIlhaInativas, &QCheckBox::toggled, this, &TwVILHA::chkIlhaInativasClick);
  connect(lsvBarras->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &TwVILHA::lsvBarrasColumnClick);
  connect(lsvMedidores->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &TwVILHA::lsvMedidoresColumnClick);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(AJUDA); });
}

// Each show, not each activation: switching to another application and back would otherwise
// rebuild the islands and move the selection under the user's eyes.
void TwVILHA::FormShow()
{
  // Lists and tree are emptied before the topology is rebuilt, so that no row still points to an
  // island or bus of the earlier pass if the view repaints, for instance behind the error box.
  LimpaListas();
  ilhas_->Define({});
  if (SistemaAtual) {
    try {
      SistemaAtual->montatopologia(1);
    } catch (const EXCEPTION &e) {
      // The islands stay consistent after a failed pass: they are still listed.
      MsgErro(DoMotor(e.msg()));
    }
  }
  PreencheIlhas();
  // The resets have left no current row, so selecting row 0 counts as a change and fills the right
  // side even if the first island was selected before.
  SelecionaPrimeira();
}

void TwVILHA::PreencheIlhas()
{
  std::vector<ModeloIlhas::No> nos;
  const int n = SistemaAtual ? SistemaAtual->maxilha() : 0;
  // Two passes put active islands first; the loop value is both the filter and the picture index.
  // With island 1 inactive and 2 and 3 active, the rows are # 2, # 3, # 1, or just the first two
  // when the box is unchecked.
  for (int imagem : {1, 0}) {
    if (imagem == 0 && !chkIlhaInativas->isChecked())
      break;
    for (int i = 1; i <= n; ++i) {
      ILHA *ilha = SistemaAtual->ilha(i);
      if (ilha && (ilha->ativa != 0) == (imagem == 1))
        nos.push_back({ilha, i, imagem});
    }
  }
  ilhas_->Define(std::move(nos));
}

void TwVILHA::SelecionaPrimeira()
{
  if (ilhas_->rowCount() > 0)
    TreeIlha->setCurrentIndex(ilhas_->index(0, 0));
}

// Refilling the tree loses the current row, so the selection returns to the first island whichever
// one was chosen.
void TwVILHA::chkIlhaInativasClick()
{
  PreencheIlhas();
  SelecionaPrimeira();
}

void TwVILHA::TreeIlhaChange(ILHA *ilha)
{
  const complex geracao = ilha->geracao(), carga = ilha->carga();
  // The model counts generation as negative, so the sign is turned for display, while the load is
  // shown as it is. With MVAbase at 100, a generation of -0.5 - 0.1j shows 50.00 MW and 10.00
  // Mvar.
  EditGerMW->setText(FormatFloat("0.00", -geracao.real() * MVAbase));
  EditGerMVAR->setText(FormatFloat("0.00", -geracao.imag() * MVAbase));
  EditCarMW->setText(FormatFloat("0.00", carga.real() * MVAbase));
  EditCarMVAR->setText(FormatFloat("0.00", carga.imag() * MVAbase));

  barras_.clear();
  barras_.reserve(ilha->maxbarra());
  for (int i = 1; i <= ilha->maxbarra(); ++i)
    barras_.push_back(ilha->barra(i));
  medidores_.clear();
  for (int i = 1; i <= ilha->maxmedidor(); ++i)
    medidores_.push_back(ilha->medidor(i));
  // The island's own order: no arrow until the next header click.
  lsvBarras->horizontalHeader()->setSortIndicatorShown(false);
  lsvMedidores->horizontalHeader()->setSortIndicatorShown(false);
  // The models are told last, when the vectors already hold the new island.
  modeloBarras_->Recarrega(static_cast<int>(barras_.size()));
  modeloMedidores_->Recarrega(static_cast<int>(medidores_.size()));
}

void TwVILHA::LimpaListas()
{
  barras_.clear();
  medidores_.clear();
  modeloBarras_->Recarrega(0);
  modeloMedidores_->Recarrega(0);
}

QString TwVILHA::lsvBarrasData(int linha, int coluna) const
{
  // The check covers the time between changing the vector and resetting the model, when the view
  // may still know the old number of rows.
  return linha < static_cast<int>(barras_.size()) ? CelulaBarra(barras_[linha], coluna) : QString();
}

QString TwVILHA::lsvMedidoresData(int linha, int coluna) const
{
  return linha < static_cast<int>(medidores_.size()) ? CelulaMedidor(medidores_[linha], coluna) : QString();
}

void TwVILHA::lsvBarrasColumnClick(int coluna)
{
  // The direction must be worked out before the column is stored, or the comparison would always
  // hold. Clicking column 3 twice and then 4 gives ascending, descending, ascending.
  DescendenteBarras = coluna == ColunaBarras && !DescendenteBarras;
  ColunaBarras = coluna;
  // Sorts the window's vector in place, starting from the order now on screen, which decides
  // between equal rows.
  Ordena(barras_, coluna, ChaveBarra, ComparaBarras);
  MostraOrdem(lsvBarras, coluna, DescendenteBarras);
  modeloBarras_->Recarrega(static_cast<int>(barras_.size()));
}

void TwVILHA::lsvMedidoresColumnClick(int coluna)
{
  // The meter list keeps its own column and direction, so sorting it leaves the bus list's state
  // alone.
  DescendenteMedidores = coluna == ColunaMedidores && !DescendenteMedidores;
  ColunaMedidores = coluna;
  Ordena(medidores_, coluna, ChaveMedidor, ComparaMedidores);
  MostraOrdem(lsvMedidores, coluna, DescendenteMedidores);
  modeloMedidores_->Recarrega(static_cast<int>(medidores_.size()));
}

int TwVILHA::ComparaBarras(const Chave &a, const Chave &b)
{
  // Descending swaps the arguments and does not reverse the sorted list, so equal rows keep their
  // previous order in both directions.
  return DescendenteBarras ? ComparaChaves(b, a) : ComparaChaves(a, b);
}

int TwVILHA::ComparaMedidores(const Chave &a, const Chave &b)
{
  return DescendenteMedidores ? ComparaChaves(b, a) : ComparaChaves(a, b);
}
