// The connection-line page's add on a generated case of 10,000 lines in one area: substations of
// one bus bar in a chain, each joined to the next by a line, and 10 parallel lines between the
// first two.
//   BM_CircuitoLivre        the lowest free circuit between the first two substations (from the
//                           shown substation's lines)
//   BM_CircuitoPorBuscalt   the same found circuit by circuit through the area's line search
//   BM_AdicionaCancelada    an add without its dialogs: points, circuit, the line filed and its
//                           topology update, then taken out again as on Cancel
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Linha/uLINHA.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr int Paralelas = 10;

struct Caso
{
  std::unique_ptr<SEE> see{new SEE("Bench")};
  AREA *area = see->area()->addarea(new AREA(2, "Area"));
  SUBEST *s1 = nullptr, *s2 = nullptr;

  explicit Caso(int linhas)
  {
    SUBEST *anterior = nullptr;
    for (int id = 1; id <= linhas + 1; ++id) {
      SUBEST *s = area->addsubest(new SUBEST(id, ("SE" + std::to_string(id)).c_str()));
      s->addbarmto(new BARMTO(1, "B1", 138.0, 1));
      if (anterior)
        area->addlt(new LT(("LT" + std::to_string(id)).c_str(), 1, 1), anterior, 1, s, 1);
      anterior = s;
      if (id == 1)
        s1 = s;
      else if (id == 2)
        s2 = s;
    }
    for (int c = 2; c <= Paralelas; ++c)
      area->addlt(new LT(("P" + std::to_string(c)).c_str(), c, 1), s1, 1, s2, 1);
    see->montatopologia(1);
    SistemaAtual = see.get();
  }
  ~Caso() { SistemaAtual = nullptr; }
};

void BM_CircuitoLivre(benchmark::State &st)
{
  Caso caso(static_cast<int>(st.range(0)));
  int c = 0;
  for (auto _ : st)
    benchmark::DoNotOptimize(c = CircuitoLivreLT(caso.area, nullptr, caso.s1, 1, caso.s2, 1));
  st.counters["circuito"] = c;
}
BENCHMARK(BM_CircuitoLivre)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CircuitoPorBuscalt(benchmark::State &st)
{
  Caso caso(static_cast<int>(st.range(0)));
  int c = 0;
  for (auto _ : st) {
    c = 1;
    while (caso.area->buscalt(caso.s1, 1, caso.s2, 1, c))
      ++c;
    benchmark::DoNotOptimize(c);
  }
  st.counters["circuito"] = c;
}
BENCHMARK(BM_CircuitoPorBuscalt)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AdicionaCancelada(benchmark::State &st)
{
  Caso caso(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    const int no1 = PontoDoModelo(caso.s1, 1, 1), no2 = PontoDoModelo(caso.s2, 1, 1);
    const int c = CircuitoLivreLT(caso.area, nullptr, caso.s1, no1, caso.s2, no2);
    auto *lt = new LT("Nova Linha", c, 1);
    caso.area->addlt(lt, caso.s1, no1, caso.s2, no2);
    TwSUBS::MontaTopologia();
    caso.area->dellt(lt);
    TwSUBS::MontaTopologia();
  }
}
BENCHMARK(BM_AdicionaCancelada)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
