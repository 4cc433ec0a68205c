// The automatic load change over the national-size cases of gerador.h: a global percentage of
// every load and generator, an absolute change of every load balanced by the generators, and the
// report filled with every load and generator before and after a change and laid out as shown.
// Each change is followed by its opposite, so the case stays where it was.
#include "Nucleo/Ferramentas/AlteracaoCarga.h"
#include "Nucleo/Ferramentas/Urelatorio.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Ukavelmodels.h"
#include "gerador.h"
#include "guimain.h"

#include <filesystem>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

// The case of about that many buses, converted with its load-flow models active; built once.
SEE *Caso(int barras)
{
  static std::map<int, std::unique_ptr<SEE>> casos;
  auto &see = casos[barras];
  if (!see) {
    gerador::biblioteca();
    ANAREDE a;
    a.importa5(gerador::caso(barras).arquivo);
    see = std::make_unique<SEE>("bench");
    a.converte(see.get(), 1, 0);
    see->montatopologia(0);
    see->ativadata("LFLOW");
  }
  return see.get();
}

// Selects the case, or skips the benchmark without the shared data.
bool Prepara(benchmark::State &st)
{
  if (!std::filesystem::exists(gerador::original())) {
    st.SkipWithError(("sem " + gerador::original()).c_str());
    return false;
  }
  SistemaAtual = Caso(static_cast<int>(st.range(0)));
  return true;
}

// Devices changed or listed per iteration, and the time per device.
void Contadores(benchmark::State &st, size_t dispositivos)
{
  const double n = static_cast<double>(dispositivos);
  st.counters["dispositivos"] = n;
  st.counters["s_dispositivo"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GlobalPercentual(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  for (auto _ : st) {
    AlterarCargaGlobalPercentual(0.05, 0.05, FiltroTodos);
    AlterarCargaGlobalPercentual(1.0 / 1.05 - 1.0, 1.0 / 1.05 - 1.0, FiltroTodos);
  }
  Contadores(st, 2 * ListaDispositivos(FiltroTodos).size());
}

void BM_GlobalAbsolutoBalanceado(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  for (auto _ : st) {
    benchmark::DoNotOptimize(AlterarCargaGlobalAbsoluta(0.01, 0.005));
    benchmark::DoNotOptimize(AlterarCargaGlobalAbsoluta(-0.01, -0.005));
  }
  Contadores(st, 2 * ListaDispositivos(FiltroTodos).size());
}

void BM_Relatorio(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  size_t linhas = 0;
  for (auto _ : st) {
    TwRELATORIO r;
    r.AdicionaTodos();
    AlterarCargaGlobalPercentual(0.05, 0.05, FiltroTodos);
    r.AtualizaTodos();
    AlterarCargaGlobalPercentual(1.0 / 1.05 - 1.0, 1.0 / 1.05 - 1.0, FiltroTodos);
    r.show();
    linhas = static_cast<size_t>(r.NumeroLinhas());
    r.hide();
  }
  Contadores(st, linhas);
}

const std::vector<int64_t> TAMANHOS = {1000, 5000};

} // namespace

BENCHMARK(BM_GlobalPercentual)->ArgsProduct({TAMANHOS})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalAbsolutoBalanceado)->ArgsProduct({TAMANHOS})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relatorio)->ArgsProduct({TAMANHOS})->Unit(benchmark::kMillisecond);

namespace {

const PassosBench passos(
    [] {
      wKAVELMODELS = new TwKAVELMODELS;
      wKAVELMODELS->Preenche();
    },
    [] { SistemaAtual = nullptr; });

} // namespace
