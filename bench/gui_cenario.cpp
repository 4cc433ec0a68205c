// The steps of the national-size scenario in the main window, on the synthetic cases of gerador.h
// (copies of IEEE 118 joined by ties, written once per size as a case file) of about 1,000, 5,000
// and 20,000 buses, with the area and substation panels installed as the program does. Each step
// is timed apart over a few samples; the counters are their medians, in milliseconds:
//
//   ms_abrir     Open: the case read, its topology, the "LFLOW" models, the tree (AbrirCaso)
//   ms_arvore    the network tree filled again on its own (PreencheArvoreSistema)
//   ms_area      the first area node selected: the area panel and its lists
//   ms_subs      a substation node selected: the substation panel on its pages
//   ms_relatorio the load-flow report window made: its bus and circuit records and grids
//   ms_ordena    one sort of the report's bus grid by name
//   ms_ilhas     the island report shown: the topology, the island tree, the first island's buses
//   ms_ilhas_ord one sort of the island's bus list by name
//
// plus the case's buses and the peak memory of the run.
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Uarea.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Ulogo.h"
#include "Nucleo/Uvilha.h"
#include "gerador.h"
#include "guimain.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

TwINTERF *janela = nullptr;
TwAREA *area = nullptr;
TwSUBS *subs = nullptr;

struct Arquivo
{
  std::string caminho, erro;
  int barras = 0;
};

// The case file of about n buses, written once per size.
const Arquivo &CasoDe(int n)
{
  static std::map<int, Arquivo> casos;
  auto [it, novo] = casos.try_emplace(n);
  if (!novo)
    return it->second;
  Arquivo &a = it->second;
  try {
    const gerador::CASO c = gerador::caso(n);
    a.caminho = gerador::arquivocaso(c);
    a.barras = c.barras;
  } catch (const std::exception &e) {
    a.erro = e.what();
  }
  return a;
}

double Ms(const std::function<void()> &f)
{
  const auto t0 = std::chrono::steady_clock::now();
  f();
  QCoreApplication::processEvents();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The first area below the root and the first substation below it.
std::pair<QTreeWidgetItem *, QTreeWidgetItem *> Nos()
{
  QTreeWidgetItem *a = nullptr, *s = nullptr;
  for (QTreeWidgetItemIterator it(janela->tvwSee); *it && !s; ++it) {
    CONTAINER *c = ObjetoItem<CONTAINER>(*it);
    if (!a && (*it)->parent() && dynamic_cast<AREA *>(c))
      a = *it;
    else if (a && dynamic_cast<SUBEST *>(c))
      s = *it;
  }
  return {a, s};
}

void BM_Cenario(benchmark::State &st)
{
  const Arquivo &caso = CasoDe(static_cast<int>(st.range(0)));
  if (!caso.erro.empty()) {
    st.SkipWithError(caso.erro.c_str());
    return;
  }
  const QString fdx = QString::fromStdString(caso.caminho);
  std::map<std::string, std::vector<double>> t;
  for (auto _ : st) {
    janela->DescartarCaso();
    bool aberto = false;
    t["ms_abrir"].push_back(Ms([&] { aberto = janela->AbrirCaso(fdx); }));
    if (!aberto) {
      st.SkipWithError("AbrirCaso falhou");
      return;
    }
    t["ms_arvore"].push_back(Ms([] { PreencheArvoreSistema(janela->tvwSee); }));
    const auto [noArea, noSubs] = Nos();
    if (!noArea || !noSubs) {
      st.SkipWithError("arvore sem area ou subestacao");
      return;
    }
    t["ms_area"].push_back(Ms([&] { janela->tvwSee->setCurrentItem(noArea); }));
    t["ms_subs"].push_back(Ms([&] { janela->tvwSee->setCurrentItem(noSubs); }));
    {
      std::unique_ptr<TwFLOW_RELA> r;
      t["ms_relatorio"].push_back(Ms([&] { r = std::make_unique<TwFLOW_RELA>(); }));
      auto *grade = r->findChild<QTreeView *>("arvoreBarras");
      t["ms_ordena"].push_back(Ms([&] { grade->header()->sectionClicked(2); }));
    }
    {
      TwVILHA ilhas(nullptr);
      t["ms_ilhas"].push_back(Ms([&] { ilhas.show(); }));
      t["ms_ilhas_ord"].push_back(Ms([&] { ilhas.lsvBarras->horizontalHeader()->sectionClicked(1); }));
    }
  }
  for (const auto &[nome, v] : t)
    st.counters[nome] = Mediana(v);
  st.counters["barras"] = caso.barras;
  st.counters["pico_MB"] = PicoMB();
}
BENCHMARK(BM_Cenario)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

const PassosBench passos(
    [] {
      // The files first, while the engine's libraries are the only ones open.
      for (int n : {1000, 5000, 20000})
        CasoDe(n);
      closelibmodels();
      closelibgraphs();
      Inicio.EsperaAbertura = false;
      Inicio.PastaPrograma = VZ_SOURCE_DIR;
      wLOGO = new TwLOGO;
      janela = new TwINTERF;
      area = new TwAREA(janela->tvwSee);
      subs = new TwSUBS(janela->tvwSee);
      area->Instala();
      subs->Instala();
    },
    [] {
      janela->DescartarCaso();
      delete janela;
      delete subs;
      delete area;
      delete wLOGO;
    });

} // namespace
