/*
 * Runs the dynamic simulation from a window: the user sets times, step and tolerances, picks a
 * meter and starts a worker thread that reports back through a link object. btnEXECClick checks
 * the field in focus, lets IniciaSimulacao reset the screen and install the log sink, then builds
 * the link and the thread and starts it. During the run the link feeds progress, meter snapshots
 * and log records into the window. The thread's end signal leads to FinalizaSimulacao, which moves
 * the initial time to where the run stopped and redraws the chart from the recorded samples.
 */
#include "Nucleo/Aplicativos/Simulacao/Usimulacao.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_simulacao.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Export/Exportar.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Graficos/Uvsim.h"
#include "Nucleo/Graficos/Uvsim_medidor.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Controles.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/UframeLoad.h"
#include "Nucleo/Usee.h"
#include "apps/events.h"
#include "io/ioxml/ioevent.h"
#include "see/devcpmd.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace {

// Draws the log rows in the colour of their category.
class DelegadoLog : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *opcao, const QModelIndex &indice) const override
  {
    // The base class fills the whole option, palette included, so it has to run before the text
    // colour is replaced. An invalid colour from CorLog leaves the row in the normal one.
    QStyledItemDelegate::initStyleOption(opcao, indice);
    const QColor cor = TwSIMULACAO::CorLog(indice);
    if (cor.isValid())
      opcao->palette.setColor(QPalette::Text, cor);
  }
};

// The margin of a value axis around a range of the given span.
template <class Real>
Real MargemEixo(Real span)
{
  // A tenth of the span, with a floor for flat curves: a span of 2 gives 0.2, while 0.004 gives
  // 0.0004, below the floor, and so 0.1. Without the floor a constant value would give an axis of
  // zero height.
  const Real m = std::abs(span) * Real(0.1);
  return m < Real(0.0005) ? Real(0.1) : m;
}

constexpr const char *TituloTempo = "tempo [s]";

// The variable an "EXPORT" meter reads: the name of its model's output.
QString VariavelExportada(MEDIDOR *m)
{
  // Outputs are numbered from 1. The fallback name matches none of the variables EscalaMedidor
  // knows, so such a meter is shown in per unit with factor 1.
  MODEL *modelo = m->model();
  return modelo && modelo->nout() >= 1 ? QString::fromUtf8(modelo->out(1)->name()) : QStringLiteral("export");
}

// The device read by the first input block of the meter's model.
DEVICE *DispositivoMedido(MEDIDOR *m)
{
  // Null when the model is missing, has no inputs, or its first input does not read a device;
  // EscalaMedidor then keeps the positive sign.
  MODEL *modelo = m->model();
  auto *entrada = modelo && modelo->entradas.n() > 0 ? dynamic_cast<INPDEVC *>(modelo->entradas[1]) : nullptr;
  return entrada ? entrada->device() : nullptr;
}

void Negrito(QLabel *l, double escala = 1.0)
{
  QFont f = l->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * escala);
  l->setFont(f);
}

QLineEdit *CampoOpcao(QWidget *pai, const char *nome, int max)
{
  auto *e = Cria<QLineEdit>(pai, nome);
  e->setMaxLength(max);
  e->setFixedWidth(72);
  e->setAlignment(Qt::AlignRight);
  return e;
}

// The text is a whole number greater than 0.
std::optional<int> Inteiro(const QString &texto)
{
  // Texts such as "0", "-3" and "2.5" give none, so the caller keeps its last accepted value or
  // its default.
  bool ok = false;
  const int n = texto.trimmed().toInt(&ok);
  return ok && n > 0 ? std::optional<int>(n) : std::nullopt;
}

// A number the text reads as, or none.
std::optional<double> Numero(const QString &texto)
{
  if (!EhNumero(texto))
    return std::nullopt;
  // The finite check keeps an infinity or a not-a-number out of the times and tolerances, where
  // the range comparisons alone would let an infinity through.
  const double v = TextoParaReal(texto);
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// ---- Link ---------------------------------------------------------------------------------------

namespace simulacao {

void LinkGeral::SetJanela(TwSIMULACAO *j)
{
  // A null window is ignored, so a window already set stays in place.
  if (j)
    janela = j;
}

void LinkGeral::Progresso(int ilhas, int /*status*/, double t)
{
  if (!janela)
    return;
  TwSIMULACAO &w = *janela;
  // Painting is held to one pass per IntervaloPintura, because each repaint is done at once and
  // would slow the reports down. The first call finds the timer not started and paints straight
  // away.
  if (!pintura.isValid() || pintura.elapsed() >= IntervaloPintura) {
    pintura.start();
    w.lblTempo2->setText(FormatFloat(w.formatoTempo.toUtf8().constData(), t));
    w.lblTempo2->repaint();
    // The share of the run already done: from 0 to 10 s, t = 2.5 gives 0.25, or 50 pixels of a
    // panel 200 wide. Equal initial and final times divide by zero, and the finite check then
    // leaves the bar alone.
    const double razao = (t - w.tempoInicial) / (w.tempoFinal - w.tempoInicial);
    if (std::isfinite(razao)) {
      const int total = w.PanelTempo->contentsRect().width();
      const int largura = static_cast<int>(std::floor(total * std::clamp(razao, 0.0, 1.0)));
      // The bar moves only when it gains at least 2 pixels, and it does not shrink here;
      // IniciaSimulacao puts it back to zero width.
      if (largura - w.PanelProgress->width() >= 2) {
        w.PanelProgress->resize(largura, w.PanelProgress->height());
        w.PanelProgress->repaint();
      }
    }
  }
  // Outside the timed block, so a change in the number of islands shows at once even when the time
  // label is not due for painting.
  if (ilhas != w.ilhasAtivas) {
    w.ilhasAtivas = ilhas;
    w.lblTotalIlhas->setText(QString::asprintf("%i", ilhas));
  }
}

void LinkGeral::EstadoMedidores(ListaEstados &estados)
{
  if (estados.empty() || !janela)
    return;
  // Clearing the list after plotting tells the thread that the snapshots were consumed, and frees
  // them. Without a window the list is left full and stays the thread's to delete.
  janela->PlotaEstados(estados);
  estados.clear();
}

void LinkGeral::EstadoReles(std::vector<EstadoRele> /*estados*/) {}

void LinkGeral::Finalizado(double t, double /*segundos*/)
{
  if (!janela)
    return;
  janela->lblTempo2->setText(FormatFloat("#0.000", t));
  janela->lblTempo2->repaint();
}

void LinkGeral::Erro(const QString & /*titulo*/, const QString &mensagem)
{
  MsgErro(mensagem);
}

void LinkGeral::RegistroLog(const LogSimulacao &registro)
{
  if (janela)
    janela->RegistraLog(registro);
}

void LinkGeral::Configura()
{
  // Both ends must be set: the options are read from the window's controls and handed partly to
  // the link's own parameters and partly to the thread. The numbers come from the window's fields,
  // which hold the last accepted values, not from the text of the edit boxes.
  if (!janela || !thread)
    return;
  TwSIMULACAO &w = *janela;
  const std::vector<MEDIDOR *> medidores = w.medidoresMonitorados;
  DefineParametros(w.maxIteracoes, w.tempoInicial, w.tempoFinal, w.passoTempo, w.tolerancia,
                   w.toleranciaFinal);
  DefineTravas(w.chkCTAP->isChecked(), w.chkLIMT->isChecked(), w.chkPROT->isChecked(),
               w.chkCREM->isChecked(), w.CargaZcte());
  thread->HabilitaLog();
  thread->HabilitaCurvas();
  thread->DesabilitaReles();
  if (!medidores.empty())
    thread->DefineMedidores(medidores);
  if (w.chkVisTap->isChecked())
    thread->HabilitaTapes();
  if (w.chkVisLimt->isChecked())
    thread->HabilitaLimitadores();
  // Comes last, when the general parameters, locks and monitors are already in place for the
  // method's own settings to build on.
  w.ConfiguraMetodo(*this);
}

} // namespace simulacao

// ---- Window -------------------------------------------------------------------------------------

TwSIMULACAO::TwSIMULACAO(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wSIMULACAO");
  setWindowTitle(QStringLiteral("Simulação Dinâmica"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // The controls come first: the adapters below are built on the log view and the chart, and the
  // check box is set from the engine's flag.
  CriaControles();
  adaptadorLog = std::make_unique<simulacao::ListViewAdaptador>(lstViewLog);
  adaptadorLog->Modelo()->DefineImagens(ListaFiguras("categoria"));
  adaptadorLog->ConfiguraColunas();
  lstViewLog->setItemDelegate(new DelegadoLog(lstViewLog));
  adaptadorMonitor = std::make_unique<simulacao::ChartAdaptador>(chartMonitor1);
  // The box says the opposite of the flag, as in chkModelRecalcClick. Setting it from code does
  // not emit clicked, so the flag is not written back.
  chkModelRecalc->setChecked(!recalculamodelos);
}

TwSIMULACAO::~TwSIMULACAO()
{
  // Never left behind running: the thread would report to a window that is gone.
  if (threadSimulacao && threadSimulacao->Rodando()) {
    // The stop is asked of both the thread and the link before the wait, which blocks until the
    // worker has ended.
    threadSimulacao->Para();
    if (linkSimulacao)
      linkSimulacao->Para();
    threadSimulacao->Espera();
  }
  // The engine must not go on calling the log sink once no window is following a run.
  notificaevento = nullptr;
}

// Builds the widgets from the outer panels inwards, then the layouts, and connects the signals
// last, when the controls the handlers use exist. The handlers are not run here; FormShow calls
// those needed to bring the screen into its first state.
void TwSIMULACAO::CriaControles()
{
  setMinimumSize(720, 530);

  // Title strip.
  PanelTitulo = Cria<QFrame>(this, "PanelTitulo");
  Fundo(PanelTitulo, Qt::white);
  icone = Cria<QLabel>(PanelTitulo, "icone");
  icone->setPixmap(Figura("titulo/simulacao", QSize(32, 32)));
  LabelTitulo = Cria<QLabel>(PanelTitulo, "LabelTitulo", QStringLiteral("Simulação Dinâmica"));
  Negrito(LabelTitulo, 1.4);
  auto *titulo = new QHBoxLayout(PanelTitulo);
  titulo->setContentsMargins(8, 4, 8, 4);
  titulo->addWidget(icone);
  titulo->addWidget(LabelTitulo, 1);

  // Left: information strip, monitoring tab and log list.
  PanelMonitor = Cria<QWidget>(this, "PanelMonitor");
  PanelInfo = Cria<QFrame>(PanelMonitor, "PanelInfo");
  static_cast<QFrame *>(PanelInfo)->setFrameShape(QFrame::StyledPanel);
  lblTempoProc = Cria<QLabel>(PanelInfo, "lblTempoProc", QStringLiteral("Tempo de Processamento"));
  lblDuracao = Cria<QLabel>(PanelInfo, "lblDuracao", QStringLiteral("00:00"));
  lblIlhasAtivas = Cria<QLabel>(PanelInfo, "lblIlhasAtivas", QStringLiteral("Ilhas Elétricas Ativas"));
  lblTotalIlhas = Cria<QLabel>(PanelInfo, "lblTotalIlhas", QStringLiteral("1"));
  Negrito(lblDuracao);
  Negrito(lblTotalIlhas);
  BarraLoad = Cria<TframeLoad>(PanelInfo, "BarraLoad");
  auto *info = new QHBoxLayout(PanelInfo);
  info->setContentsMargins(6, 3, 6, 3);
  auto *coluna1 = new QVBoxLayout;
  coluna1->addWidget(lblTempoProc);
  coluna1->addWidget(lblDuracao);
  auto *coluna2 = new QVBoxLayout;
  coluna2->addWidget(lblIlhasAtivas);
  coluna2->addWidget(lblTotalIlhas);
  info->addLayout(coluna1);
  info->addSpacing(20);
  info->addLayout(coluna2);
  info->addStretch(1);
  info->addWidget(BarraLoad, 0, Qt::AlignVCenter);

  splitterLstView = Cria<QSplitter>(PanelMonitor, "splitterLstView", Qt::Vertical);
  PageMonitoracao = Cria<QTabWidget>(splitterLstView, "PageMonitoracao");
  TabMtGrafica = Cria<QWidget>(PageMonitoracao, "TabMtGrafica");
  PageMonitoracao->addTab(TabMtGrafica, QStringLiteral("Monitoração Gráfica"));
  sptMeds = Cria<QSplitter>(TabMtGrafica, "sptMeds", Qt::Horizontal);
  TreeMeds = Cria<QTreeWidget>(sptMeds, "TreeMeds");
  TreeMeds->setHeaderHidden(true);
  TreeMeds->setRootIsDecorated(false);
  // The tree only serves to choose a meter, so its items cannot be renamed by a double click.
  TreeMeds->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeMeds->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeMeds->setMinimumWidth(201);
  PanelContainerGraficos = Cria<QWidget>(sptMeds, "PanelContainerGraficos");
  lblNomeMedidor = Cria<QLabel>(PanelContainerGraficos, "lblNomeMedidor", QStringLiteral("Nome do Medidor"));
  lblNomeMedidor->setAlignment(Qt::AlignCenter);
  chartMonitor1 = Cria<TGrafico>(PanelContainerGraficos, "chartMonitor1");
  chartMonitor1->DefineLegendaVisivel(false);
  chartMonitor1->DefineEixoVisivel(Eixo::Direito, false);
  chartMonitor1->setContextMenuPolicy(Qt::CustomContextMenu);
  ppmMonitor = new QMenu(this);
  ppmMonitor->setObjectName("ppmMonitor");
  auto item = [this](const char *nome, const char *texto) {
    auto *a = ppmMonitor->addAction(QString::fromUtf8(texto));
    a->setObjectName(nome);
    return a;
  };
  mnuMonitorSalvarImagem = item("mnuMonitorSalvarImagem", "Salvar Imagem...");
  mnuMonitorCopiarImagem = item("mnuMonitorCopiarImagem", "Copiar Imagem");
  mmuMonitorSalvarDados = item("mmuMonitorSalvarDados", "Salvar Dados...");
  imgSimulacao = Cria<QLabel>(PanelContainerGraficos, "imgSimulacao");
  imgSimulacao->setPixmap(Figura("simulacao", QSize(96, 96)));
  imgSimulacao->setAlignment(Qt::AlignCenter);
  auto *graficos = new QVBoxLayout(PanelContainerGraficos);
  graficos->setContentsMargins(0, 0, 0, 0);
  graficos->addWidget(lblNomeMedidor);
  graficos->addWidget(chartMonitor1, 1);
  graficos->addWidget(imgSimulacao, 1);
  sptMeds->setStretchFactor(1, 1);
  sptMeds->setSizes({201, 300});
  auto *aba = new QVBoxLayout(TabMtGrafica);
  aba->setContentsMargins(3, 3, 3, 3);
  aba->addWidget(sptMeds);

  lstViewLog = Cria<QTableView>(splitterLstView, "lstViewLog");
  splitterLstView->addWidget(PageMonitoracao);
  splitterLstView->addWidget(lstViewLog);
  splitterLstView->setStretchFactor(0, 1);
  splitterLstView->setStretchFactor(1, 0);
  splitterLstView->setChildrenCollapsible(false);

  auto *monitor = new QVBoxLayout(PanelMonitor);
  monitor->setContentsMargins(0, 0, 0, 0);
  monitor->addWidget(PanelInfo);
  monitor->addWidget(splitterLstView, 1);

  // Right: time panel, command buttons and options.
  PanelSimulacao = Cria<QWidget>(this, "PanelSimulacao");
  PanelTempo = Cria<QFrame>(PanelSimulacao, "PanelTempo");
  PanelTempo->setFrameShape(QFrame::StyledPanel);
  Fundo(PanelTempo, Qt::white);
  PanelTempo->setFixedHeight(64);
  PanelProgress = Cria<QWidget>(PanelTempo, "PanelProgress");
  Fundo(PanelProgress, QColor(215, 228, 242));
  // The bar is in no layout: its width is the progress, set by hand in Progresso, IniciaSimulacao
  // and FinalizaSimulacao. A layout would overwrite that width.
  PanelProgress->setGeometry(PanelTempo->contentsRect().left(), PanelTempo->contentsRect().top(), 0,
                             PanelTempo->contentsRect().height());
  // Placed under its siblings, so the time label is drawn over the coloured bar.
  PanelProgress->lower();
  lblTempo2 = Cria<QLabel>(PanelTempo, "lblTempo2", QStringLiteral("0"));
  Negrito(lblTempo2, 2.4);
  lblTempo2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblTempoUnid = Cria<QLabel>(PanelTempo, "lblTempoUnid", QStringLiteral("(segs)"));
  auto *tempo = new QHBoxLayout(PanelTempo);
  tempo->setContentsMargins(8, 2, 8, 2);
  tempo->addWidget(lblTempo2, 1);
  tempo->addWidget(lblTempoUnid, 0, Qt::AlignBottom);

  btnImportar = Cria<QPushButton>(PanelSimulacao, "btnImportar", Icone("acao/importar"),
                                  QStringLiteral("Importar Eventos..."));
  btnImportar->setToolTip(QStringLiteral("Importar eventos de um arquivo"));
  btnEventos = Cria<QPushButton>(PanelSimulacao, "btnEventos", Icone("acao/eventos"),
                                 QStringLiteral("Eventos..."));
  btnEventos->setToolTip(QStringLiteral("Controle de Eventos"));
  btnLOG = Cria<QPushButton>(PanelSimulacao, "btnLOG", Icone("acao/relatorio"), QString());
  btnLOG->setToolTip(QStringLiteral("Relatório de Eventos"));
  // In a dialog a push button is auto-default unless told otherwise and would take the Enter key
  // when focused. Switching that off here and for the bottom buttons leaves Enter to btnEXEC.
  for (QPushButton *b : {btnImportar, btnEventos, btnLOG})
    b->setAutoDefault(false);

  PageOpcoes = Cria<QTabWidget>(PanelSimulacao, "PageOpcoes");
  TabParametros = Cria<QWidget>(PageOpcoes, "TabParametros");
  PageOpcoes->addTab(TabParametros, QStringLiteral("Opções"));
  edtTo = CampoOpcao(TabParametros, "edtTo", 12);
  // Display only: the initial time follows the engine's current simulation time and is not taken
  // from the user.
  edtTo->setEnabled(false);
  edtTf = CampoOpcao(TabParametros, "edtTf", 12);
  edtDT = CampoOpcao(TabParametros, "edtDT", 12);
  edtTOLER = CampoOpcao(TabParametros, "edtTOLER", 13);
  edtITERS = CampoOpcao(TabParametros, "edtITERS", 13);
  chkVZcte = Cria<QCheckBox>(TabParametros, "chkVZcte", QStringLiteral("  Carga Zcte se V <="));
  edtVZcte = CampoOpcao(TabParametros, "edtVZcte", 13);
  edtVZcte->setFixedWidth(62);
  UpDownVZcte = new Setas(TabParametros);
  UpDownVZcte->setObjectName("UpDownVZcte");
  auto caixa = [this](const char *nome, const char *texto, bool marcada) {
    auto *c = Cria<QCheckBox>(TabParametros, nome, QString::fromUtf8(texto));
    c->setChecked(marcada);
    return c;
  };
  chkCTAP = caixa("chkCTAP", "  LTCs Bloqueados", true);
  chkLIMT = caixa("chkLIMT", "  Limitadores Desligados", false);
  chkCREM = caixa("chkCREM", "  Controles Remotos Bloqueados", true);
  chkPROT = caixa("chkPROT", "  Relés bloqueados (Trip)", false);
  chkVisLimt = caixa("chkVisLimt", "  Visualizar atuação de limitadores ativos", false);
  chkVisTap = caixa("chkVisTap", "  Visualizar atuação de tape de LTCs", false);
  chkModelRecalc = caixa("chkModelRecalc", "  Evitar recálculo desnecessário de modelos", false);
  chkModelRecalc->hide();
  PanelProprias = Cria<QWidget>(TabParametros, "PanelProprias");

  auto *campos = new QFormLayout;
  campos->setLabelAlignment(Qt::AlignLeft);
  campos->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  campos->addRow(QStringLiteral("Tempo Inicial (segs):"), edtTo);
  campos->addRow(QStringLiteral("Tempo Final (segs):"), edtTf);
  lblDT = Cria<QLabel>(TabParametros, "lblDT", QStringLiteral("Passo de Simulação (segs):"));
  campos->addRow(lblDT, edtDT);
  campos->addRow(QStringLiteral("Tolerância máxima:"), edtTOLER);
  campos->addRow(QStringLiteral("No. máximo de iterações:"), edtITERS);
  auto *limiar = new QHBoxLayout;
  limiar->setSpacing(0);
  limiar->addWidget(edtVZcte);
  limiar->addWidget(UpDownVZcte);
  campos->addRow(chkVZcte, limiar);
  auto *opcoes = new QVBoxLayout(TabParametros);
  opcoes->setContentsMargins(6, 6, 6, 6);
  opcoes->addLayout(campos);
  for (QCheckBox *c : {chkCTAP, chkLIMT, chkCREM, chkPROT, chkVisLimt, chkVisTap, chkModelRecalc})
    opcoes->addWidget(c);
  opcoes->addWidget(PanelProprias);
  opcoes->addStretch(1);

  auto *comandos = new QHBoxLayout;
  comandos->addWidget(btnImportar);
  comandos->addWidget(btnEventos);
  comandos->addWidget(btnLOG);
  auto *simulacao = new QVBoxLayout(PanelSimulacao);
  simulacao->setContentsMargins(0, 0, 0, 0);
  simulacao->addWidget(PanelTempo);
  simulacao->addLayout(comandos);
  simulacao->addWidget(PageOpcoes, 1);
  PanelSimulacao->setFixedWidth(262);

  // Bottom: command buttons.
  PanelOpcoes = Cria<QFrame>(this, "PanelOpcoes");
  btnPLOT = Cria<QPushButton>(PanelOpcoes, "btnPLOT", Icone("acao/medidores"), QStringLiteral("Medidores..."));
  btnPLOT->setToolTip(QStringLiteral("Registradores Gráficos"));
  btnRestaurar = Cria<QPushButton>(PanelOpcoes, "btnRestaurar", Icone("acao/restaurar"),
                                   QStringLiteral("&Restaurar Caso..."));
  btnEXEC = Cria<QPushButton>(PanelOpcoes, "btnEXEC", Icone("acao/executar"), QStringLiteral("Executar"));
  btnEXEC->setToolTip(QStringLiteral("Executar Simulação"));
  btnEXEC->setDefault(true);
  btnEXIT = Cria<QPushButton>(PanelOpcoes, "btnEXIT", Icone("acao/parar"), QString());
  btnEXIT->setToolTip(QStringLiteral("Finaliza Execução"));
  btnFechar = Cria<QPushButton>(PanelOpcoes, "btnFechar", Icone("acao/fechar"), QStringLiteral("&Fechar"));
  for (QPushButton *b : {btnPLOT, btnRestaurar, btnEXIT, btnFechar})
    b->setAutoDefault(false);
  auto *baixo = new QHBoxLayout(PanelOpcoes);
  baixo->setContentsMargins(6, 4, 6, 4);
  baixo->addWidget(btnPLOT);
  baixo->addStretch(1);
  baixo->addWidget(btnRestaurar);
  baixo->addWidget(btnEXEC);
  baixo->addWidget(btnEXIT);
  baixo->addWidget(btnFechar);

  auto *meio = new QHBoxLayout;
  meio->setContentsMargins(6, 6, 6, 0);
  meio->addWidget(PanelMonitor, 1);
  meio->addWidget(PanelSimulacao);
  auto *tudo = new QVBoxLayout(this);
  tudo->setContentsMargins(0, 0, 0, 0);
  tudo->setSpacing(0);
  tudo->addWidget(PanelTitulo);
  tudo->addLayout(meio, 1);
  tudo->addWidget(PanelOpcoes);

  TimerInfo = Cria<QTimer>(this, "TimerInfo");
  TimerInfo->setInterval(1000);
  TimerFadeOut = Cria<QTimer>(this, "TimerFadeOut");
  // Together with the 500 ms in FinalizaSimulacao this interval gives the number of steps of the
  // fade: 500 / 10 = 50.
  TimerFadeOut->setInterval(10);

  connect(btnEXEC, &QPushButton::clicked, this, &TwSIMULACAO::btnEXECClick);
  connect(btnEXIT, &QPushButton::clicked, this, &TwSIMULACAO::btnEXITClick);
  connect(btnFechar, &QPushButton::clicked, this, &TwSIMULACAO::btnFecharClick);
  connect(btnRestaurar, &QPushButton::clicked, this, &TwSIMULACAO::btnRestaurarClick);
  connect(btnEventos, &QPushButton::clicked, this, &TwSIMULACAO::btnEventosClick);
  connect(btnImportar, &QPushButton::clicked, this, &TwSIMULACAO::btnImportarClick);
  connect(btnLOG, &QPushButton::clicked, this, &TwSIMULACAO::btnLOGClick);
  connect(btnPLOT, &QPushButton::clicked, this, &TwSIMULACAO::btnPLOTClick);
  connect(chkVZcte, &QCheckBox::clicked, this, &TwSIMULACAO::chkVZcteClick);
  connect(UpDownVZcte, &QSpinBox::valueChanged, this, &TwSIMULACAO::UpDownVZcteClick);
  connect(chkModelRecalc, &QCheckBox::clicked, this, &TwSIMULACAO::chkModelRecalcClick);
  connect(TreeMeds, &QTreeWidget::currentItemChanged, this, &TwSIMULACAO::TreeMedsClick);
  connect(TimerInfo, &QTimer::timeout, this, &TwSIMULACAO::AtualizaDuracao);
  connect(TimerFadeOut, &QTimer::timeout, this, &TwSIMULACAO::TimerFadeOutTimer);
  connect(PageMonitoracao, &QTabWidget::currentChanged, this, &TwSIMULACAO::PageMonitoracaoChange);
  // The menu's state is brought up to date just before it opens, since series come and go between
  // two openings.
  connect(chartMonitor1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    ppmMonitorPopup();
    ppmMonitor->popup(chartMonitor1->mapToGlobal(p));
  });
  connect(mnuMonitorSalvarImagem, &QAction::triggered, this, &TwSIMULACAO::mnuMonitorSalvarImagemClick);
  connect(mnuMonitorCopiarImagem, &QAction::triggered, this, &TwSIMULACAO::mnuMonitorCopiarImagemClick);
  connect(mmuMonitorSalvarDados, &QAction::triggered, this, &TwSIMULACAO::mmuMonitorSalvarDadosClick);
  // These fields are checked when they lose focus. edtTo is left out because it is disabled.
  for (QLineEdit *e : {edtTf, edtDT, edtTOLER, edtITERS, edtVZcte})
    e->installEventFilter(this);

  resize(720, 530);
}

QString TwSIMULACAO::SecaoTipo() const
{
  // Step, tolerance and iteration limit are kept per kind of application, under the common section
  // that holds the window's position and the last event file.
  return QString::fromUtf8(Chave::SecaoSimulacao) + "/" + nomeAplicativo;
}

double TwSIMULACAO::CargaZcte() const
{
  // The arrows count hundredths, so 70 means 0.70. An unchecked box gives 0, whatever the arrows
  // show.
  return chkVZcte->isChecked() ? UpDownVZcte->value() * 0.01 : 0.0;
}

QString TwSIMULACAO::TextoGeral(double v)
{
  // Zero and non-finite values leave early, because the logarithm below needs a finite number
  // above 0.
  if (v == 0.0 || !std::isfinite(v))
    return v == 0.0 ? QStringLiteral("0") : QString::number(v);
  const double a = std::fabs(v);
  // Drops trailing zeros only after a decimal point, so "100" stays whole, while "2.500" becomes
  // "2.5" and "3.000" becomes "3".
  auto apara = [](QString s) {
    if (s.contains('.')) {
      while (s.endsWith('0'))
        s.chop(1);
      if (s.endsWith('.'))
        s.chop(1);
    }
    return s;
  };
  // Very small or large values take the exponent form, with the exponent passed through an integer
  // to lose its plus sign and leading zeros: 1e-6 goes from "1.00000000000000E-06" to "1E-6".
  if (a < 1e-5 || a >= 1e15) {
    const QString s = QString::number(v, 'E', 14);
    const qsizetype e = s.indexOf('E');
    return apara(s.left(e)) + "E" + QString::number(s.mid(e + 1).toInt());
  }
  // Keeps 15 significant digits by choosing the decimals from the magnitude. For 0.01 the exponent
  // is -2, which asks for 16 decimals, and the trimming leaves "0.01"; for 10 it is 1, which asks
  // for 13.
  const int expoente = static_cast<int>(std::floor(std::log10(a)));
  return apara(QString::number(v, 'f', std::max(0, 14 - expoente)));
}

QString TwSIMULACAO::FormatoTempo(double passo)
{
  // Turns the step into a display mask with as many decimals as the step itself: 0.01 gives "0.00"
  // and 0.005 gives "0.000". The times shown during and after the run then have the resolution of
  // the step.
  QString f = TextoGeral(passo);
  f.replace(',', '.');
  for (QChar &c : f)
    if (c != '.')
      c = '0';
  return f;
}

// ---- Settings -----------------------------------------------------------------------------------

void TwSIMULACAO::CarregaConfiguracao(const QString &secao)
{
  QSettings &c = Configuracao();
  // Only a stored value that makes a run possible; anything else gives the default.
  auto positivo = [&](const char *chave, double padrao) {
    const QVariant v = c.value(ChaveEm(secao, chave));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isValid() && ok && std::isfinite(d) && d > 0.0 ? d : padrao;
  };
  passoTempo = positivo(Chave::DTempo, passoPadrao);
  tolerancia = positivo(Chave::MaxToler, toleranciaPadrao);
  // A missing entry reads as an empty text, which Inteiro refuses, so the default is used, as for
  // the two values above.
  maxIteracoes = Inteiro(c.value(ChaveEm(secao, Chave::MaxIters)).toString()).value_or(maxIteracoesPadrao);
}

void TwSIMULACAO::GravaConfiguracao(const QString &secao)
{
  QSettings &c = Configuracao();
  c.setValue(ChaveEm(secao, Chave::DTempo), passoTempo);
  c.setValue(ChaveEm(secao, Chave::MaxToler), tolerancia);
  c.setValue(ChaveEm(secao, Chave::MaxIters), QString::number(maxIteracoes));
}

void TwSIMULACAO::CarregaJanela()
{
  QSettings &c = Configuracao();
  const QString secao = QString::fromUtf8(Chave::SecaoSimulacao);
  if (c.value(ChaveEm(secao, Chave::Status), 0).toInt() != 0)
    RestauraPosicaoJanela(this, secao);
  bool ok = false;
  const int altura = c.value(ChaveEm(secao, Chave::LstViewLogHeight)).toInt(&ok);
  // The log gets its stored height and the chart area the rest: with 400 pixels in all and 120
  // stored, the sizes are 280 and 120. The lower bound of 1 keeps the upper part positive when the
  // stored height exceeds the present one. This follows the restoring of the window, which can
  // change the total.
  if (ok && altura > 0) {
    const int total = splitterLstView->height();
    splitterLstView->setSizes({std::max(total - altura, 1), altura});
  }
  // With nothing stored, the present path is passed as the default and so is kept.
  arquivoEventos = c.value(ChaveEm(secao, Chave::UltimoEventoImportado), arquivoEventos).toString();
}

void TwSIMULACAO::GravaJanela()
{
  QSettings &c = Configuracao();
  const QString secao = QString::fromUtf8(Chave::SecaoSimulacao);
  GravaPosicaoJanela(this, secao);
  c.setValue(ChaveEm(secao, Chave::LstViewLogHeight), lstViewLog->height());
  c.setValue(ChaveEm(secao, Chave::UltimoEventoImportado), arquivoEventos);
}

// ---- Show and close -----------------------------------------------------------------------------

void TwSIMULACAO::FormShow()
{
  // The range has to stand before the value is set below. It covers 0.00 to 2.00 in steps of 0.01,
  // and edtVZcteExit takes its limits from it.
  UpDownVZcte->setRange(0, 200);
  UpDownVZcte->setSingleStep(1);
  CarregaJanela();
  CarregaConfiguracao(SecaoTipo());
  // A run continues from the engine's present time, not from zero, and the proposed final time is
  // counted from there.
  tempoInicial = temposimulacao;
  tempoFinal = tempoInicial + duracaoPadrao;
  edtTo->setText(FormatFloat("0.#####", tempoInicial));
  edtTf->setText(FormatFloat("0.#####", tempoFinal));
  edtDT->setText(TextoGeral(passoTempo));
  edtTOLER->setText(TextoGeral(tolerancia));
  edtITERS->setText(QString::number(maxIteracoes));
  {
    // The change is made silently; the two calls after this block bring the field's state and text
    // into line once.
    QSignalBlocker bloqueio(UpDownVZcte);
    UpDownVZcte->setValue(70);
  }
  chkVZcteClick();
  UpDownVZcteClick();
  ContaIlhas();
  adaptadorLog->Limpa();
  // The shared collection is emptied together with the list on screen, so that both begin the
  // session without records.
  LogsSimulacao.Limpa();
  adaptadorLog->ConfiguraColunas();
  lblTempo2->setText(FormatFloat("0.00", temposimulacao));
  PageMonitoracaoChange();
  {
    // Clearing and filling the tree would otherwise report changes of the current item while it is
    // half built. TreeMedsClick is called once after the block instead.
    QSignalBlocker bloqueio(TreeMeds);
    TreeMeds->clear();
    if (SistemaAtual)
      ArvoreSistemaIlhas(TreeMeds);
    TreeMeds->expandAll();
  }
  TreeMedsClick();
  BarraLoad->Limpa();
  HabilitaControles(false);
}

bool TwSIMULACAO::PodeFechar(int /*resultado*/)
{
  // A run in progress holds the window open; it has to end or be stopped first.
  return !Rodando();
}

void TwSIMULACAO::FormClose(int /*resultado*/)
{
  GravaJanela();
  // Stored on each close, whatever its result, so the values accepted last are the ones offered
  // next time.
  GravaConfiguracao(SecaoTipo());
}

// ---- Option checks ------------------------------------------------------------------------------

bool TwSIMULACAO::eventFilter(QObject *alvo, QEvent *evento)
{
  // The check runs as the focus leaves, and the event still goes on to the base class and the
  // field. btnEXECClick calls this method directly with an event of its own.
  if (evento->type() == QEvent::FocusOut) {
    if (alvo == edtTf)
      edtTfExit();
    else if (alvo == edtDT)
      edtDTExit();
    else if (alvo == edtTOLER)
      edtTOLERExit();
    else if (alvo == edtITERS)
      edtITERSExit();
    else if (alvo == edtVZcte)
      edtVZcteExit();
  }
  return DialogoBase::eventFilter(alvo, evento);
}

void TwSIMULACAO::edtTfExit()
{
  const auto v = Numero(edtTf->text());
  // The final time has to be positive and at least one step long. With a step of 0.01, the text
  // "0.005" is refused and the field goes back to the last accepted time.
  if (v && *v > 0.0 && *v >= passoTempo)
    tempoFinal = *v;
  else
    edtTf->setText(TextoGeral(tempoFinal));
}

void TwSIMULACAO::edtDTExit()
{
  const auto v = Numero(edtDT->text());
  // The counterpart of the test in edtTfExit: whichever of the two fields changes, the step stays
  // no larger than the final time.
  if (v && *v > 0.0 && *v <= tempoFinal)
    passoTempo = *v;
  else
    edtDT->setText(TextoGeral(passoTempo));
}

void TwSIMULACAO::edtTOLERExit()
{
  const auto v = Numero(edtTOLER->text());
  // Zero is refused as well as negative values, and the field returns to the tolerance in use.
  if (v && *v > 0.0)
    tolerancia = *v;
  else
    edtTOLER->setText(TextoGeral(tolerancia));
}

void TwSIMULACAO::edtITERSExit()
{
  if (const auto n = Inteiro(edtITERS->text()))
    maxIteracoes = *n;
  else
    edtITERS->setText(QString::number(maxIteracoes));
}

void TwSIMULACAO::edtVZcteExit()
{
  // The limits come from the arrows' range, so field and arrows cannot disagree about what is
  // allowed.
  const double baixo = UpDownVZcte->minimum() / 100.0, alto = UpDownVZcte->maximum() / 100.0;
  const auto v = Numero(edtVZcte->text());
  if (!v) {
    edtVZcte->setText(FormatFloat("0.00", UpDownVZcte->value() / 100.0));
    return;
  }
  // A number outside the range is brought to its limit, not refused: "2.5" becomes 2.00. Only text
  // that is not a number goes back to the arrows' value.
  const double limitado = std::clamp(*v, baixo, alto);
  const QString texto = FormatFloat("0.00", limitado);
  edtVZcte->setText(texto);
  QSignalBlocker bloqueio(UpDownVZcte);
  // The arrows are set from the rounded text, so both show the same value. Rounding is needed
  // because 0.29 * 100 falls just below 29 in binary and a plain cast would give 28. Signals are
  // blocked so that the field is not written a second time.
  UpDownVZcte->setValue(static_cast<int>(std::lround(TextoParaReal(texto) * 100.0)));
}

void TwSIMULACAO::chkVZcteClick()
{
  const bool marcada = chkVZcte->isChecked();
  edtVZcte->setEnabled(marcada);
  UpDownVZcte->setEnabled(marcada);
}

void TwSIMULACAO::UpDownVZcteClick()
{
  edtVZcte->setText(FormatFloat("0.00", UpDownVZcte->value() / 100.0));
}

void TwSIMULACAO::chkModelRecalcClick()
{
  recalculamodelos = !chkModelRecalc->isChecked();
}

// ---- Run control --------------------------------------------------------------------------------

void TwSIMULACAO::HabilitaControles(bool rodando)
{
  // During a run these controls are locked and only the stop button is open; the two groups are
  // each other's opposite, so one of them is always usable.
  for (QWidget *w : std::initializer_list<QWidget *>{
           chkPROT, edtDT, edtTf, chkVisLimt, chkVisTap, PageMonitoracao, TreeMeds, btnEventos,
           btnImportar, btnLOG, btnPLOT, btnEXEC, btnRestaurar, btnFechar})
    w->setEnabled(!rodando);
  btnEXIT->setEnabled(rodando);
}

TSimulacaoThread *TwSIMULACAO::CriaThread(simulacao::Link *link)
{
  return TSimulacaoThread::Cria<TSimulacaoThread>(link);
}

void TwSIMULACAO::IniciaSimulacao()
{
  if (threadSimulacao && threadSimulacao->Rodando()) {
    // Its end handler puts the window back before this run starts.
    threadSimulacao->Para();
    if (linkSimulacao)
      linkSimulacao->Para();
    threadSimulacao->Espera();
  }
  // The sink is installed before the thread exists, so the engine's first messages are already
  // recorded.
  notificaevento = &AdicionaLogSimulacao;
  adaptadorLog->Limpa();
  // A fade left from the previous run is stopped before the colour is reset, or its next tick
  // would paint over it.
  TimerFadeOut->stop();
  PintaProgresso(corInicial);
  PanelProgress->setGeometry(PanelTempo->contentsRect().left(), PanelTempo->contentsRect().top(), 0,
                             PanelTempo->contentsRect().height());
  // Fixed here for the whole run: Progresso and FinalizaSimulacao use this mask, so the step must
  // have been checked before.
  formatoTempo = FormatoTempo(passoTempo);
  HabilitaControles(true);
  if (!medidoresMonitorados.empty()) {
    PreparaGrafico();
    MostraGrafico(true);
    // The tree gives its room to the chart while the run lasts, and FinalizaSimulacao brings it
    // back.
    TreeMeds->hide();
    AplicaDisposicao();
  } else {
    RemoveSeries();
    MostraGrafico(false);
    lblNomeMedidor->setText(QStringLiteral("Simulando..."));
  }
  BarraLoad->Inicia();
  // Started with the display timer; AtualizaDuracao reads this clock, so a late tick delays the
  // text but does not make the duration wrong.
  relogio.start();
  lblDuracao->setText(QStringLiteral("00:00"));
  TimerInfo->start();
}

void TwSIMULACAO::btnEXECClick()
{
  if (Rodando())
    return;
  // Enter runs the default button without the field losing its focus.
  if (QWidget *f = focusWidget(); f == edtTf || f == edtDT || f == edtTOLER || f == edtITERS ||
                                  f == edtVZcte) {
    QFocusEvent saida(QEvent::FocusOut);
    // Called directly, so the typed value is accepted or undone before IniciaSimulacao and the
    // link read the fields.
    eventFilter(f, &saida);
  }
  // Comes before the new link is made, because it waits for a thread still running and the end of
  // that run clears linkSimulacao.
  IniciaSimulacao();
  auto *link = new simulacao::LinkGeral;
  link->SetJanela(this);
  link->adaptadorGrafico = adaptadorMonitor.get();
  linkSimulacao = link;
  TSimulacaoThread *t = CriaThread(link);
  // Connected before the start, so even a run that ends at once reaches the end handler.
  connect(t, &TrabalhadorBase::terminou, this, &TwSIMULACAO::simulacaoThreadTerminate);
  threadSimulacao = t;
  t->Inicia();
}

void TwSIMULACAO::simulacaoThreadTerminate()
{
  // The window is put back first and the thread pointer dropped afterwards; the link pointer goes
  // inside FinalizaSimulacao.
  FinalizaSimulacao();
  threadSimulacao = nullptr;
}

void TwSIMULACAO::FinalizaSimulacao()
{
  // Dropped first, so a later stop request or the destructor finds no link of a finished run.
  linkSimulacao = nullptr;
  // One last reading before the timer stops; otherwise the text could stay up to a second behind.
  AtualizaDuracao();
  TimerInfo->stop();
  notificaevento = nullptr;
  adaptadorLog->Modelo()->Descarrega();
  // The next run starts where this one ended, even if it was stopped early: after a stop at 3.2 s
  // the fields offer 3.2 and 3.2 plus duracaoPadrao.
  tempoInicial = temposimulacao;
  tempoFinal = tempoInicial + duracaoPadrao;
  const QByteArray formato = formatoTempo.toUtf8();
  edtTo->setText(FormatFloat(formato.constData(), tempoInicial));
  edtTf->setText(FormatFloat(formato.constData(), tempoFinal));
  HabilitaControles(false);
  // The bar is filled whatever point the run reached, as the starting picture of the fade.
  PanelProgress->setGeometry(PanelTempo->contentsRect());
  // The fade to the panel's colour over 500 ms.
  const int ticks = std::max(1, 500 / TimerFadeOut->interval());
  const std::array<int, 3> de{corInicial.red(), corInicial.green(), corInicial.blue()};
  const std::array<int, 3> para{corFinal.red(), corFinal.green(), corFinal.blue()};
  for (std::size_t i = 0; i < 3; ++i) {
    corAtual[i] = de[i];
    // An equal share per tick, kept as a fraction: a channel going from 100 to 200 in 50 ticks
    // changes by 2 each time, and one going from 100 to 110 by 0.2, which whole numbers would
    // lose.
    passoCor[i] = static_cast<double>(para[i] - de[i]) / ticks;
  }
  TimerFadeOut->start();
  if (!medidoresMonitorados.empty()) {
    TreeMeds->show();
    // The tree's return narrows the chart, and the layout must settle before the history is drawn,
    // because its thinning depends on the plot's width.
    AplicaDisposicao();
    RedesenhaHistorico();
  } else {
    lblNomeMedidor->setText(QStringLiteral("Selecione um Medidor"));
  }
  BarraLoad->Finaliza();
}

void TwSIMULACAO::btnEXITClick()
{
  if (linkSimulacao)
    linkSimulacao->Para();
  // Also the worker's own flag, which the run's start does not clear: a stop asked before the
  // run got going still holds.
  if (threadSimulacao)
    threadSimulacao->Para();
}

void TwSIMULACAO::btnFecharClick()
{
  done(Resultado::Cancela);
}

void TwSIMULACAO::btnRestaurarClick()
{
  // The caller reopens the case once the window is gone.
  done(Resultado::Repete);
}

// ---- Other commands -----------------------------------------------------------------------------

void TwSIMULACAO::btnEventosClick()
{
  TwEVENTOS janela(this, EventosAtuais);
  janela.exec();
}

void TwSIMULACAO::btnLOGClick()
{
  MostraRelatorioEventos(this);
}

void TwSIMULACAO::btnPLOTClick()
{
  MostraGraficoMedidores(this);
}

void TwSIMULACAO::btnImportarClick()
{
  // The events are read into the current list for the current system, so without either there is
  // nothing to read into.
  if (!EventosAtuais || !SistemaAtual)
    return;
  PedidoArquivo p;
  p.filtro = QStringLiteral("Arquivo de Eventos|*.fex");
  p.extensao = QStringLiteral("fex");
  p.deveExistir = true;
  // The dialog opens at the file used last, which GravaJanela keeps between sessions.
  if (!arquivoEventos.isEmpty()) {
    const QFileInfo ultimo(arquivoEventos);
    p.pasta = ultimo.path();
    p.nome = ultimo.fileName();
  }
  if (!DialogoArquivo(p))
    return;
  // Remembered before the reading, so the same file is offered again even when it could not be
  // loaded.
  arquivoEventos = p.nome;
  // Not set: read; empty: a failure with no reason to add.
  std::optional<QString> motivo;
  // Return codes and exceptions end up in the same optional text, so a single message below serves
  // them all and no exception leaves the handler.
  try {
    EVENTS *lista = EventosAtuais;
    const int r = loadevents(QFile::encodeName(p.nome).constData(), &lista, SistemaAtual, nullptr);
    if (r == -10)
      motivo = QString();
    else if (r != 0)
      motivo = MotivoFalhaCaso(r);
  } catch (const EXCEPTION &e) {
    motivo = DoMotor(e.msg());
  } catch (...) {
    motivo = Texto(1020);
  }
  if (motivo)
    MsgErro(Texto(1031).replace("%s", QFileInfo(p.nome).fileName()) + "\n" + *motivo);
}

// ---- Monitoring ---------------------------------------------------------------------------------

void TwSIMULACAO::ContaIlhas()
{
  int n = 0;
  // Islands are numbered from 1, and only those with a generator count as active. Without a system
  // the loop does not start and the count is 0.
  for (int i = 1; SistemaAtual && i <= SistemaAtual->maxilha(); ++i)
    if (SistemaAtual->ilha(i)->maxgerador() != 0)
      ++n;
  ilhasAtivas = n;
  lblTotalIlhas->setText(QString::number(n));
}

void TwSIMULACAO::AtualizaDuracao()
{
  // Before the first run the clock has not been started and its elapsed time would mean nothing.
  if (!relogio.isValid())
    return;
  lblDuracao->setText(TextoDuracao(relogio.elapsed() / 1000));
}

QString TwSIMULACAO::TextoDuracao(long long segundos)
{
  // Minutes are not carried into hours: 125 seconds give "02:05" and 3725 give "62:05".
  return QString::asprintf("%02lld:%02lld", segundos / 60, segundos % 60);
}

void TwSIMULACAO::AplicaDisposicao()
{
  // The chart's new width now, not at the next turn of the event loop: the history is thinned to it.
  sptMeds->refresh();
  PanelContainerGraficos->layout()->activate();
}

void TwSIMULACAO::PintaProgresso(const QColor &cor)
{
  Fundo(PanelProgress, cor);
}

QColor TwSIMULACAO::CorProgresso() const
{
  return PanelProgress->palette().color(QPalette::Window);
}

void TwSIMULACAO::TimerFadeOutTimer()
{
  const std::array<int, 3> alvo{corFinal.red(), corFinal.green(), corFinal.blue()};
  std::array<int, 3> canal{};
  bool chegou = true;
  for (std::size_t i = 0; i < 3; ++i) {
    // The fractions build up in corAtual, while the painted colour takes only the whole part. The
    // fade ends when all three channels equal the target in the same tick.
    corAtual[i] += passoCor[i];
    if (std::fabs(corAtual[i]) > 255.0)
      corAtual[i] = 255.0;
    canal[i] = static_cast<int>(std::floor(std::fabs(corAtual[i])));
    chegou = chegou && canal[i] == alvo[i];
  }
  if (chegou) {
    PintaProgresso(corFinal);
    TimerFadeOut->stop();
  } else {
    PintaProgresso(QColor(canal[0], canal[1], canal[2]));
  }
}

void TwSIMULACAO::PageMonitoracaoChange()
{
  // RedesenhaHistorico and RegistraLog draw only while this is 1, that is, with the chart's tab in
  // front.
  modoMonitoracao = PageMonitoracao->currentWidget() == TabMtGrafica ? 1 : 0;
}

void TwSIMULACAO::MostraGrafico(bool mostra)
{
  // The chart and the picture share the same place, so exactly one of them is shown.
  chartMonitor1->setVisible(mostra);
  imgSimulacao->setVisible(!mostra);
  chartMonitor1->DefineLegendaVisivel(false);
}

void TwSIMULACAO::TreeMedsClick()
{
  QTreeWidgetItem *no = TreeMeds->currentItem();
  auto *medidor = ObjetoItem<MEDIDOR>(no);
  if (!medidor) {
    // The meter chosen before stays monitored.
    lblNomeMedidor->setText(QStringLiteral("Selecione um Medidor"));
    MostraGrafico(false);
    RemoveSeries();
    return;
  }
  lblNomeMedidor->setText(no->text(0));
  // The choice replaces the list, so one meter is monitored at a time. The other methods take its
  // first element for the scale and the history.
  medidoresMonitorados = {medidor};
  // A meter without samples shows the picture instead of an empty chart; its series are still
  // prepared below.
  MostraGrafico(medidor->amostras.n > 0);
  RedesenhaHistorico();
}

double TwSIMULACAO::EscalaMedidor(MEDIDOR *medidor, QString &titulo)
{
  const double grau = 180.0 / std::numbers::pi;
  const char *tipo = medidor->type();
  auto e = [tipo](const char *t) { return std::strcmp(tipo, t) == 0; };
  if (e("VOLT") || e("AMPR")) {
    // The same meter type can read a magnitude or an angle, so the type alone does not settle the
    // unit. An angle of pi/2 radians is shown as 90.
    const bool angulo = TwVSIM::Angulo(medidor);
    titulo = angulo ? QStringLiteral("graus") : QStringLiteral("[pu]");
    return angulo ? grau : 1.0;
  }
  if (e("MVA") || e("MW") || e("MVAR")) {
    titulo = e("MVA") ? QStringLiteral("[MVA]") : e("MW") ? QStringLiteral("[MW]") : QStringLiteral("[Mvar]");
    // Generators deliver power: their meters read it with the sign of a load.
    DEVICE *medido = e("MVA") ? nullptr : DispositivoMedido(medidor);
    // With MVAbase at 100, a generator reading of -0.5 is shown as +50. "MVA" passes no device and
    // so keeps its sign.
    const bool gerador = medido && std::strcmp(medido->type(), "GERADOR") == 0;
    return gerador ? -MVAbase : MVAbase;
  }
  if (e("STAT")) {
    titulo = QStringLiteral("[pu]");
    return 1.0;
  }
  if (e("FREQ")) {
    titulo = QStringLiteral("[Hz]");
    return Hzbase;
  }
  if (e("EXPORT")) {
    const QString variavel = VariavelExportada(medidor);
    static const struct
    {
      const char *variavel, *titulo;
    } exportadas[] = {{"W", "[rad/s]"}, {"FMAQ", "[Hz]"}, {"PMEC", "[MW]"}, {"PELE", "[MW]"}};
    // Of the exported variables only this angle is rescaled; those in the table change the axis
    // title but keep factor 1.
    if (variavel == QLatin1String("delt")) {
      titulo = QStringLiteral("[graus]");
      return grau;
    }
    titulo = QStringLiteral("[pu]");
    for (const auto &x : exportadas)
      if (variavel == QLatin1String(x.variavel))
        titulo = QString::fromLatin1(x.titulo);
    return 1.0;
  }
  // An unknown type is drawn as it was recorded, with no unit on the axis.
  titulo.clear();
  return 1.0;
}

void TwSIMULACAO::RemoveSeries()
{
  chartMonitor1->DestroiSeries();
}

void TwSIMULACAO::PreparaGrafico()
{
  RemoveSeries();
  // The order of the two series matters: the other methods take series 0 as the curve and series 1
  // as the event marks. The curve does not repaint by itself, so many points can be added before
  // one call of Repinta.
  TSerie *linha = chartMonitor1->CriaSerie(TSerie::LinhaRapida);
  linha->DefineCor(QColor(79, 129, 189));
  linha->DefineLargura(2);
  linha->DefineRepintaAuto(false);
  TSerie *marcas = chartMonitor1->CriaSerie(TSerie::Pontos);
  marcas->DefineCor(QColor(0, 213, 0));
  marcas->DefineLargura(2);
  chartMonitor1->Adiciona(linha);
  chartMonitor1->Adiciona(marcas);
  // Automatic scaling is off because AjustaEixosMonitor and RedesenhaHistorico set the limits
  // themselves.
  chartMonitor1->DefineAutomatico(Eixo::Inferior, false);
  chartMonitor1->DefineAutomatico(Eixo::Esquerdo, false);
  QString titulo;
  // The factor is kept in the window, since the points that arrive later must be scaled as the
  // axis title says.
  fatorMedidor = medidoresMonitorados.empty() ? 1.0 : EscalaMedidor(medidoresMonitorados.front(), titulo);
  chartMonitor1->DefineTituloEixo(Eixo::Esquerdo, titulo);
  chartMonitor1->DefineTituloEixo(Eixo::Inferior, QString::fromLatin1(TituloTempo));
  AjustaEixosMonitor();
}

void TwSIMULACAO::AjustaEixosMonitor()
{
  TSerie *s = chartMonitor1->Serie(0);
  if (!s)
    return;
  const float maxX = static_cast<float>(s->MaxX()), minX = static_cast<float>(s->MinX());
  const float maxY = static_cast<float>(s->MaxY()), minY = static_cast<float>(s->MinY());
  const float m = MargemEixo(maxY - minY);
  // The time axis covers the planned run from the start, so the curve grows into a fixed frame,
  // and it is widened only if a point lies beyond the final time.
  const double fim = std::max(static_cast<double>(maxX), tempoFinal);
  const double inicio = std::max(static_cast<double>(minX), tempoInicial);
  // Values from 0.98 to 1.02 give a margin of 0.004 and an axis from 0.976 to 1.024. A comparison
  // with a not-a-number is false, so such limits do not reach the chart: the series are removed,
  // and AcrescentaPontos makes new ones at the next delivery.
  if (minY - m < maxY + m && fim > inicio) {
    chartMonitor1->DefineLimites(Eixo::Esquerdo, minY - m, maxY + m);
    chartMonitor1->DefineLimites(Eixo::Inferior, inicio, fim);
  } else {
    RemoveSeries();
  }
}

void TwSIMULACAO::AcrescentaPontos(int serie, const std::vector<double> &tempos, double fator,
                                   const std::vector<double> &valores)
{
  if (chartMonitor1->NumSeries() == 0) {
    // This delivery is dropped: the series start with the next.
    PreparaGrafico();
    return;
  }
  TSerie *s = chartMonitor1->Serie(serie);
  if (!s)
    return;
  // Only complete pairs are drawn when the two lists differ in length.
  const std::size_t n = std::min(tempos.size(), valores.size());
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i)
    y[i] = fator * valores[i];
  s->Acrescenta(tempos.data(), y.data(), n);
}

void TwSIMULACAO::PlotaEstados(simulacao::ListaEstados &estados)
{
  // The number of meters is taken from the first snapshot, so that one has to exist and hold
  // points.
  if (estados.empty() || !estados.front() || estados.front()->pontos.empty())
    return;
  const std::size_t medidores = estados.front()->pontos.size();
  std::vector<double> tempos(estados.size());
  // Turns the data round: the snapshots hold one point per meter, while the chart wants one column
  // per meter with a row for each snapshot.
  std::vector<std::vector<double>> colunas(medidores, std::vector<double>(estados.size()));
  simulacao::Link::SeparaEstados(estados, tempos, colunas);
  if (tempos.empty() || colunas.empty())
    return;
  for (std::size_t i = 0; i < colunas.size(); ++i)
    AcrescentaPontos(static_cast<int>(i), tempos, fatorMedidor, colunas[i]);
  // The limits follow the new points and precede the single repaint, so curve and axes change
  // together.
  AjustaEixosMonitor();
  chartMonitor1->Repinta();
}

int TwSIMULACAO::PassoHistorico(int n, int largura)
{
  // Thins the history to about one point per pixel: 5000 samples on 499 pixels give 5000 / 500 =
  // 10, so every tenth is drawn. Fewer samples than pixels give 0, raised to 1 because the step
  // drives a loop; the added 1 also prevents a division by zero for a width of 0.
  return std::max(1, n / (std::max(largura, 0) + 1));
}

void TwSIMULACAO::RedesenhaHistorico()
{
  if (medidoresMonitorados.empty() || modoMonitoracao != 1)
    return;
  PreparaGrafico();
  MEDIDOR *medidor = medidoresMonitorados.front();
  const int n = TemposRegistrados.n;
  // The recorded times are numbered from 1. If the first is not earlier than the present time
  // there is no past to draw, and the chart stays prepared but empty.
  if (n == 0 || !(TemposRegistrados[1] < tempoInicial))
    return;
  const int passo = PassoHistorico(n, static_cast<int>(chartMonitor1->RetanguloPlot().width()));
  std::vector<double> x, y;
  x.reserve(static_cast<std::size_t>(n / passo + 1));
  y.reserve(x.capacity());
  // Runs to the shorter of the two lists, since a meter may hold fewer samples than there are
  // recorded times.
  for (int i = 1; i <= std::min(n, medidor->amostras.n); i += passo) {
    const double t = TemposRegistrados[i];
    x.push_back(t);
    y.push_back(medidor->amostras[i] * fatorMedidor);
    // The point that reaches the present time is still included, so the curve closes at the right
    // edge of the axis.
    if (t >= tempoInicial)
      break;
  }
  TSerie *s = chartMonitor1->Serie(0);
  s->Acrescenta(x.data(), y.data(), x.size());
  const double m = MargemEixo(s->MaxY() - s->MinY());
  // Replaces the limits set for a coming run: the history is shown from 0 to the present time. At
  // time 0 the axis would be empty, so it is left as it was.
  if (tempoInicial > 0.0)
    chartMonitor1->DefineLimites(Eixo::Inferior, 0.0, tempoInicial);
  chartMonitor1->DefineLimites(Eixo::Esquerdo, s->MinY() - m, s->MaxY() + m);
  // Has to follow the curve, because each mark takes its height from the curve's points.
  MarcaEventos();
  chartMonitor1->Repinta();
}

void TwSIMULACAO::MarcaEventos()
{
  if (chartMonitor1->NumSeries() < 2 || !EventosAtuais || EventosAtuais->lista.n == 0)
    return;
  TSerie *curva = chartMonitor1->Serie(0);
  TSerie *marcas = chartMonitor1->Serie(1);
  const std::vector<double> &x = curva->X(), &y = curva->Y();
  if (x.empty())
    return;
  for (int i = 1; i <= EventosAtuais->lista.n; ++i) {
    DISTURB *evento = EventosAtuais->lista[i];
    // Left out are events that were neither applied nor due before the present time, as they have
    // no place on the recorded curve.
    if (!evento->applied() && !(evento->tempo < tempoInicial))
      continue;
    // The curve's value at the last point not later than the event; the first point's for an
    // event before every point.
    const auto depois = std::upper_bound(x.begin(), x.end(), evento->tempo);
    // With points at 0, 0.1 and 0.2, events at 0.1 and at 0.15 both give index 1. The search
    // relies on the times being in ascending order.
    const std::size_t k = depois == x.begin() ? 0 : static_cast<std::size_t>(depois - x.begin()) - 1;
    marcas->Adiciona(evento->tempo, y[k]);
  }
}

void TwSIMULACAO::RegistraLog(const simulacao::LogSimulacao &registro)
{
  // Each record enters the list; the conditions below only decide whether it also gets a mark on
  // the chart.
  adaptadorLog->Adiciona(registro);
  if (CategoriaMensagem(registro.mensagem) != 1 || medidoresMonitorados.empty() || modoMonitoracao != 1 ||
      chartMonitor1->NumSeries() != 2 || chartMonitor1->Serie(0)->Conta() == 0)
    return;
  // The mark sits at the engine's present time, at the height of the last point drawn. The test
  // for an empty curve above is what makes back() valid here.
  chartMonitor1->Serie(1)->Adiciona(temposimulacao, chartMonitor1->Serie(0)->Y().back());
}

QColor TwSIMULACAO::CorLog(const QModelIndex &linha)
{
  // The category is stored as user data in the first column and the name is the text of the fifth,
  // so a change of the column order has to be followed here.
  const int categoria = linha.siblingAtColumn(0).data(Qt::UserRole).toInt();
  const QString nome = linha.siblingAtColumn(4).data().toString();
  if (categoria == 4)
    return Qt::red;
  if (categoria != 3)
    return {};
  // Tested before the other fragment, so a name that contains both is drawn in blue.
  if (nome.contains(QLatin1String("completa")))
    return Qt::blue;
  if (nome.contains(QLatin1String("pida")))
    return QColor(0, 128, 0);
  return {};
}

// ---- Chart menu ---------------------------------------------------------------------------------

void TwSIMULACAO::ppmMonitorPopup()
{
  // Only the image entry follows the series; saving the data checks for them itself and reports
  // when there are none.
  mnuMonitorSalvarImagem->setEnabled(chartMonitor1->NumSeries() > 0);
}

namespace {

QImage ImagemGrafico(TGrafico *g)
{
  // The curve does not repaint on its own, so points added since the last painting would be absent
  // from the picture without this. The conversion drops the alpha channel.
  g->RepintaJa();
  return g->grab().toImage().convertToFormat(QImage::Format_RGB888);
}

} // namespace

void TwSIMULACAO::mnuMonitorSalvarImagemClick()
{
  PedidoArquivo p;
  p.salvar = true;
  p.confirmaSobrescrita = true;
  p.titulo = QStringLiteral("Salvar Imagem");
  p.filtro = QStringLiteral("Windows Bitmap (*.bmp )|*.bmp");
  p.extensao = QStringLiteral("bmp");
  // Proposes the name of the meter on display as the file name.
  p.nome = lblNomeMedidor->text();
  if (!DialogoArquivo(p))
    return;
  if (!ImagemGrafico(chartMonitor1).save(p.nome, "BMP"))
    MsgErro(QStringLiteral("N?o foi poss?vel salvar o arquivo!") + "\n" + p.nome);
  chartMonitor1->Repinta();
}

void TwSIMULACAO::mnuMonitorCopiarImagemClick()
{
  QGuiApplication::clipboard()->setImage(ImagemGrafico(chartMonitor1));
}

void TwSIMULACAO::mmuMonitorSalvarDadosClick()
{
  if (chartMonitor1->NumSeries() == 0) {
    MsgErroId(1601);
    return;
  }
  const QString titulo = QStringLiteral("Exportar Medidores do Grafico");
  PedidoArquivo p;
  p.salvar = true;
  p.confirmaSobrescrita = true;
  p.filtro = Exportar::Filtro();
  p.titulo = titulo;
  p.extensao = QStringLiteral("txt");
  // The chart's title, which it does not show; "TChart" when it has none.
  const QString nome = chartMonitor1->Titulo().section('\n', 0, 0);
  p.nome = nome.isEmpty() ? QStringLiteral("TChart") : nome;
  if (!DialogoArquivo(p))
    return;
  try {
    Exportar tabela(chartMonitor1->chart());
    // The file format follows the filter chosen in the dialog, not the extension typed by the
    // user. A failure arrives as an exception that carries its own text for the message.
    tabela.Salva(p.nome, Exportar::FormatoDoFiltro(p.indiceFiltro), titulo);
  } catch (const ErroExportar &e) {
    MsgErro(e.Texto());
  }
}

void MostraGraficoMedidores(QWidget *dono)
{
  TwVSIM_MEDIDOR::Executa(dono);
}
