// The signal meter dialog's device list on a substation of 200 generators, each with the
// library's generator model stored as its dynamic definition (the list reads every one), and the
// meter chart of a recording of 50,000 samples.
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Uexport.h"
#include "Nucleo/Manutencao/Uvolt.h"
#include "gerador.h"
#include "guimain.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "see/data/data.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>

#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

// The dynamic model stored for generator UG1 of the example case: the library's generator with
// its machine and two regulators as sub-models.
MODEL *ModeloDoExemplo()
{
  SEE exemplo("exemplo");
  if (loadsee(VZ_SOURCE_DIR "/examples/duas-areas.fdx", &exemplo, "KAVEL") != 0)
    throw EXCEPTION("exemplo ausente");
  DEVICE *ug = exemplo.area()->buscasubest("USINA-13")->buscadevice("UG1");
  DATA *d = ug->data();
  for (int i = 1; i <= d->maxxml(); ++i)
    if (std::string(d->xml(i)->tag()) == "DYNAMIC")
      return d->xml(i)->model();
  throw EXCEPTION("UG1 sem modelo dinamico");
}

// The network with substation "USINA": bus bar 1 and that many generators on it.
struct Usina
{
  std::unique_ptr<SEE> see{new SEE("bench")};
  SUBEST *s = see->area()->addsubest(new SUBEST(1, "USINA"));

  explicit Usina(int geradores)
  {
    gerador::biblioteca();
    s->addbarmto(new BARMTO(1, "B1", 13.8, 1));
    std::unique_ptr<MODEL> m(ModeloDoExemplo());
    for (int i = 1; i <= geradores; ++i) {
      DEVICE *g = s->addshunt(new GERADOR(("G" + std::to_string(i)).c_str(), 0, 1), 1);
      auto *x = new VLXML("", g->data());
      x->settag("DYNAMIC");
      x->setid(m->name());
      x->setmodel(m.get(), 0);
    }
    see->montatopologia(1);
    SistemaAtual = see.get();
  }
  ~Usina() { SistemaAtual = nullptr; }
};

void BM_DispositivosComSinais(benchmark::State &st)
{
  Usina u(static_cast<int>(st.range(0)));
  QComboBox combo;
  for (auto _ : st)
    TwEXPORT::PreencheComboDispositivos(&combo, u.s);
  st.counters["dispositivos"] = combo.count();
}
BENCHMARK(BM_DispositivosComSinais)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_GraficoDoMedidor(benchmark::State &st)
{
  Usina u(0);
  MEDIDOR *v = u.s->addmedidorno(new VOLT("V", 1, 0), 1);
  v->setregistro(1);
  const int n = static_cast<int>(st.range(0));
  TemposRegistrados.clear();
  for (int i = 0; i < n; ++i) {
    TemposRegistrados.add(i * 0.001);
    v->amostras.add(1.0 + 0.05 * std::sin(i * 0.01));
  }
  TwVOLT dlg(nullptr, 0, v);
  for (auto _ : st)
    dlg.MostraGrafico(v);
  st.counters["pontos"] = n;
  TemposRegistrados.clear();
}
BENCHMARK(BM_GraficoDoMedidor)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
