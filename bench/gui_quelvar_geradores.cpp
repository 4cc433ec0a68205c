// The protection study's generator picker on the 20,000-bus case of gerador.h (about 9,000
// generators): the collection of the generators alone (the loader's work, the reference), the
// hand-back that builds the records, groups and rows, and one keystroke of search over them.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_geradores.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Usee.h"
#include "gerador.h"
#include "guimain.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

struct Caso
{
  ANAREDE a;
  SEE see{"geradores"};
  std::unique_ptr<TwQUELVAR_GERADORES> picker;
  std::vector<SHUNT *> geradores;

  Caso()
  {
    gerador::biblioteca();
    const gerador::CASO c = gerador::caso(20000);
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    see.montatopologia(1);
    SistemaAtual = &see;
    geradores = Geradores();
    picker = std::make_unique<TwQUELVAR_GERADORES>(nullptr);
  }
};

std::optional<Caso> caso;

Caso &Dados()
{
  if (!caso)
    caso.emplace();
  return *caso;
}

void BM_Geradores(benchmark::State &st)
{
  Caso &c = Dados();
  for (auto _ : st)
    benchmark::DoNotOptimize(Geradores());
  st.counters["geradores"] = double(c.geradores.size());
}
BENCHMARK(BM_Geradores)->Unit(benchmark::kMillisecond);

// Records (relay count of each generator), groups and the protected list shown.
void BM_PickerCarga(benchmark::State &st)
{
  Caso &c = Dados();
  for (auto _ : st)
    c.picker->GeradoresCarregados(c.geradores);
  st.counters["grupos"] = double(c.picker->NumGrupos());
}
BENCHMARK(BM_PickerCarga)->Unit(benchmark::kMillisecond);

// One keystroke: the search text changes and every generator is filtered and shown again.
void BM_PickerBusca(benchmark::State &st)
{
  Caso &c = Dados();
  c.picker->GeradoresCarregados(c.geradores);
  bool par = false;
  for (auto _ : st) {
    c.picker->edtProcurar->setText(par ? "c1" : "c12");
    par = !par;
  }
}
BENCHMARK(BM_PickerBusca)->Unit(benchmark::kMillisecond);

} // namespace
