// Opening a case in the main window, on the synthetic 20,000-bus case of gerador.h (written once
// as a case file), its steps timed apart:
//
// BM_Passos: the steps of Open in their order, each timed apart: "ms_loadsee" (the case read into
// an empty network), "ms_topologia" (the first build, mode 1), "ms_lflow" (the "LFLOW" models
// activated, AtivaModelos) and "ms_arvore" (MostrarCaso: the tree filled, its root selected).
// BM_AbrirCaso: the whole Open (TwINTERF::AbrirCaso), the case closed again outside the timing.
//
// The main window is built once, without its splash wait, with the libraries of LIBS/ and the
// settings in a temporary folder.
#include "Nucleo/Globais.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Ulogo.h"
#include "apps/events.h"
#include "gerador.h"
#include "guimain.h"
#include "io/ioxml/loadxml.h"

#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

TwINTERF *janela = nullptr;

// The case file of about n buses, written once; empty, with the reason, when it cannot be made.
const std::string &arquivo(int n, std::string &erro)
{
  static std::string caminho, motivo;
  if (caminho.empty() && motivo.empty()) {
    try {
      caminho = gerador::arquivocaso(gerador::caso(n));
    } catch (const std::exception &e) {
      motivo = e.what();
    }
  }
  erro = motivo;
  return caminho;
}

double agora()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The steps of Open one after the other on the current network, as TwINTERF::AbrirCaso runs
// them; the time of each goes to its counter (mean over the iterations).
void BM_Passos(benchmark::State &st)
{
  std::string erro;
  const std::string &fdx = arquivo(static_cast<int>(st.range(0)), erro);
  if (fdx.empty()) {
    st.SkipWithError(erro.c_str());
    return;
  }
  double carga = 0, topologia = 0, lflow = 0, arvore = 0;
  for (auto _ : st) {
    st.PauseTiming();
    janela->DescartarCaso();
    SistemaAtual = new SEE("Novo Sistema");
    EventosAtuais = new EVENTS;
    st.ResumeTiming();
    const double t0 = agora();
    if (loadsee(fdx.c_str(), SistemaAtual, "KAVEL") != 0) {
      st.SkipWithError("loadsee falhou");
      return;
    }
    const double t1 = agora();
    SistemaAtual->montatopologia(1);
    const double t2 = agora();
    AtivaModelos(SistemaAtual, "LFLOW");
    const double t3 = agora();
    janela->MostrarCaso(QString::fromStdString(fdx));
    const double t4 = agora();
    carga += t1 - t0;
    topologia += t2 - t1;
    lflow += t3 - t2;
    arvore += t4 - t3;
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["ms_loadsee"] = carga / n;
  st.counters["ms_topologia"] = topologia / n;
  st.counters["ms_lflow"] = lflow / n;
  st.counters["ms_arvore"] = arvore / n;
  int nos = 0;
  for (QTreeWidgetItemIterator it(janela->tvwSee); *it; ++it)
    ++nos;
  st.counters["nos"] = nos;
}

// The whole Open through the main window.
void BM_AbrirCaso(benchmark::State &st)
{
  std::string erro;
  const QString fdx = QString::fromStdString(arquivo(static_cast<int>(st.range(0)), erro));
  if (fdx.isEmpty()) {
    st.SkipWithError(erro.c_str());
    return;
  }
  for (auto _ : st) {
    st.PauseTiming();
    janela->DescartarCaso();
    st.ResumeTiming();
    if (!janela->AbrirCaso(fdx)) {
      st.SkipWithError("AbrirCaso falhou");
      return;
    }
  }
}

BENCHMARK(BM_Passos)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AbrirCaso)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

const PassosBench passos(
    [] {
      Inicio.EsperaAbertura = false;
      Inicio.PastaPrograma = VZ_SOURCE_DIR;
      wLOGO = new TwLOGO;
      janela = new TwINTERF;
    },
    [] {
      janela->DescartarCaso();
      delete janela;
      delete wLOGO;
    });

} // namespace
