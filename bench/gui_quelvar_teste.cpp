// The reload between two contingencies of the protection test, on the 1,000- and 5,000-bus cases
// of gerador.h, with ten contingencies of two events each (a fault at the studied generator's
// node and its removal) and the case's own list of one event: the study window on the case's first
// generator.
//
// BM_CasoBase: the network written as the run's basis (once per run of all).
// BM_Recarga: one reload as the run does it after each contingency: every list written to its
// scratch file, the basis read into a new network, its topology built and "LFLOW" activated, the
// lists read back against it, the old network deleted and the window rebuilt on the generator.
// The simulation of a contingency is not included (see the time-domain benchmarks).
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Usee.h"
#include "gerador.h"
#include "guimain.h"

#include "apps/events.h"
#include "apps/eventscc.h"
#include "see/devcpmd.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Estudo
{
  std::unique_ptr<TwQUELVAR> janela;
  std::size_t barras = 0;

  explicit Estudo(int nbarras)
  {
    gerador::biblioteca();
    const gerador::CASO c = gerador::caso(nbarras);
    ANAREDE a;
    a.importa5(c.arquivo);
    SistemaAtual = new SEE("teste");
    a.converte(SistemaAtual, 1, 1);
    SistemaAtual->montatopologia(1);
    AplicativoAtivo.clear();
    EventosAtuais = new EVENTS;
    SHUNT *g = Geradores().front();
    EventosAtuais->addevento(new APCB(g->no(), 0.5, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
    janela = std::make_unique<TwQUELVAR>(nullptr, g);
    for (int i = 0; i < 10; ++i) {
      simulacao::ContingenciaSimulacao k;
      k.nome = QString("Contingência %1").arg(i + 1);
      k.eventos->addevento(new APCB(g->no(), 0.1, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
      k.eventos->addevento(new RMCB(g->no(), 0.2));
      janela->Contingencias.push_back(std::move(k));
    }
  }
  ~Estudo()
  {
    janela.reset();
    delete EventosAtuais;
    EventosAtuais = nullptr;
    delete SistemaAtual;
    SistemaAtual = nullptr;
  }
};

void BM_CasoBase(benchmark::State &st)
{
  Estudo e(static_cast<int>(st.range(0)));
  for (auto _ : st)
    if (!e.janela->GravaCasoBase())
      st.SkipWithError("basis not written");
  st.counters["kB"] = double(QFile(e.janela->PastaTemporaria() + "/caso.fdx").size()) / 1024.0;
}
BENCHMARK(BM_CasoBase)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Recarga(benchmark::State &st)
{
  Estudo e(static_cast<int>(st.range(0)));
  if (!e.janela->GravaCasoBase()) {
    st.SkipWithError("basis not written");
    return;
  }
  for (auto _ : st)
    if (!e.janela->SimularContingencias())
      st.SkipWithError("reload failed");
  st.counters["eventos"] = double(e.janela->Contingencias[9].eventos->lista.n);
  st.counters["pico_MB"] = PicoMB();
}
BENCHMARK(BM_Recarga)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
