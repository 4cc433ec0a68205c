// The network tree of the main window filled from a 20,000-bus case: 20,000 substations of one
// bus bar each, in 100 areas of 10 sub-areas, names in no particular order so that the sort works.
#include "Nucleo/Globais.h"
#include "Nucleo/Servicos.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QTreeWidget>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<SEE> Caso(int barras)
{
  auto see = std::make_unique<SEE>("Bench");
  see->area()->setname("Sistema");
  int id = 0;
  for (int a = 1; a <= 100; ++a) {
    AREA *area = see->area()->addarea(new AREA(a, ("Area " + std::to_string(a)).c_str()));
    for (int k = 1; k <= 10; ++k) {
      AREA *sub = area->addarea(new AREA(k, ("Sub " + std::to_string(a) + "." + std::to_string(k)).c_str()));
      for (int s = 0; s < barras / 1000; ++s) {
        ++id;
        // A scrambled but unique name, with the trailing blanks stored names often carry.
        unsigned h = static_cast<unsigned>(id) * 2654435761u;
        std::string nome = "SE" + std::to_string(h % 1000003) + "_" + std::to_string(id) + "  ";
        SUBEST *se = sub->addsubest(new SUBEST(id, nome.c_str()));
        se->addbarmto(new BARMTO(1, "B", 138.0, 1));
      }
    }
  }
  return see;
}

void BM_PreencheArvoreSistema(benchmark::State &st)
{
  std::unique_ptr<SEE> see = Caso(static_cast<int>(st.range(0)));
  SistemaAtual = see.get();
  QTreeWidget arvore;
  for (auto _ : st)
    PreencheArvoreSistema(&arvore);
  st.counters["subestacoes"] = static_cast<double>(st.range(0));
  SistemaAtual = nullptr;
}
BENCHMARK(BM_PreencheArvoreSistema)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
