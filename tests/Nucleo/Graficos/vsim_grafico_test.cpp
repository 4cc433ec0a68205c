// The graph windows' chart routines over the layer's chart.
#include "Nucleo/Globais.h"
#include "Nucleo/Graficos/Uvsim_grafico.h"
#include "Nucleo/grafico_fix.h"
#include "roteiro.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QtCharts/QXYSeries>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Checks the chart routines one group at a time: fitting axes to the series, zoom, scrolling,
// shifting one axis, copying and resetting a chart, and moving the selection between charts. A
// test usually fills a chart through this helper, calls a routine and reads the axis ranges or
// series back. The time span comes from the global TemposRegistrados and not from the points, so
// tests that need it load it first with Tempos. It has to be emptied again afterwards, by the
// Mostrado destructor or by hand, or the next test would see it.
TSerie *Serie(TGrafico &g, int eixo, std::initializer_list<std::pair<double, double>> pontos, const QString &titulo = {})
{
  TSerie *s = g.CriaSerie();
  // Zero selects the left axis and any other number the right one, the same selector
  // RemoveSeriesEixo takes. DeslocaEixo differs: there only 1 means the right axis.
  s->DefineEixoVertical(eixo ? Eixo::Direito : Eixo::Esquerdo);
  s->DefineTitulo(titulo);
  for (auto [x, y] : pontos)
    s->Adiciona(x, y);
  g.Adiciona(s);
  return s;
}

void Tempos(double t0, double t1)
{
  // Emptied first, so that the recorded span is exactly t0 to t1 whatever an earlier test left
  // behind.
  TemposRegistrados.clear();
  TemposRegistrados.add(t0);
  TemposRegistrados.add(t1);
}

struct Mostrado : GraficoMostrado
{
  // A destructor also runs when a failed ASSERT leaves the test early, so the times cannot leak
  // into the next test.
  ~Mostrado() override { TemposRegistrados.clear(); }
};

} // namespace

TEST(Rotinas, LimitesEMargens)
{
  struct Caso
  {
    // The range is made in two steps. A constant 5 is first widened by 1% each way to 4.95 and
    // 5.05, then a margin of a tenth of that 0.1 span gives 4.94 and 5.06. All zeros have no
    // percentage to take, so they open to -0.1 and 0.1, and the margin of 0.02 leads to -0.12 and
    // 0.12.
    const char *nome;
    std::vector<double> esquerda;
    double ymin, ymax, eixoMin, eixoMax;
  } casos[] = {
      {"constant 5", {5, 5, 5}, 4.95, 5.05, 4.94, 5.06},
      {"all zero", {0, 0}, -0.1, 0.1, -0.12, 0.12},
      {"0.9 .. 1.1", {0.9, 1.0, 1.1}, 0.9, 1.1, 0.88, 1.12},
  };
  Tempos(0, 10);
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    TGrafico g;
    TSerie *s = g.CriaSerie();
    for (std::size_t i = 0; i < c.esquerda.size(); ++i)
      s->Adiciona(i, c.esquerda[i]);
    g.Adiciona(s);
    g.DefineLimites(Eixo::Direito, 7, 8);
    const Limites l = LimitesSeries(&g, 0);
    EXPECT_EQ(l.tmin, 0.0f);
    // The points run only from 0 to 2 in x; the 10 comes from the recorded times.
    EXPECT_EQ(l.tmax, 10.0f);
    EXPECT_NEAR(l.ymin, c.ymin, 1e-6);
    EXPECT_NEAR(l.ymax, c.ymax, 1e-6);
    AjustaEixosVerticais(&g);
    EXPECT_NEAR(g.Minimo(Eixo::Esquerdo), c.eixoMin, 1e-6);
    EXPECT_NEAR(g.Maximo(Eixo::Esquerdo), c.eixoMax, 1e-6);
    EXPECT_EQ(g.Minimo(Eixo::Direito), 7.0);   // an axis without series keeps its range
  }
  TemposRegistrados.clear();
  TGrafico g;
  EXPECT_EQ(LimitesSeries(&g, 0).tmax, 0.0f);
  // 0.5 less the margin of 1 would be -0.5, but the axis starts at 0, while the top goes to 3 + 1
  // = 4. A minimum that is already negative is not held at 0: the all-zero case above goes on to
  // -0.12.
  AplicaMargemEixo(&g, Eixo::Direito, 0.5f, 3.0f, 1.0f);
  EXPECT_EQ(g.Minimo(Eixo::Direito), 0.0);
  EXPECT_EQ(g.Maximo(Eixo::Direito), 4.0);
}

TEST(Rotinas, SeriesPorEixo)
{
  TGrafico g;
  TSerie *a = Serie(g, 0, {{0, 1}}, "Va");
  Serie(g, 0, {{0, 2}}, "Vb");
  TSerie *c = Serie(g, 1, {{0, 3}}, "Va");
  EXPECT_EQ(ContaSeriesEixo(&g, 0), 2);
  EXPECT_EQ(ContaSeriesEixo(&g, 1), 1);
  EXPECT_EQ(TitulosSeries(&g, 0), (QStringList{"Va", "Vb"}));
  EXPECT_EQ(ProcuraSerie(&g, "Va"), a);      // the first of two with that title
  EXPECT_EQ(ProcuraSerie(&g, "va"), nullptr);
  const Limites l = LimitesAtuais(&g);
  EXPECT_EQ(l.ymin, static_cast<float>(g.Minimo(Eixo::Esquerdo)));

  RemoveSeriesEixo(&g, 0);
  ASSERT_EQ(g.NumSeries(), 1);
  EXPECT_EQ(g.Serie(0), c);
  EXPECT_EQ(a->parent(), &g);                 // taken off, not destroyed
  EXPECT_TRUE(TitulosSeries(&g, 0).isEmpty());
  RemoveSeriesEixo(&g, 7);                    // any non-zero selector is the right axis
  EXPECT_EQ(g.NumSeries(), 0);
  EXPECT_FALSE(TemSerieEixo(&g, 1));
}

TEST(Rotinas, PaletaEFormataSerie)
{
  const QList<QColor> p = PaletaPadrao();
  ASSERT_EQ(p.size(), 19);
  EXPECT_EQ(p[5], QColor(0xF7, 0x96, 0x46));
  TGrafico g;
  for (int i = 0; i < 21; ++i) {
    TSerie *s = g.CriaSerie();
    FormataSerie(&g, s, p);
    g.Adiciona(s);
    // Past the 19 colours the palette does not wrap round: series 19 and 20 both get colour 0,
    // where a remainder would give series 20 colour 1. FormataSerie runs before Adiciona, so the
    // chart holds i series at that moment.
    EXPECT_EQ(s->Cor(), i < 19 ? p[i] : p[0]) << i;
    EXPECT_EQ(s->Cursor(), Qt::PointingHandCursor);
    EXPECT_FALSE(s->RepintaAuto());
    EXPECT_EQ(s->Largura(), 2);
  }
}

TEST_F(Mostrado, ZoomCentralAumentaReduzERestaura)
{
  Tempos(0, 10);
  Serie(g, 0, {{0, 0}, {10, 1}});
  g.DefineLimites(Eixo::Inferior, 0, 10);
  g.DefineLimites(Eixo::Esquerdo, 0, 1);
  g.Repinta();
  const double W = g.RetanguloPlot().width();
  // The zoom works on whole pixels, so time edges can miss the ideal value by about one pixel's
  // worth of time.
  const double passo = 10.0 / W;   // one pixel

  // Zooming in keeps the central 80% of the plot: time 0 to 10 becomes 1 to 9, and the vertical
  // span 1 becomes 0.8. The sum of the two vertical ends staying at 1 shows that the centre has
  // not moved.
  AumentaZoom(&g);
  EXPECT_NEAR(g.Minimo(Eixo::Inferior), 1.0, passo);
  EXPECT_NEAR(g.Maximo(Eixo::Inferior), 9.0, 2 * passo);
  EXPECT_NEAR(g.Maximo(Eixo::Esquerdo) - g.Minimo(Eixo::Esquerdo), 0.8, 0.01);
  EXPECT_NEAR(g.Maximo(Eixo::Esquerdo) + g.Minimo(Eixo::Esquerdo), 1.0, 0.01);
  RestauraZoom(&g);
  EXPECT_EQ(g.Maximo(Eixo::Inferior), 10.0);

  // Outside the recorded span the time edges go back to it; the vertical axes widen.
  ReduzZoom(&g);
  EXPECT_NEAR(g.Minimo(Eixo::Inferior), 0.0, 1e-9);
  EXPECT_NEAR(g.Maximo(Eixo::Inferior), 10.0, passo);
  // Zooming out divides the span by 0.8, so 1 becomes 1.25. Time would run from -1.25 to 11.25 and
  // is brought back to 0 and 10.
  EXPECT_NEAR(g.Maximo(Eixo::Esquerdo) - g.Minimo(Eixo::Esquerdo), 1.25, 0.01);
  RestauraZoom(&g);

  // Time at the new left edge exactly 0: nothing.
  g.DefineLimites(Eixo::Inferior, -1, 9);
  const double antes = g.Maximo(Eixo::Inferior);
  const QRectF r = g.RetanguloPlot();
  // Repeats the left edge of the zoom rectangle. On a plot 500 pixels wide it lies 50 pixels in,
  // at time -1 + 50 * 10 / 500 = 0. At other widths the rounding can move the edge off 0, which is
  // why the check below depends on the actual value.
  const double l = r.left() + std::floor((W - 0.8 * W) / 2);
  if (g.ValorDoPixel(Eixo::Inferior, l) == 0) {
    AumentaZoom(&g);
    EXPECT_EQ(g.Maximo(Eixo::Inferior), antes);
  }
}

TEST_F(Mostrado, RolagemEDeslocamento)
{
  Tempos(0, 10);
  Serie(g, 0, {{0, 0}, {10, 1}});
  g.DefineLimites(Eixo::Inferior, 0, 10);
  g.DefineLimites(Eixo::Esquerdo, 0, 2);
  RolaEixos(&g, 1, 0);   // the series end at the axis maximum
  EXPECT_EQ(g.Minimo(Eixo::Inferior), 0.0);
  g.DefineLimites(Eixo::Inferior, 0, 5);
  RolaEixos(&g, 1, 0);
  // One step is 5% of the visible span, here 0.05 * 5 = 0.25. Two steps back then go from 0.25 to
  // -0.25, past the first point at 0.
  EXPECT_DOUBLE_EQ(g.Minimo(Eixo::Inferior), 0.25);
  RolaEixos(&g, -2, 0);
  EXPECT_DOUBLE_EQ(g.Minimo(Eixo::Inferior), -0.25);
  RolaEixos(&g, 0, -1);  // no data below the left axis's minimum
  EXPECT_EQ(g.Minimo(Eixo::Esquerdo), 0.0);

  Serie(g, 1, {{0, 5}});
  const int a = g.DeslocamentoMinimo(Eixo::Direito), b = g.DeslocamentoMaximo(Eixo::Direito);
  const double px = g.PixelDoValor(Eixo::Esquerdo, 1.0);
  // A positive shift moves both ends inwards, the minimum offset up by 10 and the maximum offset
  // down by 10, so the axis keeps its length. The opposite call must restore both offsets exactly.
  DeslocaEixo(&g, 1, 10);
  EXPECT_EQ(g.DeslocamentoMinimo(Eixo::Direito), a + 10);
  EXPECT_EQ(g.DeslocamentoMaximo(Eixo::Direito), b - 10);
  EXPECT_EQ(g.PixelDoValor(Eixo::Esquerdo, 1.0), px);   // the other axis unmoved
  DeslocaEixo(&g, 1, -10);
  EXPECT_EQ(g.DeslocamentoMinimo(Eixo::Direito), a);
  EXPECT_EQ(g.DeslocamentoMaximo(Eixo::Direito), b);
  DeslocaEixo(&g, 5, 4);   // any selector but 1: the left axis
  EXPECT_EQ(g.DeslocamentoMinimo(Eixo::Esquerdo), 4);
  // Widget pixels count downwards, so a lift of 4 pixels makes the pixel of the same value smaller
  // by 4.
  EXPECT_NEAR(g.PixelDoValor(Eixo::Esquerdo, 1.0), px - 4, 1e-9);   // curves lifted 4 pixels
}

TEST(Rotinas, ReiniciaCopiaEAparencia)
{
  Tempos(0, 2);
  TGrafico modelo, g;
  modelo.DefineTitulo("Modelo");
  modelo.DefineTituloEixo(Eixo::Esquerdo, "pu");
  TSerie *a = Serie(modelo, 0, {{0, 0.1}, {1, 0.2}}, "V");
  a->DefineEstilo(Qt::DashLine);
  Serie(modelo, 1, {{0, 3}, {1, 4}}, "P");
  TSerie *pontos = modelo.CriaSerie(TSerie::Pontos);
  modelo.Adiciona(pontos);
  AjustaFontes(&modelo, 14, 12);
  EXPECT_EQ(modelo.AparenciaAtual().eixos[2].fonteRotulos.pixelSize(), 12);
  EXPECT_EQ(modelo.AparenciaAtual().fonteLegenda.pixelSize(), 14);
  int cliques = 0;
  modelo.manipuladores.clique = [&] { ++cliques; };

  CopiaAparencia(&modelo, &g, true);
  EXPECT_EQ(g.AparenciaAtual().eixos[0].fonteTitulo.pixelSize(), 14);
  // Called through the copy, the handler raises the counter captured for the model, so the
  // handlers came across with the fonts. The title did not: titles and series wait for
  // CopiaGrafico.
  g.manipuladores.clique();
  EXPECT_EQ(cliques, 1);
  EXPECT_EQ(g.Titulo(), "Nenhum Grafico Exibido");

  CopiaGrafico(&modelo, &g);
  ASSERT_EQ(g.NumSeries(), 2);   // the point series is skipped
  // Copied values pass through float, so 0.1 arrives as the double nearest to 0.1f and would not
  // equal 0.1 itself.
  EXPECT_EQ(g.Serie(0)->Y()[0], static_cast<double>(0.1f));
  EXPECT_EQ(g.Serie(0)->Estilo(), Qt::DashLine);
  EXPECT_EQ(g.Serie(0)->Cor(), a->Cor());
  EXPECT_EQ(g.Serie(1)->EixoVertical(), Eixo::Direito);
  EXPECT_EQ(g.Titulo(), "Modelo");
  EXPECT_EQ(g.TituloEixo(Eixo::Esquerdo), "pu");
  // The right axis is fitted again to the copied series: 3 to 4 with a margin of a tenth of the
  // span begins at 2.9.
  EXPECT_NEAR(g.Minimo(Eixo::Direito), 2.9, 1e-6);

  // Gives the reset a zoom to undo, so that the check on Ampliado below means something.
  g.ZoomRetangulo(QRectF(0, 0, 10, 10));
  ReiniciaGrafico(&g);
  EXPECT_EQ(g.NumSeries(), 0);
  EXPECT_FALSE(g.Ampliado());
  EXPECT_TRUE(g.Automatico(Eixo::Inferior));
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito})
    EXPECT_TRUE(g.TituloEixo(e).isEmpty());
  TemposRegistrados.clear();
}

TEST(Rotinas, ListaDeGraficosESelecao)
{
  QWidget janela;
  auto *g1 = new TGrafico(&janela);
  auto *painel = new QWidget(&janela);
  auto *g2 = new TGrafico(painel);
  auto *g3 = new TGrafico(painel);
  auto *g4 = new TGrafico(&janela);
  JanelaGraficos j;
  AtualizaGraficos(&janela, j.graficos);
  // The order is that of the widget tree, depth first: the charts inside the panel come between g1
  // and g4 because the panel was created between them.
  EXPECT_EQ(j.graficos, (QList<TGrafico *>{g1, g2, g3, g4}));

  struct Caso
  {
    TGrafico *de;
    bool proximo;
    // Both directions wrap round at the ends, and with nothing selected "next" starts at the first
    // chart.
    TGrafico *para;
  } casos[] = {{g4, true, g1}, {g1, false, g4}, {g2, true, g3}, {nullptr, true, g1}};
  for (const Caso &c : casos) {
    j.selecionado = c.de;
    c.proximo ? ProximoGrafico(j) : GraficoAnterior(j);
    EXPECT_EQ(j.selecionado, c.para);
  }
  EXPECT_EQ(g1->CorBorda(), QApplication::palette().color(QPalette::Highlight));
  SelecionaGrafico(j, g2);
  EXPECT_EQ(g1->CorBorda(), QApplication::palette().color(QPalette::Window));
  // Selecting null keeps g2 as the selected chart but takes the highlight off its border.
  SelecionaGrafico(j, nullptr);
  EXPECT_EQ(j.selecionado, g2);
  EXPECT_EQ(g2->CorBorda(), QApplication::palette().color(QPalette::Window));

  // The window is never shown, so isVisible() is false for all four charts throughout. It is the
  // explicit hide() that must take a chart out of the rotation.
  g1->hide();
  g2->hide();
  g3->hide();
  j.selecionado = g4;
  ProximoGrafico(j);
  EXPECT_EQ(j.selecionado, g4);   // a single visible chart stays selected
  g4->hide();
  ProximoGrafico(j);
  EXPECT_EQ(j.selecionado, g4);
  EXPECT_EQ(IndiceGrafico(g4, GraficosVisiveis(j)), -1);
}

TEST_F(Mostrado, Foto)
{
  // Three long curves on the left axis, one on the right, a shadowed text over the series.
  Tempos(0, 20);
  g.DefineTitulo("Registradores Graficos");
  g.DefineTituloEixo(Eixo::Inferior, "tempo (s)");
  g.DefineTituloEixo(Eixo::Esquerdo, "Tensao (pu)");
  g.DefineTituloEixo(Eixo::Direito, "Potencia (MW)");
  const QList<QColor> paleta = PaletaPadrao();
  std::vector<double> x(100000), y(100000);
  for (int k = 0; k < 4; ++k) {
    TSerie *s = g.CriaSerie();
    FormataSerie(&g, s, paleta);
    s->DefineTitulo(k < 3 ? QString("[SE %1] Barra %1").arg(k + 1) : QString("Pe Gerador 1"));
    s->DefineEixoVertical(k < 3 ? Eixo::Esquerdo : Eixo::Direito);
    for (int j = 0; j < 100000; ++j) {
      x[j] = j * 2e-4;
      const double t = x[j];
      y[j] = k < 3 ? 1.0 - 0.05 * k + (t > 1 ? 0.08 * std::exp(-(t - 1) / (2 + k)) * std::sin(6 * t + k) : 0.0)
                   : 300 + (t > 1 ? 80 * std::exp(-(t - 1) / 3) * std::sin(4 * t) : 0.0);
    }
    // The spike sits at t = 60000 * 2e-4 = 12 s, a single sample that a careless thinning of the
    // curve would drop. It can be judged only in the picture.
    if (k == 0)
      y[60000] = 1.2;   // one-sample spike
    s->Acrescenta(x.data(), y.data(), x.size());
    g.Adiciona(s);
  }
  g.DefineLimites(Eixo::Inferior, 0, 20);
  AjustaEixosVerticais(&g);
  g.manipuladores.aposSeries = [](QPainter &p, const QRectF &r) {
    DesenhaTexto(p, "Curto-circuito em t = 1 s", QRect(r.left() + 10, r.top() + 6, 220, 20), false, Qt::gray, Qt::black, 10);
  };
  g.Repinta();
  // Qt gets at most two points per pixel column plus two, so on a plot 800 pixels wide the 100000
  // samples shrink to 1602 or fewer.
  for (TSerie *s : g.Series())
    EXPECT_LE(s->SerieQt()->count(), 2 * static_cast<int>(g.RetanguloPlot().width()) + 2);
  SalvaFoto(&g, "TGrafico_registradores");
  TemposRegistrados.clear();
}
