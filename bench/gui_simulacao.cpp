// The simulation worker threads against the same engine steps run directly, on the cases of
// gerador.h (classical machines, from the load-flow equilibrium): what the run loop, its monitors
// and its one blocking call into the GUI thread per pass add to a step.
//
// BM_RapidaThread/<meters>: on the 1,000-bus case, 100 passes of 0.1 s through TFastThread with a
// link that only counts, 0 or 1,000 monitored meters (the case carries 1,000 voltage meters either
// way, all recording). The direct run repeats what the thread asks of the engine per pass: record
// the sample, save the islands' state, FASTSIM::passo.
// Counters: "ms_passo_direto" one direct pass; "ms_passo_thread" one pass of the thread, from one
// progress report to the next; "ms_avanca_thread" the thread's engine step alone (state saved,
// FASTSIM::passo), the rest of its pass being the sample record and the thread's own work;
// "razao_passo" the thread's pass over the direct one; "us_chamada" one empty blocking call of a
// worker into the GUI thread; "razao_chamada" that call over a direct pass; "barras",
// "medidores", "entregas" (live-plot hand-overs).
//
// BM_CompletaThread/<buses>/<method>: on the 1,000- and 5,000-bus cases, 1 s at 1 ms with the
// bolted fault of bench_nacional (bus 49 of the middle copy, 0.1 to 0.2 s) through TDynAThread
// (method 1, alternating) or TDynSThread (3, simultaneous), 100 voltage meters recording. The
// direct run is DYNSIMa::passo / DYNSIMs::passo alone; the thread adds per pass the sample record
// (APPS::registra), the step copy (APPS::salvaestado), its monitors and the blocking call.
// Counters: "ms_passo_direto" one direct step; "ms_passo_thread" one pass of the thread;
// "ms_registra" and "ms_copia" the record and the step copy of one pass, timed in the direct run;
// "us_chamada"; "razao_passo" the thread's pass over the direct step; "parcela_runner" the share
// of the thread's pass that is not the engine step; "falhas" steps that did not converge.
#include "Nucleo/Aplicativos/Simulacao/Uapp_dynsim.h"
#include "Nucleo/Aplicativos/Simulacao/Uapp_fastsim.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "Nucleo/Uinterf.h"
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "gerador.h"
#include "see/devcpmd.h"

#include <QApplication>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

double Agora()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr double Passo = 0.1;
constexpr int Passos = 100;

const gerador::CASO &CasoGerado(int n)
{
  static std::map<int, gerador::CASO> casos;
  auto it = casos.find(n);
  if (it == casos.end())
    it = casos.emplace(n, gerador::caso(n)).first;
  return it->second;
}

// The case solved, dynamic models active, and up to n voltage meters: the magnitude at every bus,
// then the angle at the first buses. With a falta, bench_nacional's bolted fault and its removal.
struct Rede
{
  ANAREDE a;
  SEE see{"nacional"};
  EVENTS eventos;
  std::vector<MEDIDOR *> medidores;

  Rede(const gerador::CASO &c, std::size_t n, bool falta)
  {
    gerador::biblioteca();
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    gerador::resolve(see);
    see.ativadata("DYNAMIC");
    if (falta) {
      BARMTO *b = see.area()->buscabarmtoid(c.barrafalta);
      eventos.addevento(new APCB(b, 0.1, 0.0, 0.0, 0.0, 0.0));
      eventos.addevento(new RMCB(b, 0.2));
    }
    std::vector<BARMTO *> barras;
    gerador::paracadadevice(see.area(), [&](DEVICE *d) {
      if (auto *b = dynamic_cast<BARMTO *>(d))
        barras.push_back(b);
    });
    for (int angulo = 0; angulo <= 1 && medidores.size() < n; ++angulo)
      for (BARMTO *b : barras) {
        if (medidores.size() == n)
          break;
        auto *se = static_cast<SUBEST *>(b->container());
        std::string nome(angulo ? "A" : "V");
        nome += std::to_string(b->NO::id());
        medidores.push_back(se->addmedidorno(new VOLT(nome.c_str(), 1, angulo), b->NO::id()));
      }
    see.montatopologia(0);
  }
};

Rede &Caso()
{
  static Rede r(CasoGerado(1000), 1000, false);
  return r;
}

class Contador : public simulacao::Link
{
public:
  // metodo 0: a fast run of Passos steps of Passo with a reference per island; 1 to 3: a full run
  // by that method of passos steps of passo.
  explicit Contador(std::vector<MEDIDOR *> medidores, int metodo = 0, double passo = Passo,
                    int passos = Passos)
      : medidores_(std::move(medidores)), metodo_(metodo), passo_(passo), npassos_(passos)
  {
  }
  int passos = 0, entregas = 0, falhas = 0;
  double primeiro = 0.0, ultimo = 0.0;

  bool Vinculado() override { return true; }
  void Configura() override
  {
    DefineParametros(20, 0.0, passo_ * npassos_, passo_, 1e-4, 1e-7);
    DefineTravas(false, false, false, false, 0.0);
    if (metodo_ == 0)
      DefineMetodoRapido(1, nullptr);
    else
      DefineMetodoDinamico(metodo_, false);
    Thread()->HabilitaLog();
    Thread()->DefineMedidores(medidores_);
  }
  void Progresso(int, int status, double) override
  {
    ultimo = Agora();
    if (passos++ == 0)
      primeiro = ultimo;
    falhas += status != 0;
  }
  void EstadoMedidores(simulacao::ListaEstados &) override { ++entregas; }
  void EstadoReles(std::vector<simulacao::EstadoRele>) override {}
  void Finalizado(double, double) override {}
  void Erro(const QString &, const QString &mensagem) override { erro = mensagem; }
  void RegistroLog(const simulacao::LogSimulacao &) override {}

  QString erro;
  // One pass of the thread, from one progress report to the next (ms).
  double PorPasso() const { return passos > 1 ? (ultimo - primeiro) / (passos - 1) : 0.0; }

private:
  std::vector<MEDIDOR *> medidores_;
  int metodo_;
  double passo_;
  int npassos_;
};

// Runs the thread to its end; fim reads it in its end handler, before it frees itself.
void Roda(TSimulacaoThread *t, const std::function<void()> &fim)
{
  QObject::connect(t, &TrabalhadorBase::terminou, qApp, fim);
  t->Inicia();
  t->Espera();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The fast thread, timing its engine step (save the islands' state, FASTSIM::passo) apart.
class Cronometrada : public TFastThread
{
  friend class TSimulacaoThread;

public:
  double msAvanca = 0.0;
  int avancos = 0;

protected:
  Cronometrada() = default;
  void AvancaTempo() override
  {
    const double t0 = Agora();
    TFastThread::AvancaTempo();
    msAvanca += Agora() - t0;
    ++avancos;
  }
};

// Empty calls into the GUI thread, timed on the worker.
class Chamadas : public TrabalhadorBase
{
public:
  double ms = 0.0;
  static constexpr int N = 2000;

protected:
  void Executa() override
  {
    const double t0 = Agora();
    for (int i = 0; i < N; ++i)
      NaThreadGui([] {});
    ms = (Agora() - t0) / N;
  }
};

// One empty blocking call of a worker into the GUI thread (ms).
double MsChamada()
{
  Chamadas c;
  c.Inicia();
  c.Espera();
  return c.ms;
}

double PassoDireto(Rede &r)
{
  FASTSIM f(&r.see, 2);
  for (int w : {2, 128, 512, 32, 4096})
    f.setoption(w);
  f.setparam(1, 1e-4);
  f.setparam(2, 20);
  f.setparam(64, Passo);
  f.setreferencia(1);
  temposimulacao = 0.0;
  f.salvaestado();
  f.passo(nullptr, 0.0);
  f.registra();
  const double t0 = Agora();
  for (int k = 1; k <= Passos; ++k) {
    f.registra();
    f.salvaestado();
    f.passo(nullptr, k * Passo);
  }
  return (Agora() - t0) / Passos;
}

void BM_RapidaThread(benchmark::State &st)
{
  Rede &r = Caso();
  SistemaAtual = &r.see;
  EventosAtuais = nullptr;
  const bool monitora = st.range(0) > 0;
  for (auto _ : st) {
    const double direto = PassoDireto(r);
    auto *link = new Contador(monitora ? r.medidores : std::vector<MEDIDOR *>{});
    Cronometrada *t = TSimulacaoThread::Cria<Cronometrada>(link);
    int passos = 0, entregas = 0;
    double porPasso = 0.0, avanca = 0.0;
    QString erro;
    Roda(t, [&] {
      passos = link->passos;
      entregas = link->entregas;
      porPasso = link->PorPasso();
      erro = link->erro;
      avanca = t->avancos ? t->msAvanca / t->avancos : 0.0;
    });
    if (!erro.isEmpty())
      st.SkipWithError(erro.toStdString().c_str());
    const double chamada = MsChamada();
    st.counters["ms_passo_direto"] = direto;
    st.counters["ms_passo_thread"] = porPasso;
    st.counters["ms_avanca_thread"] = avanca;
    st.counters["razao_passo"] = porPasso / direto;
    st.counters["us_chamada"] = chamada * 1000.0;
    st.counters["razao_chamada"] = chamada / direto;
    st.counters["entregas"] = entregas;
    st.counters["passos"] = passos;
  }
  st.counters["barras"] = CasoGerado(1000).barras;
  st.counters["medidores"] = monitora ? static_cast<double>(r.medidores.size()) : 0.0;
  SistemaAtual = nullptr;
  TemposRegistrados.clear();
}
BENCHMARK(BM_RapidaThread)->Arg(0)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Direto

{
  double passo = 0.0, registra = 0.0, copia = 0.0;
};

// The engine's steps alone, as bench_nacional runs them, with the record and the step copy of
// each step timed apart (ms per step).
template <class App> Direto CompletaDireta(Rede &r, int metodo, double passo, int passos)
{
  App a(&r.see, 2);
  for (int w : {128, 512, 32, 4096})
    a.setoption(w);
  if constexpr (std::is_same_v<App, DYNSIMa>)
    a.setoption(metodo == 2 ? 8 : 4);
  a.setparam(1, 1e-4);
  a.setparam(2, 20);
  a.setparam(64, passo);
  temposimulacao = 0.0;
  Direto d;
  for (int k = 1; k <= passos; ++k) {
    const double t0 = Agora();
    a.registra();
    const double t1 = Agora();
    a.salvaestado();
    const double t2 = Agora();
    a.passo(&r.eventos, k * passo);
    const double t3 = Agora();
    d.registra += t1 - t0;
    d.copia += t2 - t1;
    d.passo += t3 - t2;
  }
  d.registra /= passos;
  d.copia /= passos;
  d.passo /= passos;
  return d;
}

void BM_CompletaThread(benchmark::State &st)
{
  constexpr double PassoCompleta = 0.001;
  constexpr int PassosCompleta = 1000;
  constexpr std::size_t MedidoresCompleta = 100;
  const gerador::CASO &c = CasoGerado(static_cast<int>(st.range(0)));
  const int metodo = static_cast<int>(st.range(1));
  for (auto _ : st) {
    Direto direto;
    {
      Rede r(c, MedidoresCompleta, true);
      direto = metodo == 3 ? CompletaDireta<DYNSIMs>(r, metodo, PassoCompleta, PassosCompleta)
                           : CompletaDireta<DYNSIMa>(r, metodo, PassoCompleta, PassosCompleta);
    }
    TemposRegistrados.clear();
    Rede r(c, MedidoresCompleta, true);
    SistemaAtual = &r.see;
    EventosAtuais = &r.eventos;
    auto *link = new Contador(r.medidores, metodo, PassoCompleta, PassosCompleta);
    TSimulacaoThread *t = metodo == 3
                              ? static_cast<TSimulacaoThread *>(TSimulacaoThread::Cria<TDynSThread>(link))
                              : TSimulacaoThread::Cria<TDynAThread>(link);
    int passos = 0, falhas = 0;
    double porPasso = 0.0;
    QString erro;
    Roda(t, [&] {
      passos = link->passos;
      falhas = link->falhas;
      porPasso = link->PorPasso();
      erro = link->erro;
    });
    SistemaAtual = nullptr;
    EventosAtuais = nullptr;
    TemposRegistrados.clear();
    if (!erro.isEmpty())
      st.SkipWithError(erro.toStdString().c_str());
    st.counters["ms_passo_direto"] = direto.passo;
    st.counters["ms_passo_thread"] = porPasso;
    st.counters["ms_registra"] = direto.registra;
    st.counters["ms_copia"] = direto.copia;
    st.counters["us_chamada"] = MsChamada() * 1000.0;
    st.counters["razao_passo"] = direto.passo > 0.0 ? porPasso / direto.passo : 0.0;
    st.counters["parcela_runner"] = porPasso > 0.0 ? (porPasso - direto.passo) / porPasso : 0.0;
    st.counters["passos"] = passos;
    st.counters["falhas"] = falhas;
  }
  st.counters["barras"] = c.barras;
  st.counters["medidores"] = static_cast<double>(MedidoresCompleta);
}
BENCHMARK(BM_CompletaThread)
    ->Args({1000, 1})
    ->Args({1000, 3})
    ->Args({5000, 1})
    ->Args({5000, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
