// The event editor on large inputs.
//
// BM_AbreEventos: "Abrir Eventos..." of the event list window merging a file of 10,000 bus-fault
// removals, written in no particular time order, into an empty list, the list view refilled.
// BM_MontaArvore/NO and /DISPOSITIVO: the device picker filled from the 20,000-bus case of
// gerador.h (topology built); "razao" is its time over the engine's own walk of the same
// containers (areas, substations, then graph nodes or buses and their devices, each name read).
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Eventos/Utreedispositivos.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "apps/eventscc.h"
#include "gerador.h"
#include "io/ioxml/ioevent.h"

#include <QAction>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

double agora()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Answers every file dialog with one path and every box with OK.
class Respostas : public ServicosDialogo
{
public:
  QString caminho;
  int Caixa(const PedidoCaixa &) override { return Resposta::Ok; }
  bool Entrada(const QString &, const QString &, QString &) override { return false; }
  bool Arquivo(PedidoArquivo &p) override
  {
    p.nome = caminho;
    return true;
  }
  bool Pasta(const QString &, QString &) override { return false; }
  void Ajuda(int) override {}
};

void BM_AbreEventos(benchmark::State &st)
{
  const int n = static_cast<int>(st.range(0));
  SEE see("Bench");
  SUBEST *s = see.area()->addsubest(new SUBEST(1, "SE"));
  NO *no = s->addbarmto(new BARMTO(1, "B", 138.0, 1));
  const std::string arquivo =
      (std::filesystem::temp_directory_path() / ("veltrazon_bench_eventos_" + std::to_string(n) + ".fex")).string();
  {
    EVENTS fonte;
    for (int i = 0; i < n; ++i)
      fonte.addevento(new RMCB(no, (static_cast<unsigned>(i) * 2654435761u % 100003u) * 1e-3));
    if (!saveevents(arquivo.c_str(), &fonte, &see, nullptr)) {
      st.SkipWithError("arquivo de eventos nao gravado");
      return;
    }
  }
  SistemaAtual = &see;
  Respostas respostas;
  respostas.caminho = QString::fromStdString(arquivo);
  ServicosDialogo *antes = InstalaServicos(&respostas);
  EVENTS lista;
  {
    TwEVENTOS w(nullptr, &lista);
    for (auto _ : st) {
      st.PauseTiming();
      lista.clear();
      st.ResumeTiming();
      w.actOpenFile->trigger();
    }
    if (lista.lista.n != n)
      st.SkipWithError("eventos nao lidos");
  }
  InstalaServicos(antes);
  SistemaAtual = nullptr;
  std::filesystem::remove(arquivo);
  st.counters["eventos"] = n;
}
BENCHMARK(BM_AbreEventos)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- Picker ----

struct CasoGrande
{
  ANAREDE a;
  SEE see{"nacional"};
  int barras = 0;
  CasoGrande()
  {
    const gerador::CASO c = gerador::caso(20000);
    gerador::biblioteca();
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    see.montatopologia(1);
    barras = c.barras;
  }
};

// The engine walking what the picker lists, reading every name.
size_t Percorre(AREA *a, bool nos)
{
  size_t total = std::strlen(a->name());
  for (int i = 1; i <= a->maxsubest(); ++i) {
    SUBEST *s = a->subest(i);
    total += std::strlen(s->name());
    if (nos) {
      GRAFO *g = s->grafo();
      for (int k = 1; g && k <= g->maxno(); ++k) {
        NO *n = g->no(k);
        total += static_cast<size_t>(n->id());
        if (BARMTO *b = n->barmto())
          total += std::strlen(b->name());
      }
    } else {
      for (int k = 1; k <= s->maxbarra(); ++k) {
        BARRA *b = s->barra(k);
        for (int j = 1; j <= b->maxserie(); ++j)
          if (std::strcmp(b->serie(j)->type(), "LT") != 0 && b->serie(j)->barra01() == b)
            total += std::strlen(b->serie(j)->name());
        for (int j = 1; j <= b->maxshunt(); ++j)
          total += std::strlen(b->shunt(j)->name());
      }
    }
  }
  for (int i = 1; i <= a->maxarea(); ++i)
    total += Percorre(a->area(i), nos);
  return total;
}

void BM_MontaArvore(benchmark::State &st, const char *filtro)
{
  static std::unique_ptr<CasoGrande> caso;
  try {
    if (!caso)
      caso = std::make_unique<CasoGrande>();
  } catch (const std::exception &e) {
    st.SkipWithError(e.what());
    return;
  }
  SistemaAtual = &caso->see;
  const bool nos = std::strcmp(filtro, "NO") == 0;
  double passeio = 1e300;
  for (int i = 0; i < 5; ++i) {
    const double t0 = agora();
    benchmark::DoNotOptimize(Percorre(caso->see.area(), nos));
    passeio = std::min(passeio, agora() - t0);
  }
  TwTREEDISPOSITIVOS p(nullptr, filtro);
  double total = 0.0;
  for (auto _ : st) {
    const double t0 = agora();
    p.MontaArvore();
    total += agora() - t0;
  }
  st.counters["barras"] = caso->barras;
  st.counters["nos_arvore"] = p.Modelo->NumeroNos();
  st.counters["razao"] = total / static_cast<double>(st.iterations()) / passeio;
  SistemaAtual = nullptr;
}
BENCHMARK_CAPTURE(BM_MontaArvore, NO, "NO")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MontaArvore, DISPOSITIVO, "DISPOSITIVO")->Unit(benchmark::kMillisecond);

} // namespace
