// The one-line diagram on a drawing of 500 pictures (a grid of anchored symbols, each a bar, a
// circle, an arc and a named text) in a paint box of 1920 × 1080: a whole redraw through the
// drawing surface, a zoom step of the window (a window change and its redraw), and the hit test
// of a press.
#include "Nucleo/Diagrama/Udisplay.h"
#include "Nucleo/Diagrama/Uwinds.h"
#include "guimain.h"
#include "see/view/canvas.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"

#include <QAction>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{

constexpr int Colunas = 25, Linhas = 20, Passo = 200;

struct Desenho {
  CANVAS canvas{nullptr, "CONTAINER"};
  std::vector<std::unique_ptr<PICT>> figuras;

  Desenho()
  {
    for (int i = 0; i < Colunas * Linhas; ++i) {
      auto p = std::make_unique<PICT>("SIMBOLO", PICT_ANCORADA);
      auto *barra = new LINE(p.get(), "");
      barra->x(1) = -60;
      barra->y(1) = 0;
      barra->x(2) = 60;
      barra->y(2) = 0;
      barra->espessura = 3;
      auto *maq = new CIRCLE(p.get(), "");
      maq->x(1) = 0;
      maq->y(1) = -30;
      maq->raio = 14;
      auto *onda = new ARC(p.get(), "");
      onda->x(1) = 0;
      onda->y(1) = -30;
      onda->raio = 6;
      onda->ini = 0;
      onda->fim = 180;
      auto *nome = new TXT(p.get(), "");
      nome->settexto(("BARRA " + std::to_string(i + 1)).c_str());
      nome->x(1) = 0;
      nome->y(1) = 14;
      nome->face = FONTE_ARIAL;
      p->setcorfixa(1 + i % 16);
      p->movex(float(100 + Passo * (i % Colunas)));
      p->movey(float(100 + Passo * (i / Colunas)));
      canvas.addpict(p.get());
      figuras.push_back(std::move(p));
    }
  }
  ~Desenho()
  {
    // The pictures leave the canvas before it goes.
    figuras.clear();
  }
};

struct Janela {
  Desenho desenho;
  TwWINDS *janela = new TwWINDS(nullptr);

  Janela()
  {
    janela->Image->setFixedSize(1920, 1080);
    janela->Vista()->redimensiona();
    janela->MostraDesenho(&desenho.canvas);
  }
  ~Janela() { delete janela; }
};

void BM_Redesenho500(benchmark::State &st)
{
  Janela j;
  for (auto _ : st)
    j.janela->ImagePaint();
  st.counters["figuras"] = j.desenho.canvas.maxpict();
  st.counters["largura"] = j.janela->Vista()->largpx();
}
BENCHMARK(BM_Redesenho500)->Unit(benchmark::kMillisecond);

void BM_PassoDeZoom(benchmark::State &st)
{
  Janela j;
  // Two steps in first: the scroll bars then stay on through every step, and each step redraws.
  j.janela->btnTBZoomUp->trigger();
  j.janela->btnTBZoomUp->trigger();
  bool entra = true;
  for (auto _ : st) {
    (entra ? j.janela->btnTBZoomUp : j.janela->btnTBZoomDn)->trigger();
    entra = !entra;
  }
}
BENCHMARK(BM_PassoDeZoom)->Unit(benchmark::kMillisecond);

void BM_BuscaFigura(benchmark::State &st)
{
  Janela j;
  DISPLAYbuilder *v = j.janela->Vista();
  int achadas = 0, k = 0;
  for (auto _ : st) {
    const int x = (k * 7919) % 1920, y = (k * 104729) % 1080;
    ++k;
    achadas += j.desenho.canvas.buscapict(float(v->xmundo(x)), float(v->ymundo(y)), 5.0f) != nullptr;
  }
  st.counters["achadas"] = achadas;
}
BENCHMARK(BM_BuscaFigura)->Unit(benchmark::kMicrosecond);

} // namespace
