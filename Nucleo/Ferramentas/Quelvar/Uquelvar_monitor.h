// What the protection study shows of a simulation: the texts and colours of the relay states, the
// generator's meters and their display scale, the apparent impedance seen by a relay and its
// chart (first and latest point live, the whole excursion afterwards, with the relay's circle),
// the axis fitting of the time charts and the plot of a meter's recorded samples.
//
// Relay state codes: 1 normal, 2 picked up, 3 alarm given, 4 operated ("Teria operado" for a relay
// that only monitors); any other code reads "Normal".
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_MONITOR_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_MONITOR_H

#include "utils/list.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <array>
#include <vector>

class DEVICE;
class EVENTS;
class MEDIDOR;
class QPainter;
class RELE;
class TGrafico;
class TSerie;

namespace quelvar {

// The state text of a code for a relay of the given action mode (RELE::modo: 1 trip, 2 alarm,
// anything else monitoring).
QString TextoEstadoRele(int estado, int modo = 1);
// "Operação", "Alarme" or "Monitoração".
QString TextoModoRele(int modo);
// The colour a state text is written in: picked up, operated (or would have), alarm; black else.
QColor CorEstadoRele(const QString &texto);
// The picture index of a state in the results list: 0 normal, 1 picked up, 2 operated, 3 alarm,
// 4 would have operated.
int ImagemEstadoRele(int estado, int modo);

// Every meter of the generator's substation, in list order, that measures the generator or reads
// its node; empty when the generator is not in a substation.
std::vector<MEDIDOR *> MedidoresDoGerador(DEVICE *gerador);
// The factor from a meter's per-unit values to what the charts show, and its unit text.
double EscalaMedidor(MEDIDOR *medidor, QString &unidade);
// The chart title of a meter: its name.
QString TituloMedidor(MEDIDOR *medidor);
// The point (R, X) of the apparent impedance sinal × V/I; (0, 0) when the current is at most 1e-5.
QPointF ImpedanciaAparente(double v, double anguloV, double i, double anguloI, int sinal = -1);
// The sign a relay sees the impedance with: +1 for a distance function ("Fnc#21"), -1 else (the
// loss-of-field function "Fnc#40" looks into the machine).
int SinalImpedancia(RELE *rele);
// The circle of a relay's impedance characteristic: (reach, centre R, centre X), from its block
// "Fnc#21" ("pickup", "Ro", "Xo") or else "Fnc#40" ("pickup", centre (0, -"Xc")); zeros else.
std::array<double, 3> CirculoRele(RELE *rele);
// True when the relay's model holds a block "Fnc#21" or "Fnc#40".
bool ReleImpedancia(RELE *rele);

// Smallest and largest x and y over every series of the chart (zeros without series).
void ExtensaoSeries(const TGrafico &grafico, double &xmin, double &xmax, double &ymin, double &ymax);
// The time chart's axes over the data and [t0, t1] with a 10 % margin (0.1 for a flat signal);
// a range that cannot be shown removes the series.
void AjustaEixosTempo(TGrafico *grafico, double t0, double t1);
// The R-X axes over the points and the circle (reach r around (Ro, Xo)), with margin factor f.
void AjustaEixosRx(TGrafico *grafico, double f, double Xo, double Ro, double r);
// Impedance points on a chart. Live (inicial set): two point series, "Impedância (inicial)" and
// "Impedância", made at the first call without points, then holding the first and the latest
// point. Afterwards (inicial clear, on an emptied chart): "Impedância" with every point but the
// last and "Impedância Final" with the last. Axis titles in pu or ohm by reais.
void AtualizaGraficoRx(TGrafico *grafico, const std::vector<QPointF> &pontos, bool inicial,
                       const std::array<double, 3> &circulo, bool reais);
// The relay circle (when r > 0) and the axes through the origin, on the chart's painter.
void DesenhaCirculoRx(const TGrafico &grafico, QPainter &canvas, const std::array<double, 3> &circulo);
void DesenhaEixosOrigem(const TGrafico &grafico, QPainter &canvas);

// Appends a recording meter's samples to a series, against the recorded times; only the pairs
// that exist (the shorter of the two lists).
void AcrescentaRegistroMedidor(TSerie *serie, MEDIDOR *medidor, const List<double> &tempos, bool repinta,
                               double kt, double kv);
// The chart shows the meter's recorded samples (its only series), titled with its name.
void DesenhaRegistroMedidor(TGrafico *grafico, MEDIDOR *medidor, double kv, double kt);

// Every meter of every island of the current network forgets its samples.
void LimpaRegistrosMedidores();
// Deletes every event of the list.
void LimpaEventos(EVENTS *eventos);

} // namespace quelvar

#endif
