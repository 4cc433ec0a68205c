// General load flow from a flat start on synthetic meshed networks of 1,000, 10,000 and 20,000
// buses: a square grid whose rows are chains and whose columns are joined at about a third of the
// places (mean degree about 2.7), a generator on about every tenth bus (the reference mid-network,
// the others PV, with the hand-made generator models of the tests), and at every other bus a
// constant-power or a ZIP load. Each size runs once.
//
// Counters: "iter" Newton updates; "ms_iter" time per update (assembly, factorisation, solution,
// correction and the following mismatch); "ms_total" the whole solution; "ms_montagem",
// "ms_fatora", "ms_residuo" the assembly, factorisation and mismatch per update; "ms_analise"
// the construction (ordering, numbering, model mode); "ms_partida" the flat start; "status";
// "pico_MB" the peak resident memory of the process so far (sizes run in increasing order).
#include "apps/linearz/lflow.h"
#include "tests/apps/linearz/rede.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace
{
double agora()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::unique_ptr<Rede> sintetica(int n)
{
  auto r = std::make_unique<Rede>();
  std::mt19937 g(12345);
  const int w = (int)std::ceil(std::sqrt((double)n));
  for (int i = 1; i <= n; ++i)
    r->barra(i);
  auto linha = [&](int i, int j) { r->linha(i, j, 0.01, 0.05 + 0.001 * (i % 7), 0.02); };
  for (int i = 1; i <= n; ++i) {
    if (i % w != 0 && i < n)
      linha(i, i + 1);
    if (i + w <= n && (g() % 20 < 7 || i % w == 1))
      linha(i, i + w);
  }
  // Each generator covers the nine loads after it; the reference, mid-network, takes the losses.
  const int ref = (w / 2) * w + w / 2 + 1;
  for (int i = 1; i <= n; ++i) {
    if (i == ref) {
      r->gerador(i, true, 0.0, 1.02);
    } else if (i % 10 == 1) {
      r->gerador(i, false, 0.18, 1.02);
    } else if (i % 2) {
      r->carga(i, 0.02, 0.008);
    } else {
      r->zip(i, 0.02, 0.008, 0.3, 0.3, 0.2, 0.5);
    }
  }
  return r;
}

void BM_LflowGeral(benchmark::State &state)
{
  const int n = (int)state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Rede> r = sintetica(n);
    r->bus(1);
    state.ResumeTiming();
    double t0 = agora();
    auto lf = std::make_unique<LFLOWgen>(&r->see, 2);
    double t1 = agora();
    lf->setparam(1, 1e-4);
    lf->setoption(2);
    double t2 = agora();
    int st = lf->resolve();
    double t3 = agora();
    state.PauseTiming();
    const int it = lf->iteracao() > 0 ? lf->iteracao() : 1;
    const APPS::timer &c = lf->cronometro;
    state.counters["iter"] = lf->iteracao();
    state.counters["status"] = st;
    state.counters["ms_analise"] = t1 - t0;
    state.counters["ms_partida"] = t2 - t1;
    state.counters["ms_total"] = t3 - t2;
    state.counters["ms_iter"] = (t3 - t2) / it;
    state.counters["ms_montagem"] = c.total(2) / 1000.0 / it;
    state.counters["ms_fatora"] = c.total(3) / 1000.0 / it;
    state.counters["ms_residuo"] = c.total(4) / 1000.0 / (it + 1);
    state.counters["incognitas"] = lf->nincognitas();
    state.counters["nelem"] = lf->sistema().A.nelem();
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    state.counters["pico_MB"] = u.ru_maxrss / 1024.0;
    lf.reset();
    r.reset();
    state.ResumeTiming();
  }
}

} // namespace

BENCHMARK(BM_LflowGeral)->Arg(1000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
