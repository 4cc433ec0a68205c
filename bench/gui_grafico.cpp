// The live chart: 20 series of 100,000 points appended in deliveries of 1,000 to an 800 × 500
// chart rendered once per delivery, its time axis following the data as a live run's does,
// against plain QLineSeries given every point (the whole list replaced per delivery and series). Counters:
// the median time of a delivery (append, repaint, render) in the first and in the last tenth of
// the run and their ratio, the points Qt holds per series at the end, and the process's peak
// resident memory after the run.
#include "Nucleo/Plataforma/TGrafico.h"
#include "guimain.h"

#include <QImage>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int series = 20, pontos = 100000, bloco = 1000, entregas = pontos / bloco;

double Valor(int serie, int j) { return std::sin(j * 1e-3 + serie) + (j % 997 == 0 ? 0.5 : 0.0); }

// Runs the deliveries: `entrega(k)` appends delivery k and renders; gives the times in ms. With
// `salta`, the middle deliveries [k0, k1) are appended at once and not timed (the reference,
// whose every delivery costs in proportion to all its points, would otherwise run for hours).
void Mede(benchmark::State &st, const std::function<void(int)> &entrega, const std::function<int()> &pontosQt,
          const std::function<void(int, int)> &salta = {})
{
  const int decimo = entregas / 10;
  std::vector<double> t(entregas);
  for (int k = 0; k < entregas; ++k) {
    if (salta && k == decimo) {
      salta(decimo, entregas - decimo);
      k = entregas - decimo;
    }
    const auto a = std::chrono::steady_clock::now();
    entrega(k);
    t[k] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
  }
  const double primeiro = Mediana({t.begin(), t.begin() + decimo}), ultimo = Mediana({t.end() - decimo, t.end()});
  st.counters["primeiro_ms"] = primeiro;
  st.counters["ultimo_ms"] = ultimo;
  st.counters["razao"] = ultimo / primeiro;
  st.counters["pontos_qt"] = pontosQt();
  st.counters["pico_MB"] = PicoMB();
}

void BM_GraficoAfinado(benchmark::State &st)
{
  for (auto _ : st) {
    TGrafico g;
    g.resize(800, 500);
    g.show();
    std::vector<TSerie *> s;
    for (int i = 0; i < series; ++i) {
      s.push_back(g.CriaSerie());
      s.back()->DefineRepintaAuto(false);
      g.Adiciona(s.back());
    }
    g.DefineAutomatico(Eixo::Inferior, true);
    g.DefineLimites(Eixo::Esquerdo, -1.5, 1.5);
    QImage img(g.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> x(bloco), y(bloco);
    Mede(
        st,
        [&](int k) {
          for (int i = 0; i < series; ++i) {
            for (int j = 0; j < bloco; ++j) {
              x[j] = (k * bloco + j) * 1e-3;
              y[j] = Valor(i, k * bloco + j);
            }
            s[i]->Acrescenta(x.data(), y.data(), bloco);
          }
          g.Repinta();
          QPainter p(&img);
          g.render(&p);
        },
        [&] {
          int m = 0;
          for (TSerie *t : s)
            m = std::max(m, static_cast<int>(t->SerieQt()->count()));
          return m;
        });
  }
}
BENCHMARK(BM_GraficoAfinado)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QLineSeriesReferencia(benchmark::State &st)
{
  for (auto _ : st) {
    QChartView v;
    v.resize(800, 500);
    v.show();
    QChart *c = v.chart();
    auto *ex = new QValueAxis, *ey = new QValueAxis;
    c->addAxis(ex, Qt::AlignBottom);
    c->addAxis(ey, Qt::AlignLeft);
    ey->setRange(-1.5, 1.5);
    c->legend()->hide();
    std::vector<QLineSeries *> s;
    for (int i = 0; i < series; ++i) {
      s.push_back(new QLineSeries);
      c->addSeries(s.back());
      s.back()->attachAxis(ex);
      s.back()->attachAxis(ey);
    }
    // Qt's list append emits one signal, and recomputes the series, per point: every delivery
    // replaces the whole list instead, one update per series.
    std::vector<QList<QPointF>> dados(series);
    QImage img(v.size(), QImage::Format_ARGB32_Premultiplied);
    Mede(
        st,
        [&](int k) {
          for (int i = 0; i < series; ++i) {
            for (int j = 0; j < bloco; ++j)
              dados[i].append(QPointF((k * bloco + j) * 1e-3, Valor(i, k * bloco + j)));
            s[i]->replace(dados[i]);
          }
          ex->setRange(0, (k + 1) * bloco * 1e-3);
          QPainter p(&img);
          v.render(&p);
        },
        [&] { return static_cast<int>(s.front()->count()); },
        [&](int k0, int k1) {
          for (int i = 0; i < series; ++i) {
            for (int j = k0 * bloco; j < k1 * bloco; ++j)
              dados[i].append(QPointF(j * 1e-3, Valor(i, j)));
            s[i]->replace(dados[i]);
          }
        });
  }
}
BENCHMARK(BM_QLineSeriesReferencia)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
