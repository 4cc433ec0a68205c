// Drawing helpers of the protection study: plain shapes and texts on a painter, and lines and
// ellipses given in a chart's axis units.
//
// Canvas functions use the painter's present pen, brush and font. Reals become pixels by
// truncation towards zero. Rectangles follow the integer convention of the drawing surface: a
// rectangle (l, t, r, b) covers the pixels l .. r - 1 and t .. b - 1, so Retangulo(0, 0, 10, 10)
// with a one-pixel pen outlines (0, 0)-(9, 9). Angles are in degrees, counter-clockwise as seen on
// the screen; the point at angle t of a circle around (x, y) is (x + r cos t, y - r sin t).
//
// Chart functions convert through the first series of a TGrafico (its bottom axis and the
// series's vertical axis); on a chart without series every X is the plot rectangle's left edge
// and every Y its top. They are meant for the chart's antesSeries/aposSeries handlers, with the
// painter those hand over, and draw clipped to the plot rectangle.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_DESENHO_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_DESENHO_H

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;
class TGrafico;

namespace quelvar {

// ---- Canvas ------------------------------------------------------------------------------------
// From now on drawing is restricted to the rectangle (left, top, right, bottom).
void LimitaDesenho(QPainter &canvas, int l, int t, int r, int b);
void LimitaDesenho(QPainter &canvas, const QRect &r);
void LiberaDesenho(QPainter &canvas);

void Elipse(QPainter &canvas, int x1, int y1, int x2, int y2);
void Circulo(QPainter &canvas, double x, double y, double raio);
// Nothing when both ends are the same point.
void Linha(QPainter &canvas, int x1, int y1, int x2, int y2);
// Repeated points dropped; nothing with fewer than two points left.
void Polilinha(QPainter &canvas, const std::vector<QPoint> &pontos);
void Retangulo(QPainter &canvas, int l, int t, int r, int b);
// The arc from the point at angle B counter-clockwise to the point at angle A.
void Arco(QPainter &canvas, int x, int y, int raio, double A, double B);
// A sine mark of width w centred at (x, y): two half circles.
void Senoide(QPainter &canvas, int x, int y, int w);
// The text with its top-left corner at (x, y); with the painter in opaque background mode its
// rectangle is filled with the background first.
void Texto(QPainter &canvas, int x, int y, const QString &texto);
// The text centred on (x, y) (halves rounded towards zero).
void TextoCentrado(QPainter &canvas, int x, int y, const QString &texto);
// Edges included: left <= x <= right and top <= y <= bottom, right and bottom as given to Ret.
bool ContemPonto(const QRect &r, int x, int y);
// The index of the first rectangle, neither null nor empty, that holds the point; -1 for none.
int IndiceRetangulo(const std::vector<const QRect *> &lista, int x, int y);

// ---- Chart -------------------------------------------------------------------------------------
int PixelX(const TGrafico &grafico, double valor);
int PixelY(const TGrafico &grafico, double valor);
void LinhaGrafico(const TGrafico &grafico, QPainter &canvas, double x1, double y1, double x2, double y2);
void ElipseGrafico(const TGrafico &grafico, QPainter &canvas, double x1, double y1, double x2, double y2);

// A QRect from left, top, right and bottom in the surface's convention (right and bottom
// excluded).
inline QRect Ret(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

} // namespace quelvar

#endif
