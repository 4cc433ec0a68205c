// The topology build on networks of many substations: a full build, a refresh, and the build that
// follows one switching operation must all stay close to linear in the network's size.
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// n substations in areas of 50, each with two busbar sections joined by a breaker, three load
// bays (disconnector, breaker, load) and a transformer to a generator every fifth substation;
// lines join each substation to the next and every tenth to the one ten ahead.
struct Rede {
  SEE see{"bench"};
  std::vector<SUBEST *> subs;
  std::vector<DISJNT *> acopladores;
  COSEE *co = nullptr;

  explicit Rede(int n)
  {
    AREA *area = nullptr;
    for (int k = 0; k < n; ++k) {
      if (k % 50 == 0) {
        area = see.area()->addarea(new AREA(k / 50 + 1, ("A" + std::to_string(k / 50)).c_str()));
        if (!co)
          co = area->addcosee(new COSEE(1, "CO"));
      }
      SUBEST *s = area->addsubest(new SUBEST(k + 1, ("S" + std::to_string(k)).c_str()));
      s->addbarmto(new BARMTO(1, "B1", 138.0, 1));
      s->addbarmto(new BARMTO(2, "B2", 138.0, 1));
      acopladores.push_back(static_cast<DISJNT *>(s->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2)));
      for (int b = 0; b < 3; ++b) {
        s->addlogico(new SECCND("SC", 0, 1, 1), 1 + b % 2, 10 + b);
        s->addlogico(new DISJNT("DJB", 0, 1, 1), 10 + b, 20 + b);
        s->addshunt(new CARGA("C", 0, 1), 20 + b);
      }
      s->addserie(new TRANSF("TR", 0, 138.0, 13.8, 1), 2, 3);
      if (k % 5 == 0)
        s->addshunt(new GERADOR("G", 0, 1), 3);
      else
        s->addshunt(new CARGA("C3", 0, 1), 3);
      subs.push_back(s);
    }
    for (int k = 0; k + 1 < n; ++k) {
      AREA *a = static_cast<AREA *>(subs[k]->parent());
      a->addlt(new LT("", 0, 1), subs[k], 1, subs[k + 1], 2);
      if (k % 10 == 0 && k + 10 < n)
        a->addlt(new LT("", 0, 1), subs[k], 2, subs[k + 10], 1);
    }
    see.montatopologia(1);
  }

  void invalidatudo()
  {
    for (SUBEST *s : subs)
      s->invalidatopologia();
  }
};

void BM_MontagemCompleta(benchmark::State &st)
{
  Rede r((int)st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    r.invalidatudo();
    st.ResumeTiming();
    benchmark::DoNotOptimize(r.see.montatopologia(1));
  }
  st.counters["ilhas"] = r.see.maxilha();
  st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_MontagemCompleta)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Atualizacao(benchmark::State &st)
{
  Rede r((int)st.range(0));
  for (auto _ : st) {
    r.co->invalidatopologia();
    benchmark::DoNotOptimize(r.see.montatopologia(1));
  }
  st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_Atualizacao)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// One bus coupler opens or closes: its substation rebuilds, the others keep their buses.
void BM_Manobra(benchmark::State &st)
{
  Rede r((int)st.range(0));
  DISJNT *dj = r.acopladores[r.acopladores.size() / 2];
  bool aberto = false;
  for (auto _ : st) {
    if (aberto)
      dj->state()->fecha(0, 0);
    else
      dj->state()->abre(0, 0);
    aberto = !aberto;
    benchmark::DoNotOptimize(r.see.montatopologia(1));
  }
  st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_Manobra)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// A radial chain of 10,000 buses joined by transformers in one substation.
void BM_CadeiaRadial(benchmark::State &st)
{
  SEE see("cadeia");
  const int n = (int)st.range(0);
  SUBEST *s = see.area()->addsubest(new SUBEST(1, "S"));
  s->addshunt(new GERADOR("G", 0, 1), 1);
  for (int k = 1; k < n; ++k)
    s->addserie(new TRANSF("T", 0, 1.0, 1.0, 1), k, k + 1);
  for (auto _ : st) {
    s->invalidatopologia();
    benchmark::DoNotOptimize(see.montatopologia(1));
  }
  st.counters["barras"] = see.ilha(1)->maxbarra();
}
BENCHMARK(BM_CadeiaRadial)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
