// Routines the graph windows and their dialogs share, over the layer's charts (TGrafico): the
// series palette and the styling of a new series; counting, naming, finding, removing and copying
// the series of one vertical axis; fitting the vertical axes; zoom, scroll and axis-shift steps;
// clearing a chart; making a chart look like a template; fonts; a shadowed text; and a window's
// list of charts with its selected chart. They keep no state; all run on the GUI thread.
//
// Vertical-axis selector: 0 the left axis, 1 the right axis. Time spans come from
// TemposRegistrados. Ranges handed out and margins taken are single precision; axis limits are
// set in double precision.
#ifndef NUCLEO_GRAFICOS_UVSIM_GRAFICO_H
#define NUCLEO_GRAFICOS_UVSIM_GRAFICO_H

#include "Nucleo/Plataforma/TGrafico.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QStringList>

class QFont;
class QPainter;
class QWidget;

// What the routines use of a graph window: its charts (rebuilt when its layout changes), the
// chart that zoom, scroll, menus and exports act on, and its palette.
struct JanelaGraficos
{
  QList<TGrafico *> graficos;
  TGrafico *selecionado = nullptr;
  QList<QColor> paleta;
};

// Palette and new series.
QList<QColor> PaletaPadrao();
// The entry indexed by the chart's series count; from the twentieth series on, entry 0.
QColor CorSerie(const QList<QColor> &paleta, const TGrafico *g);
// Before the series is added: repaint off, CorSerie, hand cursor, width 2.
void FormataSerie(const TGrafico *g, TSerie *s, const QList<QColor> &paleta);

// Series of one vertical axis.
int ContaSeriesEixo(const TGrafico *g, int eixo);
bool TemSerieEixo(const TGrafico *g, int eixo);
QStringList TitulosSeries(const TGrafico *g, int eixo);
// Exact title, first in series order; null when none matches.
TSerie *ProcuraSerie(const TGrafico *g, const QString &titulo);
// Takes the axis's series off the chart, last first (any selector but 0 is the right axis).
void RemoveSeriesEixo(TGrafico *g, int eixo);

// Axis ranges and movements.
struct Limites
{
  float tmin = 0, tmax = 0, ymin = 0, ymax = 0;
};
// Recorded time span and the Y range of the axis's series (an equal pair widened by 1 %, a pair
// both below 1e-7 in size made -0.1 .. 0.1).
Limites LimitesSeries(const TGrafico *g, int eixo);
void AplicaMargemEixo(TGrafico *g, Eixo e, float fracao, float ymax, float ymin);
// Each vertical axis holding series fitted to them with 10 % margins.
void AjustaEixosVerticais(TGrafico *g);
// Bottom axis, and the left axis when it has series, else the right.
Limites LimitesAtuais(const TGrafico *g);
// Steps of 5 % of each axis's range, with the chart's limit check.
void RolaEixos(TGrafico *g, int h, int v);
// Moves the drawing of the right axis (1) or the left (any other) by n pixels; limits unchanged.
void DeslocaEixo(TGrafico *g, int eixo, int n);

// Zoom.
void ZoomCentral(TGrafico *g, float fator);
void AumentaZoom(TGrafico *g);
void ReduzZoom(TGrafico *g);
void RestauraZoom(TGrafico *g);

// Whole charts.
// No series, title "Nenhum Grafico Exibido", zoom undone, automatic bottom axis, no axis titles.
void ReiniciaGrafico(TGrafico *g);
// Copies the fast-line series (points rounded to single precision) and fits the vertical axes.
void CopiaSeries(const TGrafico *origem, TGrafico *destino);
void CopiaGrafico(const TGrafico *origem, TGrafico *destino);
// Look (and, comEventos, handlers) of the template, then ReiniciaGrafico.
void CopiaAparencia(const TGrafico *modelo, TGrafico *g, bool comEventos);
// Fonts, colours, pens, grids and ticks of one axis.
void CopiaEstiloEixo(const TGrafico *origem, Eixo eo, TGrafico *destino, Eixo ed);
// Label format and minor tick count of one axis.
void CopiaFormatoEixo(const TGrafico *origem, Eixo eo, TGrafico *destino, Eixo ed);
// Titles, legend and axis titles n pixels, axis labels m pixels.
void AjustaFontes(TGrafico *g, int n, int m);
// One line with a shadow 2 pixels below, elided at the end when too long, never clipped; centred
// in the rectangle or at its top left. Called from a paint hook.
void DesenhaTexto(QPainter &p, const QString &texto, const QRect &ret, bool centrado, const QColor &sombra,
                  const QColor &cor, int tamanho);

// The colour and font dialogs of the graph windows (modal, owned by dono); true on OK, with the
// choice in cor or fonte.
bool EscolheCor(QWidget *dono, QColor &cor);
bool EscolheFonte(QWidget *dono, QFont &fonte);

// The window's charts.
void AtualizaGraficos(const QObject *janela, QList<TGrafico *> &lista);
// Charts under the component in ownership order, depth first.
QList<TGrafico *> ProcuraGraficos(const QObject *componente);
QList<TGrafico *> GraficosVisiveis(const JanelaGraficos &j);
int IndiceGrafico(const TGrafico *g, const QList<TGrafico *> &lista);
// The old selection's border back to the window colour; the new one's in the highlight colour.
// Given no chart, only the old border is reset.
void SelecionaGrafico(JanelaGraficos &j, TGrafico *g);
void ProximoGrafico(JanelaGraficos &j);
void GraficoAnterior(JanelaGraficos &j);

#endif
