/*
 * Draws the study's basic shapes and texts on a painter and places lines and ellipses on a chart
 * by axis values. The chart functions turn values into whole pixels and hand them to the canvas
 * functions, inside a clip that lasts for that one shape. Nothing is stored between calls; apart
 * from clipping, the painter's settings are used as the caller left them.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_desenho.h"

#include "Nucleo/Plataforma/TGrafico.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace quelvar {

void LimitaDesenho(QPainter &canvas, int l, int t, int r, int b) { canvas.setClipRect(Ret(l, t, r, b)); }

void LimitaDesenho(QPainter &canvas, const QRect &r) { canvas.setClipRect(r); }

void LiberaDesenho(QPainter &canvas) { canvas.setClipping(false); }

void Elipse(QPainter &canvas, int x1, int y1, int x2, int y2)
{
  canvas.drawEllipse(QRectF(x1, y1, x2 - x1, y2 - y1));
}

void Circulo(QPainter &canvas, double x, double y, double raio)
{
  // Each edge is truncated on its own: x = 10.5 with raio 3 gives 7 and 13.
  Elipse(canvas, int(x - raio), int(y - raio), int(x + raio), int(y + raio));
}

void Linha(QPainter &canvas, int x1, int y1, int x2, int y2)
{
  // A zero-length line could otherwise still leave a dot.
  if (x1 == x2 && y1 == y2)
    return;
  canvas.drawLine(x1, y1, x2, y2);
}

void Polilinha(QPainter &canvas, const std::vector<QPoint> &pontos)
{
  QPolygon tomados;
  // Only neighbours are compared, so A, A, B, A becomes A, B, A and a closed outline keeps its
  // last point.
  for (const QPoint &p : pontos)
    if (tomados.isEmpty() || p != tomados.last())
      tomados << p;
  if (tomados.size() >= 2)
    canvas.drawPolyline(tomados);
}

void Retangulo(QPainter &canvas, int l, int t, int r, int b)
{
  // Corners (l, t) and (r - 1, b - 1): a one-pixel outline covers l .. r - 1.
  canvas.drawRect(l, t, r - 1 - l, b - 1 - t);
}

void Arco(QPainter &canvas, int x, int y, int raio, double A, double B)
{
  // Brings the sweep into 0 to 360 degrees: A = -180, B = 0 gives -180, then 180. Equal angles, or
  // a full turn, give 0 and no arc.
  double vao = std::fmod(A - B, 360.0);
  if (vao < 0)
    vao += 360.0;
  // Qt takes the start and the sweep in sixteenths of a degree, positive counter-clockwise.
  canvas.drawArc(QRectF(x - raio, y - raio, 2.0 * raio, 2.0 * raio), int(B * 16), int(vao * 16));
}

void Senoide(QPainter &canvas, int x, int y, int w)
{
  const int q = int(std::floor(w * 0.25));
  // With x = 50 and w = 20 the centres are 45 and 55 and the radius 5, so the halves meet at x.
  const int c1 = int(std::floor(x - w * 0.25)), c2 = int(std::floor(x + w * 0.25));
  Arco(canvas, c1, y, q, -180, 0);  // upper half
  Arco(canvas, c2, y, q, 0, 180);   // lower half
}

void Texto(QPainter &canvas, int x, int y, const QString &texto)
{
  const QFontMetrics fm(canvas.font());
  const QRect r(x, y, fm.horizontalAdvance(texto), fm.height());
  if (canvas.backgroundMode() == Qt::OpaqueMode)
    canvas.fillRect(r, canvas.background());
  canvas.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, texto);
}

void TextoCentrado(QPainter &canvas, int x, int y, const QString &texto)
{
  const QFontMetrics fm(canvas.font());
  Texto(canvas, x - fm.horizontalAdvance(texto) / 2, y - fm.height() / 2, texto);
}

bool ContemPonto(const QRect &r, int x, int y)
{
  // QRect::right() is left + width - 1, so the edge is computed here: Ret(0, 0, 10, 10) also
  // accepts x = 10.
  return r.left() <= x && x <= r.left() + r.width() && r.top() <= y && y <= r.top() + r.height();
}

int IndiceRetangulo(const std::vector<const QRect *> &lista, int x, int y)
{
  // Where rectangles overlap the earlier one wins. Empty ones need their own test, since
  // ContemPonto would accept their corner point.
  for (std::size_t i = 0; i < lista.size(); ++i)
    if (lista[i] && !lista[i]->isEmpty() && ContemPonto(*lista[i], x, y))
      return int(i);
  return -1;
}

// ---- Chart ---------------------------------------------------------------------------------------

int PixelX(const TGrafico &grafico, double valor)
{
  if (grafico.NumSeries() == 0)
    return int(grafico.RetanguloPlot().left());
  return int(grafico.PixelDoValor(Eixo::Inferior, valor));
}

int PixelY(const TGrafico &grafico, double valor)
{
  // Serie(0) is used below, so a chart without series must leave first.
  if (grafico.NumSeries() == 0)
    return int(grafico.RetanguloPlot().top());
  return int(grafico.PixelDoValor(grafico.Serie(0)->EixoVertical(), valor));
}

namespace {

template <class F>
void NoPlot(const TGrafico &grafico, QPainter &canvas, F desenha)
{
  // Saved before the clip is set, so that restore brings back the caller's own clipping, which
  // LiberaDesenho alone would leave switched off.
  canvas.save();
  LimitaDesenho(canvas, grafico.RetanguloPlot().toAlignedRect());
  desenha();
  LiberaDesenho(canvas);
  canvas.restore();
}

} // namespace

void LinhaGrafico(const TGrafico &grafico, QPainter &canvas, double x1, double y1, double x2, double y2)
{
  NoPlot(grafico, canvas, [&] {
    Linha(canvas, PixelX(grafico, x1), PixelY(grafico, y1), PixelX(grafico, x2), PixelY(grafico, y2));
  });
}

void ElipseGrafico(const TGrafico &grafico, QPainter &canvas, double x1, double y1, double x2, double y2)
{
  NoPlot(grafico, canvas, [&] {
    Elipse(canvas, PixelX(grafico, x1), PixelY(grafico, y1), PixelX(grafico, x2), PixelY(grafico, y2));
  });
}

} // namespace quelvar
