// Drawing helpers on an image: degenerate lines and polylines, the rectangle's corners, centred
// text, arcs, hit tests, and the chart conversions with and without series.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_desenho.h"
#include "Nucleo/Plataforma/TGrafico.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace quelvar;

namespace {

// A small white canvas for drawing with a black pen of width 1 and counting the pixels that
// result.
struct Tela
{
  QImage img{40, 40, QImage::Format_RGB32};
  Tela() { img.fill(Qt::white); }
  template <class F>
  void Desenha(F f)
  {
    // The painter lives only inside this call, so drawing has ended by the time a test reads the
    // image.
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    f(p);
  }
  // Exact black is enough because the painter has no antialiasing turned on, so a line leaves no
  // grey pixels.
  bool Preto(int x, int y) const { return img.pixel(x, y) == qRgb(0, 0, 0); }
  int Pretos() const
  {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        n += Preto(x, y);
    return n;
  }
};

TEST(Desenho, LinhasDegeneradasNaoDesenham)
{
  Tela t;
  t.Desenha([](QPainter &p) {
    Linha(p, 5, 5, 5, 5);
    Polilinha(p, {{1, 1}, {1, 1}});
    Polilinha(p, {{3, 3}});
  });
  EXPECT_EQ(t.Pretos(), 0);

  Tela u;
  // The repeated first point is dropped and the real segment is still drawn. From (1, 1) to (2, 1)
  // with both ends included makes two pixels.
  u.Desenha([](QPainter &p) { Polilinha(p, {{1, 1}, {1, 1}, {2, 1}}); });
  EXPECT_TRUE(u.Preto(1, 1));
  EXPECT_TRUE(u.Preto(2, 1));
  EXPECT_EQ(u.Pretos(), 2) << "one segment";
}

TEST(Desenho, RetanguloCobreAteDireitaMenosUm)
{
  Tela t;
  // Right and bottom are exclusive: a rectangle from 0 to 10 paints its border on columns and rows
  // 0 and 9.
  t.Desenha([](QPainter &p) { Retangulo(p, 0, 0, 10, 10); });
  EXPECT_TRUE(t.Preto(0, 0));
  EXPECT_TRUE(t.Preto(9, 9));
  EXPECT_TRUE(t.Preto(9, 0));
  EXPECT_FALSE(t.Preto(10, 10));
  EXPECT_FALSE(t.Preto(10, 5));
  EXPECT_FALSE(t.Preto(5, 5)) << "no brush";
}

TEST(Desenho, ArcosEmMeiasVoltas)
{
  // A right half turn around (20, 20) of radius 8 reaches (28, 20), never (12, 20).
  Tela t;
  // The arc runs from the first angle to the second through the values between them: 90 to -90
  // passes 0, on the right. Since y grows downwards, 90 is at the bottom, which makes 0 to 180 the
  // lower half.
  t.Desenha([](QPainter &p) { Arco(p, 20, 20, 8, 90, -90); });
  // Either of two neighbouring pixels will do, as rounding may place the edge of the circle on one
  // or the other.
  EXPECT_TRUE(t.Preto(28, 20) || t.Preto(27, 20));
  EXPECT_FALSE(t.Preto(12, 20));
  Tela u;
  u.Desenha([](QPainter &p) { Arco(p, 20, 20, 8, 0, 180); });   // lower half
  EXPECT_TRUE(u.Preto(20, 28) || u.Preto(20, 27));
  EXPECT_FALSE(u.Preto(20, 12));
}

TEST(Desenho, TextoCentradoComecaNaMetadeDaLargura)
{
  // The opaque background marks the text's rectangle.
  QImage img(200, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(QColor(255, 0, 0));
  const QString texto = "Sensibilizado";
  // Measured with the painter's own font, so that the width is the one used in drawing.
  const int w = QFontMetrics(p.font()).horizontalAdvance(texto);
  TextoCentrado(p, 100, 30, texto);
  p.end();
  int esquerda = -1;
  // Columns are scanned from the left. The break leaves just the inner loop, and the test on
  // `esquerda` ends the outer one.
  for (int x = 0; x < img.width() && esquerda < 0; ++x)
    for (int y = 0; y < img.height(); ++y)
      if (img.pixel(x, y) == qRgb(255, 0, 0)) {
        esquerda = x;
        break;
      }
  // Half the width is an integer division: a text 71 pixels wide would start at 100 - 35 = 65.
  EXPECT_EQ(esquerda, 100 - w / 2);
}

TEST(Desenho, AcertosComBordas)
{
  const QRect r = Ret(10, 10, 20, 20), vazio;
  EXPECT_TRUE(ContemPonto(r, 10, 10));
  EXPECT_TRUE(ContemPonto(r, 20, 20)) << "edges included";
  EXPECT_FALSE(ContemPonto(r, 21, 15));
  // Null and empty rectangles are skipped but keep their place in the count, and of two equal hits
  // the first wins, hence 2.
  EXPECT_EQ(IndiceRetangulo({nullptr, &vazio, &r, &r}, 15, 15), 2);
  EXPECT_EQ(IndiceRetangulo({&r}, 0, 0), -1);
}

TEST(Desenho, PixelsDoGrafico)
{
  TGrafico g;
  g.resize(400, 300);
  g.show();
  const QRectF plot = g.RetanguloPlot();
  // Without a series the axes have no scale, so any value maps to the left or top edge of the
  // plot.
  EXPECT_EQ(PixelX(g, 123.0), int(plot.left()));
  EXPECT_EQ(PixelY(g, -5.0), int(plot.top()));

  TSerie *s = g.CriaSerie();
  s->Adiciona(0, 0);
  s->Adiciona(10, 10);
  g.Adiciona(s);
  g.DefineLimites(Eixo::Inferior, 0, 10);
  g.DefineLimites(Eixo::Esquerdo, 0, 10);
  // The limits are in force for the conversions only after a repaint, so it comes before the
  // pixels are compared.
  g.Repinta();
  EXPECT_EQ(PixelX(g, 5.0), int(g.PixelDoValor(Eixo::Inferior, 5.0)));
  EXPECT_EQ(PixelY(g, 5.0), int(g.PixelDoValor(Eixo::Esquerdo, 5.0)));

  // A line reaching far outside the axes is drawn only inside the plot rectangle.
  QImage img(g.size(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 1));
  LinhaGrafico(g, p, -100, 5, 100, 5);
  p.end();
  const QRect dentro = g.RetanguloPlot().toAlignedRect();
  // Counts the black pixels outside the plot as well as their total; without the total, a line
  // that was not drawn at all would pass.
  int fora = 0, pretos = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == qRgb(0, 0, 0)) {
        ++pretos;
        fora += !dentro.contains(x, y);
      }
  EXPECT_GT(pretos, 0);
  EXPECT_EQ(fora, 0);
}

} // namespace
