/*
 * Copies a chart's axis titles, series names and points into plain values. A chart that implements
 * FonteGrafico answers for itself; otherwise its axes and series are read in the chart's order. A
 * null chart gives an empty snapshot.
 */
#include "Nucleo/Plataforma/Grafico.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>

GraficoInstantaneo InstantaneoGrafico(const QChart *grafico)
{
  GraficoInstantaneo r;
  if (!grafico)
    return r;
  // FonteGrafico is not a base of QChart, so this cast crosses to another base of the same object
  // and needs run-time type information.
  if (auto *fonte = dynamic_cast<const FonteGrafico *>(grafico))
    return fonte->Instantaneo();
  auto titulo = [&](Qt::Alignment lado, Qt::Orientation o) {
    for (QAbstractAxis *a : grafico->axes(o))
      if (a->alignment() == lado)
        return a->titleText();
    return QString();
  };
  r.tituloX = titulo(Qt::AlignBottom, Qt::Horizontal);
  r.tituloEsquerdo = titulo(Qt::AlignLeft, Qt::Vertical);
  r.tituloDireito = titulo(Qt::AlignRight, Qt::Vertical);
  for (QAbstractSeries *s : grafico->series()) {
    SerieInstantanea si;
    si.titulo = s->name();
    si.nome = s->objectName();
    QList<QAbstractAxis *> verticais = s->attachedAxes();
    si.esquerda = false;
    for (QAbstractAxis *a : verticais)
      if (a->orientation() == Qt::Vertical) {
        si.esquerda = a->alignment() == Qt::AlignLeft;
        break;
      }
    // Series that are not QXYSeries are still listed, with empty x and y.
    if (auto *xy = qobject_cast<QXYSeries *>(s)) {
      const QList<QPointF> pontos = xy->points();
      si.x.reserve(pontos.size());
      si.y.reserve(pontos.size());
      for (const QPointF &p : pontos) {
        si.x.push_back(p.x());
        si.y.push_back(p.y());
      }
    }
    r.series.push_back(std::move(si));
  }
  return r;
}
