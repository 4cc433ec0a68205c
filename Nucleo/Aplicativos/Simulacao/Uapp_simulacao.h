// The worker thread of every time-domain simulation and its run loop.
//
// A window makes the thread through Cria (not started), with its link, which copies the window's
// options into the finished object; the window connects its end handler to terminou() and calls
// Inicia. The run (Simula) prepares the monitors, initialises the engine application (Inicializa,
// a subclass's), then passes the loop while the thread is neither stopped nor asked to stop and
// Tf - tolFim exceeds temposimulacao; each pass logs the due curve events, checks stability,
// records a sample when the last step converged, handles divergence, logs a change of the island
// count, forwards new log records, snapshots the monitored meters, watches taps, limiters and
// relays, steps the application and reports progress on the GUI thread. Every error of the
// guarded part ends the loop, is reported and logged, and the run ends through Finaliza all the
// same: end record, last log records, Finalizado, roll-back of a failed last step, performance
// report. The end handler then runs on the GUI thread and the thread frees itself, its link and
// its application.
//
// Every report to the link runs on the GUI thread while the worker waits; the stop flag is the
// only thing the GUI thread writes during a run. The network, the events, temposimulacao,
// TemposRegistrados and the simulation log are the worker's until the run ends.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UAPP_SIMULACAO_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UAPP_SIMULACAO_H

#include "Nucleo/Aplicativos/Simulacao/Ulink.h"
#include "Nucleo/Aplicativos/Simulacao/Umonitoracao.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "utils/list.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class APPS;
class BARRA;
class DEVICE;
class DISTURB;
class MEDIDOR;
class RELE;
class SERIE;
class SHUNT;
struct NAOFINITO;

namespace simulacao {
// Wall time (s) the live plots aim to leave between two refreshes.
inline constexpr double AlvoAtualizacaoGrafico = 0.2;
} // namespace simulacao

class TSimulacaoThread : public TrabalhadorBase
{
public:
  // A thread of kind T, not started, holding the link (its owner from here on), which has been
  // given the thread and, when bound to a window, has configured it.
  template <class T, class... A>
  static T *Cria(simulacao::Link *link, A &&...args)
  {
    T *t = new T(std::forward<A>(args)...);
    t->SetLink(link);
    return t;
  }
  ~TSimulacaoThread() override;

  // Keeps the link and lets it configure the thread; a null link is ignored.
  virtual void SetLink(simulacao::Link *l);

  // Switches, set before the run.
  void HabilitaLog() { enviaLog = true; }
  void DefineMedidores(const std::vector<MEDIDOR *> &medidores);
  void DesabilitaGraficos() { graficos = false; }
  void HabilitaTapes() { mostraTapes = true; }
  void DesabilitaTapes() { mostraTapes = false; }
  void HabilitaLimitadores() { mostraLimitadores = true; }
  void DesabilitaLimitadores() { mostraLimitadores = false; }
  void HabilitaCurvas() { registraCurvas = true; }
  void DesabilitaCurvas() { registraCurvas = false; }
  void DefineReles(const std::vector<RELE *> &reles);
  void DesabilitaReles() { monitoraReles = false; }

  // After the run: whether a stop was asked; 2 when the last step ended with status 1, 1 with
  // status 2, else 0; the wall time of the run (s, so far while it runs, 0 before).
  bool Interrompida() const { return parar; }
  int Resultado() const;
  double TempoExecucao() const;
  int ReturnValue() const { return retorno; }

protected:
  TSimulacaoThread();
  void Executa() override;

  // The steps of the run, in the order the subclasses fill them.
  virtual void Prepara() {}
  virtual void Inicializa();
  virtual void AvancaTempo();
  virtual void Sincroniza();
  virtual void VerificaEstabilidade() {}
  virtual void VerificaConvergencia() {}
  virtual void Finaliza();
  virtual void Simula();
  // Options of a kind of run, from the link; other kinds ignore them.
  virtual void DefineMetodoDinamico(int /*metodo*/, bool /*detecta*/) {}
  virtual void DefineMetodoRapido(int /*modo*/, DEVICE * /*gerador*/) {}
  // Whether Finaliza writes the stage timings into the performance window.
  virtual bool RelataDesempenho() const { return true; }
  // Step copy of every island and of the simulation time, taken before each step; RestauraEstado
  // puts both back.
  void SalvaEstado();
  virtual void RestauraEstado();
  // The settings every application takes alike, one call each: the lock words, then the
  // tolerance, iteration limit, constant-impedance threshold, start, end and step.
  template <class App>
  void PassaTravas(App &a) const
  {
    a.setoption(travaTap ? 64 : 128);
    a.setoption(travaLimitador ? 256 : 512);
    a.setoption(travaControleRemoto ? 16 : 32);
    a.setoption(travaRele ? 8192 : 4096);
  }
  template <class App>
  void PassaParametros(App &a) const
  {
    a.setparam(1, toler);
    a.setparam(2, maxIter);
    a.setparam(8, cargaZcte);
    a.setparam(16, To);
    a.setparam(32, Tf);
    a.setparam(64, dt);
  }
  // Raises the run's error when the application has no bus to solve or a device without model.
  void ConfereAplicacao() const;
  // The start of the recording: the start time and one sample of every meter, the step copy
  // saved.
  void RegistraInicio();
  // A failed last step (status 1 or 2). Several islands: the user may drop the island of the bus
  // pior, which goes back to its state before the step; reinicia then rebuilds the solution over
  // the islands left and the run goes on. One island: the run ends with texto.
  void TrataDivergencia(const QString &texto, BARRA *pior, const std::function<void()> &reinicia);
  // The bus where a step met a value that is not finite (that of the device or model when the
  // bus is not known), else pior.
  static BARRA *BarraDaFalha(const NAOFINITO &n, BARRA *pior);

  // Monitors, each pass (Registra always, the others while switched on).
  void Registra();
  void CapturaMedidores();
  void LiberaEstados();
  void PreparaOltcs();
  void PreparaLimitadores();
  void MonitoraTapes();
  void MonitoraLimitadores();
  void MonitoraReles();
  // Log forwarding and curve events.
  void EnviaLog();
  void CarregaCurvas();
  void VerificaCurvas();
  void VerificaIlhas();
  // The energised islands of the current network (those with generation).
  static int ContaIlhas();
  // A record of the run itself at temposimulacao.
  static void RegistraProprio(const QString &mensagem);
  // The report, on the GUI thread, when there is a link.
  template <class F>
  void Relata(F f)
  {
    if (link)
      NaThreadGui([&] { f(*link); });
  }

  std::unique_ptr<simulacao::Link> link;
  int status = 0;
  std::atomic<std::int64_t> relogioInicio{-1}, relogioFim{-1};
  double To = 0.0, Tf = 0.0, dt = 0.0;
  double tolFim = 0.0;
  double toler = 0.0;
  int maxIter = 0;
  bool travaTap = false, travaLimitador = false, travaRele = false, travaControleRemoto = false;
  double cargaZcte = 0.0;
  int numIlhas = 0;
  double intervaloGrafico = 0.0;
  double tempoUltimoGrafico = 0.0;
  std::int64_t relogioUltimoGrafico = 0;
  std::atomic<bool> parar{false};
  bool enviaLog = true;
  bool graficos = false;
  bool mostraTapes = false;
  bool mostraLimitadores = false;
  bool registraCurvas = true;
  bool monitoraReles = false;
  std::size_t proximoLog = 0;
  std::vector<List<double> *> amostras;
  simulacao::ListaEstados estados;
  std::deque<DISTURB *> curvas;
  std::vector<SERIE *> oltcs;
  std::vector<simulacao::ReferenciaModeloOltc> refOltcs;
  std::vector<SHUNT *> geradores;
  std::vector<std::vector<simulacao::ReferenciaLimitador>> refLimitadores;
  std::vector<simulacao::ReferenciaRele> refReles;
  std::unique_ptr<APPS> aplicativo;
  int retorno = 0;
  // The simulation time of the islands' step copy.
  double tempoCopia = 0.0;

private:
  friend class simulacao::Link;
  void RelatorioDesempenho();
};

#endif
