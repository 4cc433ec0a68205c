// The relay characteristic chart: Atualiza with ten inverse-time curves (51 relays of the model
// library, 1000 points each) on a logarithmic chart, and a switch between per unit and engineering
// units, which rebuilds the chart's series. Time per call.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_comum.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_reles.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "guimain.h"
#include "io/ioxml/iomodel.h"
#include "see/devcpmd.h"

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct Curvas
{
  std::vector<std::unique_ptr<RELE>> reles;
  TGrafico grafico;
  quelvar::GraficoReles curvas;
  bool pronto = false;

  Curvas()
  {
    if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0)
      return;
    grafico.resize(720, 520);
    curvas.DefineGrafico(&grafico);
    CalculaBasesGerador(13.8);
    for (int i = 0; i < 10; ++i) {
      reles.emplace_back(new RL51(("51-" + std::to_string(i)).c_str()));
      GRP *f = reles.back()->model()->grp("Fnc#51");
      f->findparm("tipo")->setval(1 + i % 3);
      f->findparm("dial")->setval(0.5 + 0.1 * i);
      curvas.AdicionaRele(reles.back().get());
    }
    pronto = curvas.Series().size() == 10;
  }
};

void BM_AtualizaDezCurvas(benchmark::State &state)
{
  Curvas c;
  if (!c.pronto) {
    state.SkipWithError("model library missing");
    return;
  }
  for (auto _ : state)
    c.curvas.Atualiza();
}
BENCHMARK(BM_AtualizaDezCurvas)->Unit(benchmark::kMicrosecond);

void BM_TrocaDeUnidade(benchmark::State &state)
{
  Curvas c;
  if (!c.pronto) {
    state.SkipWithError("model library missing");
    return;
  }
  int modo = 0;
  for (auto _ : state) {
    modo = 1 - modo;
    c.curvas.DefineModoUnidade(modo);
  }
}
BENCHMARK(BM_TrocaDeUnidade)->Unit(benchmark::kMicrosecond);

} // namespace
