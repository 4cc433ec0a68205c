// Building a node-breaker graph and reducing it to buses: both must stay linear in its size.
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/servsee.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// A container that only keeps the buses the reduction asks for.
struct Barras : SERVSEE {
  std::vector<BARRA *> barras;
  BARRA *newbarra(CONTAINER *c, int model) override
  {
    BARRA *b = new BARRA(0, nullptr, model);
    b->setcontainer(c);
    barras.push_back(b);
    return b;
  }
  void fundebarras(CONTAINER *, BARRA *&b1, BARRA *&b2) override
  {
    b1->absorve(b2);
    for (BARRA *&b : barras)
      if (b == b2)
        b = nullptr;
    delete b2;
    b2 = b1;
  }
  void limpa()
  {
    for (BARRA *b : barras)
      delete b;
    barras.clear();
  }
};

// Bays of a breaker between two disconnectors feeding a load, every fourth breaker open, joined
// to the next bay by a transformer: n nodes, about 5n/4 branches and connections.
struct Rede {
  int marca = 1;
  std::unique_ptr<GRAFO> pg{new GRAFO(reinterpret_cast<CONTAINER *>(&marca))};
  GRAFO &g = *pg;
  std::vector<DEVICE *> devs;
  explicit Rede(int n)
  {
    for (int k = 0; k + 4 <= n; k += 4) {
      int a = k + 1;
      devs.push_back(g.addramo(new SECCND("S", 0, 1, 1), a, a + 1)->device());
      devs.push_back(g.addramo(new DISJNT("D", 0, k % 16 != 0, 1), a + 1, a + 2)->device());
      devs.push_back(g.addramo(new SECCND("S", 0, 1, 1), a + 2, a + 3)->device());
      devs.push_back(g.addgrnd(new CARGA("C", 0, 1), a + 3)->shunt());
      if (a + 4 <= n)
        devs.push_back(g.addramo(new TRANSF("T", 0, 1.0, 1.0, 1), a + 3, a + 4)->device());
    }
  }
  // As a substation: the graph goes first, then the devices.
  ~Rede()
  {
    pg.reset();
    for (DEVICE *d : devs)
      delete d;
  }
};

// Building and tearing down.
void BM_ConstroiGrafo(benchmark::State &state)
{
  Barras serv;
  setservsee(&serv);
  for (auto _ : state) {
    Rede r((int)state.range(0));
    benchmark::DoNotOptimize(r.g.maxno());
  }
  setservsee(nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConstroiGrafo)->RangeMultiplier(4)->Range(1 << 10, 1 << 16);

void BM_MontaBarras(benchmark::State &state)
{
  Barras serv;
  setservsee(&serv);
  Rede r((int)state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    serv.limpa();
    state.ResumeTiming();
    r.g.montabarras();
    benchmark::DoNotOptimize(serv.barras.size());
  }
  serv.limpa();
  setservsee(nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MontaBarras)->RangeMultiplier(4)->Range(1 << 10, 1 << 16);

} // namespace
