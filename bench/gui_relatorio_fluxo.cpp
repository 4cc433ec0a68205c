// The load-flow report on the 20,000-bus case of gerador.h after its load flow: the bus and circuit
// rows of each grouping built again (island, substation, area, company, all containers), a sort
// of both lists by a column, and the text and spreadsheet reports written. Every copy of the case
// is given to a company of its own (busbar sections and series devices), so the company walk
// lists the whole case too.
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Globais.h"
#include "gerador.h"
#include "guimain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace {

struct Caso
{
  ANAREDE a;
  SEE see{"relatorio"};
  std::unique_ptr<TwFLOW_RELA> janela;

  Caso()
  {
    gerador::biblioteca();
    const gerador::CASO c = gerador::caso(20000);
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    gerador::resolve(see);
    for (int i = 1; i <= see.area()->maxarea(); ++i) {
      AREA *area = see.area()->area(i);
      EMPRESA *e = see.addempresa(new EMPRESA(i, ("Cia " + std::to_string(i)).c_str()));
      gerador::paracadadevice(area, [e](DEVICE *d) {
        const std::string grupo = d->group();
        if (grupo == "BARMTO" || grupo == "SERIE")
          e->adddevice(d);
      });
      for (int k = 1; k <= area->maxlt(); ++k)
        e->adddevice(area->lt(k));
    }
    SistemaAtual = &see;
    janela = std::make_unique<TwFLOW_RELA>();
  }
};

// Built by the first benchmark that runs; none when the filter picks no benchmark.
std::optional<Caso> caso;

Caso &Dados()
{
  if (!caso)
    caso.emplace();
  return *caso;
}

void Contadores(benchmark::State &st, const TwFLOW_RELA &j)
{
  st.counters["barras"] = double(j.listaBarras.size());
  st.counters["circuitos"] = double(j.listaLinhas.size());
}

// Tags: 1 island, 2 substation, 3 area, 4 company; "Todas" on both pages.
void BM_Agrupamento(benchmark::State &st)
{
  TwFLOW_RELA &j = *Dados().janela;
  for (auto _ : st)
    j.sbtContainerClick(int(st.range(0)));
  Contadores(st, j);
}
BENCHMARK(BM_Agrupamento)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// A header click on each grid: bus voltages and far-end active powers, turning each time.
void BM_Ordena(benchmark::State &st)
{
  TwFLOW_RELA &j = *Dados().janela;
  j.sbtContainerClick(1);
  for (auto _ : st) {
    j.arvoreBarrasHeaderClick(4);
    j.arvoreLinhasHeaderClick(9);
  }
  Contadores(st, j);
}
BENCHMARK(BM_Ordena)->Unit(benchmark::kMillisecond);

void Grava(benchmark::State &st, bool planilha)
{
  TwFLOW_RELA &j = *Dados().janela;
  j.sbtContainerClick(1);
  const QString arquivo = QDir::tempPath() + (planilha ? "/bench_relatorio.xlsx" : "/bench_relatorio.txt");
  for (auto _ : st) {
    if (planilha ? j.GravaPlanilha(arquivo) != LXW_NO_ERROR : !j.GravaTexto(arquivo).isEmpty())
      st.SkipWithError("relatorio nao gravado");
  }
  Contadores(st, j);
  st.counters["arquivo_MB"] = QFileInfo(arquivo).size() / 1e6;
  QFile::remove(arquivo);
}

void BM_Texto(benchmark::State &st) { Grava(st, false); }
void BM_Planilha(benchmark::State &st) { Grava(st, true); }
BENCHMARK(BM_Texto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planilha)->Unit(benchmark::kMillisecond);

const PassosBench passos({}, [] {
  if (caso)
    caso->janela.reset();
  SistemaAtual = nullptr;
  caso.reset();
});

} // namespace
