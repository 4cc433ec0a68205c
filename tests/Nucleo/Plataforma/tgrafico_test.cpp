// The layer's chart: full data against the thinned copy Qt draws, pixel conversions, zoom, scroll,
// axis offsets, hits and paint hooks.
#include "Nucleo/Export/Exportar.h"
#include "Nucleo/Plataforma/Grafico.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/grafico_fix.h"
#include "roteiro.h"

#include <QPainter>
#include <QTest>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Adds the plot's width, cut to whole pixels, to the shared fixture. The plain scan and the size
// limits below both take it from here, so expected and real bucket counts come from the same
// rectangle.
struct Grafico800 : GraficoMostrado
{
  int Largura() const { return static_cast<int>(g.RetanguloPlot().width()); }
};

// n points of a slow sine with one spike at `pico`, appended in deliveries of `bloco`.
void Preenche(TGrafico &g, TSerie *s, int n, int bloco, int pico)
{
  // The two buffers are refilled for each delivery, and Repinta follows each one, so the thinned
  // copy grows step by step. The last delivery may be short: 40000 points in blocks of 700 end
  // with one of 100.
  std::vector<double> x, y;
  for (int i = 0; i < n; i += bloco) {
    x.clear();
    y.clear();
    for (int j = i; j < std::min(n, i + bloco); ++j) {
      x.push_back(j * 0.001);
      y.push_back(j == pico ? 50.0 : std::sin(j * 1e-4));
    }
    s->Acrescenta(x.data(), y.data(), x.size());
    g.Repinta();
  }
}

// A plain scan of the visible range in two-pixel buckets: first, smallest, largest and last
// point of each, in data order, with the points just outside the range at both ends.
QList<QPointF> AfinamentoDireto(const std::vector<double> &x, const std::vector<double> &y, double a, double b,
                                int largura)
{
  // One bucket per two pixels, and at least one even for a plot narrower than that. A range of 0
  // to 100 over 600 pixels gives 300 buckets, each a third of a unit wide.
  const long long nb = std::max(1, largura / 2);
  const double db = (b - a) / nb;
  QList<QPointF> r;
  // The binary search needs x in ascending order. It finds the first point at or after `a`; the
  // one before it, if there is one, is kept so the line enters from the left edge.
  std::size_t i = std::lower_bound(x.begin(), x.end(), a) - x.begin();
  if (i > 0)
    r.append({x[i - 1], y[i - 1]});
  // -1 means that no bucket is open yet, so the first call of `fecha` adds nothing.
  long long atual = -1;
  std::size_t f = 0, mn = 0, mx = 0, l = 0;
  // Closes the open bucket. Sorting the four indices restores data order and puts equal ones side
  // by side, so a point with two roles goes out once: first 10, smallest 10, largest 14, last 20
  // gives three points.
  auto fecha = [&] {
    if (atual < 0)
      return;
    std::size_t ind[4] = {f, mn, mx, l};
    std::sort(ind, ind + 4);
    for (int k = 0; k < 4; ++k)
      if (k == 0 || ind[k] != ind[k - 1])
        r.append({x[ind[k]], y[ind[k]]});
  };
  for (; i < x.size(); ++i) {
    if (x[i] > b) {
      fecha();
      r.append({x[i], y[i]});
      return r;
    }
    // A point exactly at `b` is still in range, but its quotient is nb, one past the last bucket;
    // the clamp puts it in nb - 1.
    const long long bk = std::clamp(static_cast<long long>(std::floor((x[i] - a) / db)), 0LL, nb - 1);
    if (bk != atual) {
      fecha();
      atual = bk;
      f = mn = mx = l = i;
    } else {
      l = i;
      // Strict comparisons keep the earliest of equal values. They are also false for NaN, so a
      // NaN later in the bucket is passed over, while one that opens it stays as both extremes and
      // leaves just the first and last points.
      if (y[i] < y[mn])
        mn = i;
      if (y[i] > y[mx])
        mx = i;
    }
  }
  // Reached when the data ends before passing `b`: the last bucket still has to go out, and there
  // is no neighbour on the right to add.
  fecha();
  return r;
}

} // namespace

TEST_F(Grafico800, CemMilPontosAfinadosGuardamPicoExtremosEDadosCompletos)
{
  TSerie *s = g.CriaSerie();
  s->DefineTitulo("V");
  s->DefineRepintaAuto(false);
  g.Adiciona(s);
  g.DefineLimites(Eixo::Inferior, 0, 100);
  Preenche(g, s, 100000, 1000, 77777);

  const QList<QPointF> qt = s->SerieQt()->points();
  // Largura() / 2 buckets of up to four points make at most 2 * Largura(), plus one neighbour at
  // each end. The lower limit on the next line catches a copy thinned too far.
  EXPECT_LE(qt.size(), 2 * Largura() + 2);
  EXPECT_GT(qt.size(), Largura());
  auto tem = [&](double x, double y) {
    return std::any_of(qt.begin(), qt.end(), [&](QPointF p) { return p.x() == x && p.y() == y; });
  };
  EXPECT_TRUE(tem(77.777, 50.0));                       // the one-sample spike
  EXPECT_TRUE(tem(0.0, 0.0));                           // first point
  EXPECT_TRUE(tem(99.999, std::sin(99999 * 1e-4)));     // last point
  // The smallest value is looked up in the full data and its position gives the x. The sine
  // reaches its bottom near j = 47124, so the point at about 47.124 has to survive the thinning.
  const auto minimo = std::min_element(s->Y().begin(), s->Y().end());
  EXPECT_TRUE(tem(s->X()[minimo - s->Y().begin()], *minimo));
  EXPECT_EQ(s->Conta(), 100000u);
  EXPECT_DOUBLE_EQ(s->MaxY(), 50.0);

  // Exports read the full data, through the chart Qt holds as well as through the snapshot.
  Exportar e(g.chart());
  EXPECT_EQ(e.NumLinhas(), 100000);
  EXPECT_EQ(e.Colunas().size(), 2);
  EXPECT_EQ(InstantaneoGrafico(g.chart()).series.at(0).y.size(), 100000u);
}

// Two series get the same points, one in many small deliveries and one in a single large one.
// Their thinned copies must be equal, so the result may not depend on where a delivery ends.
TEST_F(Grafico800, EntregasAfinamComoTudoDeUmaVezEZoomRefazDosDadosCompletos)
{
  TSerie *a = g.CriaSerie(), *b = g.CriaSerie();
  g.Adiciona(a);
  g.Adiciona(b);
  a->DefineRepintaAuto(false);
  g.DefineLimites(Eixo::Inferior, 0, 30);
  Preenche(g, a, 40000, 700, 12345);   // runs past the right edge, in odd deliveries
  Preenche(g, b, 40000, 40000, 12345);
  EXPECT_EQ(a->SerieQt()->points(), b->SerieQt()->points());
  EXPECT_EQ(a->SerieQt()->points().back().x(), 30.001);   // the first point past the edge

  // The rectangle spans 12.0 to 12.5 at full plot height, around the spike at 12.345. That leaves
  // about 500 samples in view, which the copy made for 0 to 30 cannot supply.
  g.ZoomRetangulo(QRectF(g.PixelDoValor(Eixo::Inferior, 12.0), g.RetanguloPlot().top(),
                         g.PixelDoValor(Eixo::Inferior, 12.5) - g.PixelDoValor(Eixo::Inferior, 12.0),
                         g.RetanguloPlot().height()));
  const QList<QPointF> zoom = a->SerieQt()->points();
  EXPECT_LE(zoom.size(), 2 * Largura() + 2);
  EXPECT_TRUE(std::any_of(zoom.begin(), zoom.end(), [](QPointF p) { return p.y() == 50.0; }));
  // The first point kept is the neighbour left of the new minimum. Samples are 0.001 apart, so it
  // lies at most one step away; the rest of the tolerance is for rounding.
  EXPECT_NEAR(zoom.front().x(), g.Minimo(Eixo::Inferior), 0.0011);
}

TEST_F(Grafico800, AfinamentoIgualAUmaVarreduraSimplesComNaNEEmpates)
{
  // Sizes around the levels of the extreme summaries, ranges that cut runs anywhere, values
  // with NaN (also first in a bucket) and many ties.
  struct Caso {
    int n, bloco;
    double a, b;
    int nan;     // every nan-th value is NaN (0: none)
    int niveis;  // values drawn from this many levels (ties)
  } casos[] = {{1700, 1700, 0, 2, 0, 1000000},        {9000, 333, 0, 9, 37, 7},
               {70000, 4096, 0, 70, 0, 3},            {70000, 999, 12.3456, 51.7, 11, 1000000},
               {600000, 60000, 0.5, 599.4, 101, 50}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.n);
    TSerie *s = g.CriaSerie();
    s->DefineRepintaAuto(false);
    g.Adiciona(s);
    g.DefineLimites(Eixo::Inferior, c.a, c.b);
    // The seed depends only on the size, so a failing case repeats exactly. The two cases of 70000
    // points draw the same sequence and differ in how many levels it is reduced to.
    std::uint64_t semente = 88172645463325252ull + c.n;
    std::vector<double> x, y;
    for (int i = 0; i < c.n; ++i) {
      semente ^= semente << 13, semente ^= semente >> 7, semente ^= semente << 17;
      x.push_back(i * 0.001);
      // Testing c.nan first avoids a remainder by zero. With 37, the points 0, 37, 74 and so on
      // are NaN, so the very first value is one too.
      y.push_back(c.nan && i % c.nan == 0 ? NAN : static_cast<double>(semente % c.niveis));
    }
    for (int i = 0; i < c.n; i += c.bloco) {
      s->Acrescenta(x.data() + i, y.data() + i, std::min(c.bloco, c.n - i));
      g.Repinta();
    }
    const QList<QPointF> esperado = AfinamentoDireto(x, y, c.a, c.b, Largura()), qt = s->SerieQt()->points();
    // Has to stop the test on failure, because the loop below indexes both lists with one counter.
    // There x is compared even where y is NaN; y is skipped there, since NaN never equals itself.
    ASSERT_EQ(qt.size(), esperado.size());
    for (qsizetype k = 0; k < qt.size(); ++k) {
      ASSERT_EQ(qt[k].x(), esperado[k].x()) << k;
      if (!std::isnan(esperado[k].y()))
        ASSERT_EQ(qt[k].y(), esperado[k].y()) << k;
    }
    g.Retira(s);
  }
}

TEST_F(Grafico800, PixelEValorIdaEVolta)
{
  struct Caso
  {
    Eixo eixo;
    double min, max;
    bool log;
    // Offsets in pixels, which may be negative: -10 at the maximum of the right axis puts that
    // limit ten pixels above the plot's top.
    int dMin, dMax;
  } casos[] = {
      {Eixo::Inferior, 0, 10, false, 0, 0},   {Eixo::Esquerdo, -3, 7, false, 0, 0},
      {Eixo::Direito, 0.5, 1.5, false, 10, -10}, {Eixo::Esquerdo, 0.01, 1000, true, 0, 0},
      {Eixo::Inferior, 1, 1e4, true, 20, 5},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(static_cast<int>(c.eixo) * 100 + c.dMin);
    g.DefineLogaritmico(c.eixo, c.log);
    g.DefineLimites(c.eixo, c.min, c.max);
    g.DefineDeslocamentos(c.eixo, c.dMin, c.dMax);
    g.Repinta();
    // The third value is the arithmetic middle on logarithmic axes too: 500.005 for 0.01 to 1000.
    // The tolerance is relative for values above 1 and absolute below.
    for (double v : {c.min, c.max, (c.min + c.max) / 2}) {
      const double px = g.PixelDoValor(c.eixo, v);
      EXPECT_NEAR(g.ValorDoPixel(c.eixo, px), v, 1e-9 * std::max(1.0, std::abs(v)));
    }
    const QRectF r = g.RetanguloPlot();
    // A horizontal axis counts from the left edge. The others count up from the bottom, because
    // pixel rows grow downwards, so their offsets change sign.
    const bool x = c.eixo == Eixo::Inferior;
    // Offsets: the logical minimum lies dMin pixels in from the plot's start, the maximum dMax
    // pixels in from its end; the limits themselves are unchanged.
    EXPECT_NEAR(g.PixelDoValor(c.eixo, c.min), x ? r.left() + c.dMin : r.bottom() - c.dMin, 1e-6);
    EXPECT_NEAR(g.PixelDoValor(c.eixo, c.max), x ? r.right() - c.dMax : r.top() + c.dMax, 1e-6);
    EXPECT_EQ(g.Minimo(c.eixo), c.min);
    // The limits go in with the larger first, and a positive length is still expected: offsets 20
    // and 5 leave the plot's width less 25.
    EXPECT_NEAR(g.ComprimentoPixels(c.eixo, c.max, c.min), (x ? r.width() : r.height()) - c.dMin - c.dMax, 1e-6);
    EXPECT_EQ(qobject_cast<QLogValueAxis *>(g.EixoQt(c.eixo)) != nullptr, c.log);
    // Later cases use the same axes, so offsets and scale type go back to plain before the next
    // one.
    g.DefineDeslocamentos(c.eixo, 0, 0);
    g.DefineLogaritmico(c.eixo, false);
  }
}

TEST_F(Grafico800, ZoomEDesfazVoltamAsEscalasExatas)
{
  TSerie *s = g.CriaSerie();
  g.Adiciona(s);
  for (int i = 0; i <= 100; ++i)
    s->Adiciona(i * 0.1, i % 7);
  g.Repinta();
  EXPECT_TRUE(g.Automatico(Eixo::Inferior));
  EXPECT_EQ(g.Maximo(Eixo::Inferior), 10.0);
  // Fixed limits here against automatic ones on the bottom axis, so the undo has to restore both
  // the numbers and the mode of each.
  g.DefineLimites(Eixo::Direito, 0.3, 0.7);

  const QRectF r = g.RetanguloPlot();
  // The middle half in both directions: 0 to 10 becomes 2.5 to 7.5, and the right axis, 0.3 to
  // 0.7, now starts at 0.4.
  g.ZoomRetangulo(QRectF(r.left() + r.width() / 4, r.top() + r.height() / 4, r.width() / 2, r.height() / 2));
  EXPECT_TRUE(g.Ampliado());
  EXPECT_NEAR(g.Minimo(Eixo::Inferior), 2.5, 1e-9);
  EXPECT_NEAR(g.Maximo(Eixo::Inferior), 7.5, 1e-9);
  EXPECT_NEAR(g.Minimo(Eixo::Direito), 0.4, 1e-9);
  EXPECT_FALSE(g.Automatico(Eixo::Inferior));
  // With two zooms pending, a single DesfazZoom must go back to the scales from before the first,
  // not to the step between. The limits are compared exactly, without a tolerance.
  g.ZoomRetangulo(QRectF(r.left(), r.top(), r.width() / 2, r.height()));   // a second step
  g.DesfazZoom();
  EXPECT_FALSE(g.Ampliado());
  EXPECT_EQ(g.Minimo(Eixo::Inferior), 0.0);
  EXPECT_EQ(g.Maximo(Eixo::Inferior), 10.0);
  EXPECT_TRUE(g.Automatico(Eixo::Inferior));
  EXPECT_EQ(g.Minimo(Eixo::Direito), 0.3);
  EXPECT_EQ(g.Maximo(Eixo::Direito), 0.7);
  EXPECT_FALSE(g.Automatico(Eixo::Direito));

  // A drag towards the lower right zooms, one towards the upper left undoes.
  const QPoint a = r.center().toPoint() - QPoint(100, 80), b = r.center().toPoint() + QPoint(100, 80);
  QTest::mousePress(g.viewport(), Qt::LeftButton, {}, a);
  QTest::mouseMove(g.viewport(), b);
  QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, b);
  EXPECT_TRUE(g.Ampliado());
  QTest::mousePress(g.viewport(), Qt::LeftButton, {}, b);
  QTest::mouseMove(g.viewport(), a);
  QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, a);
  EXPECT_FALSE(g.Ampliado());
}

TEST_F(Grafico800, RolagemSoAteOndeHaDados)
{
  TSerie *s = g.CriaSerie();
  g.Adiciona(s);
  s->Adiciona(0, 0);
  s->Adiciona(10, 1);
  g.DefineLimites(Eixo::Inferior, 0, 10);
  // Wider than the data, which runs from 0 to 1, so there is nothing to reveal in either
  // direction.
  g.DefineLimites(Eixo::Esquerdo, -1, 2);
  struct Caso
  {
    Eixo eixo;
    double delta;
    bool move;
  } casos[] = {
      {Eixo::Inferior, 1, false},   // the data ends at the maximum
      {Eixo::Inferior, -1, false},  // and starts at the minimum
      {Eixo::Esquerdo, 0.5, false}, {Eixo::Esquerdo, -0.5, false}, {Eixo::Direito, 1, false},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(g.Rola(c.eixo, c.delta), c.move) << static_cast<int>(c.eixo) << " " << c.delta;
  // A window narrower than the data can move: by 1 it goes from 2..5 to 3..6, then by -2.5 to
  // 0.5..3.5, still inside 0..10.
  g.DefineLimites(Eixo::Inferior, 2, 5);
  EXPECT_TRUE(g.Rola(Eixo::Inferior, 1));
  EXPECT_EQ(g.Minimo(Eixo::Inferior), 3.0);
  EXPECT_EQ(g.Maximo(Eixo::Inferior), 6.0);
  EXPECT_TRUE(g.Rola(Eixo::Inferior, -2.5));
  EXPECT_EQ(g.Minimo(Eixo::Inferior), 0.5);
}

TEST_F(Grafico800, AcertosDeTituloEixoLegendaESerie)
{
  g.DefineTitulo("Tensao");
  g.DefineTituloEixo(Eixo::Inferior, "tempo (s)");
  g.DefineTituloEixo(Eixo::Esquerdo, "pu");
  TSerie *a = g.CriaSerie(), *b = g.CriaSerie();
  a->DefineTitulo("Barra 1");
  b->DefineTitulo("Barra 2");
  b->DefineCursor(Qt::PointingHandCursor);
  g.Adiciona(a);
  g.Adiciona(b);
  for (int i = 0; i <= 10; ++i) {
    a->Adiciona(i, 1.0);
    b->Adiciona(i, 2.0);
  }
  g.DefineLimites(Eixo::Inferior, 0, 10);
  g.DefineLimites(Eixo::Esquerdo, 0, 3);
  g.Repinta();
  // Lets pending events run before the plot rectangle is read, since the points tested below are
  // computed from it.
  QCoreApplication::processEvents();
  const QRectF r = g.RetanguloPlot();

  EXPECT_EQ(g.ParteEm(QPointF(g.width() / 2.0 - 50, 5)).parte, TGrafico::Parte::Nenhuma);  // beside the title's text
  TGrafico::Acerto t = g.ParteEm(QPointF(g.width() / 2.0, 8));
  EXPECT_EQ(t.parte, TGrafico::Parte::Titulo);
  TGrafico::Acerto x = g.ParteEm(QPointF(r.center().x(), r.bottom() + 30));
  EXPECT_EQ(x.parte, TGrafico::Parte::TituloEixo);
  EXPECT_EQ(x.eixo, Eixo::Inferior);
  TGrafico::Acerto y = g.ParteEm(QPointF(10, r.center().y()));
  EXPECT_EQ(y.parte, TGrafico::Parte::TituloEixo);
  EXPECT_EQ(y.eixo, Eixo::Esquerdo);

  // Two pixels below the line of `b` still counts as a hit; six more do not. The line of `a` is a
  // third of the plot's height away, so it cannot answer instead.
  const QPointF sobreB(g.PixelDoValor(Eixo::Inferior, 5), g.PixelDoValor(Eixo::Esquerdo, 2) + 2);
  EXPECT_EQ(g.SerieEm(sobreB), b);
  EXPECT_EQ(g.SerieEm(sobreB + QPointF(0, 6)), nullptr);
  b->DefineVisivel(false);
  EXPECT_EQ(g.SerieEm(sobreB), nullptr);
  b->DefineVisivel(true);

  // The legend: one symbol per series, right of the plot, in series order.
  TSerie *achada = nullptr;
  // Walks right one pixel at a time, at the height of the legend's second row, until a symbol
  // answers. This way the test needs no fixed position for the symbol; if none is found, `achada`
  // stays null and the check fails.
  for (int px = static_cast<int>(r.right()); px < g.width() && !achada; ++px) {
    const TGrafico::Acerto l = g.ParteEm(QPointF(px, r.top() + 4 + QFontMetrics(g.AparenciaAtual().fonteLegenda).height() * 1.5));
    if (l.parte == TGrafico::Parte::SimboloLegenda)
      achada = l.serie;
  }
  EXPECT_EQ(achada, b);

  TSerie *clicada = nullptr;
  g.manipuladores.cliqueSerie = [&](TSerie *s, QMouseEvent *) { clicada = s; };
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, sobreB.toPoint());
  EXPECT_EQ(clicada, b);
  QTest::mouseMove(g.viewport(), sobreB.toPoint());
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::PointingHandCursor);
  SalvaFoto(&g, "TGrafico");
}

TEST_F(Grafico800, GanchosPintamSobESobreAsSeriesDentroDoPlot)
{
  QRectF sob, sobre;
  QRect recorte;
  // Both hooks write to locals of this test by reference, so they must not run after it returns.
  g.manipuladores.antesSeries = [&](QPainter &, const QRectF &r) { sob = r; };
  g.manipuladores.aposSeries = [&](QPainter &p, const QRectF &r) {
    sobre = r;
    recorte = p.clipBoundingRect().toAlignedRect();
  };
  // Draws the widget at once, so both hooks have run by the time the checks read what they stored.
  g.grab();
  EXPECT_EQ(sob, g.RetanguloPlot());
  EXPECT_EQ(sobre, g.RetanguloPlot());
  EXPECT_EQ(recorte, g.RetanguloPlot().toAlignedRect());
}

TEST(TGrafico, PaletaCoresLivresEMudancaDeGrafico)
{
  TGrafico g, h;
  ASSERT_EQ(TGrafico::Paleta().size(), 19);
  EXPECT_EQ(TGrafico::Paleta()[0], QColor(0x4F, 0x81, 0xBD));
  EXPECT_EQ(TGrafico::Paleta()[18], QColor(0x68, 0x00, 0x00));
  std::vector<TSerie *> s;
  // One series more than the palette has entries, so the last one wraps round to entry 0.
  for (int i = 0; i < 20; ++i) {
    s.push_back(g.CriaSerie());
    g.Adiciona(s.back());
  }
  EXPECT_EQ(s[18]->Cor(), TGrafico::Paleta()[18]);
  EXPECT_EQ(s[19]->Cor(), TGrafico::Paleta()[0]);
  // Frees entry 3 and ends the life of s[3], which must not be used from here on. The next series
  // gets its colour on creation, before it is added to a chart.
  g.Destroi(s[3]);
  EXPECT_EQ(g.CriaSerie()->Cor(), TGrafico::Paleta()[3]);   // the first free entry

  s[5]->Adiciona(1, 2);
  // Adding a series to another chart moves it: the first chart no longer lists it, the second
  // becomes its parent, and its data goes along.
  h.Adiciona(s[5]);
  EXPECT_EQ(s[5]->Grafico(), &h);
  EXPECT_EQ(s[5]->parent(), &h);
  EXPECT_EQ(g.IndiceSerie(s[5]), -1);
  EXPECT_EQ(h.chart()->series().size(), 1);
  EXPECT_EQ(InstantaneoGrafico(h.chart()).series.at(0).x, std::vector<double>{1});
  g.Retira(s[6]);
  EXPECT_FALSE(s[6]->NoGrafico());
  // Twenty were added; one was destroyed, one moved to `h` and one taken off. The series created
  // for the colour check was never added, so it does not count.
  EXPECT_EQ(g.chart()->series().size(), 17);
}
