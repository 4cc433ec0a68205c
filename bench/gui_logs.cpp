// The simulation log lists on 100,000 records (a quarter of them naming a device), on shown
// views of their window size:
// - BM_RelatorioEventos: the event log window shown over the whole log (its list refilled with one
//   reset) and painted once;
// - BM_ListaDaCorrida: a run's log list fed as the link feeds it, 100 records per blocking call,
//   each call's batch inserted and scrolled to once the event loop turns (one paint each);
//   "us_lote" is one batch of 100.
#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "see/nvdevcs.h"

#include <QCoreApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int Registros = 100000, Lote = 100;

struct Log
{
  std::unique_ptr<CARGA> carga{new CARGA("CARGA-1", 0, 1)};
  std::vector<simulacao::LogSimulacao> registros;
  Log()
  {
    registros.reserve(Registros);
    for (int i = 0; i < Registros; ++i) {
      simulacao::LogSimulacao r;
      r.tempo = 0.001 * i;
      if (i % 4 == 0) {
        r.tipo = "DEVC";
        r.dispositivoLog = carga.get();
        r.mensagem = "MODIFICADO PARAMETRO DE EQUIPAMENTO";
      } else {
        r.mensagem = QString("O numero de ilhas mudou de %1 para %2.").arg(i % 7).arg(i % 5);
      }
      registros.push_back(std::move(r));
    }
  }
};

Log &Dados()
{
  static Log log;
  return log;
}

void BM_RelatorioEventos(benchmark::State &state)
{
  LogsSimulacao.Limpa();
  for (const auto &r : Dados().registros)
    LogsSimulacao.Adiciona(r);
  TwLOG janela;
  for (auto _ : state) {
    janela.show();
    janela.repaint();
    benchmark::DoNotOptimize(janela.lstViewLog->model()->rowCount());
    state.PauseTiming();
    janela.hide();
    state.ResumeTiming();
  }
  state.counters["linhas"] = janela.lstViewLog->model()->rowCount();
  LogsSimulacao.Limpa();
}
BENCHMARK(BM_RelatorioEventos)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListaDaCorrida(benchmark::State &state)
{
  const auto &registros = Dados().registros;
  double lotes = 0, segundos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTableView lista;
    lista.resize(700, 200);
    simulacao::ListViewAdaptador adaptador(&lista);
    adaptador.ConfiguraColunas();
    lista.show();
    state.ResumeTiming();
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < Registros; i += Lote) {
      for (int j = i; j < i + Lote; ++j)
        adaptador.Adiciona(registros[static_cast<std::size_t>(j)]);
      QCoreApplication::processEvents();
      lista.repaint();
      ++lotes;
    }
    segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    benchmark::DoNotOptimize(adaptador.Modelo()->rowCount());
  }
  state.counters["us_lote"] = lotes > 0 ? 1e6 * segundos / lotes : 0.0;
}
BENCHMARK(BM_ListaDaCorrida)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
