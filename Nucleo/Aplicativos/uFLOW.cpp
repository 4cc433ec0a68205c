/*
 * Builds the load-flow window, keeps its options and runs the flow. Edits reach member fields
 * through the change and focus handlers, and btnExecClick copies those fields and the check boxes
 * into an OpcoesFluxo for ExecucaoFluxo. Progress comes back through a callback that adds rows to
 * the convergence list, and the final status colours the iteration counter. FormShow must run
 * before the first execution, because it sets the defaults and the texts used to recognise an
 * island. Choosing an island also decides, by searching for a reference bus, whether Execute is
 * enabled.
 */
#include "Nucleo/Aplicativos/uFLOW.h"

#include "Nucleo/Aplicativos/Uapp_flow.h"
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Controles.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/DelegadoGrade.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uicons.h"
#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "see/nvsee.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

QLineEdit *Campo(QWidget *pai, const char *nome)
{
  auto *e = Cria<QLineEdit>(pai, nome);
  e->setMaxLength(32);
  // Thirteen characters.
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(13, '0')) + 10);
  return e;
}

// Read-only look: the button face behind the text.
void FundoBotao(QLineEdit *e, bool botao)
{
  QPalette p = e->palette();
  p.setColor(QPalette::Base, botao ? QApplication::palette().color(QPalette::Button)
                                   : QApplication::palette().color(QPalette::Base));
  e->setPalette(p);
}

// Reference generators of an island.
bool ModeloReferencia(const char *nome)
{
  // The match is exact and case-sensitive, and a null name counts as no match.
  return nome && (std::strcmp(nome, "GERADOR#Mdl:V0") == 0 || std::strcmp(nome, "GERADOR3ph#Mdl:V0+") == 0);
}

} // namespace

// ---- Lists ------------------------------------------------------------------------------------

TwFLOW::ModeloLista::ModeloLista(QObject *pai, std::vector<Coluna> colunas)
    : QAbstractTableModel(pai), colunas_(std::move(colunas))
{
}

// Rows have no children, so a valid parent yields zero and the list stays flat.
int TwFLOW::ModeloLista::rowCount(const QModelIndex &pai) const
{
  return pai.isValid() ? 0 : Linhas();
}

int TwFLOW::ModeloLista::columnCount(const QModelIndex &pai) const
{
  return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

// A row may hold fewer texts than there are columns: value() gives an empty string past the end.
// AdicionaLinha depends on this when it sends three texts for five columns.
QVariant TwFLOW::ModeloLista::data(const QModelIndex &i, int papel) const
{
  if (!i.isValid())
    return {};
  if (papel == Qt::DisplayRole)
    return linhas_[static_cast<size_t>(i.row())].value(i.column());
  if (papel == Qt::TextAlignmentRole && colunas_[static_cast<size_t>(i.column())].direita)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

// Headers follow the alignment of their column, so a right-aligned number sits under a
// right-aligned title.
QVariant TwFLOW::ModeloLista::headerData(int secao, Qt::Orientation o, int papel) const
{
  if (o != Qt::Horizontal || secao < 0 || secao >= columnCount())
    return {};
  const Coluna &c = colunas_[static_cast<size_t>(secao)];
  if (papel == Qt::DisplayRole)
    return c.titulo;
  if (papel == Qt::TextAlignmentRole && c.direita)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

// The view must be told the position before the row exists. With three rows present, the new one
// is announced as 3 to 3.
void TwFLOW::ModeloLista::Acrescenta(const QStringList &textos)
{
  const int n = Linhas();
  beginInsertRows({}, n, n);
  linhas_.push_back(textos);
  endInsertRows();
}

void TwFLOW::ModeloLista::Limpa()
{
  beginResetModel();
  linhas_.clear();
  endResetModel();
}

// The model must already have its columns, since their widths are applied here and later changes
// would not be picked up.
QTreeView *TwFLOW::CriaLista(QWidget *pai, const char *nome, ModeloLista *modelo)
{
  auto *l = Cria<QTreeView>(pai, nome);
  l->setModel(modelo);
  l->setRootIsDecorated(false);
  l->setUniformRowHeights(true);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setAllColumnsShowFocus(true);
  // A view does not take ownership of its delegate, so the list is made its parent.
  l->setItemDelegate(new DelegadoGrade(l));
  QHeaderView *h = l->header();
  h->setSectionsClickable(false);
  h->setSectionsMovable(false);
  h->setStretchLastSection(false);
  for (int c = 0; c < modelo->columnCount(); ++c)
    l->setColumnWidth(c, modelo->Colunas()[static_cast<size_t>(c)].largura);
  return l;
}

// repaint() draws at once instead of waiting for the event loop, so rows appear while btnExecClick
// is still busy.
void TwFLOW::AcrescentaVisivel(QTreeView *lista, ModeloLista *modelo, const QStringList &textos)
{
  modelo->Acrescenta(textos);
  lista->scrollToBottom();
  lista->viewport()->repaint();
}

// ---- The window -------------------------------------------------------------------------------

TwFLOW::TwFLOW(QWidget *dono)
    : DialogoBase(dono, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  setObjectName("wFLOW");
  setWindowTitle(QStringLiteral("Fluxo de Potência"));

  // Title band: the gradient behind the icon and the title.
  PanelTitulo = Cria<QFrame>(this, "PanelTitulo");
  PanelTitulo->setFixedHeight(48);
  // Created before the icon and the title so that it lies beneath them; all three share one grid
  // cell.
  imgFundo = Cria<QLabel>(PanelTitulo, "imgFundo");
  imgFundo->setPixmap(Figura("titulo/fundo"));
  imgFundo->setScaledContents(true);
  // The picture's own size is ignored, so it stretches with the band and never dictates the
  // window's width.
  imgFundo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  icone = Cria<QLabel>(PanelTitulo, "icone");
  icone->setPixmap(Figura("titulo/fluxo", QSize(32, 32)));
  LabelTitulo = Cria<QLabel>(PanelTitulo, "LabelTitulo", QStringLiteral("Fluxo de Potência"));
  QFont fonteTitulo = LabelTitulo->font();
  fonteTitulo.setBold(true);
  fonteTitulo.setPointSizeF(fonteTitulo.pointSizeF() * 1.4);
  LabelTitulo->setFont(fonteTitulo);
  QPalette branco = LabelTitulo->palette();
  branco.setColor(QPalette::WindowText, Qt::white);
  LabelTitulo->setPalette(branco);
  auto *faixa = new QHBoxLayout;
  faixa->setContentsMargins(10, 0, 10, 0);
  faixa->setSpacing(8);
  faixa->addWidget(icone);
  faixa->addWidget(LabelTitulo);
  faixa->addStretch(1);
  auto *titulo = new QGridLayout(PanelTitulo);
  titulo->setContentsMargins(0, 0, 0, 0);
  titulo->addWidget(imgFundo, 0, 0);
  titulo->addLayout(faixa, 0, 0);

  // Options: fields on the left, switches on the right.
  auto rotulo = [this](const char *nome, const char *texto) {
    return Cria<QLabel>(this, nome, QString::fromUtf8(texto));
  };
  lblMetodo = rotulo("lblMetodo", "Método .....................:");
  ComboMetodo = Cria<QComboBox>(this, "ComboMetodo");
  ComboMetodo->addItems({QStringLiteral("Generalizado"), QStringLiteral("Newton-Raphson Polares"),
                         QStringLiteral("Newton-Raphson Rectangulares")});
  // Being disabled, the combo stays on "Generalizado", the one method btnExecClick goes on to run.
  ComboMetodo->setEnabled(false);
  lblTENS = rotulo("lblTENS", "Tensões Iniciais ............:");
  edtTENS = Cria<QComboBox>(this, "edtTENS");
  edtTENS->addItems({QStringLiteral("Caso Base"), QStringLiteral("Perfil Plano"), QStringLiteral("Linearizado"),
                     QStringLiteral("Automático")});
  lblIlhas = rotulo("lblIlhas", "Ilhas Elétricas .............:");
  ComboIlhas = Cria<QComboBox>(this, "ComboIlhas");
  lblITERS = rotulo("lblITERS", "No. Máximo de Iterações .:");
  edtITERS = Campo(this, "edtITERS");
  lblTOLER = rotulo("lblTOLER", "Tolerância Máxima (MVA)..:");
  edtTOLER = Campo(this, "edtTOLER");
  lblBREF = rotulo("lblBREF", "Barra de Referência ......: ");
  edtBREF = Campo(this, "edtBREF");
  // Output only: ComboIlhasChange writes the reference bus here.
  edtBREF->setReadOnly(true);
  edtBREF->setEnabled(false);
  FundoBotao(edtBREF, true);
  // The widest of the three combos sets the width of all, so the column lines up.
  const int largura = std::max({ComboMetodo->sizeHint().width(), edtTENS->sizeHint().width(),
                                 ComboIlhas->sizeHint().width()});
  for (QComboBox *c : {ComboMetodo, edtTENS, ComboIlhas})
    c->setFixedWidth(largura);

  auto caixa = [this](const char *nome, const char *texto, bool marcada) {
    auto *c = Cria<QCheckBox>(this, nome, QString::fromUtf8(texto));
    c->setChecked(marcada);
    return c;
  };
  chkCStep = caixa("chkCStep", "  Controle Passo", false);
  edtCStep = Cria<QLineEdit>(this, "edtCStep");
  UpDownCStep = new Setas(this);
  UpDownCStep->setObjectName("UpDownCStep");
  chkVZcte = caixa("chkVZcte", "  Carga Zcte se V <=", false);
  edtVZcte = Cria<QLineEdit>(this, "edtVZcte");
  UpDownVZcte = new Setas(this);
  UpDownVZcte->setObjectName("UpDownVZcte");
  for (QLineEdit *e : {edtCStep, edtVZcte}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.000")) + 10);
  }
  for (QWidget *w : std::initializer_list<QWidget *>{chkCStep, edtCStep, UpDownCStep})
    w->setEnabled(false);
  FundoBotao(edtCStep, true);
  chkLIMT = caixa("chkLIMT", "  Limitadores Desligados", false);
  chkCTAP = caixa("chkCTAP", "  LTCs Bloqueados", true);
  chkCREM = caixa("chkCREM", "  Controles Remotos Bloqueados", true);

  lblIters1 = rotulo("lblIters1", "Iterações");
  lblIters1->setAlignment(Qt::AlignCenter);
  PanelIters = Cria<QFrame>(this, "PanelIters");
  PanelIters->setFrameShape(QFrame::StyledPanel);
  PanelIters->setFrameShadow(QFrame::Sunken);
  lblIters2 = Cria<QLabel>(PanelIters, "lblIters2", QStringLiteral("0"));
  lblIters2->setAlignment(Qt::AlignCenter);
  QFont grande(QStringLiteral("Trebuchet MS"));
  grande.setPixelSize(37);
  lblIters2->setFont(grande);
  auto *iters = new QVBoxLayout(PanelIters);
  iters->setContentsMargins(2, 2, 2, 2);
  iters->addWidget(lblIters2);
  // Room for three digits, so the panel does not change size as the count grows from 9 to 10 or
  // 100.
  PanelIters->setMinimumSize(lblIters2->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16,
                             lblIters2->fontMetrics().height() + 8);
  PintaIters(Qt::white);

  auto *campos = new QGridLayout;
  campos->setHorizontalSpacing(6);
  campos->setVerticalSpacing(4);
  const std::pair<QLabel *, QWidget *> linhas[] = {{lblMetodo, ComboMetodo}, {lblTENS, edtTENS},
                                                   {lblIlhas, ComboIlhas},   {lblITERS, edtITERS},
                                                   {lblTOLER, edtTOLER},     {lblBREF, edtBREF}};
  int r = 0;
  for (const auto &[l, w] : linhas) {
    campos->addWidget(l, r, 0);
    // The row number advances after the field is placed, so a label and its field share a row.
    campos->addWidget(w, r++, 1, Qt::AlignLeft);
  }
  auto *chaves = new QGridLayout;
  chaves->setHorizontalSpacing(0);
  chaves->setVerticalSpacing(4);
  chaves->addWidget(chkCStep, 0, 0);
  chaves->addWidget(edtCStep, 0, 1);
  chaves->addWidget(UpDownCStep, 0, 2);
  chaves->addWidget(chkVZcte, 1, 0);
  chaves->addWidget(edtVZcte, 1, 1);
  chaves->addWidget(UpDownVZcte, 1, 2);
  chaves->addWidget(chkLIMT, 2, 0, 1, 3);
  chaves->addWidget(chkCTAP, 3, 0, 1, 3);
  chaves->addWidget(chkCREM, 4, 0, 1, 3);
  chaves->setRowStretch(5, 1);
  auto *opcoes = new QHBoxLayout;
  opcoes->setSpacing(18);
  opcoes->addLayout(campos);
  opcoes->addLayout(chaves);
  opcoes->addStretch(1);

  // Convergence list beside the iteration counter.
  Converg = new ModeloLista(this, {{QStringLiteral("#"), 22, false},
                                   {QStringLiteral("Erro"), 68, true},
                                   {QStringLiteral("Barra / Dispositivo"), 150, false},
                                   {QStringLiteral("Modelo"), 135, false},
                                   {QStringLiteral("Variável"), 55, false}});
  // The columns above are filled by position, so the order of texts in AdicionaLinha must follow
  // them.
  ListConverg = CriaLista(this, "ListConverg", Converg);
  ListConverg->setMinimumHeight(200);
  auto *contador = new QVBoxLayout;
  contador->setSpacing(2);
  contador->addWidget(lblIters1);
  contador->addWidget(PanelIters);
  contador->addStretch(1);
  auto *convergencia = new QHBoxLayout;
  convergencia->addWidget(ListConverg, 1);
  convergencia->addLayout(contador);

  btnAjuda = Cria<QPushButton>(this, "btnAjuda", Icone("acao/ajuda"), QStringLiteral("&Ajuda"));
  btnExec = Cria<QPushButton>(this, "btnExec", Icone("acao/executar"), QStringLiteral("Executar"));
  btnExec->setToolTip(QStringLiteral("Executa Fluxo de Potência"));
  btnExec->setDefault(true);
  btnRelatorios = Cria<QPushButton>(this, "btnRelatorios", Icone("acao/relatorio"), QStringLiteral("Relatório"));
  btnRelatorios->setToolTip(QStringLiteral("Relatórios..."));
  btnClose = Cria<QPushButton>(this, "btnClose", Icone("acao/fechar"), QStringLiteral("&Fechar"));
  // Enter should keep triggering btnExec, so these buttons never become the default on gaining
  // focus.
  for (QPushButton *b : {btnAjuda, btnRelatorios, btnClose})
    b->setAutoDefault(false);
  botoes_ = new QHBoxLayout;
  botoes_->addWidget(btnAjuda);
  botoes_->addStretch(1);
  botoes_->addWidget(btnExec);
  botoes_->addWidget(btnRelatorios);
  botoes_->addWidget(btnClose);

  corpo_ = new QVBoxLayout;
  corpo_->setContentsMargins(8, 8, 8, 8);
  corpo_->setSpacing(8);
  corpo_->addLayout(opcoes);
  corpo_->addLayout(convergencia, 1);
  auto *tudo = new QVBoxLayout(this);
  tudo->setContentsMargins(0, 0, 0, 0);
  tudo->setSpacing(0);
  tudo->addWidget(PanelTitulo);
  tudo->addLayout(corpo_, 1);
  auto *base = new QVBoxLayout;
  base->setContentsMargins(8, 0, 8, 8);
  base->addLayout(botoes_);
  tudo->addLayout(base);
  // The window follows its layout's size hint and cannot be resized by hand. Panels that a derived
  // constructor adds, as TwSEQFLOW does, enlarge it automatically.
  tudo->setSizeConstraint(QLayout::SetFixedSize);

  // Connected after the combos are filled, so adding their items does not run the handlers before
  // FormShow has set the texts they use.
  connect(ComboIlhas, &QComboBox::currentTextChanged, this, &TwFLOW::ComboIlhasChange);
  connect(ComboMetodo, &QComboBox::currentTextChanged, this, &TwFLOW::ComboIlhasChange);
  connect(edtTENS, &QComboBox::currentTextChanged, this, &TwFLOW::edtTENSChange);
  // The boxes share one handler, which looks at chkVZcte alone. The limiter, LTC and
  // remote-control boxes are read when the flow is run.
  for (QCheckBox *c : {chkCStep, chkVZcte, chkLIMT, chkCTAP, chkCREM})
    connect(c, &QCheckBox::clicked, this, &TwFLOW::chkVZcteClick);
  for (QSpinBox *s : {UpDownCStep, UpDownVZcte})
    connect(s, &QSpinBox::valueChanged, this, &TwFLOW::UpDownVZcteClick);
  // The fields are validated when they lose focus, through eventFilter, not on every key.
  for (QLineEdit *e : {edtTOLER, edtITERS})
    e->installEventFilter(this);
  connect(btnExec, &QPushButton::clicked, this, &TwFLOW::btnExecClick);
  connect(btnRelatorios, &QPushButton::clicked, this, &TwFLOW::btnRelatoriosClick);
  connect(btnClose, &QPushButton::clicked, this, &TwFLOW::btnCloseClick);
  connect(btnAjuda, &QPushButton::clicked, this, &TwFLOW::btnAjudaClick);
}

TwFLOW::~TwFLOW() = default;

// Green for converged, red for diverged, yellow for not converged, and white for any other status.
QColor TwFLOW::CorStatus(int status)
{
  switch (status) {
  case StatusFluxo::Convergiu:
    return QColor(0, 255, 0);
  case StatusFluxo::Divergiu:
    return QColor(255, 0, 0);
  case StatusFluxo::NaoConvergiu:
    return QColor(255, 255, 0);
  default:
    return Qt::white;
  }
}

void TwFLOW::PintaIters(const QColor &cor)
{
  Fundo(PanelIters, cor);
  PanelIters->repaint();
}

// Restores every default. The texts come first because filling and reading the island combo use
// prefixoIlha. Signals are blocked while widgets are set, and the handlers are then called by
// hand, once the values agree.
void TwFLOW::FormShow()
{
  prefixoIlha = QStringLiteral("Ilha # ");
  textoAutomatica = QStringLiteral("Automática");
  textoIndeterminada = QStringLiteral("Indeterminada");
  coordenadas = 1;
  modoModelos = 1;
  // Must match "Caso Base", item 0 of the combo, because its handler is blocked below.
  tensoesIniciais = 1;
  tolerancia = 0.001;
  edtTOLER->setText(QStringLiteral("0.001"));
  maxIteracoes = 20;
  edtITERS->setText(QStringLiteral("20"));
  {
    QSignalBlocker bloqueio(edtTENS);
    edtTENS->setCurrentIndex(0);
  }
  {
    QSignalBlocker bloqueio(UpDownVZcte);
    // The spin box counts hundredths: 0 to 200 stands for 0.00 to 2.00, and the initial 70 for
    // 0.70.
    UpDownVZcte->setRange(0, 200);
    UpDownVZcte->setSingleStep(1);
    UpDownVZcte->setValue(70);
  }
  // Both calls are needed because the value was set with signals blocked: one writes the text, the
  // other enables or greys the pair.
  UpDownVZcteClick();
  chkVZcteClick();
  {
    QSignalBlocker bloqueio(ComboIlhas);
    PreencheIlhas(ComboIlhas, true);
    ComboIlhas->setCurrentIndex(0);
  }
  // One explicit call after the blocked fill, so the reference search and its possible warning
  // happen once.
  ComboIlhasChange();
  Converg->Limpa();
}

// The event is passed on to the base afterwards, so the field still handles its own loss of focus.
bool TwFLOW::eventFilter(QObject *alvo, QEvent *evento)
{
  if (evento->type() == QEvent::FocusOut) {
    if (alvo == edtTOLER)
      edtTOLERExit();
    else if (alvo == edtITERS)
      edtITERSExit();
  }
  return DialogoBase::eventFilter(alvo, evento);
}

// Islands without generators are left out, so a position in the combo is not an island number. If
// 1 and 3 have generators, the items are "Todas", "Ilha # 1" and "Ilha # 3", and the number is
// later read from the text.
void TwFLOW::PreencheIlhas(QComboBox *combo, bool todas)
{
  QSignalBlocker bloqueio(combo);
  combo->clear();
  if (todas)
    combo->addItem(QStringLiteral("Todas"));
  if (!SistemaAtual)
    return;
  for (int i = 1; i <= SistemaAtual->maxilha(); ++i)
    if (SistemaAtual->ilha(i)->maxgerador() != 0)
      combo->addItem(prefixoIlha + QString::asprintf("%i", i));
}

// Looks through the shunts of each bus in order and stops at the first reference generator,
// leaving its bus name in barraReferencia. On failure that field holds the indeterminate text.
// Numbers outside 1 to maxilha() are refused without a message.
bool TwFLOW::BuscaBarraReferencia(int numero)
{
  barraReferencia = textoIndeterminada;
  if (!SistemaAtual || numero < 1 || numero > SistemaAtual->maxilha())
    return false;
  ILHA *i = SistemaAtual->ilha(numero);
  for (int k = 1; k <= i->maxbarra(); ++k) {
    BARRA *b = i->barra(k);
    for (int j = 1; j <= b->maxshunt(); ++j) {
      DEVICE *d = b->shunt(j);
      MODEL *m = d->model();
      // A device without a model ends the whole search with a warning, even if a later bus has a
      // reference.
      if (!m) {
        MsgAtencao(Texto(1108).replace(QStringLiteral("%s"), DoMotor(d->name())));
        barraReferencia = textoIndeterminada;
        return false;
      }
      if (ModeloReferencia(m->name())) {
        barraReferencia = DoMotor(b->name(0));
        return true;
      }
    }
  }
  return false;
}

void TwFLOW::BloqueiaExecucao(bool bloqueia)
{
  btnExec->setEnabled(!bloqueia);
}

// Clears the results of the previous run, so neither a new run nor a changed selection shows an
// old count, colour or list.
void TwFLOW::Reinicia()
{
  lblIters2->setText(QStringLiteral("0"));
  PintaIters(Qt::white);
  Converg->Limpa();
}

// Derives the island number and the reference bus from the combo's text. It starts from "no
// reference", so a system with no generating island, or no system at all, leaves Execute disabled.
void TwFLOW::ComboIlhasChange()
{
  temReferencia = false;
  barraReferencia = textoIndeterminada;
  const QString texto = ComboIlhas->currentText();
  if (!texto.contains(prefixoIlha)) {
    // Zero stands for all islands. Every island with generators needs a reference, and the first
    // one lacking it stops the loop and decides the outcome.
    ilha = 0;
    for (int i = 1; SistemaAtual && i <= SistemaAtual->maxilha(); ++i) {
      if (SistemaAtual->ilha(i)->maxgerador() == 0)
        continue;
      temReferencia = BuscaBarraReferencia(i);
      if (!temReferencia) {
        MsgAtencao(QString::asprintf(Texto(1104).toUtf8().constData(), prefixoIlha.toUtf8().constData(), i));
        break;
      }
    }
    edtBREF->setText(temReferencia ? textoAutomatica : textoIndeterminada);
  } else {
    // "Ilha # 12" has a prefix of seven characters, so the text from position 7 on, "12", becomes
    // island 12.
    ilha = texto.mid(texto.indexOf(prefixoIlha) + prefixoIlha.size()).trimmed().toInt();
    temReferencia = BuscaBarraReferencia(ilha);
    edtBREF->setText(barraReferencia);
  }
  // Execution is allowed only with a reference found, and results belonging to the earlier
  // selection are cleared.
  BloqueiaExecucao(!temReferencia);
  Reinicia();
}

// The stored code is not the item's index: "Linearizado" is item 2 but gives 4. A text that
// matches nothing leaves the current code unchanged.
void TwFLOW::edtTENSChange()
{
  const QString t = edtTENS->currentText();
  if (t == QLatin1String("Caso Base"))
    tensoesIniciais = 1;
  else if (t == QLatin1String("Perfil Plano"))
    tensoesIniciais = 2;
  else if (t == QLatin1String("Linearizado"))
    tensoesIniciais = 4;
  else if (t == QStringLiteral("Automático"))
    tensoesIniciais = 8;
}

// tolerancia changes only for a number above zero. Zero and negatives put the last accepted value
// back silently, while text that is not a number also brings up a message.
void TwFLOW::edtTOLERExit()
{
  const QString texto = edtTOLER->text();
  if (!EhNumero(texto)) {
    // Restored before the box opens, so if the box takes the focus from this field, the check that
    // follows finds a valid number.
    edtTOLER->setText(QString::number(tolerancia, 'g', 15));
    MsgErro(QString::fromUtf8(ErroConversao(texto).what()));
    return;
  }
  const double v = TextoParaReal(texto);
  if (v > 0.0)
    tolerancia = v;
  else
    edtTOLER->setText(QString::number(tolerancia, 'g', 15));
}

void TwFLOW::edtITERSExit()
{
  const QString texto = edtITERS->text();
  if (!EhNumero(texto)) {
    edtITERS->setText(QString::number(maxIteracoes));
    MsgErro(QString::fromUtf8(ErroConversao(texto).what()));
    return;
  }
  // Fractions are cut, so 20.7 gives 20 and 0.5 gives 0. Values from INT_MAX up are held at
  // INT_MAX, since converting a larger double to int is undefined. Negatives bring back the last
  // accepted value.
  const double v = TextoParaReal(texto);
  if (v >= 0.0)
    maxIteracoes = v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(std::trunc(v));
  else
    edtITERS->setText(QString::number(maxIteracoes));
}

// The voltage limit can be changed only while its box is ticked; otherwise the field takes the
// greyed look.
void TwFLOW::chkVZcteClick()
{
  const bool marcada = chkVZcte->isChecked();
  edtVZcte->setEnabled(marcada);
  UpDownVZcte->setEnabled(marcada);
  FundoBotao(edtVZcte, !marcada);
}

// The same factor of 0.01 is used in btnExecClick, so 70 shows as 0.70 and is passed on as 0.70.
// The two must change together.
void TwFLOW::UpDownVZcteClick()
{
  edtVZcte->setText(FormatFloat("0.00", UpDownVZcte->value() * 0.01));
}

// Records of type 1 name a bus by number and name, leaving the last two columns empty. Type 2
// names the device, its model and the variable. Anything else, or type 1 with no bus, shows just
// the iteration and the residual.
void TwFLOW::AdicionaLinha(const RegistroProgresso &r)
{
  QStringList textos{QString::number(r.iteracao), QString::asprintf("%.4g", r.residuo)};
  if (r.tipo == 1 && r.barra) {
    textos << QString::asprintf("[%d] ", r.barra->num(0)) + DoMotor(r.barra->name(0));
  } else if (r.tipo == 2) {
    // A missing device, model or variable becomes an empty text, so the remaining ones stay in
    // their own columns.
    DEVICE *d = r.modelo ? r.modelo->device() : nullptr;
    textos << (d ? DoMotor(d->name()) : QString()) << (r.modelo ? DoMotor(r.modelo->name()) : QString())
           << (r.variavel ? DoMotor(r.variavel->name()) : QString());
  }
  lblIters2->setText(QString::number(r.iteracao));
  lblIters2->repaint();
  AcrescentaVisivel(ListConverg, Converg, textos);
}

// Performs one complete run and returns when it is over. It reports failures through messages and
// colours, not to the caller, so TwSEQFLOW can call it repeatedly.
void TwFLOW::btnExecClick()
{
  // A field still being typed in counts as left.
  if (QWidget *f = focusWidget(); f == edtTOLER || f == edtITERS) {
    // Enter triggers the default button without moving the focus, so the last typed value would be
    // missed. The event goes straight to eventFilter, which validates the field while the focus
    // stays where it is.
    QEvent saida(QEvent::FocusOut);
    eventFilter(f, &saida);
  }
  // Execute stays disabled during the run. Each way out below must enable it again.
  BloqueiaExecucao(true);
  Reinicia();
  if (ComboMetodo->currentText() != QLatin1String("Generalizado")) {
    BloqueiaExecucao(false);
    return;
  }
  OpcoesFluxo o;
  o.ilha = ilha;
  o.coordenadas = coordenadas;
  o.modoModelos = modoModelos;
  o.tensoesIniciais = tensoesIniciais;
  o.tolerancia = tolerancia;
  o.maxIteracoes = maxIteracoes;
  // Zero is passed when the box is not ticked, whatever the spin box shows.
  o.tensaoZcte = chkVZcte->isChecked() ? UpDownVZcte->value() * 0.01 : 0.0;
  o.ltcBloqueados = chkCTAP->isChecked();
  o.limitadoresDesligados = chkLIMT->isChecked();
  o.remotosBloqueados = chkCREM->isChecked();
  // Declared outside the try so that the catch block can still call Restaura on it.
  ExecucaoFluxo execucao(o);
  try {
    // A failed Cria leaves before anything is prepared, so Restaura is not called on this path.
    if (!execucao.Cria()) {
      BloqueiaExecucao(false);
      MsgErroId(1105);
      return;
    }
    execucao.Prepara();
    ExecucaoFluxo::Relatos relatos;
    // Itera reports through this callback, which adds a list row and updates the counter while the
    // run is in progress.
    relatos.residuo = [this](const RegistroProgresso &r) { AdicionaLinha(r); };
    const int s = execucao.Itera(relatos);
    if (s == StatusFluxo::Convergiu) {
      // The counter turns green only after Conclui returns. If it throws, the handler below
      // restores and the panel keeps the white set by Reinicia.
      execucao.Conclui();
      PintaIters(CorStatus(s));
    } else {
      // Coloured before the warning so the status is already visible behind the box; Restaura
      // follows once the message call returns.
      PintaIters(CorStatus(s));
      MsgAtencaoId(1106);
      execucao.Restaura();
    }
  } catch (...) {
    // Restaura may throw as well. Swallowing that here ensures the button is enabled and the
    // warning shown in either case.
    try {
      execucao.Restaura();
    } catch (...) {
    }
    BloqueiaExecucao(false);
    MsgAtencaoId(1107);
    return;
  }
  BloqueiaExecucao(false);
}

void TwFLOW::btnRelatoriosClick()
{
  MostraRelatorioFluxo();
}

void TwFLOW::btnCloseClick()
{
  reject();
}

void TwFLOW::btnAjudaClick()
{
  Ajuda(0);
}

void TwFLOW::flowThreadTerminate(QObject *)
{
  BloqueiaExecucao(false);
}

void TwFLOW::flowFinalizar(int status, double)
{
  // A status outside the range from Convergiu to NaoConvergiu leaves the panel's colour alone,
  // where CorStatus by itself would turn it white.
  if (status >= StatusFluxo::Convergiu && status <= StatusFluxo::NaoConvergiu)
    PintaIters(CorStatus(status));
}
