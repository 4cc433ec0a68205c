// Bus ordering, admittance-matrix assembly and its factorisation on a 10,000-bus island: every
// ordering type must stay close to n log n, and the fill-in each leaves is reported (counter
// "fill": elements the factorisation created; "nelem": elements of the assembled matrix).
//
// The network is a chain of buses with a chord from about a third of them to a bus up to 30 places
// ahead (mean degree about 2.6, as in transmission grids), listed in shuffled order so that the
// kept order (type 0) stands for data read in arbitrary order.
#include "apps/apps.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "utils/numeric/sislin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Takes any device and claims no lock.
struct Passiva : BLCOUT {
  DEVICE *dev = nullptr;
  Passiva() : BLCOUT("OUTPUT", 0) {}
  void inic() override {}
  int setdevice(DEVICE *d) override { return (dev = d) ? 1 : 0; }
  void deldevice() override { dev = nullptr; }
  DEVICE *device() override { return dev; }
  int setmodo(int m) override { return modo_ = m; }
};

template <class T> T *commodelo(T *d)
{
  MODEL *m = new MODEL((std::string(d->type()) + "#b").c_str(), nullptr);
  m->addblc(new Passiva, 0);
  d->setmodel(m);
  return d;
}

struct Rede {
  std::vector<std::unique_ptr<BARRA>> barras;
  std::vector<std::unique_ptr<DEVICE>> devs;
  std::vector<BARRA *> lista; // island order as read
  std::unique_ptr<ILHA> ilha;

  explicit Rede(int n)
  {
    std::mt19937 g(12345);
    for (int i = 0; i < n; ++i)
      barras.emplace_back(new BARRA(i + 1, nullptr, MOD_SEQPOS));
    auto linha = [&](int i, int j) {
      LT *l = new LT("L", 0, 1);
      devs.emplace_back(l);
      barras[(size_t)i]->addserie(l, 1);
      barras[(size_t)j]->addserie(l, 2);
      commodelo(l);
      l->state()->setadmtmutua(complex(1.0) / complex(0.01, 0.1 + 0.001 * (i % 7)), -1, 1, 1);
      for (int t = 1; t <= 2; ++t)
        l->state()->setadmt(complex(0.0, 0.02), t, -1, 1, 1);
    };
    for (int i = 0; i + 1 < n; ++i)
      linha(i, i + 1);
    for (int i = 0; i < n; ++i)
      if (g() % 3 == 0) {
        int j = i + 2 + (int)(g() % 29);
        if (j < n)
          linha(i, j);
      }
    GERADOR *ger = new GERADOR("G", 0, 1);
    devs.emplace_back(ger);
    barras[0]->addshunt(ger);
    commodelo(ger);
    for (auto &b : barras)
      lista.push_back(b.get());
    std::shuffle(lista.begin(), lista.end(), g);
    refaz();
  }
  ~Rede()
  {
    ilha.reset();
    devs.clear();
  }
  // The island again in the order read.
  void refaz()
  {
    ilha.reset(new ILHA(nullptr, "I"));
    for (BARRA *b : lista) {
      b->seq = 0;
      ilha->addbarra(b, 1);
    }
  }
};

Rede &rede()
{
  static Rede r(10000);
  return r;
}

void BM_Ordena(benchmark::State &st)
{
  Rede &r = rede();
  const int tipo = (int)st.range(0);
  for (auto _ : st) {
    st.PauseTiming();
    r.refaz();
    APPS app(r.ilha.get());
    st.ResumeTiming();
    app.ordena(tipo);
    benchmark::DoNotOptimize(app.barra(1));
  }
}
BENCHMARK(BM_Ordena)->Arg(0)->Arg(1)->Arg(2)->Arg(9)->Unit(benchmark::kMillisecond);

// Assembly and factorisation in the order left by the ordering type; the matrix is moved back out
// of the system after each factorisation, so later assemblies reuse its structure (fill-in
// included) as the simulations do. The counters are those of the first factorisation.
void BM_MontaFatora(benchmark::State &st)
{
  Rede &r = rede();
  const int tipo = (int)st.range(0);
  r.refaz();
  APPS app(r.ilha.get());
  app.ordena(tipo);
  cSisLin S(app.nequacoes());
  cMatriz &Y = app.montaybus();
  st.counters["nelem"] = Y.nelem();
  S.setmatriz(Y);
  S.fatora();
  st.counters["fill"] = S.nfill();
  S.getmatriz(Y);
  for (auto _ : st) {
    S.setmatriz(app.montaybus());
    S.fatora();
    S.getmatriz(app.matrizy());
  }
}
BENCHMARK(BM_MontaFatora)->Arg(0)->Arg(1)->Arg(2)->Arg(9)->Unit(benchmark::kMillisecond);

// One assembly and factorisation on a fresh matrix (the first of a study).
void BM_MontaFatoraPrimeira(benchmark::State &st)
{
  Rede &r = rede();
  const int tipo = (int)st.range(0);
  r.refaz();
  APPS app(r.ilha.get());
  app.ordena(tipo);
  int fill = 0;
  for (auto _ : st) {
    cSisLin S(app.nequacoes());
    app.matrizy().redimensiona(0, 0, 2);
    S.setmatriz(app.montaybus());
    S.fatora();
    fill = S.nfill();
  }
  st.counters["fill"] = fill;
}
BENCHMARK(BM_MontaFatoraPrimeira)->Arg(0)->Arg(1)->Arg(2)->Arg(9)->Unit(benchmark::kMillisecond);
} // namespace
