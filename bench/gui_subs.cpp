// The substation and area panels on the 20,000-bus case of gerador.h: showing a substation (its
// two topology updates timed apart), the root area's lists and one sort by a count column, and
// a bus bar added and cancelled from the points page. Counters: buses, substations, rows and
// the topology builds each operation ran.
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Uarea.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "gerador.h"
#include "guimain.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <filesystem>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

// The case of about that many buses with its topology built; made once.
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
  }
  return see.get();
}

bool Prepara(benchmark::State &st)
{
  if (!std::filesystem::exists(gerador::original())) {
    st.SkipWithError(("sem " + gerador::original()).c_str());
    return false;
  }
  SistemaAtual = Caso(static_cast<int>(st.range(0)));
  return true;
}

// The substation with the most points, the one a user is slowest to see.
SUBEST *MaiorSubestacao(AREA *a, SUBEST *melhor = nullptr)
{
  for (int i = 1; i <= a->maxsubest(); ++i)
    if (!melhor || a->subest(i)->grafo()->maxno() > melhor->grafo()->maxno())
      melhor = a->subest(i);
  for (int i = 1; i <= a->maxarea(); ++i)
    melhor = MaiorSubestacao(a->area(i), melhor);
  return melhor;
}

int ContaSubestacoes(AREA *a)
{
  int n = a->maxsubest();
  for (int i = 1; i <= a->maxarea(); ++i)
    n += ContaSubestacoes(a->area(i));
  return n;
}

// Topology builds that rebuilt the islands, counted over the timed loop.
struct Construcoes
{
  int n = 0;
  void Conta(SEE *see) { n += see->montatopologia(1) ? 1 : 0; }
};

void BM_MostraSubestacao(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  SUBEST *s = MaiorSubestacao(SistemaAtual->area());
  TwSUBS painel(nullptr);
  for (auto _ : st)
    painel.MostraSubestacao(s);
  st.counters["barras"] = gerador::caso(int(st.range(0))).barras;
  st.counters["pontos"] = s->grafo()->maxno();
}
BENCHMARK(BM_MostraSubestacao)->Arg(20000)->Unit(benchmark::kMillisecond);

// The update MostraSubestacao runs twice, on a network whose topology is current.
void BM_TopologiaAtualizada(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  Construcoes c;
  for (auto _ : st)
    c.Conta(SistemaAtual);
  st.counters["reconstrucoes"] = benchmark::Counter(c.n, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TopologiaAtualizada)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MostraAreaRaiz(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  TwAREA painel(nullptr);
  painel.AreaExibida = SistemaAtual->area();
  for (auto _ : st)
    painel.MostraArea();
  st.counters["subestacoes"] = ContaSubestacoes(SistemaAtual->area());
  st.counters["linhas"] = double(painel.Linhas().size());
}
BENCHMARK(BM_MostraAreaRaiz)->Arg(20000)->Unit(benchmark::kMillisecond);

// One click on the generators column: each iteration sorts the other way round.
void BM_OrdenaPorContagem(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  TwAREA painel(nullptr);
  painel.AreaExibida = SistemaAtual->area();
  painel.MostraArea();
  QHeaderView *h = painel.ListViewSubs->horizontalHeader();
  for (auto _ : st)
    emit h->sectionClicked(5);
  st.counters["linhas"] = double(painel.Subestacoes().size());
}
BENCHMARK(BM_OrdenaPorContagem)->Arg(20000)->Unit(benchmark::kMillisecond);

// "Adicionar Barramento" with its dialog cancelled at once: the bus bar goes in and out again.
void BM_AdicionaECancelaBarramento(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  SUBEST *s = MaiorSubestacao(SistemaAtual->area());
  TwSUBS painel(nullptr);
  painel.MostraSubestacao(s);
  QAction *adiciona = painel.findChild<QAction *>("AdicionarBarramento");
  const int pontos = s->grafo()->maxno();
  for (auto _ : st) {
    QTimer::singleShot(0, qApp, [] {
      if (QWidget *w = QApplication::activeModalWidget())
        w->close();
    });
    adiciona->trigger();
  }
  if (s->grafo()->maxno() != pontos)
    st.SkipWithError("o barramento cancelado ficou na subestação");
}
BENCHMARK(BM_AdicionaECancelaBarramento)->Arg(20000)->Unit(benchmark::kMillisecond);

// The two topology updates of an add and a cancel, without the dialog: how many of them rebuilt
// the islands from scratch.
void BM_TopologiaDoBarramento(benchmark::State &st)
{
  if (!Prepara(st))
    return;
  SUBEST *s = MaiorSubestacao(SistemaAtual->area());
  int n = 1;
  while (s->buscano(n))
    ++n;
  Construcoes c;
  for (auto _ : st) {
    BARMTO *b = s->addbarmto(new BARMTO(n, "Novo Barramento", 1.0, 1));
    c.Conta(SistemaAtual);
    s->delbarmto(b);
    c.Conta(SistemaAtual);
  }
  st.counters["reconstrucoes"] = benchmark::Counter(c.n, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TopologiaDoBarramento)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
