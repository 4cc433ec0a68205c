// The network queries and the network picker on generated cases: substations of one bus bar
// with a generator and a load, in areas of 10 sub-areas, each substation joined to the next by a
// line of its area, names in no particular order so that the sort works.
//   BM_SeletorBarras    the picker with its buses (selBarras, multiple choice) filled and sorted
//                       from 20,000 substations
//   BM_FiltraSeries     every two-terminal device of a case of 10,000 lines
//   BM_LinhasDoDispositivo  the lines of one substation in that case
//   BM_CurvasAPartirDe  the curve events due from a start time, among 1,000
#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Usee.h"
#include "apps/events.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// A prefix and a number (appending avoids g++ 12's false -Wrestrict on "x" + std::string).
std::string Nome(const char *prefixo, unsigned numero)
{
  std::string r = prefixo;
  r += std::to_string(numero);
  return r;
}

std::unique_ptr<SEE> Caso(int subestacoes, int porSubArea)
{
  auto see = std::make_unique<SEE>("Bench");
  see->area()->setname("Sistema");
  SUBEST *anterior = nullptr;
  AREA *area = nullptr, *sub = nullptr;
  for (int id = 1; id <= subestacoes; ++id) {
    const int k = (id - 1) / porSubArea;  // sub-area index
    if ((id - 1) % porSubArea == 0) {
      if (k % 10 == 0)
        area = see->area()->addarea(new AREA(k / 10 + 1, Nome("Area ", k / 10 + 1).c_str()));
      sub = area->addarea(new AREA(k + 1, Nome("Sub ", k + 1).c_str()));
    }
    const unsigned h = static_cast<unsigned>(id) * 2654435761u;
    SUBEST *s = sub->addsubest(new SUBEST(id, (Nome("SE", h % 1000003) + Nome("_", id)).c_str()));
    s->addbarmto(new BARMTO(1, Nome("B", h % 99991).c_str(), 138.0, 1));
    s->addshunt(new GERADOR("G", 0, 1), 1);
    s->addshunt(new CARGA("C", 0, 1), 1);
    if (anterior)
      area->addlt(new LT(Nome("LT", id).c_str(), 1, 1), anterior, 1, s, 1);
    anterior = s;
  }
  see->montatopologia(1);
  return see;
}

void BM_SeletorBarras(benchmark::State &st)
{
  std::unique_ptr<SEE> see = Caso(static_cast<int>(st.range(0)), 20);
  SistemaAtual = see.get();
  TwSELECTOR dlg(nullptr, "Selecione Barras para calcular curto-circuito", see->area());
  dlg.SetMultiSelect(true);
  dlg.Opcoes.insert(TwSELECTOR::selBarras);
  for (auto _ : st) {
    dlg.show();  // each show fills the tree again
    dlg.hide();
  }
  st.counters["barras"] = static_cast<double>(st.range(0));
  SistemaAtual = nullptr;
}
BENCHMARK(BM_SeletorBarras)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_FiltraSeries(benchmark::State &st)
{
  std::unique_ptr<SEE> see = Caso(static_cast<int>(st.range(0)) + 1, 10);
  SistemaAtual = see.get();
  for (auto _ : st)
    benchmark::DoNotOptimize(FiltraSeriesSistema({}));
  st.counters["linhas"] = static_cast<double>(st.range(0));
  SistemaAtual = nullptr;
}
BENCHMARK(BM_FiltraSeries)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LinhasDoDispositivo(benchmark::State &st)
{
  const int linhas = static_cast<int>(st.range(0));
  std::unique_ptr<SEE> see = Caso(linhas + 1, 10);
  SistemaAtual = see.get();
  SUBEST *meio = see->area()->buscasubestid(linhas / 2);
  for (auto _ : st)
    benchmark::DoNotOptimize(LinhasDoDispositivo(meio));
  st.counters["linhas"] = static_cast<double>(linhas);
  SistemaAtual = nullptr;
}
BENCHMARK(BM_LinhasDoDispositivo)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CurvasAPartirDe(benchmark::State &st)
{
  EVENTS eventos;
  const int n = static_cast<int>(st.range(0));
  for (int i = 0; i < n; ++i) {
    // Times scattered over 10 s in steps of 10 ms, many of them shared.
    const unsigned h = static_cast<unsigned>(i) * 2654435761u;
    eventos.addevento(new CVPR((h % 1000) * 0.01));
    if (i % 4 == 0)
      eventos.addevento(new MDPR(nullptr, (h % 997) * 0.01));
  }
  for (auto _ : st)
    benchmark::DoNotOptimize(CurvasAPartirDe(&eventos, 0.1));
  st.counters["curvas"] = static_cast<double>(n);
}
BENCHMARK(BM_CurvasAPartirDe)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
