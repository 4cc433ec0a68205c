// Table exporter on a long recording: 200 meters of 50,000 samples each, in a meter tree, taken as
// a snapshot and written as a text table and as a CSV table. The counter pico_MB is the process's
// peak resident memory after the run (the meters' own samples included), arquivo_MB the file's size.
#include "Nucleo/Export/Exportar.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"

#include "guimain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>


#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int medidores = 200, amostras = 50000;

struct Gravacao
{
  List<double> tempos;
  std::vector<std::unique_ptr<VOLT>> lista;
  std::unique_ptr<QTreeWidget> arvore;

  Gravacao()
  {
    for (int i = 1; i <= amostras; ++i)
      tempos.add(0.001 * i);
    arvore = std::make_unique<QTreeWidget>();
    auto *ilha = new QTreeWidgetItem(arvore.get(), QStringList{"Ilha"});
    auto *grupo = new QTreeWidgetItem(ilha, QStringList{"Tensões"});
    for (int k = 0; k < medidores; ++k) {
      auto &m = lista.emplace_back(new VOLT(("V" + std::to_string(k)).c_str(), 1, 0));
      for (int i = 1; i <= amostras; ++i)
        m->amostras.add(1.0 + 0.05 * std::sin(0.001 * i + k));
      auto *x = new QTreeWidgetItem(grupo, QStringList{m->name()});
      x->setData(0, Qt::UserRole, VarianteObjeto(static_cast<MEDIDOR *>(m.get())));
    }
  }
};

Gravacao &Dados()
{
  static Gravacao g;
  return g;
}

void Exporta(benchmark::State &state, int formato)
{
  Gravacao &g = Dados();
  const QString caminho = QDir::tempPath() + "/bench_exportar.out";
  for (auto _ : state) {
    Exportar e(g.arvore.get(), g.tempos);
    e.Salva(caminho, formato, "Medidores");
  }
  state.counters["pico_MB"] = PicoMB();
  state.counters["celulas"] = double(medidores + 1) * amostras;
  state.counters["arquivo_MB"] = QFileInfo(caminho).size() / 1e6;
  QFile::remove(caminho);
}

void BM_ExportaTexto(benchmark::State &state)
{
  Exporta(state, Exportar::FormatoTexto);
}
void BM_ExportaCsv(benchmark::State &state)
{
  Exporta(state, Exportar::FormatoCsv);
}

BENCHMARK(BM_ExportaTexto)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportaCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
