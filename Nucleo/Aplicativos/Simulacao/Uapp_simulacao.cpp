/*
 * Runs a simulation from To to Tf and reports on it as it goes. Simula prepares the monitors, lets
 * the derived thread build its application, then repeats a fixed pass: judge and record the last
 * result, run the monitors, advance one step, refresh the window. The member status links these
 * stages: AvancaTempo of the derived thread sets it, Registra records only when it is 0, and
 * TrataDivergencia and Finaliza act on a failure. An error raised inside the loop ends it but
 * still passes through Finaliza, which reports, restores and releases.
 */
#include "Nucleo/Aplicativos/Simulacao/Uapp_simulacao.h"

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Aplicativos/Umodal.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uperf.h"
#include "Nucleo/Usee.h"
#include "apps/apps.h"
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/linearz/slinear.h"
#include "see/devcpmd.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <chrono>
#include <cmath>

namespace {

std::int64_t Relogio()
{
  using namespace std::chrono;
  // A monotonic clock, so elapsed times stay right if the system time is changed; the value itself
  // is no calendar time.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString Formata(int numero, auto... valores)
{
  // The table text is itself the printf format, so its conversions must match the argument types:
  // a double for 1196, two ints for 1112.
  return QString::asprintf(Texto(numero).toUtf8().constData(), valores...);
}

// The state code of a relay: its condition, and for an operated relay its action mode.
int CodigoRele(RELE *r)
{
  // A relay without a state gives 0, like a condition outside 1 to 3. Condition 3 gives 3 in mode
  // 2 and 4 in modes 0 and 1.
  STATErel *s = r->state();
  switch (s ? s->condicao() : 0) {
  case 1:
    return 1;
  case 2:
    return 2;
  case 3:
    switch (r->modo(-1)) {
    case 2:
      return 3;
    case 0:
    case 1:
      return 4;
    default:
      return 0;
    }
  default:
    return 0;
  }
}

// A limiter acts while its output differs from what feeds its input.
bool LimitadorAtivo(const simulacao::ReferenciaLimitador &ref)
{
  LIMIT *b = ref.bloco;
  // A missing output or an unconnected input counts as 0. An input of 1.2 held at 1.0 differs by
  // 0.2 and is active; one passed through unchanged is not.
  const double saida = b->nout() >= 1 ? b->out(1)->val() : 0.0;
  VAROUT *fonte = b->ninp() >= 1 ? b->inp(1)->ptrcnx : nullptr;
  const double entrada = fonte ? fonte->val() : 0.0;
  return std::fabs(saida - entrada) > 1e-10;
}

// The rows of the performance report: text, timer slot (0 for a title) and the kind of
// application they belong to.
enum class Tipo { Alternada, Simultanea, Qualquer };
struct Linha
{
  int texto;
  int slot;
  Tipo tipo;
};
// The order is that of the report, and a title must come before its rows. Slot 9 is listed twice
// because its text depends on the kind of application.
constexpr Linha LinhasDesempenho[] = {
    {1350, 0, Tipo::Alternada},  {1351, 2, Tipo::Alternada},  {1352, 3, Tipo::Alternada},
    {1353, 4, Tipo::Alternada},  {1355, 0, Tipo::Simultanea}, {1356, 2, Tipo::Simultanea},
    {1357, 3, Tipo::Simultanea}, {1358, 4, Tipo::Simultanea}, {1359, 5, Tipo::Qualquer},
    {1360, 6, Tipo::Qualquer},   {1361, 7, Tipo::Qualquer},   {1362, 8, Tipo::Qualquer},
    {1363, 9, Tipo::Alternada},  {1364, 9, Tipo::Simultanea}, {1365, 10, Tipo::Qualquer},
    {1366, 11, Tipo::Qualquer},  {1367, 12, Tipo::Qualquer},  {1368, 13, Tipo::Qualquer},
    {1369, 1, Tipo::Qualquer},
};

} // namespace

TSimulacaoThread::TSimulacaoThread()
{
  ApagaAoTerminar(true);
}

TSimulacaoThread::~TSimulacaoThread() = default;

void TSimulacaoThread::SetLink(simulacao::Link *l)
{
  if (!l)
    return;
  // Takes ownership and destroys the previous link; a null argument has already returned and
  // leaves that one in place.
  link.reset(l);
  link->SetThread(this);
  if (link->Vinculado())
    link->Configura();
}

void TSimulacaoThread::DefineMedidores(const std::vector<MEDIDOR *> &medidores)
{
  if (medidores.empty())
    return;
  amostras.clear();
  // Keeps pointers into the meters rather than copies, so the meters must outlive the run.
  for (MEDIDOR *m : medidores)
    amostras.push_back(&m->amostras);
  graficos = true;
}

void TSimulacaoThread::DefineReles(const std::vector<RELE *> &reles)
{
  if (reles.empty())
    return;
  refReles.clear();
  // The present code is the baseline: MonitoraReles reports only departures from it.
  for (RELE *r : reles)
    refReles.push_back({r, CodigoRele(r), 0.0});
  monitoraReles = true;
}

int TSimulacaoThread::Resultado() const
{
  return status == 1 ? 2 : status == 2 ? 1 : 0;
}

double TSimulacaoThread::TempoExecucao() const
{
  // Negative marks a clock not yet set: no start gives 0, no end measures up to now. Each is read
  // once, so the test and the subtraction use the same value.
  const std::int64_t inicio = relogioInicio, fim = relogioFim;
  if (inicio < 0)
    return 0.0;
  return static_cast<double>((fim < 0 ? Relogio() : fim) - inicio) * 0.001;
}

void TSimulacaoThread::Executa()
{
  retorno = 1;
  Simula();
}

void TSimulacaoThread::RegistraProprio(const QString &mensagem)
{
  AdicionaLogSimulacao(temposimulacao, QString(), nullptr, mensagem);
}

void TSimulacaoThread::Simula()
{
  relogioInicio = Relogio();
  tempoUltimoGrafico = To;
  // A first guess of one hundredth of the run, 0.2 s for a run of 20 s; Sincroniza shortens it
  // when refreshes come too slowly.
  intervaloGrafico = (Tf - To) / 100.0;
  relogioUltimoGrafico = Relogio();
  Prepara();
  if (registraCurvas)
    CarregaCurvas();
  if (mostraTapes)
    PreparaOltcs();
  if (mostraLimitadores)
    PreparaLimitadores();
  numIlhas = ContaIlhas();

  // Every error ends the loop; the run still ends through Finaliza.
  auto falha = [this](const QString &texto) {
    // A failure while telling the link is swallowed, so that the log entry and DefineErro still
    // happen.
    try {
      Relata([&](simulacao::Link &l) { l.Erro(Texto(1001), texto); });
    } catch (...) {
    }
    RegistraProprio(texto);
    DefineErro(texto);
  };
  try {
    Inicializa();
    // The time is a running sum of dt and may end a rounding error below Tf; the margin tolFim
    // keeps that from costing an extra step.
    while (!Parado() && !parar && Tf - tolFim > temposimulacao) {
      if (registraCurvas)
        VerificaCurvas();
      VerificaEstabilidade();
      // Must come before VerificaConvergencia, which can set status back to 0 after dropping an
      // island; the failed step would then be recorded as a good one.
      Registra();
      VerificaConvergencia();
      VerificaIlhas();
      if (enviaLog)
        EnviaLog();
      if (graficos)
        CapturaMedidores();
      if (mostraTapes)
        MonitoraTapes();
      if (mostraLimitadores)
        MonitoraLimitadores();
      if (monitoraReles)
        MonitoraReles();
      AvancaTempo();
      NaThreadGui([this] { Sincroniza(); });
    }
  } catch (const threx::SimException &e) {
    falha(QString::fromUtf8(e.what()));
  } catch (const EXCEPTION &e) {
    falha(QString::fromUtf8(e.msg()));
  } catch (...) {
    try {
      NaThreadGui([this] { Sincroniza(); });
    } catch (...) {
    }
    falha(Texto(1113));
    try {
      // If passo itself threw, status was never assigned and may still be 0, in which case
      // Finaliza would not restore; hence the restore here.
      if (aplicativo)
        RestauraEstado();
    } catch (...) {
    }
  }
  // Stops the clock first, so the time reported by Finaliza leaves out the finishing work.
  relogioFim = Relogio();
  Finaliza();
}

void TSimulacaoThread::Inicializa()
{
  status = 0;
  parar = false;
  // The position returned for the start entry is where EnviaLog begins, which leaves out what the
  // shared log held before this run.
  proximoLog = AdicionaLogSimulacao(temposimulacao, QString(), nullptr, Texto(1195));
}

void TSimulacaoThread::AvancaTempo()
{
  temposimulacao += dt;
}

void TSimulacaoThread::Sincroniza()
{
  if (link)
    link->Progresso(numIlhas, status, temposimulacao);
  if (!graficos || temposimulacao - tempoUltimoGrafico < intervaloGrafico)
    return;
  // The link must take what it needs during this call, since the states are destroyed right after
  // it.
  if (link)
    link->EstadoMedidores(estados);
  LiberaEstados();
  const double decorrido = static_cast<double>(Relogio() - relogioUltimoGrafico) * 0.001;
  // Only ever shortens the interval: a refresh that took twice the target turns 0.2 s into 0.1 s,
  // while a faster one leaves it alone.
  if (decorrido > simulacao::AlvoAtualizacaoGrafico)
    intervaloGrafico *= simulacao::AlvoAtualizacaoGrafico / decorrido;
  tempoUltimoGrafico = temposimulacao;
  relogioUltimoGrafico = Relogio();
}

void TSimulacaoThread::Finaliza()
{
  const double s = TempoExecucao();
  RegistraProprio(Formata(1196, s));
  // Sends the entry just added along with those still waiting, so the link has the whole log
  // before it hears of the end.
  EnviaLog();
  Relata([&](simulacao::Link &l) { l.Finalizado(temposimulacao, s); });
  if (status != 0 && aplicativo)
    RestauraEstado();
  if (aplicativo) {
    // The report reads the application's timers and so has to precede the reset.
    if (RelataDesempenho())
      NaThreadGui([this] { RelatorioDesempenho(); });
    aplicativo.reset();
  }
  refOltcs.clear();
  refLimitadores.clear();
  refReles.clear();
  oltcs.clear();
  geradores.clear();
  curvas.clear();
}

void TSimulacaoThread::SalvaEstado()
{
  // There is a single copy, overwritten by each call; time and state are saved together so that
  // RestauraEstado brings both back to the same instant.
  tempoCopia = temposimulacao;
  aplicativo->salvaestado();
}

void TSimulacaoThread::RestauraEstado()
{
  aplicativo->restauraestado();
  temposimulacao = tempoCopia;
}

void TSimulacaoThread::ConfereAplicacao() const
{
  if (aplicativo->maxbarra() == 0)
    throw threx::SimException(Texto(1030));
  if (!aplicativo->verificamodelos())
    throw threx::SimException(Texto(1105));
}

void TSimulacaoThread::RegistraInicio()
{
  temposimulacao = To;
  // Adds only the time: the caller must follow with registra() on the application, the pair that
  // Registra makes at later steps.
  TemposRegistrados.add(To);
  SalvaEstado();
}

void TSimulacaoThread::TrataDivergencia(const QString &texto, BARRA *pior,
                                        const std::function<void()> &reinicia)
{
  if (status != 1 && status != 2)
    return;
  APPS *a = aplicativo.get();
  if (a->maxilha() == 1)
    throw threx::SimException(texto);
  // If the user declines, status stays as it is and the run goes on to the next step.
  if (a->maxilha() < 2 || MsgAtencaoId(1111, true) != Resposta::Sim)
    return;
  // Without a bus, or with one whose island the application no longer holds, there is nothing to
  // drop.
  ILHA *ilha = pior ? pior->ilha() : nullptr;
  if (!ilha || !a->contem(ilha))
    return;
  ilha->ativa = 0;
  // Takes only the dropped island back to before the failed step, and does so before montailhas
  // regroups the islands. The simulation time is not moved back.
  a->restauraestado(ilha);
  a->montailhas();
  // The islands left are numbered anew: the solution follows them before the next step.
  reinicia();
  // Marks the failure as settled, so Finaliza will not undo a step the run has gone past.
  status = 0;
}

BARRA *TSimulacaoThread::BarraDaFalha(const NAOFINITO &n, BARRA *pior)
{
  if (n.barra)
    return n.barra;
  // A bus named by the failure wins, then the device, then the device of the model. With none of
  // them d is null, both casts fail and pior is returned.
  DEVICE *d = n.device ? n.device : n.modelo ? n.modelo->device() : nullptr;
  if (auto *s = dynamic_cast<SHUNT *>(d))
    return s->barra() ? s->barra() : pior;
  if (auto *s = dynamic_cast<SERIE *>(d))
    return s->barra01() ? s->barra01() : s->barra02() ? s->barra02() : pior;
  return pior;
}

void TSimulacaoThread::RelatorioDesempenho()
{
  if (!wPERF)
    return;
  const bool alternada = dynamic_cast<DYNSIMa *>(aplicativo.get()) != nullptr;
  const bool simultanea = dynamic_cast<SLINEAR *>(aplicativo.get()) != nullptr;
  // Both title rows belong to one of these kinds; for another application the common rows still
  // need a section, opened here without a title.
  if (!alternada && !simultanea)
    wPERF->Inicia(QString());
  for (const Linha &l : LinhasDesempenho) {
    if ((l.tipo == Tipo::Alternada && !alternada) || (l.tipo == Tipo::Simultanea && !simultanea))
      continue;
    if (l.slot == 0)
      wPERF->Inicia(Texto(l.texto));
    else
      wPERF->Adiciona(Texto(l.texto), TempoCronometro(aplicativo->cronometro, l.slot) * 1e-6);
  }
}

int TSimulacaoThread::ContaIlhas()
{
  int n = 0;
  // Islands without a generator are left out, so three islands of which one has none count as 2;
  // with no system loaded the count is 0.
  for (int i = 1; SistemaAtual && i <= SistemaAtual->maxilha(); ++i)
    if (SistemaAtual->ilha(i)->maxgerador() != 0)
      ++n;
  return n;
}

void TSimulacaoThread::VerificaIlhas()
{
  const int n = ContaIlhas();
  if (n == numIlhas)
    return;
  RegistraProprio(Formata(1112, numIlhas, n));
  numIlhas = n;
}

// ---- Monitors ------------------------------------------------------------------------------

void TSimulacaoThread::Registra()
{
  if (status != 0 || !aplicativo)
    return;
  TemposRegistrados.add(temposimulacao);
  aplicativo->registra();
}

void TSimulacaoThread::CapturaMedidores()
{
  auto e = std::make_unique<simulacao::EstadoMedidores>();
  e->pontos.reserve(amostras.size());
  // The lists count from 1, so index n is the newest sample; an empty list contributes 0 and keeps
  // the points aligned with amostras.
  for (List<double> *a : amostras)
    e->pontos.push_back({temposimulacao, a->n > 0 ? (*a)[a->n] : 0.0});
  estados.push_back(std::move(e));
}

void TSimulacaoThread::LiberaEstados()
{
  estados.clear();
}

void TSimulacaoThread::PreparaOltcs()
{
  oltcs.clear();
  refOltcs.clear();
  for (SERIE *s : Oltcs()) {
    MODEL *m = s->model();
    // Skipped before either list grows, because MonitoraTapes pairs oltcs and refOltcs by index.
    if (!m || !m->findparm("tap"))
      continue;
    oltcs.push_back(s);
    refOltcs.push_back({m, m->valor("tap"), 0.5 * m->valor("K")});
  }
}

void TSimulacaoThread::MonitoraTapes()
{
  for (std::size_t i = 0; i < refOltcs.size(); ++i) {
    simulacao::ReferenciaModeloOltc &r = refOltcs[i];
    const double v = r.modelo->valor("tap");
    // With K = 0.01 a tap at 1.00 ignores 1.004 and logs 1.01. The reference moves only when
    // logged, so small drifts add up until they reach half a step. The equality test matters when
    // K is 0, and the negated comparison also skips a NaN.
    if (v == r.tap || !(std::fabs(r.tap - v) >= r.meioPasso))
      continue;
    const QString msg = "Mudança de tape observada. De " + FormatFloat("#0.00", r.tap) + " para " +
                        FormatFloat("#0.00", v) + ".";
    AdicionaLogSimulacao(temposimulacao, QStringLiteral("DEVC"), static_cast<DEVICE *>(oltcs[i]), msg);
    r.tap = v;
  }
}

void TSimulacaoThread::PreparaLimitadores()
{
  geradores = GeradoresComLimitador();
  // One list per generator, in the same order; a generator without a model keeps an empty one.
  refLimitadores.assign(geradores.size(), {});
  for (std::size_t k = 0; k < geradores.size(); ++k) {
    MODEL *m = geradores[k]->model();
    for (int j = 1; m && j <= m->maxgrp(); ++j) {
      GRP *g = m->grp(j);
      // Each limiter starts as inactive, so one already acting at the start is logged on the first
      // pass.
      for (int i = 1; i <= g->maxblc(); ++i)
        if (auto *l = dynamic_cast<LIMIT *>(g->blc(i)))
          refLimitadores[k].push_back({l, false, l->name(), g->name()});
    }
  }
}

void TSimulacaoThread::MonitoraLimitadores()
{
  for (std::size_t k = 0; k < geradores.size(); ++k)
    for (simulacao::ReferenciaLimitador &r : refLimitadores[k]) {
      const bool ativo = LimitadorAtivo(r);
      if (ativo == r.ativo)
        continue;
      r.ativo = ativo;
      const QString estado = ativo ? QStringLiteral("ativo") : QStringLiteral("inativo");
      const QString nome = DoMotor(r.nomeBloco);
      const QString msg = (nome.isEmpty() ? QStringLiteral("Limitador ")
                                          : "Limitador \"" + nome + "\" ") +
                          estado + ". Modelo " + DoMotor(r.nomeModelo);
      AdicionaLogSimulacao(temposimulacao, QStringLiteral("DEVC"),
                           static_cast<DEVICE *>(geradores[k]), msg);
    }
}

void TSimulacaoThread::MonitoraReles()
{
  std::vector<simulacao::EstadoRele> mudancas;
  for (simulacao::ReferenciaRele &r : refReles) {
    const int s = CodigoRele(r.rele);
    if (s == r.estado)
      continue;
    r.estado = s;
    r.tempo = temposimulacao;
    mudancas.push_back({r.rele, temposimulacao, s});
  }
  // Called on each pass, even with no changes. The list is moved out, so the lambda can hand it
  // over only once.
  Relata([&](simulacao::Link &l) { l.EstadoReles(std::move(mudancas)); });
}

// ---- Log -----------------------------------------------------------------------------------

void TSimulacaoThread::EnviaLog()
{
  // Read once: entries added while these are being sent wait for the next call. The position also
  // advances without a link, so those entries are not sent later.
  const std::size_t n = LogsSimulacao.Tamanho();
  if (n > proximoLog && link) {
    const std::vector<simulacao::LogSimulacao> novos = LogsSimulacao.Copia(proximoLog, n);
    Relata([&](simulacao::Link &l) {
      for (const simulacao::LogSimulacao &r : novos)
        l.RegistroLog(r);
    });
  }
  proximoLog = n;
}

void TSimulacaoThread::CarregaCurvas()
{
  // VerificaCurvas looks only at the front, so the queue has to be in time order.
  curvas = CurvasAPartirDe(EventosAtuais, To);
}

void TSimulacaoThread::VerificaCurvas()
{
  // Every event due before the middle of the coming step: one that lies exactly half a step from
  // two step times is logged at the first of them instead of holding the rest back.
  while (!curvas.empty() && curvas.front()->time() < temposimulacao + dt / 2) {
    // With dt = 0.01 at time 1.00, an event at 1.004 is logged now and one at 1.006 on the pass at
    // 1.01; several may leave in one pass.
    simulacao::Link::RegistraCurvaAplicada(curvas.front());
    curvas.pop_front();
  }
}
