// The live chart of a simulation: ChartAdaptador keeps one chart in step with a run. It makes one
// series per monitored meter on the first delivery of snapshots, titles them, appends each
// delivery in bulk (one growth of every series' data, no repaint: the owner repaints once) and
// fits the axes to the data and the time window [xInicial, xFinal].
//
// Order of use: construct over the chart; set the titles (TitulosMedidores or DefineTitulos), the
// time window (DefineLimitesX), estilo, criaSeries, the scale factors and units, and the texts
// (TitulosEixos); AjustaEscalas; then during the run AdicionaEstados with each list of snapshots,
// followed by the owner's rescaling and one repaint.
//
// Set-up errors are raised as threx::SimConfigException. ValorMinimo and ValorMaximo size the
// graph windows' axes from the engine's lists (0 for an empty list).
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_ULINK_SIMULACAO_H
#define NUCLEO_APLICATIVOS_SIMULACAO_ULINK_SIMULACAO_H

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Aplicativos/Simulacao/Umonitoracao.h"
#include "utils/list.h"

#include <QString>

#include <vector>

class EVENTS;
class MEDIDOR;
class TGrafico;

namespace threx {

class SimConfigException : public SimException
{
public:
  using SimException::SimException;
};

} // namespace threx

namespace simulacao {

class ChartAdaptador
{
public:
  explicit ChartAdaptador(TGrafico *grafico);
  ChartAdaptador(const ChartAdaptador &) = delete;
  ChartAdaptador &operator=(const ChartAdaptador &) = delete;
  virtual ~ChartAdaptador() = default;

  TGrafico *Grafico() const { return grafico; }

  // Raises SimConfigException unless inicial < final (NaN refused); the old window then stays.
  void DefineLimitesX(double inicial, double final);
  double XInicial() const { return xInicial; }
  double XFinal() const { return xFinal; }
  void TitulosEixos(const QString &titulo, const QString &tituloX, const QString &tituloY);
  void DefineTitulos(const std::vector<QString> &textos) { titulos = textos; }
  void TitulosMedidores(const std::vector<MEDIDOR *> &medidores);

  // n series of the kind `estilo` when criaSeries is set and the chart has none; then
  // AplicaTitulos.
  void CriaSeries(int n);
  // Raises SimConfigException when the chart has no series or there are no titles.
  void AplicaTitulos();
  // Appends the snapshots: point j of series i is snapshot j's i-th point (time × escalaX,
  // value × escalaY). A snapshot with fewer points than the first adds nothing to the series it
  // lacks.
  void AdicionaEstados(const ListaEstados &estados);
  // Left axis: the values' range with a 10 % margin (0.1 when the range is below 0.0005); bottom
  // axis: from the larger of the first time and xInicial to the larger of the last time and
  // xFinal. A range that cannot be shown removes every series.
  void AjustaEscalas();
  void RemoveSeries();

  // Set by an owner that wants them at hand; the adaptor never reads them.
  List<double> *tempos = nullptr;
  EVENTS *eventos = nullptr;
  double escalaX = 1.0, escalaY = 1.0;
  QString unidadeX, unidadeY;
  int modoEscala = 2;       // kept for the owner
  int criaSeries = 1;
  int estilo = 0;           // 1 points, 2 lines, anything else fast lines
  QString tituloEventos = QStringLiteral("Eventos");
  std::vector<QString> titulos;
  QString titulo, tituloX, tituloY;

private:
  TGrafico *grafico;
  double xInicial = 0.0, xFinal = 1.0;
};

} // namespace simulacao

double ValorMinimo(const List<double> &lista);
double ValorMaximo(const List<double> &lista);

#endif
