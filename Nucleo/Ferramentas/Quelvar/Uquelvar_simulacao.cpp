// The single simulation of the protection study window: the choice of the disturbance, the run
// options, the two workers (load flow, then the dynamic run) with their end handlers, the live
// relay list and symbols, the live chart of the chosen meter or of the impedance seen by a relay,
// and the hand-over to the results.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_dynsim.h"
#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Aplicativos/Uapp_flow.h"
#include "Nucleo/Eventos/Uapcb.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_link.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_monitor.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_resultado.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/FuncoesRele.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/UframeLoad.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uprompt.h"

#include "apps/eventscc.h"
#include "apps/events.h"
#include "io/ioxml/ioevent.h"
#include "see/devcpmd.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PapelObjeto = Qt::UserRole;
// Wall time (ms) between two repaints of the time label and the bar.
constexpr int IntervaloPintura = 30;

// Gives null for a null item and for headings, which hold no device. Pointers are stored as DEVICE
// *, so callers use dynamic_cast to learn whether a node is a meter or a relay.
DEVICE *ObjetoDoNo(const QTreeWidgetItem *item)
{
  return item ? static_cast<DEVICE *>(item->data(0, PapelObjeto).value<void *>()) : nullptr;
}

QTreeWidgetItem *NovoNo(QTreeWidgetItem *pai, const QString &texto, DEVICE *objeto, bool escolhivel)
{
  auto *item = new QTreeWidgetItem(pai, {texto});
  if (objeto)
    item->setData(0, PapelObjeto, QVariant::fromValue<void *>(objeto));
  if (!escolhivel) {
    // Leaving out the selectable flag keeps headings and plain information rows from being chosen,
    // so trvMedidoresChange receives just real choices. The grey text shows the difference.
    item->setFlags(Qt::ItemIsEnabled);
    item->setForeground(0, QColor(109, 109, 109));
  }
  return item;
}

} // namespace

// ---- Set-up ------------------------------------------------------------------------------------

void TwQUELVAR::MontaSimulacao()
{
  auto *botoes = new QVBoxLayout(bgpEventos);
  botoes->setContentsMargins(0, 0, 0, 0);
  botoes->setSpacing(2);
  bgpEventos->setStyleSheet(
      "QPushButton { text-align: left; padding: 4px 8px; background: white; border: 1px solid white; }"
      "QPushButton:hover, QPushButton:focus { border: 1px solid palette(highlight); }"
      "QPushButton:checked { background: palette(highlight); color: white; }"
      "QPushButton:checked:hover, QPushButton:checked:focus { border: 1px solid white; }");
  grpEventos = new QButtonGroup(bgpEventos);
  // An exclusive group would not let the last checked button be unchecked, which
  // LimpaEscolhaEvento needs. bgpEventosButtonClicked keeps a single button checked instead.
  grpEventos->setExclusive(false);
  // Passing bgpEventos as the origin marks a click by the user. Calls from code pass null, which
  // moves the check mark without applying the event.
  connect(grpEventos, &QButtonGroup::idClicked, this, [this](int id) { bgpEventosButtonClicked(bgpEventos, id); });

  connect(btnCfgDuracao, &QPushButton::clicked, this, [this] { btnCfgDuracaoClick(); });
  connect(btnCfgPasso, &QPushButton::clicked, this, [this] { btnCfgPassoClick(); });
  connect(btnIniciarSimulacao, &QPushButton::clicked, this, [this] { btnIniciarSimulacaoClick(); });
  connect(btnPararSimulacao, &QPushButton::clicked, this, [this] { btnPararSimulacaoClick(); });
  connect(radMonitorarMedidores, &QRadioButton::clicked, this, [this] { radMonitorarMedidoresClick(); });
  connect(radMonitorarRx, &QRadioButton::clicked, this, [this] { radMonitorarRxClick(); });
  connect(radMonitorarNada, &QRadioButton::clicked, this, [this] { radMonitorarNadaClick(); });
  connect(trvMedidores, &QTreeWidget::itemSelectionChanged, this, [this] { trvMedidoresChange(); });

  Adaptador = std::make_unique<simulacao::ChartAdaptador>(GraficoMonitor);
  // Painted before the series, so the impedance curve lies on top of the circle.
  GraficoMonitor->manipuladores.antesSeries = [this](QPainter &p, const QRectF &) {
    if (Monitoracao == 2)
      DesenhaExtrasRx(GraficoMonitor, p);
  };

  FormResultado = new TwQUELVAR_RESULTADO(this);
  auto *conteudo = new QVBoxLayout(PanelResultadosConteudo);
  conteudo->setContentsMargins(0, 0, 0, 0);
  // Adding the panel to this layout moves it out of the result form, which itself stays hidden.
  conteudo->addWidget(FormResultado->pnlMain);
  btnResultadosExibir->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The actions are taken by position, so the menu's order matters. value() gives null for a
  // missing position, which is why they are tested before use here and in the result form.
  const QList<QAction *> itens = ppmVisualizarResultados->actions();
  mnuVisualizarResultadosGrafico = itens.value(0);
  mnuVisualizarResultadosEventos = itens.value(1);
  mnuVisualizarResultadosReles = itens.value(2);
  const std::pair<QAction *, const char *> nomes[] = {
      {mnuVisualizarResultadosGrafico, "mnuVisualizarResultadosGrafico"},
      {mnuVisualizarResultadosEventos, "mnuVisualizarResultadosEventos"},
      {mnuVisualizarResultadosReles, "mnuVisualizarResultadosReles"}};
  for (auto [a, n] : nomes)
    if (a) {
      a->setObjectName(n);
      connect(a, &QAction::triggered, this, [this, a] {
        // The numbers are the page modes of the result form: 1 log, 2 relay states, 0 chart.
        const int modo = a == mnuVisualizarResultadosEventos ? 1 : a == mnuVisualizarResultadosReles ? 2 : 0;
        FormResultado->MostraResultados(this, modo);
      });
    }
}

void TwQUELVAR::AtualizaPaginaSimular()
{
  const QString duracao = FormatFloat("#0.####", Opcoes.fim) + " segundos";
  const QString passo = FormatFloat("#0.000##", Opcoes.passo) + " segundos";
  lblCfgDuracao->setText(duracao);
  lblCfgDuracao2->setText(duracao);
  lblCfgPasso->setText(passo);
  lblCfgPasso2->setText(passo);
  // The null origin restores the check mark only. Passing bgpEventos would apply the event again
  // and open its dialog each time the page is refreshed.
  bgpEventosButtonClicked(nullptr, EventoEscolhido);
  PanelSelMedidor->setVisible(Monitoracao != 0);
  lblEscolherMedidores->setText(Monitoracao == 2 ? "Selecione um Relé de Impedância" : "Selecione um Medidor");
}

// ---- Event buttons -----------------------------------------------------------------------------

void TwQUELVAR::MontaBotoesEventos()
{
  // Button ids are positions in TiposEvento, so the types and the buttons are cleared together.
  TiposEvento.clear();
  for (QAbstractButton *b : grpEventos->buttons()) {
    grpEventos->removeButton(b);
    // deleteLater waits for the event loop, so the old button is hidden now to keep it from
    // showing beside the new ones.
    b->hide();
    b->deleteLater();
  }
  if (!Topologia)
    return;
  // Number of the point that coincides with each busbar, 0 for none. It prevents two buttons for
  // one place: if the low side busbar is Ponto1, kBT is 1 and point 1 gets no button of its own.
  int kBT = 0, kAT = 0;
  if (BARMTO *b = Topologia->BarramentoBT())
    kBT = AdicionaBotaoCurtoBarramento(b);
  if (BARMTO *b = Topologia->BarramentoAT())
    kAT = AdicionaBotaoCurtoBarramento(b);
  NO *p1 = Topologia->Ponto1(), *p2 = Topologia->Ponto2(), *p3 = Topologia->Ponto3(), *p4 = Topologia->Ponto4();
  if (p1 && kBT != 1)
    AdicionaBotaoCurtoPonto(p1, 1);
  // The comparison with the neighbouring point covers two points that share one node; they get a
  // single button.
  if (p2 && kBT != 2 && p2 != p1)
    AdicionaBotaoCurtoPonto(p2, 2);
  if (p3 && kAT != 3)
    AdicionaBotaoCurtoPonto(p3, 3);
  if (p4 && kAT != 4 && p4 != p3)
    AdicionaBotaoCurtoPonto(p4, 4);
  AdicionaBotaoEvento("Eventos definidos pelo usuário...", 0);
  AdicionaBotaoEvento("Importar eventos de arquivo...", 5);
  bgpEventosButtonClicked(nullptr, EventoEscolhido);
}

void TwQUELVAR::AdicionaBotaoEvento(const QString &texto, int tipo)
{
  // Taken before the type is appended, so id and position agree: the third button gets id 2, the
  // name btnEvento2 and the type in TiposEvento[2].
  const int indice = static_cast<int>(TiposEvento.size());
  auto *b = new QPushButton(texto, bgpEventos);
  b->setObjectName(QString("btnEvento%1").arg(indice));
  b->setCheckable(true);
  b->setCursor(Qt::PointingHandCursor);
  bgpEventos->layout()->addWidget(b);
  grpEventos->addButton(b, indice);
  TiposEvento.push_back(tipo);
}

void TwQUELVAR::AdicionaBotaoCurtoPonto(NO *no, int tipo)
{
  AdicionaBotaoEvento(QString::asprintf("Curto-Circuito no Ponto \"%u\"", static_cast<unsigned>(no->id())), tipo);
}

int TwQUELVAR::AdicionaBotaoCurtoBarramento(BARMTO *barramento)
{
  NO *no = barramento;
  int tipo = 0;
  const NO *pontos[] = {Topologia->Ponto1(), Topologia->Ponto2(), Topologia->Ponto3(), Topologia->Ponto4()};
  // Stops at the first point that is this busbar's node. A match at k = 2 gives type 3, the number
  // AplicaEscolhaEvento later turns back into Ponto3.
  for (int k = 0; k < 4 && tipo == 0; ++k)
    if (pontos[k] && pontos[k] == no)
      tipo = k + 1;
  AdicionaBotaoEvento("Curto-Circuito no Barramento \"" + DoMotor(barramento->name()) + "\"", tipo);
  return tipo;
}

void TwQUELVAR::bgpEventosButtonClicked(QObject *origem, int indice)
{
  // Stored first because AplicaEscolhaEvento reads it and may set it back to -1 when a dialog is
  // cancelled.
  EventoEscolhido = indice;
  // A click has already toggled the button, so each state is set again from the stored index.
  // Clicking the checked button leaves it checked and applies its event again.
  for (QAbstractButton *b : grpEventos->buttons())
    b->setChecked(grpEventos->id(b) == EventoEscolhido);
  if (origem == bgpEventos)
    AplicaEscolhaEvento();
}

void TwQUELVAR::AplicaEscolhaEvento()
{
  // The previous events go before the new choice is made, so cancelling the dialog that follows
  // does not bring them back.
  LimpaEventosAtuais();
  const int tipo = EventoEscolhido >= 0 && EventoEscolhido < static_cast<int>(TiposEvento.size())
                       ? TiposEvento[static_cast<std::size_t>(EventoEscolhido)]
                       : 0;
  if (tipo >= 1 && tipo <= 4) {
    // Types count from 1 and the array from 0, so type 3 takes Ponto3. Topologia can be used
    // untested because buttons with types 1 to 4 are created just when it exists.
    NO *pontos[] = {Topologia->Ponto1(), Topologia->Ponto2(), Topologia->Ponto3(), Topologia->Ponto4()};
    AdicionaCurto(pontos[tipo - 1]);
  } else if (tipo == 5) {
    ImportaEventos();
  } else {
    DefineEventosUsuario();
  }
}

// No button has id -1, so this unchecks them all, and the null origin keeps any event from being
// applied.
void TwQUELVAR::LimpaEscolhaEvento() { bgpEventosButtonClicked(nullptr, -1); }

void TwQUELVAR::LimpaEventosAtuais() { quelvar::LimpaEventos(EventosAtuais); }

void TwQUELVAR::AdicionaCurto(NO *no)
{
  if (!no) {
    LimpaEscolhaEvento();
    return;
  }
  if (APCB *curto = CriaCurto(no, true))
    AdicionaEvento(curto);
  else
    LimpaEscolhaEvento();
}

// The caller owns the returned event. A null node or a cancelled dialog gives null.
APCB *TwQUELVAR::CriaCurto(NO *no, bool edita)
{
  if (!no)
    return nullptr;
  // Held by a unique_ptr while the dialog edits this same object, so the early return on cancel
  // frees it.
  auto curto = std::make_unique<APCB>(no, Opcoes.tempoFalta, complex(0, 0), complex(0, 0), complex(0, 0),
                                      complex(0, 0));
  if (edita) {
    TwAPCB dialogo(this, curto.get());
    if (ExecutaFilho(dialogo) == Resultado::Cancela)
      return nullptr;
  }
  return curto.release();
}

void TwQUELVAR::AdicionaEvento(DISTURB *evento)
{
  if (!EventosAtuais)
    EventosAtuais = new EVENTS;
  // Takes over the event: one the list refuses is deleted here, so callers must not touch the
  // pointer afterwards.
  if (!EventosAtuais->addevento(evento))
    delete evento;
}

void TwQUELVAR::ImportaEventos()
{
  PedidoArquivo p;
  p.filtro = "Arquivo de Eventos|*.fex";
  p.extensao = "fex";
  p.deveExistir = true;
  if (!DialogoArquivo(p)) {
    LimpaEscolhaEvento();
    return;
  }
  if (!EventosAtuais)
    EventosAtuais = new EVENTS;
  // The list is passed by the address of its pointer, so the loader can replace it. Anything but 0
  // is a failure. encodeName turns the path into the encoding the file system expects for a plain
  // C string.
  if (loadevents(QFile::encodeName(p.nome).constData(), &EventosAtuais, SistemaAtual, nullptr) != 0) {
    MsgErro("Não foi possível carregar arquivo de Eventos: " + p.nome);
    LimpaEscolhaEvento();
  }
}

void TwQUELVAR::DefineEventosUsuario()
{
  if (!EventosAtuais)
    EventosAtuais = new EVENTS;
  // The window works on EventosAtuais itself, not on a copy, so the list has to exist before it
  // opens.
  TwEVENTOS janela(this, EventosAtuais);
  janela.ExibirOk = true;
  if (ExecutaFilho(janela) == Resultado::Cancela)
    LimpaEscolhaEvento();
}

// ---- Options -----------------------------------------------------------------------------------

double TwQUELVAR::PerguntaValor(const QString &rotulo, const QString &titulo, double atual)
{
  TwPROMPT prompt(this, rotulo, titulo, false, FormatFloat("0.####", atual));
  // A cancelled prompt or a text that is not a number keeps the current value without a message,
  // so callers can assign the result directly.
  if (prompt.exec() != Resultado::Ok || !prompt.Confirmado || !EhNumero(prompt.Valor))
    return atual;
  // The sign is dropped: "-2" becomes 2. Zero is refused with a warning, and writing the test as
  // !(v > 0) also catches a NaN, for which each comparison is false.
  const double v = std::fabs(TextoParaReal(prompt.Valor));
  if (!(v > 0) || !std::isfinite(v)) {
    MsgAtencao("O valor deve ser maior que zero.");
    return atual;
  }
  return v;
}

void TwQUELVAR::btnCfgDuracaoClick()
{
  Opcoes.fim = PerguntaValor("Duração da simulação (tempo final, segundos)", "Configuração da Simulação", Opcoes.fim);
  const QString texto = FormatFloat("#0.####", Opcoes.fim) + " segundos";
  lblCfgDuracao->setText(texto);
  lblCfgDuracao2->setText(texto);
}

void TwQUELVAR::btnCfgPassoClick()
{
  Opcoes.passo = PerguntaValor("Passo de simulação (segundos)", "Configuração da Simulação", Opcoes.passo);
  const QString texto = FormatFloat("#0.000##", Opcoes.passo) + " segundos";
  lblCfgPasso->setText(texto);
  lblCfgPasso2->setText(texto);
}

// ---- Run ---------------------------------------------------------------------------------------

void TwQUELVAR::btnIniciarSimulacaoClick()
{
  // Disabled before the checks so that a second start cannot slip in, and enabled again here just
  // when the run is refused. Once a run has begun, the end handlers take over.
  bgpEventos->setEnabled(false);
  btnIniciarSimulacao->setEnabled(false);
  ModoTeste = false;
  if (!IniciarRodada()) {
    bgpEventos->setEnabled(true);
    btnIniciarSimulacao->setEnabled(true);
  }
}

bool TwQUELVAR::IniciarRodada()
{
  // Both checks come before LimpaSimulacao, so a refused start leaves the results of the previous
  // run in place.
  if (Monitoracao == 1 && MedidoresMonitorados.empty()) {
    MsgAtencao("Nenhum Medidor Selecionado.\nPara habilitar a monitoração de medidor durante a simulação, "
               "selecione um medidor na lista.");
    return false;
  }
  // An impedance needs four meters: magnitude and angle of voltage and of current, as
  // UsaMedidoresRx supplies them.
  if (Monitoracao == 2 && MedidoresMonitorados.size() < 4) {
    MsgAtencao("Não há medidores suficientes para calcular a impedância em tempo de processamento.\n"
               "Inclua medidores de módulo e ângulo de Tensão e de Corrente para continuar.");
    return false;
  }
  LimpaSimulacao();
  Contexto = 1;
  MostraContexto();
  if (Diagrama) {
    Diagrama->SelecionaSimbolo(-1);
    // The diagram stays locked during the run. Each handler that ends a run, FalhaInicio,
    // FalhaFluxo, FimSimulacao and FalhaSimulacao, has to unlock it.
    Diagrama->Bloqueia();
  }
  btnPararSimulacao->setEnabled(true);
  IniciarFluxo();
  return true;
}

void TwQUELVAR::LimpaSimulacao()
{
  EstadosReles.clear();
  EstadosRelesAtuais.clear();
  PontosRx.clear();
  // -1 means no error so far. It stays so after a good run and is what rodadaTerminada then
  // reports.
  CodigoErro = -1;
  lstMonitorReles->clear();
  GraficoMonitor->DestroiSeries();
  GraficoMonitor->DefineTitulo({});
  PanelProgress->resize(0, PanelProgress->height());
  lblTempo2->setText("0");
  // An invalid timer makes the first MostraProgresso of the run paint at once and not wait for the
  // interval.
  pinturaProgresso_.invalidate();
}

void TwQUELVAR::IniciarFluxo()
{
  if (!SistemaAtual) {
    FalhaInicio();
    return;
  }
  SistemaAtual->montatopologia(1);
  if (!AtivaModelos(SistemaAtual, "LFLOW")) {
    FalhaInicio();
    return;
  }
  // The load flow cannot be stopped from the button, whose handler does nothing without
  // LinkSimulacao. IniciarSimulacaoProtecao enables it again.
  btnPararSimulacao->setEnabled(false);
  BarraLoad->Inicia();
  auto *link = new FlowLinkQuelvar;
  link->Vincula(this);
  LinkFluxo = link;
  auto *t = new TFlowThread(link);
  ThreadFluxo = t;
  // Connected before the worker starts, so an early end is not missed.
  connect(t, &TrabalhadorBase::terminou, this, [this, t] { threadTerminateFlow(t); });
  t->Inicia();
}

void TwQUELVAR::threadTerminateFlow(TFlowThread *t)
{
  const int resultado = t->Resultado();
  // Cleared before the next stage, so ParaRodada does not try to stop a worker that has already
  // ended.
  ThreadFluxo = nullptr;
  LinkFluxo = nullptr;
  // Result 3 leads on to the dynamic run; every other value ends the round as an error.
  if (resultado == 3)
    IniciarSimulacaoProtecao();
  else
    FalhaFluxo(resultado);
}

void TwQUELVAR::FalhaFluxo(int resultado)
{
  if (Diagrama)
    Diagrama->Desbloqueia();
  BarraLoad->Finaliza();
  btnPararSimulacao->setEnabled(false);
  // Turns the worker's result into the code shown on the error page: 1 becomes 2 (did not
  // converge), 2 becomes 3 (diverged), anything else becomes 1 (no solution).
  FinalizaComErro(resultado == 1 ? 2 : resultado == 2 ? 3 : 1);
  FimRodada();
}

void TwQUELVAR::FalhaInicio()
{
  if (Diagrama)
    Diagrama->Desbloqueia();
  BarraLoad->Finaliza();
  btnPararSimulacao->setEnabled(false);
  notificaevento = nullptr;
  // A run that could not start goes back to context 0, with the buttons enabled, and not to the
  // results in context 2. The code still reaches listeners through rodadaTerminada.
  CodigoErro = 8;
  Contexto = 0;
  MostraContexto();
  bgpEventos->setEnabled(true);
  btnIniciarSimulacao->setEnabled(true);
  FimRodada();
}

void TwQUELVAR::IniciarSimulacaoProtecao()
{
  // The topology is built again and the models are switched from LFLOW to DYNAMIC, since the load
  // flow has just used the system with its own set.
  SistemaAtual->montatopologia(1);
  if (!AtivaModelos(SistemaAtual, "DYNAMIC")) {
    FalhaInicio();
    return;
  }
  // The run starts at 0: the recording and the log start with it.
  quelvar::LimpaRegistrosMedidores();
  LimpaRegistrosSimulacao();
  if (LinkSimulacao) {
    MsgAviso("Erro: Simulação em Andamento");
    return;
  }
  // Done before the link and the worker exist, so a failure leaves nothing to undo beyond what
  // FalhaInicio does.
  try {
    ConfiguraGraficoMonitor();
  } catch (const threx::SimException &e) {
    MsgErro(QString::fromUtf8(e.what()));
    FalhaInicio();
    return;
  }
  auto *link = new simulacao::LinkQuelvar;
  link->Vincula(this);
  // The link gets a plain pointer while this window keeps the ownership, so the adapter has to
  // live as long as the run.
  link->adaptadorGrafico = Adaptador.get();
  LinkSimulacao = link;
  TSimulacaoThread *t = TSimulacaoThread::Cria<TDynAThread>(link);
  ThreadSimulacao = t;
  connect(t, &TrabalhadorBase::terminou, this, [this, t] { threadTerminateSimulador(t); });
  btnPararSimulacao->setEnabled(true);
  BarraLoad->Inicia();
  // A global callback that receives the run's messages. It is set before the worker starts and put
  // back to null by each path that ends or stops the run.
  notificaevento = &AdicionaLogSimulacao;
  emit dinamicaIniciando();
  t->Inicia();
}

void TwQUELVAR::MostraProgresso(double t, bool forca)
{
  // Skips calls that come less than 30 ms after the last painting, so frequent time steps do not
  // spend their time on repaints. forca gets round this, for instance for a last value.
  if (!forca && pinturaProgresso_.isValid() && pinturaProgresso_.elapsed() < IntervaloPintura)
    return;
  pinturaProgresso_.start();
  lblTempo2->setText(FormatFloat("0.000", t));
  lblTempo2->repaint();
  // Share of the run already done: from 0 to 10 s, t = 2.5 gives 25, which is 50 pixels in an area
  // 200 wide. Equal start and end divide by zero, and the test below then leaves the bar as it is.
  const double p = (t - Opcoes.inicio) * 100.0 / (Opcoes.fim - Opcoes.inicio);
  if (!std::isfinite(p))
    return;
  const QRect area = PanelTempo->contentsRect();
  const int w = static_cast<int>(std::floor(area.width() * 0.01 * std::clamp(p, 0.0, 100.0)));
  const int atual = PanelProgress->width();
  // Growth of a single pixel is put off: at width 50, a new width of 51 is skipped and 52 is
  // painted.
  if (w == atual || w == atual + 1)
    return;
  PanelProgress->setGeometry(area.left(), area.top(), w, area.height());
  PanelProgress->repaint();
}

void TwQUELVAR::RecebeEstadosReles(const std::vector<simulacao::EstadoRele> &relato)
{
  if (relato.empty())
    return;
  // Keeps the latest batch apart from the full history. The sort is by time within the batch, and
  // being stable it leaves changes at the same instant in the order they arrived.
  EstadosRelesAtuais = relato;
  std::stable_sort(EstadosRelesAtuais.begin(), EstadosRelesAtuais.end(),
                   [](const simulacao::EstadoRele &a, const simulacao::EstadoRele &b) { return a.tempo < b.tempo; });
  RegistraEstadosReles(EstadosRelesAtuais);
}

void TwQUELVAR::RegistraEstadosReles(const std::vector<simulacao::EstadoRele> &estados)
{
  for (const simulacao::EstadoRele &e : estados) {
    // Each change goes to three places: the history later shown in the results, the live list and
    // the relay's symbol. The diagram is redrawn once after the loop and not per change.
    EstadosReles.push_back(e);
    MostraEstadoRele(e);
    AtualizaSimboloRele(e);
  }
  if (Diagrama && !estados.empty())
    Diagrama->Atualiza();
}

void TwQUELVAR::MostraEstadoRele(const simulacao::EstadoRele &e)
{
  RELE *r = e.rele;
  // A change without a relay is still listed, with mode 1 and empty names.
  const QString estado = quelvar::TextoEstadoRele(e.estado, r ? r->modo(-1) : 1);
  auto *item = new QTreeWidgetItem(lstMonitorReles, {FormatFloat("0.000", e.tempo), r ? DoMotor(r->name()) : QString(),
                                                     r ? DescricaoConexaoRele(r) : QString(), estado});
  item->setForeground(3, quelvar::CorEstadoRele(estado));
  lstMonitorReles->scrollToItem(item);
}

void TwQUELVAR::AtualizaSimboloRele(const simulacao::EstadoRele &e)
{
  if (!Diagrama || !e.rele)
    return;
  if (quelvar::SimboloRele *s = Diagrama->SimboloDoRele(e.rele))
    s->SetEstadoRele(e.estado, e.rele);
}

void TwQUELVAR::btnPararSimulacaoClick()
{
  if (!LinkSimulacao)
    return;
  // Passes the request to the link and then to the worker. The clean-up waits for
  // threadTerminateSimulador, which runs when the worker reports its end.
  LinkSimulacao->Para();
  if (ThreadSimulacao)
    ThreadSimulacao->Para();
}

void TwQUELVAR::threadTerminateSimulador(TSimulacaoThread *t)
{
  // Both answers are read from the worker before its pointer is dropped. The pointers are null
  // before the signal goes out, so a listener already sees that no dynamic run is active.
  const int resultado = t->Resultado();
  const bool parada = t->Interrompida();
  ThreadSimulacao = nullptr;
  LinkSimulacao = nullptr;
  emit dinamicaTerminada(resultado, parada);
  // In test mode any result counts as a normal end, so no error code is set.
  if (resultado == 0 || ModoTeste)
    FimSimulacao();
  else
    FalhaSimulacao(resultado);
}

void TwQUELVAR::FimSimulacao()
{
  if (Diagrama)
    Diagrama->Desbloqueia();
  btnPararSimulacao->setEnabled(false);
  BarraLoad->Finaliza();
  Paintbox->update();
  if (Diagrama)
    Diagrama->Atualiza();
  GraficoMonitor->Repinta();
  notificaevento = nullptr;
  Contexto = 2;
  MostraContexto();
  FimRodada();
}

void TwQUELVAR::FalhaSimulacao(int resultado)
{
  if (Diagrama)
    Diagrama->Desbloqueia();
  BarraLoad->Finaliza();
  btnPararSimulacao->setEnabled(false);
  Paintbox->update();
  notificaevento = nullptr;
  // Result 1 becomes code 4 (did not converge) and any other failure code 5 (diverged).
  FinalizaComErro(resultado == 1 ? 4 : 5);
  FimRodada();
}

void TwQUELVAR::FinalizaComErro(int codigo)
{
  // Set before the context changes, because TwQUELVAR::MostraResultados looks at it to open the
  // error page.
  CodigoErro = codigo;
  Contexto = 2;
  MostraContexto();
}

void TwQUELVAR::FimRodada() { emit rodadaTerminada(CodigoErro); }

void TwQUELVAR::ParaRodada()
{
  if (ThreadFluxo) {
    // Disconnected before the stop; otherwise the end of the load flow could start the dynamic run
    // while the round is being stopped. Espera then blocks until the worker has ended. No
    // rodadaTerminada is emitted on this path.
    disconnect(ThreadFluxo, nullptr, this, nullptr);
    ThreadFluxo->Para();
    ThreadFluxo->Espera();
    ThreadFluxo = nullptr;
    LinkFluxo = nullptr;
  }
  if (ThreadSimulacao) {
    disconnect(ThreadSimulacao, nullptr, this, nullptr);
    if (LinkSimulacao)
      LinkSimulacao->Para();
    ThreadSimulacao->Para();
    ThreadSimulacao->Espera();
    ThreadSimulacao = nullptr;
    LinkSimulacao = nullptr;
    notificaevento = nullptr;
  }
}

// ---- Monitoring --------------------------------------------------------------------------------

void TwQUELVAR::radMonitorarMedidoresClick()
{
  MedidoresMonitorados.clear();
  MedidoresRx.clear();
  // Set after the old choice is dropped and before the tree is built, since MontaArvoreMedidores
  // decides by it what to list.
  Monitoracao = 1;
  MontaArvoreMedidores();
  PanelSelMedidor->show();
  lblEscolherMedidores->setText("Selecione um Medidor");
}

void TwQUELVAR::radMonitorarRxClick()
{
  MedidoresMonitorados.clear();
  MedidoresRx.clear();
  Monitoracao = 2;
  lblEscolherMedidores->setText("Selecione um Relé de Impedância");
  MontaArvoreMedidores();
  PanelSelMedidor->show();
}

void TwQUELVAR::radMonitorarNadaClick()
{
  Monitoracao = 0;
  PanelSelMedidor->hide();
  MedidoresMonitorados.clear();
  MedidoresRx.clear();
}

void TwQUELVAR::MontaArvoreMedidores()
{
  MedidoresGerador = quelvar::MedidoresDoGerador(Gerador);
  // Clearing the tree and selecting a node would otherwise call trvMedidoresChange, which on an
  // empty selection forgets the monitored meter or the relay that this method is about to select
  // again.
  const QSignalBlocker bloqueio(trvMedidores);
  trvMedidores->setUpdatesEnabled(false);
  trvMedidores->clear();
  trvMedidores->setEnabled(true);
  trvMedidores->setSelectionMode(QAbstractItemView::SingleSelection);
  QTreeWidgetItem *raiz = nullptr, *escolhido = nullptr;
  if (MedidoresGerador.empty()) {
    radMonitorarMedidores->setEnabled(false);
    radMonitorarRx->setEnabled(false);
  } else {
    radMonitorarMedidores->setEnabled(true);
    // The call also refills MedidoresRx, which the impedance branch below tests, so it has to come
    // first.
    radMonitorarRx->setEnabled(EscolheMedidoresRx());
    if (Monitoracao == 1) {
      raiz = NovoNo(nullptr, "Medidores no Gerador", nullptr, false);
      for (MEDIDOR *m : MedidoresGerador) {
        QTreeWidgetItem *i = NovoNo(raiz, DoMotor(m->name()), m, true);
        if (!MedidoresMonitorados.empty() && MedidoresMonitorados.front() == m)
          escolhido = i;
      }
    } else if (Monitoracao == 2 && !MedidoresRx.empty()) {
      // In this mode the user chooses a relay, not meters; the four meters needed are monitored
      // automatically and shown as information.
      UsaMedidoresRx();
      raiz = NovoNo(nullptr, "Excursão de Impedância", nullptr, false);
      QTreeWidgetItem *usados = NovoNo(raiz, "Medidores Utilizados", nullptr, false);
      for (MEDIDOR *m : MedidoresRx)
        NovoNo(usados, DoMotor(m->name()), m, false);
      QTreeWidgetItem *reles = NovoNo(raiz, "Relés de Impedância", nullptr, false);
      for (RELE *r : Reles)
        if (quelvar::ReleImpedancia(r)) {
          QTreeWidgetItem *i = NovoNo(reles, DoMotor(r->name()) + " (" + DoMotor(r->type()) + ")", r, true);
          if (r == ReleImpedancia)
            escolhido = i;
        }
      if (reles->childCount() == 0)
        NovoNo(reles, "Nenhum Encontrado", nullptr, false);
    }
  }
  if (raiz) {
    // Sorting and expanding act through the tree, so the root is inserted first.
    trvMedidores->addTopLevelItem(raiz);
    raiz->sortChildren(0, Qt::AscendingOrder);
    trvMedidores->expandAll();
  }
  if (escolhido)
    escolhido->setSelected(true);
  trvMedidores->setUpdatesEnabled(true);
}

bool TwQUELVAR::EscolheMedidoresRx()
{
  MedidoresRx.clear();
  // Fixed places: 0 voltage, 1 voltage angle, 2 current, 3 current angle. RecebeEstadosMedidores
  // passes the recorded points on in this same order, so the two must agree. If several meters fit
  // one place the last wins, and one empty place makes the method return false with MedidoresRx
  // empty.
  MEDIDOR *papeis[4] = {nullptr, nullptr, nullptr, nullptr};
  for (MEDIDOR *m : MedidoresGerador) {
    if (auto *v = dynamic_cast<VOLT *>(m); v && v->tipo() == 1)
      papeis[v->angulo() ? 1 : 0] = m;
    else if (auto *a = dynamic_cast<AMPR *>(m); a && a->tipo() == 1)
      papeis[a->angulo() ? 3 : 2] = m;
  }
  if (std::find(std::begin(papeis), std::end(papeis), nullptr) != std::end(papeis))
    return false;
  MedidoresRx.assign(std::begin(papeis), std::end(papeis));
  return true;
}

void TwQUELVAR::UsaMedidoresRx()
{
  if (!MedidoresRx.empty())
    MedidoresMonitorados = MedidoresRx;
}

void TwQUELVAR::LeCirculoRx() { CirculoRx = quelvar::CirculoRele(ReleImpedancia); }

void TwQUELVAR::trvMedidoresChange()
{
  const QList<QTreeWidgetItem *> sel = trvMedidores->selectedItems();
  if (Monitoracao == 1) {
    MedidoresMonitorados.clear();
    for (QTreeWidgetItem *i : sel)
      if (auto *m = dynamic_cast<MEDIDOR *>(ObjetoDoNo(i)))
        MedidoresMonitorados.push_back(m);
  } else if (Monitoracao == 2) {
    if (sel.isEmpty()) {
      // CirculoRx keeps the values of the last relay here, which is why DesenhaExtrasRx looks at
      // the relay before using them.
      ReleImpedancia = nullptr;
    } else if (auto *r = dynamic_cast<RELE *>(ObjetoDoNo(sel.front()))) {
      ReleImpedancia = r;
      // Comes after the assignment, since the circle is read from ReleImpedancia.
      LeCirculoRx();
    }
  }
}

void TwQUELVAR::ConfiguraGraficoMonitor()
{
  // The adapter keeps the pointer the list has at this moment, so this has to run for each
  // simulation, after the events were chosen.
  Adaptador->eventos = EventosAtuais;
  Adaptador->tempos = &TemposRegistrados;
  Adaptador->RemoveSeries();
  if (Monitoracao == 1 && !MedidoresMonitorados.empty()) {
    Adaptador->TitulosMedidores(MedidoresMonitorados);
    Adaptador->DefineLimitesX(Opcoes.inicio, Opcoes.fim);
    Adaptador->estilo = 0;
    Adaptador->criaSeries = 1;
    MEDIDOR *m = MedidoresMonitorados.front();
    QString unidade;
    // The factor and the unit text come from one call and belong together; the axis would be wrong
    // if just one of them were applied.
    const double f = quelvar::EscalaMedidor(m, unidade);
    Adaptador->escalaX = 1.0;
    Adaptador->escalaY = f;
    Adaptador->unidadeX = "[s]";
    Adaptador->unidadeY = unidade;
    Adaptador->TitulosEixos(quelvar::TituloMedidor(m), "tempo", "medida");
    GraficoMonitor->DefineEixoVisivel(Eixo::Esquerdo, true);
    GraficoMonitor->DefineEixoVisivel(Eixo::Inferior, true);
  } else if (Monitoracao == 2) {
    GraficoMonitor->DefineTitulo(ReleImpedancia ? "Excursão de Impedância (" + DoMotor(ReleImpedancia->name()) + ")"
                                                : QString("Excursão de Impedância"));
  }
  GraficoMonitor->setVisible(Monitoracao != 0);
}

void TwQUELVAR::RecebeEstadosMedidores(simulacao::ListaEstados &estados)
{
  if (estados.empty())
    return;
  if (Monitoracao == 2) {
    const int sinal = quelvar::SinalImpedancia(ReleImpedancia);
    for (const auto &e : estados)
      if (e && e->pontos.size() >= 4)
        PontosRx.push_back(quelvar::ImpedanciaAparente(e->pontos[0].valor, e->pontos[1].valor, e->pontos[2].valor,
                                                       e->pontos[3].valor, sinal));
    // Called once per batch with all points so far, not once per point.
    quelvar::AtualizaGraficoRx(GraficoMonitor, PontosRx, true, CirculoRx, UnidadesReais);
  } else if (Monitoracao == 1) {
    Adaptador->AdicionaEstados(estados);
    quelvar::AjustaEixosTempo(GraficoMonitor, Opcoes.inicio, Opcoes.fim);
    GraficoMonitor->Repinta();
  }
  // The batch is used up here in every mode, also when nothing is monitored, so the caller gets
  // the list back empty.
  estados.clear();
}

void TwQUELVAR::DesenhaExtrasRx(TGrafico *grafico, QPainter &canvas)
{
  if (!grafico)
    return;
  // Without a relay, zeros are passed in place of the circle left over from an earlier choice.
  quelvar::DesenhaCirculoRx(*grafico, canvas, ReleImpedancia ? CirculoRx : std::array<double, 3>{0.0, 0.0, 0.0});
}

// ---- Results -----------------------------------------------------------------------------------

void TwQUELVAR::MostraResultados()
{
  int modo = 0;
  // An error comes before the page marked in the menu. With no error and no mark on events or
  // relays, the chart opens; the form then sets the marks to match.
  if (CodigoErro > 0)
    modo = 3;
  else if (mnuVisualizarResultadosEventos && mnuVisualizarResultadosEventos->isChecked())
    modo = 1;
  else if (mnuVisualizarResultadosReles && mnuVisualizarResultadosReles->isChecked())
    modo = 2;
  FormResultado->MostraResultados(this, modo);
}
