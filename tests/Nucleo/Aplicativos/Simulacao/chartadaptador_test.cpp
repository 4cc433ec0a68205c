// The live chart adaptor over the layer's chart: set-up errors, titles, bulk appends and the
// automatic scaling.
#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Plataforma/TGrafico.h"

#include <QtCharts/QXYSeries>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using simulacao::ChartAdaptador;
using simulacao::EstadoMedidores;
using simulacao::ListaEstados;

// c snapshots of n meters: meter i at time t0 + j has value v(i, j).
ListaEstados Estados(int c, int n, double t0, double (*v)(int, int))
{
  ListaEstados r;
  for (int j = 0; j < c; ++j) {
    // Each snapshot is held by its own unique_ptr, which can't be copied, so the finished one is
    // moved into the list below.
    auto e = std::make_unique<EstadoMedidores>();
    for (int i = 0; i < n; ++i)
      e->pontos.push_back({t0 + j, v(i, j)});
    r.push_back(std::move(e));
  }
  return r;
}

// Meters sit ten apart and rise by one per snapshot, so a wrong meter or time index shows in the
// value: meter 2 in the second snapshot gives 21.
double Linear(int i, int j) { return 10.0 * i + j; }

} // namespace

TEST(ChartAdaptador, CasosDeBorda)
{
  struct Caso
  {
    const char *nome;
    std::function<void(ChartAdaptador &, TGrafico &)> faz;
  } casos[] = {
      {"DefineLimitesX(5, 5) throws and keeps the window",
       [](ChartAdaptador &a, TGrafico &) {
         // A valid window is set first, so the checks at the end can show that the three rejected
         // calls left 0 to 10 in place.
         a.DefineLimitesX(0, 10);
         EXPECT_THROW(a.DefineLimitesX(5, 5), threx::SimConfigException);
         // Every ordered comparison with NaN is false, so a plain test for start >= end would let
         // this one through.
         EXPECT_THROW(a.DefineLimitesX(std::nan(""), 5), threx::SimConfigException);
         try {
           a.DefineLimitesX(6, 5);
         } catch (const threx::SimConfigException &e) {
           EXPECT_STREQ(e.what(), "SimConfig: Valor inicial deve ser menor que final!");
         }
         EXPECT_EQ(a.XInicial(), 0.0);
         EXPECT_EQ(a.XFinal(), 10.0);
       }},
      {"window 0..10 over data from t = 2 to 4: bottom axis 2..10",
       [](ChartAdaptador &a, TGrafico &g) {
         a.DefineLimitesX(0, 10);
         // Snapshots at t = 2, 3 and 4. The lower limit comes from the data, since 2 lies inside
         // the window, while the upper one stays at the window's 10.
         a.AdicionaEstados(Estados(3, 1, 2.0, Linear));
         a.AjustaEscalas();
         EXPECT_EQ(g.Minimo(Eixo::Inferior), 2.0);
         EXPECT_EQ(g.Maximo(Eixo::Inferior), 10.0);
       }},
      {"values all 1.0: left axis 0.9..1.1",
       [](ChartAdaptador &a, TGrafico &g) {
         // Equal values have no span, so a margin taken from the span would be zero and the axis
         // would collapse; the limits expected are 0.1 to either side.
         a.AdicionaEstados(Estados(4, 2, 0.0, [](int, int) { return 1.0; }));
         a.AjustaEscalas();
         EXPECT_NEAR(g.Minimo(Eixo::Esquerdo), 0.9, 1e-7);
         EXPECT_NEAR(g.Maximo(Eixo::Esquerdo), 1.1, 1e-7);
       }},
      {"values 0..10: margin 10 %, left axis -1..11",
       [](ChartAdaptador &a, TGrafico &g) {
         // Eleven snapshots of one meter run from 0 to 10; a tenth of that span is 1, giving -1
         // and 11.
         a.AdicionaEstados(Estados(11, 1, 0.0, Linear));
         a.AjustaEscalas();
         EXPECT_NEAR(g.Minimo(Eixo::Esquerdo), -1.0, 1e-6);
         EXPECT_NEAR(g.Maximo(Eixo::Esquerdo), 11.0, 1e-6);
       }},
      {"a single time beyond xFinal: no usable range, series removed",
       [](ChartAdaptador &a, TGrafico &g) {
         // No window is set here, so the case depends on the adaptor's initial xFinal being below
         // 5.
         a.AdicionaEstados(Estados(1, 2, 5.0, Linear));
         a.AjustaEscalas();
         EXPECT_EQ(g.NumSeries(), 0);
       }},
      {"three titles for four series: the fourth is \"Eventos\"",
       [](ChartAdaptador &a, TGrafico &g) {
         a.DefineTitulos({"A", "B", "C"});
         a.AdicionaEstados(Estados(1, 4, 0.0, Linear));
         // A failed ASSERT leaves only this lambda, before the missing series is dereferenced; the
         // loop goes on with the next case.
         ASSERT_EQ(g.NumSeries(), 4);
         EXPECT_EQ(g.Serie(2)->Titulo(), "C");
         EXPECT_EQ(g.Serie(3)->Titulo(), "Eventos");
       }},
      {"four titles for three series",
       [](ChartAdaptador &a, TGrafico &g) {
         a.DefineTitulos({"A", "B", "C", "D"});
         a.AdicionaEstados(Estados(1, 3, 0.0, Linear));
         ASSERT_EQ(g.NumSeries(), 3);
         EXPECT_EQ(g.Serie(2)->Titulo(), "C");
       }},
      {"criaSeries 0 adds nothing",
       [](ChartAdaptador &a, TGrafico &g) {
         a.criaSeries = 0;
         a.AdicionaEstados(Estados(2, 3, 0.0, Linear));
         EXPECT_EQ(g.NumSeries(), 0);
       }},
      {"no titles: the series are made, then renaming fails",
       [](ChartAdaptador &a, TGrafico &g) {
         // Drops the two titles the loop sets. The exception comes after the series are created
         // but before points are appended, hence two series with no points.
         a.titulos.clear();
         EXPECT_THROW(a.AdicionaEstados(Estados(1, 2, 0.0, Linear)), threx::SimConfigException);
         EXPECT_EQ(g.NumSeries(), 2);
         EXPECT_EQ(g.Serie(0)->Conta(), 0u);
       }},
      {"empty list, a missing or an empty first snapshot: nothing",
       [](ChartAdaptador &a, TGrafico &g) {
         a.AdicionaEstados({});
         ListaEstados l;
         l.push_back(nullptr);
         a.AdicionaEstados(l);
         // The same list is used again, its null entry now replaced by a snapshot that has no
         // points.
         l.front() = std::make_unique<EstadoMedidores>();
         a.AdicionaEstados(l);
         EXPECT_EQ(g.NumSeries(), 0);
       }},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    // A new chart and adaptor for each case, so limits, titles and series don't carry over; cases
    // needing other titles replace these two.
    TGrafico g;
    ChartAdaptador a(&g);
    a.DefineTitulos({"M1", "M2"});
    c.faz(a, g);
  }
}

TEST(ChartAdaptador, DuasEntregasDeTresMedidoresDaoTresSeriesDeDoisPontos)
{
  for (int estilo : {0, 1, 2}) {
    TGrafico g;
    ChartAdaptador a(&g);
    a.estilo = estilo;
    // The two scales differ, so swapping or skipping one shows in the stored points.
    a.escalaX = 2.0;
    a.escalaY = 100.0;
    a.unidadeX = "s";
    a.unidadeY = "%";
    a.DefineTitulos({"V1", "V2", "V3"});
    a.TitulosEixos("Tensoes", "tempo", "V");
    // One call carries two snapshots, at t = 1 and 2. Times are doubled to 2 and 4, and values
    // multiplied by 100: meter 2 reads 20 and 21 and stores 2000 and 2100.
    a.AdicionaEstados(Estados(2, 3, 1.0, Linear));
    ASSERT_EQ(g.NumSeries(), 3);
    // Indexed by estilo, so the order must match the style numbers 0, 1 and 2.
    const TSerie::Tipo tipos[] = {TSerie::LinhaRapida, TSerie::Pontos, TSerie::Linhas};
    for (int i = 0; i < 3; ++i) {
      const TSerie *s = g.Serie(i);
      EXPECT_EQ(s->TipoSerie(), tipos[estilo]);
      EXPECT_EQ(s->Largura(), 2);
      EXPECT_FALSE(s->RepintaAuto());
      EXPECT_EQ(s->Titulo(), QString("V%1").arg(i + 1));
      EXPECT_EQ(s->X(), (std::vector<double>{2.0, 4.0}));
      EXPECT_EQ(s->Y(), (std::vector<double>{1000.0 * i, 1000.0 * i + 100}));
    }
    EXPECT_NE(g.Serie(0)->Cor(), g.Serie(1)->Cor());
    EXPECT_EQ(g.Titulo(), "Tensoes");
    EXPECT_EQ(g.TituloEixo(Eixo::Inferior), "tempo s");
    EXPECT_EQ(g.TituloEixo(Eixo::Esquerdo), "V %");
    // A second delivery continues the series; the adaptor never repaints.
    a.AdicionaEstados(Estados(1, 3, 3.0, Linear));
    EXPECT_EQ(g.Serie(2)->Conta(), 3u);
    // The points are already in the layer's series, but the Qt series stays empty until Repinta
    // copies them over.
    EXPECT_EQ(g.Serie(2)->SerieQt()->count(), 0);
    g.Repinta();
    EXPECT_EQ(g.Serie(2)->SerieQt()->count(), 3);
  }
}

TEST(ChartAdaptador, ValorMinimoEMaximo)
{
  List<double> l;
  // An empty list gives 0 for both.
  EXPECT_EQ(ValorMinimo(l), 0.0);
  EXPECT_EQ(ValorMaximo(l), 0.0);
  // Neither extreme comes first, so returning the first element would fail both checks.
  for (double v : {3.0, -2.0, 5.0})
    l.add(v);
  EXPECT_EQ(ValorMinimo(l), -2.0);
  EXPECT_EQ(ValorMaximo(l), 5.0);
}
