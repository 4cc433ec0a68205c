// The meter graph window after a long run: 20 voltage meters of 100,000 samples each, dropped
// together (their group node) on the one chart of a 999 × 635 window. Counters, each the median of
// the iterations: the drop (20 series built and fitted, no repaint), the repaint that follows
// (thinning into Qt and one render), a zoom step with its render, and what a pointer read-out
// asks of the chart (pixel to value on both axes and the series under the pointer). The figures
// to hold them to are the live chart's (bench_gui_grafico: 3 to 19 ms a delivery with its render).
#include "Nucleo/Globais.h"
#include "Nucleo/Graficos/Uvsim_medidor.h"
#include "guimain.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QImage>
#include <QPainter>
#include <QCoreApplication>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int medidores = 20, amostras = 100000;

template <class F>
double Ms(F &&f)
{
  const auto a = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// One substation, one bus, the meters on its node with their recordings.
struct Gravacao
{
  std::unique_ptr<SEE> see{new SEE("bench")};
  Gravacao()
  {
    SUBEST *s = see->area()->addsubest(new SUBEST(1, "SE"));
    s->addbarmto(new BARMTO(1, "B1", 13.8, 1));
    TemposRegistrados.clear();
    for (int j = 0; j < amostras; ++j)
      TemposRegistrados.add(j * 1e-3);
    for (int i = 0; i < medidores; ++i) {
      MEDIDOR *m = s->addmedidorno(new VOLT(("V" + std::to_string(i)).c_str(), 1, 0), 1);
      m->setregistro(1);
      for (int j = 0; j < amostras; ++j)
        m->amostras.add(1.0 + 0.05 * std::sin(j * 1e-3 + i) + (j % 997 == 0 ? 0.02 : 0.0));
    }
    see->montatopologia(1);
    SistemaAtual = see.get();
  }
  ~Gravacao()
  {
    SistemaAtual = nullptr;
    TemposRegistrados.clear();
  }
};

void BM_SoltaVinteMedidores(benchmark::State &st)
{
  Gravacao gravacao;
  TwVSIM_MEDIDOR janela(nullptr);
  janela.show();
  QCoreApplication::processEvents();
  TGrafico *g = janela.GraficoAtual();
  const ArvoreMedidores *a = janela.Arvore();
  const QModelIndex grupo = a->index(0, 0, a->index(0, 0));
  QImage img(g->size(), QImage::Format_ARGB32_Premultiplied);
  auto desenha = [&] {
    g->Repinta();
    QPainter p(&img);
    g->render(&p);
  };
  std::vector<double> solta, repinta, zoom, leitura;
  for (auto _ : st) {
    janela.LimpaGrafico(g);
    solta.push_back(Ms([&] { janela.PlotaNo(grupo, g, false); }));
    repinta.push_back(Ms(desenha));
    zoom.push_back(Ms([&] {
      AumentaZoom(g);
      desenha();
    }));
    const QPointF centro = g->RetanguloPlot().center();
    leitura.push_back(Ms([&] {
      benchmark::DoNotOptimize(g->ValorDoPixel(Eixo::Inferior, centro.x()));
      benchmark::DoNotOptimize(g->ValorDoPixel(Eixo::Esquerdo, centro.y()));
      benchmark::DoNotOptimize(g->SerieEm(centro));
    }));
  }
  st.counters["series"] = g->NumSeries();
  st.counters["solta_ms"] = Mediana(solta);
  st.counters["repinta_ms"] = Mediana(repinta);
  st.counters["zoom_ms"] = Mediana(zoom);
  st.counters["leitura_ms"] = Mediana(leitura);
  st.counters["pico_MB"] = PicoMB();
}
BENCHMARK(BM_SoltaVinteMedidores)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
