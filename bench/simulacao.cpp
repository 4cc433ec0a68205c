// Time-domain simulations on synthetic meshed networks of 100, 1,000 and 5,000 buses: a square
// grid of lines, an infinite bus at bus 1 and a classical machine (built from blocks, as in the
// tests) on about every tenth bus, each machine's mechanical power set to its electrical power so
// that the run starts in equilibrium.
//
// BM_DYNSIMs / BM_DYNSIMa: 1 s at 1 ms with a bolted fault at a mid-network bus from 0.1 to 0.2 s.
// BM_FASTSIM: 60 s at 1 s with the machines' mechanical power raised by 5 % at 10 s (no
// reference generator: the infinite bus holds the frequency).
// Counters: "ms_passo" time per step; "iter_passo" Newton updates or alternations per step;
// "ms_s1".."ms_s13" the profiling slots per step; "falhas" steps that did not converge.
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "tests/apps/dynsim/maquina.h"
#include "utils/global.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
double agora()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Sintetica {
  std::unique_ptr<Rede> r = std::make_unique<Rede>();
  std::vector<Maquina> maqs;
  BARMTO *falta = nullptr;
};

std::unique_ptr<Sintetica> sintetica(int n)
{
  auto s = std::make_unique<Sintetica>();
  Rede &r = *s->r;
  std::mt19937 g(12345);
  const int w = (int)std::ceil(std::sqrt((double)n));
  for (int i = 1; i <= n; ++i) {
    BARMTO *b = r.barra(i);
    if (i == (w / 2) * w + w / 2 + 1)
      s->falta = b;
  }
  auto linha = [&](int i, int j) { r.linha(i, j, 0.005, 0.05 + 0.001 * (i % 7), 0.02); };
  for (int i = 1; i <= n; ++i) {
    if (i % w != 0 && i < n)
      linha(i, i + 1);
    if (i + w <= n && (g() % 20 < 7 || i % w == 1))
      linha(i, i + w);
  }
  r.infinito(1, 1.0, complex(0.0, -1e4));
  for (int i = 11; i <= n; i += 10)
    s->maqs.push_back(maquina(r, i, 1.05, 0.3, 3.0 + (i % 5), 1.0, 0.0, 0.2 + 0.01 * (i % 7)));
  // Equilibrium: the network solved with the machines' sources, then Pm := Pe.
  {
    DYNSIMa a(&r.see, 2);
    a.setparam(1, 1e-9);
    a.solucaorede();
  }
  for (Maquina &q : s->maqs) {
    const complex V = q.g->barra()->state()->tensao(1);
    const double d = q.delt->v;
    q.m->setvalor("Pm", q.el->E / q.el->X * (std::sin(d) * V.real() - std::cos(d) * V.imag()), nullptr);
  }
  return s;
}

template <class SIM> void corre(benchmark::State &state, bool rapida)
{
  const int n = (int)state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Sintetica> s = sintetica(n);
    EVENTS ev;
    if (!rapida) {
      ev.addevento(new APCB(s->falta, 0.1, 0.0, 0.0, 0.0, 0.0));
      ev.addevento(new RMCB(s->falta, 0.2));
    }
    state.ResumeTiming();
    auto sim = std::make_unique<SIM>(&s->r->see, 2);
    // The test machine has no governor: with the infinite bus holding the frequency, no machine
    // is made the island's reference.
    if constexpr (std::is_same_v<SIM, FASTSIM>)
      sim->setreferencia(0);
    const double h = rapida ? 1.0 : 0.001;
    const int passos = rapida ? 60 : 1000;
    long iter = 0, falhas = 0;
    const double t0 = agora();
    for (int k = 1; k <= passos; ++k) {
      if (rapida && k == 10)
        for (Maquina &q : s->maqs)
          q.m->setvalor("Pm", 1.05 * q.m->valor("Pm"), nullptr);
      if (sim->passo(&ev, k * h) != 0)
        ++falhas;
      if constexpr (std::is_same_v<SIM, DYNSIMa>)
        iter += sim->iteracoes();
      else
        iter += sim->iteracao();
    }
    const double t1 = agora();
    state.PauseTiming();
    state.counters["ms_passo"] = (t1 - t0) / passos;
    state.counters["iter_passo"] = (double)iter / passos;
    state.counters["falhas"] = (double)falhas;
    for (int k : {2, 3, 4, 7, 9, 10, 11, 12})
      state.counters["ms_s" + std::to_string(k)] = sim->cronometro.total(k) / 1000.0 / passos;
    sim.reset();
    s.reset();
    state.ResumeTiming();
  }
}

void BM_DYNSIMs(benchmark::State &state) { corre<DYNSIMs>(state, false); }
void BM_DYNSIMa(benchmark::State &state) { corre<DYNSIMa>(state, false); }
void BM_FASTSIM(benchmark::State &state) { corre<FASTSIM>(state, true); }

} // namespace

BENCHMARK(BM_DYNSIMs)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DYNSIMa)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FASTSIM)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
