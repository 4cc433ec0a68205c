// What the simulation-thread tests share: a link that records every report (and where it ran),
// small fast-simulation cases built through the engine as the current case, and a helper that
// runs a thread to its end.
#ifndef TESTS_NUCLEO_APLICATIVOS_SIMULACAO_CASO_H
#define TESTS_NUCLEO_APLICATIVOS_SIMULACAO_CASO_H

#include "Nucleo/Aplicativos/Simulacao/Uapp_fastsim.h"
#include "Nucleo/Aplicativos/Simulacao/Ulink.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Uinterf.h"
#include "apps/events.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "see/devcpmd.h"
#include "tests/Nucleo/rede.h"
#include "tests/apps/dynsim/maquina.h"
#include "utils/global.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace simteste {

// Everything a link saw; it outlives the link, which the thread deletes.
struct Gravacao
{
  struct Progresso
  {
    int ilhas, status;
    double t;
  };
  std::vector<Progresso> progressos;
  std::vector<simulacao::LogSimulacao> logs;
  std::vector<std::pair<QString, QString>> erros;
  std::vector<std::vector<simulacao::EstadoRele>> reles;
  std::vector<double> temposEstados; // time of every snapshot handed over
  int entregas = 0;                  // calls of EstadoMedidores
  int finalizados = 0;
  double tFinal = -1.0, segundos = -1.0;
  bool foraDaGui = false;

  // The link's configuration and hooks into its reports.
  std::function<void(simulacao::Link &)> configura;
  std::function<void(simulacao::Link &, const Progresso &)> aoProgresso;
  std::function<void()> aoEntregar;

  QStringList Mensagens() const
  {
    QStringList r;
    for (const simulacao::LogSimulacao &l : logs)
      r << l.mensagem;
    return r;
  }
};

class GravaLink : public simulacao::Link
{
public:
  explicit GravaLink(Gravacao &g) : g_(g) {}

  bool Vinculado() override { return true; }
  void Configura() override
  {
    if (g_.configura)
      g_.configura(*this);
  }
  void Progresso(int ilhas, int status, double t) override
  {
    Confere();
    g_.progressos.push_back({ilhas, status, t});
    if (g_.aoProgresso)
      g_.aoProgresso(*this, g_.progressos.back());
  }
  void EstadoMedidores(simulacao::ListaEstados &estados) override
  {
    Confere();
    ++g_.entregas;
    for (const auto &e : estados)
      g_.temposEstados.push_back(e->pontos.empty() ? 0.0 : e->pontos.front().tempo);
    if (g_.aoEntregar)
      g_.aoEntregar();
  }
  void EstadoReles(std::vector<simulacao::EstadoRele> estados) override
  {
    Confere();
    g_.reles.push_back(std::move(estados));
  }
  void Finalizado(double t, double segundos) override
  {
    Confere();
    ++g_.finalizados;
    g_.tFinal = t;
    g_.segundos = segundos;
  }
  void Erro(const QString &titulo, const QString &mensagem) override
  {
    Confere();
    g_.erros.emplace_back(titulo, mensagem);
  }
  void RegistroLog(const simulacao::LogSimulacao &registro) override
  {
    Confere();
    g_.logs.push_back(registro);
  }

private:
  void Confere()
  {
    if (QThread::currentThread() != qApp->thread())
      g_.foraDaGui = true;
  }
  Gravacao &g_;
};

// An event that runs an action when it comes due.
class Acao : public DISTURB
{
public:
  Acao(double t, std::function<void()> f) : DISTURB(t), f_(std::move(f)) {}
  int apply() override
  {
    if (aplicado)
      return 0;
    aplicado = true;
    f_();
    return 1;
  }
  void undo() override { aplicado = false; }

private:
  std::function<void()> f_;
};

// Runs the thread to its end; fim runs in the end handler (the thread is freed afterwards).
inline void Corre(TSimulacaoThread *t, const std::function<void(TSimulacaoThread &)> &fim = {})
{
  QPointer<TSimulacaoThread> vigia(t);
  bool naGui = false;
  int fins = 0;
  QObject::connect(t, &TrabalhadorBase::terminou, qApp, [&] {
    naGui = QThread::currentThread() == qApp->thread();
    ++fins;
    if (fim)
      fim(*t);
  });
  t->Inicia();
  ASSERT_TRUE(t->Espera(120000));
  EXPECT_TRUE(naGui);
  EXPECT_EQ(fins, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vigia.isNull()) << "the thread frees itself";
}

// Two infinite buses (1 and 4) and two classical machines (2 and 3) joined through the breaker
// DJ between buses 2 and 3; meters of the voltage at 2 and 3. With a divisao the breaker is open
// from the start: two islands. The case starts at its operating point, as after a load flow.
struct Caso
{
  Rede r;
  EVENTS eventos;
  DISJNT *dj;
  Maquina a, b;
  VOLT *v2, *v3;

  explicit Caso(bool aberto = false)
  {
    for (int i = 1; i <= 4; ++i)
      r.barra(i);
    r.linha(1, 2, 0.0, 0.2, 0.0);
    r.linha(3, 4, 0.0, 0.25, 0.0);
    dj = static_cast<DISJNT *>(r.se->addlogico(new DISJNT("DJ", 0, aberto ? 0 : 1, MOD_SEQPOS), 2, 3));
    r.infinito(1, 1.0, complex(0.0, -1e8));
    r.infinito(4, 1.0, complex(0.0, -1e8));
    a = maquina(r, 2, 1.1, 0.3, 3.5, 1.0, 0.5, 0.4);
    b = maquina(r, 3, 1.05, 0.25, 5.0, 1.0, 0.4, 0.3);
    r.carga(2, 0.2, 0.05);
    v2 = static_cast<VOLT *>(r.se->addmedidorno(new VOLT("V2", 1, 0), 2));
    v3 = static_cast<VOLT *>(r.se->addmedidorno(new VOLT("V3", 1, 0), 3));
    // The machines' angles and the voltages where every derivative vanishes: one step of the fast
    // simulation without a frequency reference solves for them.
    FASTSIM f(&r.see, 2);
    f.setreferencia(0);
    f.setoption(2);
    f.setparam(1, 1e-6);
    EXPECT_EQ(f.passo(nullptr, 0.0), 0);
  }
};

// The steps a fast-simulation thread asks of its application, run directly on the case from 0:
// the option words of a run with nothing locked, tolerance 1e-6, 20 iterations, the reference
// mode, then the start recorded and `passos` steps of dt, each after a sample and the step copy.
inline void RapidaDireta(Caso &c, int referencia, double dt, int passos)
{
  FASTSIM f(&c.r.see, 2);
  for (int w : {2, 128, 512, 32, 4096})
    f.setoption(w);
  f.setparam(1, 1e-6);
  f.setparam(2, 20);
  f.setparam(64, dt);
  f.setreferencia(referencia);
  temposimulacao = 0.0;
  f.salvaestado();
  ASSERT_EQ(f.passo(&c.eventos, 0.0), 0);
  f.registra();
  for (int k = 0; k < passos; ++k) {
    f.registra();
    f.salvaestado();
    ASSERT_EQ(f.passo(&c.eventos, temposimulacao + dt), 0) << k;
  }
}

// Empties the records, the log and the simulation time, installs the log sink, and puts the
// globals a run touches back afterwards; g records the run's link.
struct Globais : ::testing::Test
{
  Gravacao g;

  Globais()
  {
    Limpa();
    notificaevento = &AdicionaLogSimulacao;
  }
  ~Globais() override
  {
    notificaevento = nullptr;
    SistemaAtual = nullptr;
    EventosAtuais = nullptr;
    Limpa();
  }
  // For another run within the test.
  void Limpa()
  {
    TemposRegistrados.clear();
    LogsSimulacao.Limpa();
    temposimulacao = 0.0;
    g = Gravacao();
  }
};

// Makes the case current (network, events, empty records and log) and restores the globals.
struct CasoAtual : Globais
{
  std::unique_ptr<Caso> caso;

  // As the main window leaves it before a simulation: topology built.
  void Usa(std::unique_ptr<Caso> c)
  {
    caso = std::move(c);
    caso->r.see.montatopologia(1);
    SistemaAtual = &caso->r.see;
    EventosAtuais = &caso->eventos;
  }
  // The options of a fast run from To to Tf at dt, without a reference generator, watching the
  // case's two meters.
  void Opcoes(double To, double Tf, double dt)
  {
    g.configura = [this, To, Tf, dt](simulacao::Link &l) {
      l.DefineParametros(20, To, Tf, dt, 1e-6, 1e-7);
      l.DefineTravas(false, false, false, false, 0.0);
      l.DefineMetodoRapido(0, nullptr);
      l.Thread()->HabilitaLog();
      l.Thread()->HabilitaCurvas();
      if (caso)
        l.Thread()->DefineMedidores({caso->v2, caso->v3});
    };
  }
  TFastThread *Thread() { return TSimulacaoThread::Cria<TFastThread>(new GravaLink(g)); }
};

// A thread never started whose steps a test calls itself, on the GUI thread.
class Sonda : public TSimulacaoThread
{
  friend class TSimulacaoThread;

public:
  using TSimulacaoThread::CapturaMedidores;
  using TSimulacaoThread::CarregaCurvas;
  using TSimulacaoThread::dt;
  using TSimulacaoThread::EnviaLog;
  using TSimulacaoThread::estados;
  using TSimulacaoThread::graficos;
  using TSimulacaoThread::Inicializa;
  using TSimulacaoThread::monitoraReles;
  using TSimulacaoThread::MonitoraLimitadores;
  using TSimulacaoThread::MonitoraReles;
  using TSimulacaoThread::MonitoraTapes;
  using TSimulacaoThread::oltcs;
  using TSimulacaoThread::PreparaLimitadores;
  using TSimulacaoThread::PreparaOltcs;
  using TSimulacaoThread::To;
  using TSimulacaoThread::Sincroniza;
  using TSimulacaoThread::VerificaCurvas;

protected:
  Sonda() = default;
};

// A network of one substation (buses 1 and 2) as the current case, a probe with a recording link
// and an empty log.
struct Bancada
{
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE");
  Gravacao g;
  std::unique_ptr<Sonda> sonda;

  Bancada()
  {
    rede.barra(se, 1);
    rede.barra(se, 2);
    LogsSimulacao.Limpa();
    temposimulacao = 0.0;
  }
  ~Bancada()
  {
    sonda.reset();
    LogsSimulacao.Limpa();
    temposimulacao = 0.0;
    EventosAtuais = nullptr;
  }
  Sonda &Cria()
  {
    sonda.reset(TSimulacaoThread::Cria<Sonda>(new GravaLink(g)));
    return *sonda;
  }
  // The log's records with an object: "time kind message".
  QStringList Registros() const
  {
    QStringList r;
    for (const simulacao::LogSimulacao &l : LogsSimulacao.Copia())
      r << QString("%1 %2 %3").arg(l.tempo).arg(l.tipo, l.mensagem);
    return r;
  }
};

} // namespace simteste

#endif
