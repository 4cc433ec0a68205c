// The parameter dialogs on many devices.
//
// BM_SelecaoDispositivos: the step dialog holding 100 generators whose simulation model is a
// library group (machine, voltage regulator and speed control); every row selected at once, one
// selection change, which offers the parameters the 100 devices have in common (a model built from
// each device's stored definition). "parametros" counts what the combo offers.
#include "Nucleo/Eventos/Udgpr.h"
#include "Nucleo/Globais.h"
#include "apps/events.h"
#include "gerador.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QTableView>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

void BM_SelecaoDispositivos(benchmark::State &st)
{
  const int n = static_cast<int>(st.range(0));
  try {
    gerador::biblioteca();
  } catch (const std::exception &e) {
    st.SkipWithError(e.what());
    return;
  }
  SEE see("Bench");
  SUBEST *s = see.area()->addsubest(new SUBEST(1, "SE"));
  s->addbarmto(new BARMTO(1, "B", 13.8, 1));
  std::vector<DEVICE *> geradores;
  for (int i = 0; i < n; ++i) {
    auto *g = new GERADOR(("G" + std::to_string(i)).c_str(), 1, 1);
    s->addshunt(g, 1);
    std::unique_ptr<MODEL> grp(newmodel("GERADOR#GRP"));
    for (const char *id : {"MaqSincr#Mdl:IV", "RegTensao#Mdl:Ka", "CtrlVeloc#REF"})
      grp->addblc(newmodel(id), 1);
    guardamodelo(g, grp.get(), "DYNAMIC", 0);
    geradores.push_back(g);
  }
  SistemaAtual = &see;
  {
    DGPR ev(1.0);
    std::vector<DISTURB *> eventos{&ev};
    TwDGPR dlg(nullptr, eventos);
    for (DEVICE *g : geradores)
      dlg.Dispositivos.modelo->Adiciona(g, QString::fromUtf8(ParametroPendente));
    QTableView *v = dlg.Dispositivos.lvDisp;
    for (auto _ : st) {
      st.PauseTiming();
      v->clearSelection();
      st.ResumeTiming();
      v->selectAll();
    }
    st.counters["parametros"] = dlg.Dispositivos.cmbParametro->count();
  }
  SistemaAtual = nullptr;
  st.counters["dispositivos"] = n;
}
BENCHMARK(BM_SelecaoDispositivos)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
