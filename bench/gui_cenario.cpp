// The steps of the national-size scenario in the main window, on the synthetic cases of gerador.h
// (copies of IEEE 118 joined by ties, written once per size as a case file) of about 1,000, 5,000
// and 20,000 buses, with the area and substation panels installed as the program does. Each step
// is timed apart over a few samples; the counters are their medians, in milliseconds:
//
//   ms_abrir     Open with no case open: the case read, its topology and "LFLOW" models (on the
//                worker), the tree (AbrirCaso), until the case is open
//   ms_abrir_gui the longest the GUI thread went without serving its events during that Open
//   ms_reabrir, ms_reabrir_gui the same with the case already open (once the new one is read,
//                the one open is taken off the views on the GUI thread and deleted on a worker)
//   ms_arvore    the network tree filled again on its own (PreencheArvoreSistema)
//   ms_area      the first area node selected: the area panel and its lists
//   ms_subs      a substation node selected: the substation panel on its pages
//   ms_relatorio the load-flow report window made: its bus and circuit records and grids
//   ms_ordena    one sort of the report's bus grid by name
//   ms_ilhas     the island report shown: the topology, the island tree, the first island's buses
//   ms_ilhas_ord one sort of the island's bus list by name
//
// plus the case's buses and the peak memory of the run. After the timings of the largest case,
// one more Open over the open case saves pictures of its progress window (at the start of the
// fourth reading pass, halfway through the models' activation and while the case replaced is
// deleted) and of the main window after it: imagens/cenario-leitura.png, cenario-modelos.png,
// cenario-fechando.png, cenario-principal.png.
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Uarea.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uleitura.h"
#include "Nucleo/Ulogo.h"
#include "Nucleo/Uvilha.h"
#include "gerador.h"
#include "guimain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QTreeView>
#include <QTimer>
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

// Open timed to the case being open, with the longest stretch the GUI thread served no event
// (an idle timer's ticks, the start and the end included); false when the Open failed.
bool Abre(const QString &fdx, double &ms, double &bloqueio)
{
  using relogio = std::chrono::steady_clock;
  auto ultimo = relogio::now();
  const auto t0 = ultimo;
  double maior = 0;
  QTimer ocioso;
  QObject::connect(&ocioso, &QTimer::timeout, [&] {
    const auto t = relogio::now();
    maior = std::max(maior, std::chrono::duration<double, std::milli>(t - ultimo).count());
    ultimo = t;
  });
  ocioso.start(0);
  const bool aberto = janela->AbrirCaso(fdx);
  const auto fim = relogio::now();
  ocioso.stop();
  ms = std::chrono::duration<double, std::milli>(fim - t0).count();
  bloqueio = std::max(maior, std::chrono::duration<double, std::milli>(fim - ultimo).count());
  return aberto;
}

// One more Open of the file over the open case, with its pictures.
void Fotos(const QString &fdx)
{
  QDir().mkpath("imagens");
  auto foto = [](TwLEITURA *j, const char *arquivo) {
    j->show();
    QCoreApplication::processEvents();
    j->grab().save(arquivo);
  };
  QTimer::singleShot(0, qApp, [foto] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *j = qobject_cast<TwLEITURA *>(w)) {
        QObject::connect(j, &TwLEITURA::avancou, j, [j, foto](int etapa, int passo) {
          if (etapa == EtapaLeitura::Arquivo && passo == 4)
            foto(j, "imagens/cenario-leitura.png");
          else if (etapa == EtapaLeitura::Fechando)
            QTimer::singleShot(100, j, [j, foto] { foto(j, "imagens/cenario-fechando.png"); });
        });
        // The bar halfway through the activation, as the window's timer moves it.
        auto *modelos = new QTimer(j);
        QObject::connect(modelos, &QTimer::timeout, j, [j, modelos, foto] {
          if (j->pbrLeitura->value() >= 870) {
            modelos->stop();
            foto(j, "imagens/cenario-modelos.png");
          }
        });
        modelos->start(20);
      }
  });
  if (janela->AbrirCaso(fdx)) {
    janela->show();
    QCoreApplication::processEvents();
    janela->grab().save("imagens/cenario-principal.png");
    janela->hide();
  }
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
    for (const char *passo : {"ms_abrir", "ms_reabrir"}) {
      double ms = 0, bloqueio = 0;
      if (!Abre(fdx, ms, bloqueio)) {
        st.SkipWithError("AbrirCaso falhou");
        return;
      }
      t[passo].push_back(ms);
      t[std::string(passo) + "_gui"].push_back(bloqueio);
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
  if (st.range(0) == 20000)
    Fotos(fdx);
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
