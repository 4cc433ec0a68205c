// Sparse LU on admittance-like matrices of meshed grid graphs, and the eigenvalues of state-like
// matrices.
//
// The grids are rectangular lattices (a bus per node, a branch per edge) with complex series
// admittances and a small shunt at every bus; the buses are renumbered by a minimum-degree ordering
// written here (explicit elimination graph, smallest current degree first, ties by index), as the
// analyses order their buses before factorising.
#include "utils/numeric/autoval.h"
#include "utils/numeric/sislin.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace
{
struct Rede {
  unsigned n = 0;
  std::vector<std::pair<unsigned, unsigned>> ramos; // 1-based, in the new order
  std::vector<complex> y;
};

std::vector<unsigned> minimograu(unsigned n, std::vector<std::vector<unsigned>> adj)
{
  std::set<std::pair<size_t, unsigned>> fila;
  for (unsigned i = 0; i < n; ++i)
    fila.insert({adj[i].size(), i});
  std::vector<unsigned> ordem, visto(n, ~0u);
  unsigned carimbo = 0;
  while (!fila.empty()) {
    unsigned p = fila.begin()->second;
    fila.erase(fila.begin());
    ordem.push_back(p);
    std::vector<unsigned> viz;
    viz.swap(adj[p]);
    for (unsigned u : viz) {
      std::vector<unsigned> &au = adj[u];
      fila.erase({au.size(), u});
      ++carimbo;
      size_t k = 0;
      for (unsigned w : au)
        if (w != p) {
          au[k++] = w;
          visto[w] = carimbo;
        }
      au.resize(k);
      for (unsigned w : viz)
        if (w != u && visto[w] != carimbo)
          au.push_back(w);
      fila.insert({au.size(), u});
    }
  }
  return ordem;
}

Rede grade(unsigned lin, unsigned col)
{
  Rede r;
  r.n = lin * col;
  std::vector<std::pair<unsigned, unsigned>> ramos;
  std::vector<std::vector<unsigned>> adj(r.n);
  for (unsigned i = 0; i < lin; ++i)
    for (unsigned j = 0; j < col; ++j) {
      unsigned a = i * col + j;
      if (j + 1 < col)
        ramos.push_back({a, a + 1});
      if (i + 1 < lin)
        ramos.push_back({a, a + col});
    }
  for (auto [a, b] : ramos) {
    adj[a].push_back(b);
    adj[b].push_back(a);
  }
  std::vector<unsigned> ordem = minimograu(r.n, adj), pos(r.n);
  for (unsigned k = 0; k < r.n; ++k)
    pos[ordem[k]] = k + 1;
  std::mt19937 g(1);
  std::uniform_real_distribution<double> u(0.5, 2.0);
  for (auto [a, b] : ramos) {
    r.ramos.push_back({pos[a], pos[b]});
    r.y.push_back(1.0 / complex(0.01 * u(g), 0.1 * u(g)));
  }
  return r;
}

void monta(Matriz<complex> &m, const Rede &r)
{
  for (unsigned i = 1; i <= r.n; ++i)
    m.elem(i, i) += complex(0, 0.01);
  for (size_t k = 0; k < r.ramos.size(); ++k) {
    auto [a, b] = r.ramos[k];
    m.elem(a, b) -= r.y[k];
    m.elem(b, a) -= r.y[k];
    m.elem(a, a) += r.y[k];
    m.elem(b, b) += r.y[k];
  }
}

const Rede &rede(int n)
{
  static std::map<int, std::unique_ptr<Rede>> redes;
  auto &r = redes[n];
  if (!r) {
    unsigned lin = n == 1000 ? 25 : n == 10000 ? 100 : 200;
    r = std::make_unique<Rede>(grade(lin, n / lin));
  }
  return *r;
}

// A fresh matrix each time: fill-in is created.
void BM_FatoraResolve(benchmark::State &state)
{
  const Rede &r = rede((int)state.range(0));
  cMatriz y(r.n);
  monta(y, r);
  cSisLin s(r.n);
  cMatriz m;
  for (auto _ : state) {
    state.PauseTiming();
    m.copia(y);
    state.ResumeTiming();
    s.setmatriz(m);
    s.fatora();
    s.b.elem(1) = 1;
    s.resolve();
    benchmark::DoNotOptimize(s.x.valor(r.n));
  }
  state.counters["elementos"] = y.nelem();
  state.counters["fillin"] = s.nfill();
}
BENCHMARK(BM_FatoraResolve)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Same structure again (a Newton iteration or a time step): values reassembled, no fill-in.
void BM_Refatora(benchmark::State &state)
{
  const Rede &r = rede((int)state.range(0));
  cSisLin s(r.n);
  monta(s.A, r);
  s.fatora();
  for (auto _ : state) {
    state.PauseTiming();
    s.reinicia();
    monta(s.A, r);
    state.ResumeTiming();
    s.fatora();
  }
  state.counters["elementos"] = s.A.nelem();
}
BENCHMARK(BM_Refatora)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The whole cycle on a known structure: reinicia, assembly through elem, factorisation, solution.
void BM_MontaRefatoraResolve(benchmark::State &state)
{
  const Rede &r = rede((int)state.range(0));
  cSisLin s(r.n);
  monta(s.A, r);
  s.fatora();
  for (auto _ : state) {
    s.reinicia();
    monta(s.A, r);
    s.fatora();
    s.b.elem(r.n / 2) = 1;
    s.resolve();
    benchmark::DoNotOptimize(s.x.valor(1));
  }
}
BENCHMARK(BM_MontaRefatoraResolve)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_Resolve(benchmark::State &state)
{
  const Rede &r = rede((int)state.range(0));
  cSisLin s(r.n);
  monta(s.A, r);
  s.fatora();
  s.b.elem(1) = 1;
  for (auto _ : state) {
    s.resolve();
    benchmark::DoNotOptimize(s.x.valor(r.n));
  }
}
BENCHMARK(BM_Resolve)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Sparse unsymmetric state-like matrix: a damped chain with random couplings.
rMatriz estado(unsigned n)
{
  std::mt19937 g(n);
  std::uniform_real_distribution<double> u(-1, 1);
  rMatriz a(n);
  for (unsigned i = 1; i <= n; ++i) {
    a.elem(i, i) = -0.5 + 0.3 * u(g);
    if (i + 1 <= n)
      a.elem(i, i + 1) = 2 + u(g);
    if (i > 1)
      a.elem(i, i - 1) = -2 + u(g);
    for (int k = 0; k < 2; ++k)
      a.elem(i, 1 + g() % n) += 0.5 * u(g);
  }
  return a;
}

void BM_Autovalores(benchmark::State &state)
{
  rMatriz a = estado((unsigned)state.range(0));
  for (auto _ : state) {
    cVetor w = a.autovalores();
    benchmark::DoNotOptimize(w.valor(1));
  }
}
BENCHMARK(BM_Autovalores)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Participacao(benchmark::State &state)
{
  rMatriz a = estado((unsigned)state.range(0));
  cVetor w = a.autovalores();
  for (auto _ : state) {
    rVetor p = a.participacao(w.valor(1));
    benchmark::DoNotOptimize(p.valor(1));
  }
}
BENCHMARK(BM_Participacao)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
} // namespace
