// The protection single-line diagram on the shared protection case (examples/protecao-gerador.fdx):
// a relay-state report followed by the full redraw the study window asks for, as during a
// simulation. Time per report and redraw.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_diagrama.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "guimain.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QWidget>

#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Everything up to the timed loop is setup: a missing library, case or generator ends the run
// through SkipWithError before any iteration starts.
void BM_EstadoReleERedesenho(benchmark::State &state)
{
  if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0) {
    state.SkipWithError("model library missing");
    return;
  }
  openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
  SEE see("Novo Sistema");
  see.area()->setname("Area Base");
  if (loadsee(VZ_SOURCE_DIR "/examples/protecao-gerador.fdx", &see, "KAVEL") != 0) {
    state.SkipWithError("case missing");
    return;
  }
  see.montatopologia(1);
  SUBEST *usina = nullptr;
  // Depth-first walk with an explicit stack, so a substation in a nested area is found too. Areas
  // and substations are indexed from 1, and the walk ends after the area that holds the match.
  std::vector<AREA *> pilha{see.area()};
  while (!pilha.empty() && !usina) {
    AREA *a = pilha.back();
    pilha.pop_back();
    for (int i = 1; i <= a->maxsubest(); ++i)
      if (std::strcmp(a->subest(i)->name(), "UTE PROTECAO") == 0)
        usina = a->subest(i);
    for (int i = 1; i <= a->maxarea(); ++i)
      pilha.push_back(a->area(i));
  }
  // A null result covers both a substation not found and a device that is not a GERADOR, so past
  // this check usina is non-null as well.
  auto *g = usina ? dynamic_cast<GERADOR *>(usina->buscadevice("UG-1")) : nullptr;
  if (!g) {
    state.SkipWithError("generator missing");
    return;
  }
  quelvar::InfoGerador topologia(g);
  QWidget box;
  box.resize(233, 680);
  // The diagram is given the addresses of box and topologia; declared earlier, they are destroyed
  // after it.
  quelvar::DiagramaRele diagrama(nullptr, &box, &topologia);
  std::vector<std::pair<quelvar::SimboloRele *, RELE *>> reles;
  for (int i = 1; i <= usina->maxrele(); ++i)
    if (quelvar::SimboloRele *s = diagrama.SimboloPorTipo(usina->rele(i)->type())) {
      // Reles and Estados grow together, one state per relay at the same index.
      s->Reles.push_back(usina->rele(i));
      s->Estados.push_back(1);
      s->SetEstado(1);
      reles.emplace_back(s, usina->rele(i));
    }
  std::size_t k = 0;
  for (auto _ : state) {
    auto [s, r] = reles[k % reles.size()];
    // States cycle through 1 to 4 while the relays rotate: k = 5 gives state 2, k = 7 state 4, k =
    // 8 state 1 again.
    s->SetEstadoRele(1 + int(k % 4), r);
    diagrama.Atualiza();
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EstadoReleERedesenho)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
