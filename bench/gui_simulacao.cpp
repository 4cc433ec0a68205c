// The fast simulation through its worker thread against the same engine steps run directly, on the
// 1,000-bus case of gerador.h (classical machines, from the load-flow equilibrium): what the run
// loop, its monitors and its one blocking call into the GUI thread per pass add to a step.
//
// BM_RapidaThread/<meters>: 100 passes of 0.1 s through TFastThread with a link that only counts,
// 0 or 1,000 monitored meters (the case carries 1,000 voltage meters either way, all recording).
// The direct run repeats what the thread asks of the engine per pass: record the sample, save the
// islands' state, FASTSIM::passo.
// Counters: "ms_passo_direto" one direct pass; "ms_passo_thread" one pass of the thread, from one
// progress report to the next; "ms_avanca_thread" the thread's engine step alone (state saved,
// FASTSIM::passo), the rest of its pass being the sample record and the thread's own work;
// "razao_passo" the thread's pass over the direct one; "us_chamada" one empty blocking call of a
// worker into the GUI thread; "razao_chamada" that call over a direct pass; "barras",
// "medidores", "entregas" (live-plot hand-overs).
#include "Nucleo/Aplicativos/Simulacao/Uapp_fastsim.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "Nucleo/Uinterf.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "gerador.h"
#include "see/devcpmd.h"

#include <QApplication>

#include <chrono>
#include <memory>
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

// The case solved, dynamic models active, and about 1,000 voltage meters: the magnitude at every
// bus, the angle at the first buses until there are 1,000.
struct Rede
{
  ANAREDE a;
  SEE see{"nacional"};
  std::vector<MEDIDOR *> medidores;

  Rede()
  {
    gerador::biblioteca();
    a.importa5(gerador::caso(1000).arquivo);
    a.converte(&see, 1, 1);
    gerador::resolve(see);
    see.ativadata("DYNAMIC");
    std::vector<BARMTO *> barras;
    gerador::paracadadevice(see.area(), [&](DEVICE *d) {
      if (auto *b = dynamic_cast<BARMTO *>(d))
        barras.push_back(b);
    });
    for (int angulo = 0; angulo <= 1 && medidores.size() < 1000; ++angulo)
      for (BARMTO *b : barras) {
        if (medidores.size() == 1000)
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
  static Rede r;
  return r;
}

class Contador : public simulacao::Link
{
public:
  explicit Contador(std::vector<MEDIDOR *> medidores) : medidores_(std::move(medidores)) {}
  int passos = 0, entregas = 0;
  double primeiro = 0.0, ultimo = 0.0;

  bool Vinculado() override { return true; }
  void Configura() override
  {
    DefineParametros(20, 0.0, Passo * Passos, Passo, 1e-4, 1e-7);
    DefineTravas(false, false, false, false, 0.0);
    DefineMetodoRapido(1, nullptr);
    Thread()->HabilitaLog();
    Thread()->DefineMedidores(medidores_);
  }
  void Progresso(int, int, double) override
  {
    ultimo = Agora();
    if (passos++ == 0)
      primeiro = ultimo;
  }
  void EstadoMedidores(simulacao::ListaEstados &) override { ++entregas; }
  void EstadoReles(std::vector<simulacao::EstadoRele>) override {}
  void Finalizado(double, double) override {}
  void Erro(const QString &, const QString &mensagem) override { erro = mensagem; }
  void RegistroLog(const simulacao::LogSimulacao &) override {}

  QString erro;

private:
  std::vector<MEDIDOR *> medidores_;
};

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
    QObject::connect(t, &TrabalhadorBase::terminou, qApp, [&] {
      passos = link->passos;
      entregas = link->entregas;
      porPasso = passos > 1 ? (link->ultimo - link->primeiro) / (passos - 1) : 0.0;
      erro = link->erro;
      avanca = t->avancos ? t->msAvanca / t->avancos : 0.0;
    });
    t->Inicia();
    t->Espera();
    if (!erro.isEmpty())
      st.SkipWithError(erro.toStdString().c_str());
    Chamadas c;
    c.Inicia();
    c.Espera();
    st.counters["ms_passo_direto"] = direto;
    st.counters["ms_passo_thread"] = porPasso;
    st.counters["ms_avanca_thread"] = avanca;
    st.counters["razao_passo"] = porPasso / direto;
    st.counters["us_chamada"] = c.ms * 1000.0;
    st.counters["razao_chamada"] = c.ms / direto;
    st.counters["entregas"] = entregas;
    st.counters["passos"] = passos;
  }
  st.counters["barras"] = r.see.area() ? gerador::caso(1000).barras : 0;
  st.counters["medidores"] = monitora ? static_cast<double>(r.medidores.size()) : 0.0;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SistemaAtual = nullptr;
  TemposRegistrados.clear();
}
BENCHMARK(BM_RapidaThread)->Arg(0)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
