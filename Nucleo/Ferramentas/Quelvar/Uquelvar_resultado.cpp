/*
 * Builds and fills the result panel of a finished run: a stack of four pages holding a chart, a
 * message log, a relay list and an error text. The constructor creates the pages first and then
 * lets one builder per page lay out its widgets and connect its signals. MostraResultados is the
 * entry point: it stores the study window, picks the page, and reloads the combo box, the log and
 * the relay list from that window. The combo entries carry device pointers, and ExibeDispositivo
 * turns the chosen one into a meter curve or an impedance excursion. Protecao is shared by nearly
 * every step, so it has to be set before anything is loaded or drawn.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_resultado.h"

#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Export/Exportar.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_monitor.h"
#include "Nucleo/Manutencao/FuncoesRele.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Uicons.h"

#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Role on column 0 of the relay list that keeps the number of the state's icon. That column has no
// text, so OrdenaReles sorts it by this number.
constexpr int PapelImagem = Qt::UserRole;

// Rows of a relay's records ("Equipamento" beginning with "RL") in green.
class DelegadoLog : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *opcao, const QModelIndex &indice) const override
  {
    // The base call fills the option from the model, including its text colour, so the row colour
    // has to be set after it or it would be overwritten.
    QStyledItemDelegate::initStyleOption(opcao, indice);
    // Column 3 is read through the row's sibling, so each cell of a row gets the same colour
    // whichever column is being painted.
    const QString equipamento = indice.sibling(indice.row(), 3).data().toString();
    opcao->palette.setColor(QPalette::Text, equipamento.startsWith("RL") ? QColor(66, 132, 0) : QColor(Qt::black));
  }
};

// The order of two texts of a sort column: 1 by number, others ignoring the case of A to Z.
int ComparaTextos(const QString &a, const QString &b, int coluna)
{
  // Column 1 is compared by value, because as text "10.0" would come before "9.5".
  if (coluna == 1) {
    const double x = TextoParaReal(a), y = TextoParaReal(b);
    return std::fabs(x - y) < 1e-6 ? 0 : x < y ? -1 : 1;
  }
  // The comparison works on UTF-8 bytes, and accented letters are made of bytes above those of A
  // to Z, so "Água" sorts after "Zona".
  const QByteArray p = a.toUtf8().toUpper(), q = b.toUtf8().toUpper();
  return p < q ? -1 : q < p ? 1 : 0;
}

QToolButton *BotaoNavegacao(QWidget *pai, const char *nome, QStyle::StandardPixmap figura, const QString &dica)
{
  auto *b = Cria<QToolButton>(pai, nome);
  b->setIcon(pai->style()->standardIcon(figura));
  b->setToolTip(dica);
  return b;
}

// Gives back the device stored with an entry, or null when the entry has no data. The cast is
// right because PreencheMedidores converts to DEVICE * before storing the pointer as void *;
// storing a MEDIDOR * or RELE * directly could give another address.
DEVICE *DispositivoDoItem(const QComboBox *c, int i)
{
  return static_cast<DEVICE *>(c->itemData(i).value<void *>());
}

} // namespace

// The pages must exist before the three builders at the end run, since each builder installs a
// layout on its own page. The study window later moves pnlMain into its own layout, while this
// form stays the owner of the menus.
TwQUELVAR_RESULTADO::TwQUELVAR_RESULTADO(TwQUELVAR *dono) : QWidget(dono)
{
  setObjectName("wQUELVAR_RESULTADO");
  setWindowTitle("Resultados da Análise de Proteção de Geradores");
  // An explicit hide keeps this child from appearing when its parent is shown; what the user sees
  // is pnlMain.
  hide();
  pnlMain = Cria<QWidget>(this, "pnlMain");
  // A plain QWidget does not paint its palette's window colour by itself, so without this the
  // white set below would have no effect.
  pnlMain->setAutoFillBackground(true);
  QPalette branco = pnlMain->palette();
  branco.setColor(QPalette::Window, Qt::white);
  pnlMain->setPalette(branco);
  auto *l = new QVBoxLayout(pnlMain);
  l->setContentsMargins(0, 0, 0, 0);
  pgResultado = Cria<QStackedWidget>(pnlMain, "pgResultado");
  l->addWidget(pgResultado);
  tabGrafico = Cria<QWidget>(pgResultado, "tabGrafico");
  tabRegistro = Cria<QWidget>(pgResultado, "tabRegistro");
  tabRegistroRele = Cria<QWidget>(pgResultado, "tabRegistroRele");
  tabErro = Cria<QWidget>(pgResultado, "tabErro");
  for (QWidget *p : {tabGrafico, tabRegistro, tabRegistroRele, tabErro})
    pgResultado->addWidget(p);
  MontaGrafico();
  MontaListas();
  MontaErro();
}

// Defined here and not in the header because the unique_ptr to ListViewAdaptador needs the
// complete type to delete it, and the header has just a forward declaration.
TwQUELVAR_RESULTADO::~TwQUELVAR_RESULTADO() = default;

void TwQUELVAR_RESULTADO::MontaGrafico()
{
  auto *l = new QVBoxLayout(tabGrafico);
  l->setContentsMargins(0, 0, 0, 0);
  GraficoResultados = Cria<TGrafico>(tabGrafico, "GraficoResultados");
  GraficoResultados->DefineTitulo("Gráfico");
  GraficoResultados->DefineZoomPermitido(true);
  {
    // The appearance is read, changed and set back as a whole, so the fields not named here keep
    // their present values.
    TGrafico::Aparencia a = GraficoResultados->AparenciaAtual();
    a.posicaoLegenda = TGrafico::PosicaoLegenda::Abaixo;
    a.fonteTitulo.setBold(true);
    a.fonteTitulo.setPixelSize(16);
    GraficoResultados->DefineAparencia(a);
  }
  // Without this policy the chart would not emit customContextMenuRequested and the menu connected
  // below would not open.
  GraficoResultados->setContextMenuPolicy(Qt::CustomContextMenu);
  l->addWidget(GraficoResultados, 1);
  lblXY = Cria<QLabel>(tabGrafico, "lblXY");
  l->addWidget(lblXY);
  pnlControleGrafico = Cria<QWidget>(tabGrafico, "pnlControleGrafico");
  auto *c = new QHBoxLayout(pnlControleGrafico);
  btnPrimeiro = BotaoNavegacao(pnlControleGrafico, "btnPrimeiro", QStyle::SP_MediaSkipBackward, "Primeiro");
  btnAnterior = BotaoNavegacao(pnlControleGrafico, "btnAnterior", QStyle::SP_MediaSeekBackward, "Anterior");
  cmbMedidores = Cria<QComboBox>(pnlControleGrafico, "cmbMedidores");
  // The width follows the minimum length of 24 characters and not the longest entry, so a long
  // meter name does not stretch the navigation bar.
  cmbMedidores->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbMedidores->setMinimumContentsLength(24);
  btnProximo = BotaoNavegacao(pnlControleGrafico, "btnProximo", QStyle::SP_MediaSeekForward, "Próximo");
  btnUltimo = BotaoNavegacao(pnlControleGrafico, "btnUltimo", QStyle::SP_MediaSkipForward, "Último");
  c->addStretch(1);
  // The list type is spelled out because buttons and a combo box have no common pointer type the
  // compiler could deduce.
  for (QWidget *w : std::initializer_list<QWidget *>{btnPrimeiro, btnAnterior, cmbMedidores, btnProximo, btnUltimo})
    c->addWidget(w);
  c->addStretch(1);
  l->addWidget(pnlControleGrafico);

  ppmGrafico = Cria<QMenu>(this, "ppmGrafico");
  mnuSalvarGrafico = ppmGrafico->addAction("Salvar Gráfico...");
  mnuCopiarGrafico = ppmGrafico->addAction("Copiar Gráfico");
  ppmGrafico->addSeparator();
  mnuAlterarTitulo = ppmGrafico->addAction("Alterar Título...");
  mnuAlterarVisualizacao = ppmGrafico->addAction("Alterar Visualização...");
  mnuMedidasPu = ppmGrafico->addAction("Medidas em pu");
  mnuMedidasPu->setCheckable(true);
  mnuMedidasPu->setChecked(true);
  for (QAction *a : {mnuAlterarVisualizacao, mnuMedidasPu}) {
    a->setVisible(false);
    a->setEnabled(false);
  }

  connect(btnPrimeiro, &QToolButton::clicked, this, [this] { btnPrimeiroClick(); });
  connect(btnAnterior, &QToolButton::clicked, this, [this] { btnAnteriorClick(); });
  connect(btnProximo, &QToolButton::clicked, this, [this] { btnProximoClick(); });
  connect(btnUltimo, &QToolButton::clicked, this, [this] { btnUltimoClick(); });
  // The activated signal comes from a choice by the user and not from setCurrentIndex. Seleciona
  // therefore makes these same two calls itself, and nothing is drawn twice.
  connect(cmbMedidores, &QComboBox::activated, this, [this] {
    cmbMedidoresChange();
    AtualizaBotoes();
  });
  // Protecao is null until the first MostraResultados and becomes null again if the study window
  // is destroyed, so each forwarded action tests it when it fires, not when it is connected.
  connect(mnuSalvarGrafico, &QAction::triggered, this, [this] {
    if (Protecao)
      Protecao->mnuSalvarGraficoClick(mnuSalvarGrafico);
  });
  connect(mnuCopiarGrafico, &QAction::triggered, this, [this] {
    if (Protecao)
      Protecao->mnuCopiarGraficoClick(mnuCopiarGrafico);
  });
  connect(mnuAlterarTitulo, &QAction::triggered, this, [this] {
    if (Protecao)
      Protecao->mnuAlterarTituloGraficoClick(mnuAlterarTitulo);
  });
  // The check mark is brought up to date before the menu opens. The point arrives in chart
  // coordinates and the menu needs it in screen coordinates.
  connect(GraficoResultados, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    ppmGraficoPopup();
    AbreMenuGrafico(ppmGrafico, GraficoResultados, GraficoResultados->mapToGlobal(p));
  });
  GraficoResultados->manipuladores.move = [this](QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    lblXY->setText(TextoCoordenadas(*GraficoResultados, p.x(), p.y()));
  };
  GraficoResultados->manipuladores.sai = [this] { lblXY->clear(); };
  GraficoResultados->manipuladores.duploClique = [this](QMouseEvent *) { GraficoResultados->DesfazZoom(); };
  // Runs before the series are painted, so the excursion curve lies on top of the relay's circle.
  // The circle is read from the study window at each repaint; an empty Exibido or another
  // TipoExibido leaves it out.
  GraficoResultados->manipuladores.antesSeries = [this](QPainter &p, const QRectF &) {
    if (TipoExibido == 2 && !Exibido.empty() && Protecao)
      quelvar::DesenhaCirculoRx(*GraficoResultados, p, Protecao->CirculoRx);
  };
}

void TwQUELVAR_RESULTADO::MontaListas()
{
  // One menu serves both lists; listaMenu_ records which of them opened it.
  ppmRelatorio = Cria<QMenu>(this, "ppmRelatorio");
  mnuRelatorioSalvar = ppmRelatorio->addAction("Salvar...");
  mnuRelatorioSalvar->setObjectName("mnuRelatorioSalvar");
  connect(mnuRelatorioSalvar, &QAction::triggered, this, [this] { mnuRelatorioSalvarClick(); });

  auto *l = new QVBoxLayout(tabRegistro);
  l->setContentsMargins(0, 0, 0, 0);
  lstViewLog = Cria<QTableView>(tabRegistro, "lstViewLog");
  // The view does not take ownership of a delegate, so the view is also given as its parent, which
  // deletes it.
  lstViewLog->setItemDelegate(new DelegadoLog(lstViewLog));
  lstViewLog->setContextMenuPolicy(Qt::CustomContextMenu);
  l->addWidget(lstViewLog);
  AdaptadorLog = std::make_unique<simulacao::ListViewAdaptador>(lstViewLog);
  AdaptadorLog->ConfiguraColunas();
  AdaptadorLog->Modelo()->DefineImagens(ListaFiguras("categoria"));
  lstViewLog->horizontalHeader()->setSortIndicatorShown(false);

  auto *r = new QVBoxLayout(tabRegistroRele);
  r->setContentsMargins(0, 0, 0, 0);
  lstViewEstReles = Cria<QTreeWidget>(tabRegistroRele, "lstViewEstReles");
  lstViewEstReles->setRootIsDecorated(false);
  lstViewEstReles->setUniformRowHeights(true);
  lstViewEstReles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstViewEstReles->setHeaderLabels({"", "Tempo", "Relé", "Medida", "Estado", "Ação", "Disjuntor"});
  lstViewEstReles->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  // One width per header label. The array, the labels and the loop limit of 7 must change
  // together.
  const int larguras[] = {25, 70, 100, 70, 120, 90, 100};
  for (int i = 0; i < 7; ++i)
    lstViewEstReles->setColumnWidth(i, larguras[i]);
  lstViewEstReles->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  // A tree's header does not report clicks by default, so without this the sorting connected below
  // would never run for the relay list.
  lstViewEstReles->header()->setSectionsClickable(true);
  lstViewEstReles->setContextMenuPolicy(Qt::CustomContextMenu);
  r->addWidget(lstViewEstReles);

  connect(lstViewLog->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { lstViewLogColumnClick(lstViewLog, c); });
  connect(lstViewEstReles->header(), &QHeaderView::sectionClicked, this,
          [this](int c) { lstViewLogColumnClick(lstViewEstReles, c); });
  for (QWidget *lista : std::initializer_list<QWidget *>{lstViewLog, lstViewEstReles})
    connect(lista, &QWidget::customContextMenuRequested, this, [this, lista](const QPoint &p) {
      // Must be set before the menu opens: popup returns at once, and mnuRelatorioSalvarClick
      // reads the list later, when the action is chosen.
      listaMenu_ = lista;
      ppmRelatorio->popup(lista->mapToGlobal(p));
    });
}

void TwQUELVAR_RESULTADO::MontaErro()
{
  auto *l = new QVBoxLayout(tabErro);
  l->setContentsMargins(30, 30, 30, 30);
  auto *titulo = new QHBoxLayout;
  ImageIconeErro = Cria<QLabel>(tabErro, "ImageIconeErro");
  ImageIconeErro->setFixedSize(40, 43);
  lblErroTitulo = Cria<QLabel>(tabErro, "lblErroTitulo", "Erro");
  lblErroTitulo->setAlignment(Qt::AlignCenter);
  lblErroTitulo->setWordWrap(true);
  // One font object serves both labels. setFont keeps a copy, so changing the size to 13 further
  // down leaves the title at 19.
  QFont f = lblErroTitulo->font();
  f.setPixelSize(19);
  lblErroTitulo->setFont(f);
  titulo->addWidget(ImageIconeErro);
  titulo->addWidget(lblErroTitulo, 1);
  l->addLayout(titulo);
  lblErroMensagem = Cria<QLabel>(tabErro, "lblErroMensagem", "Mensagem");
  lblErroMensagem->setWordWrap(true);
  lblErroMensagem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  f.setPixelSize(13);
  lblErroMensagem->setFont(f);
  l->addWidget(lblErroMensagem, 1);
}

// ---- Loading -----------------------------------------------------------------------------------

void TwQUELVAR_RESULTADO::MostraResultados(TwQUELVAR *protecao, int modo)
{
  // Stored first because the loading steps below take no window argument and read this member.
  // Log, relay list and combo box are loaded whatever the page, so changing page later finds them
  // filled; just the error text depends on modo.
  Protecao = protecao;
  Modo = modo;
  lstViewEstReles->clear();
  AdaptadorLog->Limpa();
  QWidget *pagina = modo == 1 ? tabRegistro : modo == 2 ? tabRegistroRele : modo == 3 ? tabErro : tabGrafico;
  pgResultado->setCurrentWidget(pagina);
  if (protecao) {
    QAction *g = protecao->mnuVisualizarResultadosGrafico, *e = protecao->mnuVisualizarResultadosEventos,
            *r = protecao->mnuVisualizarResultadosReles;
    // Checks the action of the page being shown: modo 2 checks the relay action and unchecks the
    // other two. The error page unchecks all three. TwQUELVAR::MostraResultados reads these marks
    // to choose its next page, so with none checked it goes to the chart.
    for (QAction *a : {g, e, r})
      if (a)
        a->setChecked(modo != 3 && a == (modo == 1 ? e : modo == 2 ? r : g));
  }
  // Emptied before LimpaGrafico repaints, because the handler that draws the circle tests this
  // list; otherwise the previous relay's circle could be painted once more.
  Exibido.clear();
  Medidores.clear();
  LimpaGrafico();
  TipoExibido = 0;
  // 1 means real units, 0 means pu. It has to be known before cmbMedidoresChange draws, since the
  // excursion chart receives it.
  ModoUnidade = protecao && protecao->UnidadesReais ? 1 : 0;
  PreencheMedidores();
  // Filling the combo box draws nothing, so the first entry is selected and drawn here. That entry
  // is the monitored quantity when the run had one.
  if (cmbMedidores->count() > 0) {
    cmbMedidores->setCurrentIndex(0);
    cmbMedidoresChange();
    AtualizaBotoes();
  }
  AdaptadorLog->Limpa();
  AdaptadorLog->ConfiguraColunas();
  CarregaRegistro();
  lstViewEstReles->clear();
  CarregaEstadosReles();
  if (modo == 3)
    tabErroShow();
}

void TwQUELVAR_RESULTADO::Reinicia()
{
  // Index -1 means no choice. The entries themselves stay until PreencheMedidores clears them.
  cmbMedidores->setCurrentIndex(-1);
  cmbMedidores->setEnabled(false);
  LimpaGrafico();
  AtualizaBotoes();
}

void TwQUELVAR_RESULTADO::PreencheMedidores()
{
  Medidores = quelvar::MedidoresDoGerador(Protecao ? Protecao->Gerador : nullptr);
  // The first entry added becomes current and would emit a change signal; the blocker keeps the
  // combo box silent until the method returns.
  const QSignalBlocker bloqueio(cmbMedidores);
  cmbMedidores->clear();
  if (Medidores.empty()) {
    cmbMedidores->setEnabled(false);
  } else {
    // The monitored quantity goes first so that it is what opens. A monitored meter also keeps its
    // normal entry: three meters with one monitored give four entries, two of which draw the same
    // curve.
    if (Protecao->Monitoracao == 2 && Protecao->ReleImpedancia)
      cmbMedidores->addItem("Excursao de Impedancia (" + DoMotor(Protecao->ReleImpedancia->name()) + ")",
                            QVariant::fromValue<void *>(static_cast<DEVICE *>(Protecao->ReleImpedancia)));
    else if (Protecao->Monitoracao == 1 && !Protecao->MedidoresMonitorados.empty()) {
      MEDIDOR *m = Protecao->MedidoresMonitorados.front();
      cmbMedidores->addItem("Monitoracao (" + DoMotor(m->name()) + ")", QVariant::fromValue<void *>(static_cast<DEVICE *>(m)));
    }
    for (MEDIDOR *m : Medidores)
      cmbMedidores->addItem(DoMotor(m->name()), QVariant::fromValue<void *>(static_cast<DEVICE *>(m)));
    cmbMedidores->setEnabled(true);
  }
  AtualizaBotoes();
}

void TwQUELVAR_RESULTADO::AtualizaBotoes()
{
  const int n = cmbMedidores->count(), i = cmbMedidores->currentIndex();
  for (QToolButton *b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo})
    b->setEnabled(n > 0);
  // With an empty list the index is -1, which differs from 0, so going on would enable the first
  // button again.
  if (n == 0)
    return;
  // First and last are switched off at their own ends, while previous and next stay on because
  // they wrap round. With 4 entries at index 3, last is off and next leads to 0.
  btnPrimeiro->setEnabled(i != 0);
  btnUltimo->setEnabled(i != n - 1);
}

void TwQUELVAR_RESULTADO::Seleciona(int indice)
{
  // Common path of the four buttons. Setting the index from code does not raise activated, so the
  // drawing and the button states are updated here.
  cmbMedidores->setCurrentIndex(indice);
  cmbMedidoresChange();
  AtualizaBotoes();
}

void TwQUELVAR_RESULTADO::btnPrimeiroClick()
{
  if (cmbMedidores->count() > 0)
    Seleciona(0);
}

void TwQUELVAR_RESULTADO::btnAnteriorClick()
{
  // Steps back with wrap: of 4 entries, index 2 goes to 1 and index 0 goes to 3. With no choice,
  // index -1, just the buttons are refreshed.
  const int i = cmbMedidores->currentIndex();
  if (i > 0)
    Seleciona(i - 1);
  else if (i == 0)
    Seleciona(cmbMedidores->count() - 1);
  else
    AtualizaBotoes();
}

void TwQUELVAR_RESULTADO::btnProximoClick()
{
  const int i = cmbMedidores->currentIndex();
  if (cmbMedidores->count() == 0)
    return;
  // With 4 entries, index 1 goes to 2, while index 3 and the no-choice index -1 both go to 0.
  Seleciona(i >= 0 && i < cmbMedidores->count() - 1 ? i + 1 : 0);
}

// An empty list gives index -1, which cmbMedidoresChange ignores, so no test is needed here.
void TwQUELVAR_RESULTADO::btnUltimoClick() { Seleciona(cmbMedidores->count() - 1); }

void TwQUELVAR_RESULTADO::cmbMedidoresChange()
{
  const int i = cmbMedidores->currentIndex();
  if (i >= 0)
    ExibeDispositivo(DispositivoDoItem(cmbMedidores, i));
}

void TwQUELVAR_RESULTADO::ExibeDispositivo(DEVICE *d)
{
  if (!d) {
    TipoExibido = 0;
    LimpaGrafico();
    return;
  }
  // Exibido and TipoExibido are set before the drawing calls, because the handler that paints the
  // circle reads both.
  Exibido = {d};
  if (auto *m = dynamic_cast<MEDIDOR *>(d)) {
    TipoExibido = 1;
    quelvar::DesenhaRegistroMedidor(GraficoResultados, m, 1.0, 1.0);
  } else if (auto *r = dynamic_cast<RELE *>(d)) {
    TipoExibido = 2;
    MostraExcursaoImpedancia(r);
  } else {
    TipoExibido = 0;
    LimpaGrafico();
  }
}

void TwQUELVAR_RESULTADO::MostraExcursaoImpedancia(RELE *rele)
{
  // Cleared before the tests, so a missing relay or window leaves an empty chart and not the
  // previous curve.
  LimpaGrafico();
  if (!rele || !Protecao)
    return;
  GraficoResultados->DefineAutomatico(Eixo::Esquerdo, true);
  GraficoResultados->DefineAutomatico(Eixo::Inferior, true);
  // The title, points and circle all come from the study window. The rele argument just says that
  // there is an excursion to show.
  RELE *monitorado = Protecao->ReleImpedancia;
  GraficoResultados->DefineTitulo("Excursao de Impedancia (" + (monitorado ? DoMotor(monitorado->name()) : QString()) + ")");
  quelvar::AtualizaGraficoRx(GraficoResultados, Protecao->PontosRx, false, Protecao->CirculoRx, ModoUnidade == 1);
}

void TwQUELVAR_RESULTADO::LimpaGrafico()
{
  // TipoExibido is left alone, so each caller sets it as it needs; while it is 2 and Exibido is
  // filled, the repaint still draws the circle.
  RemoveSeries(GraficoResultados);
  GraficoResultados->DefineTitulo({});
  GraficoResultados->Repinta();
}

void TwQUELVAR_RESULTADO::CarregaRegistro() { AdaptadorLog->Preenche(LogsSimulacao.Copia()); }

void TwQUELVAR_RESULTADO::CarregaEstadosReles()
{
  if (!Protecao)
    return;
  // Indexed by the result of ImagemEstadoRele, which must stay within 0 to 4. The order also
  // decides how the icon column sorts.
  static const char *const figuras[] = {"rele/normal", "rele/sensibilizou", "rele/operou", "rele/alarmou",
                                        "rele/teriaoperado"};
  lstViewEstReles->setUpdatesEnabled(false);
  QList<QTreeWidgetItem *> itens;
  for (const simulacao::EstadoRele &e : Protecao->EstadosReles) {
    RELE *r = e.rele;
    // Entries without a relay are skipped, though the live list shows them with empty names, so
    // this list can be shorter.
    if (!r)
      continue;
    const int modo = r->modo(-1);
    MODEL *m = r->model();
    // The breaker is reached through the output of the relay's model. If the model, an output of
    // type oRELE or the breaker itself is absent, the row reads "Sem disjuntor".
    auto *o = m ? dynamic_cast<oRELE *>(m->saida) : nullptr;
    DEVICE *dj = o ? o->disjnt() : nullptr;
    const QString estado = quelvar::TextoEstadoRele(e.estado, modo);
    auto *item = new QTreeWidgetItem({QString(), FormatFloat("#0.000##", e.tempo), DoMotor(r->name()),
                                      DescricaoConexaoRele(r), estado, quelvar::TextoModoRele(modo),
                                      dj ? DoMotor(dj->name()) : QStringLiteral("Sem disjuntor")});
    const int imagem = quelvar::ImagemEstadoRele(e.estado, modo);
    item->setData(0, PapelImagem, imagem);
    item->setIcon(0, Icone(figuras[imagem]));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The colour is chosen from the text just built, not from the state code.
    item->setForeground(4, quelvar::CorEstadoRele(estado));
    itens.append(item);
  }
  lstViewEstReles->addTopLevelItems(itens);
  lstViewEstReles->setUpdatesEnabled(true);
}

void TwQUELVAR_RESULTADO::tabErroShow()
{
  if (!Protecao)
    return;
  static const QString fluxo = "Erro na execucao do Fluxo de Potencia", dinamica = "Erro na execucao da Simulacao Dinamica";
  // Codes 1 to 3 are set by TwQUELVAR::FalhaFluxo and 4 and 5 by FalhaSimulacao. A load flow
  // result of 1, for example, becomes code 2 and reads "nao convergiu". Code 8, set by
  // FalhaInicio, has no case and gets the default text.
  switch (Protecao->CodigoErro) {
  case 1:
    MostraErro(fluxo, "O Fluxo de Potencia nao encontrou solucao.");
    break;
  case 2:
    MostraErro(fluxo, "O Fluxo de Potencia nao convergiu.\nVerifique o Relatorio de Rede.");
    break;
  case 3:
    MostraErro(fluxo, "O Fluxo de Potencia apresentou divergencia.");
    break;
  case 4:
    MostraErro(dinamica, "A Simulacao Dinamica nao convergiu.");
    break;
  case 5:
    MostraErro(dinamica, "A Simulacao Dinamica apresentou divergencia.");
    break;
  case 6:
    MostraErro(dinamica, "A Simulacao Dinamica apresentou inconsistencias.");
    break;
  case 7:
    MostraErro("Erro de Recursos", "Nao ha memoria o suficiente para continuar com a Simulacao Dinamica.");
    break;
  default:
    MostraErro("Erro", "Erro Indeterminado. Reinicie o programa e tente novamente.");
  }
}

void TwQUELVAR_RESULTADO::MostraErro(const QString &titulo, const QString &mensagem)
{
  lblErroTitulo->setText(titulo);
  lblErroMensagem->setText(mensagem);
  QPixmap branco(ImageIconeErro->size());
  branco.fill(Qt::white);
  ImageIconeErro->setPixmap(branco);
}

// ---- Lists -------------------------------------------------------------------------------------

void TwQUELVAR_RESULTADO::lstViewLogColumnClick(QWidget *lista, int coluna)
{
  const bool log = lista == lstViewLog;
  // References to the clicked list's own pair of fields, so both lists keep separate orders. They
  // start at column 1 ascending: a first click there turns to descending, while a first click on
  // column 4 sorts by it ascending.
  int &c = log ? ColunaLog : ColunaReles;
  bool &crescente = log ? CrescenteLog : CrescenteReles;
  if (coluna == c) {
    crescente = !crescente;
  } else {
    c = coluna;
    crescente = true;
  }
  if (log)
    OrdenaLog();
  else
    OrdenaReles();
}

void TwQUELVAR_RESULTADO::OrdenaReles()
{
  const int c = ColunaReles;
  const bool crescente = CrescenteReles;
  QList<QTreeWidgetItem *> itens;
  // Taking an item out passes its ownership to this method, so every item must go back into the
  // tree below or it would leak.
  while (lstViewEstReles->topLevelItemCount() > 0)
    itens.append(lstViewEstReles->takeTopLevelItem(0));
  std::stable_sort(itens.begin(), itens.end(), [c, crescente](QTreeWidgetItem *a, QTreeWidgetItem *b) {
    // Descending order swaps the operands and does not negate the result. Negating would call two
    // equal rows smaller than each other, which std::stable_sort does not allow; swapped, equal
    // rows still compare false both ways.
    if (!crescente)
      std::swap(a, b);
    if (c == 0)
      return a->data(0, PapelImagem).toInt() < b->data(0, PapelImagem).toInt();
    return ComparaTextos(a->text(c), b->text(c), c) < 0;
  });
  lstViewEstReles->addTopLevelItems(itens);
}

void TwQUELVAR_RESULTADO::OrdenaLog()
{
  simulacao::ModeloLog *modelo = AdaptadorLog->Modelo();
  modelo->Descarrega();
  // The rows are copied out, sorted apart from the model and given back in one step by Redefine.
  std::vector<simulacao::LinhaLog> linhas;
  linhas.reserve(static_cast<std::size_t>(modelo->rowCount()));
  for (int i = 0; i < modelo->rowCount(); ++i)
    linhas.push_back(modelo->Linha(i));
  // Keeps the column a valid index into each row's texts: -1 would become 0 and anything past the
  // end the last column.
  const int c = std::clamp(ColunaLog, 0, simulacao::LinhaLog::Colunas - 1);
  const bool crescente = CrescenteLog;
  std::stable_sort(linhas.begin(), linhas.end(), [c, crescente](const simulacao::LinhaLog &x, const simulacao::LinhaLog &y) {
    const simulacao::LinhaLog &a = crescente ? x : y, &b = crescente ? y : x;
    if (c == 0)
      return a.categoria < b.categoria;
    return ComparaTextos(a.textos[static_cast<std::size_t>(c)], b.textos[static_cast<std::size_t>(c)], c) < 0;
  });
  modelo->Redefine(std::move(linhas));
}

void TwQUELVAR_RESULTADO::mnuRelatorioSalvarClick()
{
  // The log is saved by its own adapter and the relay list as a table taken from the tree's model.
  if (listaMenu_ == lstViewLog) {
    AdaptadorLog->Salva(QStringLiteral("Salvar"), QStringLiteral("Log"));
    return;
  }
  Exportar tabela(lstViewEstReles->model());
  PedidoArquivo p;
  p.salvar = true;
  p.confirmaSobrescrita = true;
  p.filtro = Exportar::FiltroSemMatlab();
  p.extensao = "txt";
  p.titulo = "Salvar";
  p.nome = "Log Reles";
  // On return p carries the chosen name and filter, which give the path and the format used below;
  // a cancel leaves before anything is written.
  if (!DialogoArquivo(p))
    return;
  tabela.SemCabecalho = true;
  tabela.CelulasTexto = true;
  try {
    // A failed export ends as a message box, so the exception does not travel into Qt's event
    // loop.
    tabela.Salva(p.nome, Exportar::FormatoDoFiltroSemMatlab(p.indiceFiltro), QString());
  } catch (const ErroExportar &e) {
    MsgErro(e.Texto());
  }
}

void TwQUELVAR_RESULTADO::ppmGraficoPopup() { mnuMedidasPu->setChecked(ModoUnidade == 0); }
