// What the table exporter reads of a chart: per series its title, its component name, whether it
// is drawn against the left axis, and its points; the titles of the bottom, left and right axes.
//
// A plain QChart is read by InstantaneoGrafico: the series' name() is its title and its
// objectName() its component name; a series drawn against a vertical axis aligned left is on the
// left, any other (right, or none) is not; the left and right axis titles are those of the first
// vertical axis on each side. A chart window that holds more data than its series show (thinned
// curves) implements FonteGrafico and gives its full data instead; a QChart that implements it
// (the chart of TGrafico) is read through it.
#ifndef NUCLEO_PLATAFORMA_GRAFICO_H
#define NUCLEO_PLATAFORMA_GRAFICO_H

#include <QString>

#include <vector>

class QChart;

struct SerieInstantanea
{
  QString titulo;
  QString nome;
  bool esquerda = true;
  std::vector<double> x, y;
};

struct GraficoInstantaneo
{
  QString tituloX, tituloEsquerdo, tituloDireito;
  std::vector<SerieInstantanea> series;
};

class FonteGrafico
{
public:
  virtual ~FonteGrafico() = default;
  virtual GraficoInstantaneo Instantaneo() const = 0;
};

GraficoInstantaneo InstantaneoGrafico(const QChart *grafico);

#endif
