// Short circuit on a 10,000-bus network: the preparation (ordering, assembly, factorisation) and a
// fault at every bus. A fault costs one forward and backward substitution with the stored factors
// plus the copy of its impedance column, so the sweep must stay close to n times one solution;
// the counter "por_falta" is the time of one fault.
//
// One substation per bus (a positive-sequence busbar section with a load), lines in a chain with
// a chord from about a third of the buses to one up to 30 places ahead, a generator at every
// tenth bus behind its sub-transient reactance.
#include "apps/shortckt.h"
#include "see/models/blcs.h"
#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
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

MODEL *modelo(DEVICE *d, bool dinamico)
{
  MODEL *m = new MODEL((std::string(d->type()) + "#b").c_str(), nullptr);
  m->addblc(new Passiva, 0);
  if (dinamico) {
    m->addblc(new INTEGRD("I", 1.0), 0);
    m->addparm(new PARM("u", 0.0, 1), 1);
  }
  d->setmodel(m);
  return m;
}

struct Rede {
  SEE see{"curto"};
  std::vector<SUBEST *> subs;

  explicit Rede(int n)
  {
    std::mt19937 g(12345);
    AREA *area = nullptr;
    for (int k = 0; k < n; ++k) {
      if (k % 50 == 0)
        area = see.area()->addarea(new AREA(k / 50 + 1, ("A" + std::to_string(k / 50)).c_str()));
      SUBEST *s = area->addsubest(new SUBEST(k + 1, ("S" + std::to_string(k)).c_str()));
      s->addbarmto(new BARMTO(1, "B", 138.0, MOD_SEQPOS));
      SHUNT *c = s->addshunt(new CARGA("C", 0, 1), 1);
      modelo(c, false);
      c->state()->setadmt(complex(0.01 * (1 + k % 5), -0.004), -1, 1, 1);
      if (k % 10 == 0) {
        SHUNT *ge = s->addshunt(new GERADOR("G", 0, 1), 1);
        modelo(ge, true);
        ge->state()->setadmt(complex(1.0) / complex(0.002, 0.25), -1, 1, 1);
      }
      subs.push_back(s);
    }
    auto linha = [&](int i, int j) {
      AREA *a = static_cast<AREA *>(subs[(size_t)i]->parent());
      LT *l = a->addlt(new LT("L", 0, 1), subs[(size_t)i], 1, subs[(size_t)j], 1);
      modelo(l, false);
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
    see.montatopologia(1);
  }
};

Rede &rede()
{
  static Rede r(10000);
  return r;
}

void BM_Preparo(benchmark::State &st)
{
  Rede &r = rede();
  for (auto _ : st) {
    SHORTCKT s(&r.see, 2);
    benchmark::DoNotOptimize(s.preparado());
  }
}
BENCHMARK(BM_Preparo)->Unit(benchmark::kMillisecond);

// Every bus of the analysis in turn, bolted three-phase, without write-back.
void BM_FaltaEmTodasAsBarras(benchmark::State &st)
{
  Rede &r = rede();
  SHORTCKT s(&r.see, 2);
  const int n = s.maxbarra();
  std::vector<BARRA *> barras;
  for (int i = 1; i <= n; ++i)
    barras.push_back(s.barra(i));
  double soma = 0.0;
  for (auto _ : st) {
    for (BARRA *b : barras) {
      s.aplica(b, 0.0, 0.0, 0.0, 0.0, 0);
      soma += std::abs(s.corrente(1, 1000));
    }
  }
  benchmark::DoNotOptimize(soma);
  st.counters["barras"] = n;
  st.counters["por_falta"] = benchmark::Counter((double)n, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_FaltaEmTodasAsBarras)->Unit(benchmark::kMillisecond)->Iterations(1);

// One fault with write-back of every bus voltage and the device updates, state restored after.
void BM_FaltaComEscrita(benchmark::State &st)
{
  Rede &r = rede();
  SHORTCKT s(&r.see, 2);
  BARRA *b = s.barra(s.maxbarra() / 2);
  s.salvaestado();
  for (auto _ : st) {
    s.aplica(b, 0.0, 0.0, 0.0, 0.0, 1);
    s.restauraestado();
  }
}
BENCHMARK(BM_FaltaComEscrita)->Unit(benchmark::kMicrosecond);
} // namespace
