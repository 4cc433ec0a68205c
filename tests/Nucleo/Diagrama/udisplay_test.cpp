// The drawing surface: colour codes, settings that a zero leaves alone, the pixel mapping, radii
// scaled per axis, text measures in world units, and losing the canvas.
#include "Nucleo/Diagrama/Udisplay.h"
#include "see/view/canvas.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace
{

// Members are destroyed in reverse order, so vista goes first, while the widget it measures and
// the canvas it may be registered with still exist.
class Superficie : public testing::Test
{
protected:
  Superficie()
  {
    // The size is set before the builder is made, which gives the bitmap its 600 by 400 pixels.
    caixa.resize(600, 400);
    vista = std::make_unique<DISPLAYbuilder>(&caixa, nullptr);
  }
  // The box of the pixels that are not white.
  QRect Tinta() const
  {
    const QImage &img = vista->Bitmap();
    // Starts null, and uniting a null rectangle with another gives the other, so the first inked
    // pixel sets the box. An all-white bitmap leaves it invalid, which the tests check before
    // reading an edge.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) != QColor(Qt::white))
          r = r.united(QRect(x, y, 1, 1));
    return r;
  }

  QWidget caixa;
  CANVAS canvas{nullptr, "CONTAINER"};
  std::unique_ptr<DISPLAYbuilder> vista;
};

TEST_F(Superficie, CodigosDeCor)
{
  // Large codes are packed with red in the low byte: 0x123456 gives red 0x56, green 0x34 and blue
  // 0x12. Small codes are looked up, and so is 100, which unpacked that way would be a dark red.
  const struct {
    int codigo;
    QColor cor;
  } casos[] = {{0, Qt::white},
               {6, Qt::white},
               {11, QColor(255, 0, 0)},
               {10, QColor(0, 0, 255)},
               {2, QColor(0, 0, 128)},
               {100, QColor(0xFE, 0x00, 0xFF)},
               {0x123456, QColor(0x56, 0x34, 0x12)}};
  for (const auto &c : casos) {
    vista->limpa(c.codigo);
    EXPECT_EQ(vista->Bitmap().pixelColor(10, 10), c.cor) << c.codigo;
    EXPECT_EQ(vista->Bitmap().pixelColor(599, 399), c.cor) << c.codigo;
    // The brush stays solid in that colour.
    EXPECT_EQ(vista->Pincel().style(), Qt::SolidPattern);
  }
  EXPECT_EQ(vista->Bitmap().size(), QSize(600, 400));
}

TEST_F(Superficie, ZeroNaoMudaNada)
{
  // Each setting first gets a value of its own, so that a zero that reset one would show in the
  // comparison.
  vista->caneta(TRACO_TRACEJADO, MODO_XOR, 3, 11);
  vista->pincel(PINCEL_HACHURA, 4);
  vista->fonte(FONTE_ARIAL, FONTE_NEGRITO, 12, 9);
  const QPen pen = vista->Caneta();
  const QBrush brush = vista->Pincel();
  const QFont font = vista->Fonte();
  vista->caneta(0, 0, 0, 0);
  vista->caneta(4, 3, 0, 0); // no such style or mode
  vista->pincel(0, 0);
  vista->fonte(0, 0, 0, 0);
  vista->padrao(0, 0);
  EXPECT_EQ(vista->Caneta(), pen);
  EXPECT_TRUE(vista->Xor());
  EXPECT_EQ(vista->Pincel(), brush);
  EXPECT_EQ(vista->Pincel().style(), Qt::BDiagPattern);
  EXPECT_EQ(vista->Fonte(), font);
  EXPECT_EQ(vista->Fonte().family(), "Liberation Sans");
  EXPECT_EQ(vista->CorFonte(), CorDisplay(9));
  // padrao sets the pen and font colour to one code and the brush to the other.
  vista->padrao(10, 5);
  EXPECT_EQ(vista->Caneta().color(), CorDisplay(10));
  EXPECT_EQ(vista->CorFonte(), CorDisplay(10));
  EXPECT_EQ(vista->Pincel().color(), CorDisplay(5));
  EXPECT_EQ(vista->Caneta().style(), Qt::DashLine);
}

TEST_F(Superficie, MapeamentoTruncaESegueORedimensionamento)
{
  canvas.setlimites(0, 2000, 0, 1000);
  canvas.adddisplay(vista.get());
  // 600 pixels over 2000 units make 0.3 pixel a unit: 3.3 gives 0.99, cut to column 0, and 3.34
  // gives 1.002, column 1. World y grows upwards, so 1000, the top, is row 0.
  EXPECT_EQ(vista->xtela(3.3), 0);
  EXPECT_EQ(vista->xtela(3.34), 1);
  EXPECT_EQ(vista->ytela(1000), 0);
  caixa.resize(300, 200);
  // Resizing the widget does not reach the bitmap by itself here; this call does it. Then 1000 ·
  // 300 / 2000 = 150.
  vista->redimensiona();
  EXPECT_EQ(vista->Bitmap().size(), QSize(300, 200));
  EXPECT_EQ(vista->xtela(1000), 150);
  vista->limpa(11);
  EXPECT_EQ(vista->Bitmap().pixelColor(299, 199), QColor(255, 0, 0));
}

TEST_F(Superficie, CirculoNumaJanelaDeduasPorUmEElipse)
{
  caixa.resize(400, 400);
  canvas.setlimites(0, 2000, 0, 1000);
  canvas.adddisplay(vista.get());
  vista->limpa(0);
  vista->circulo(1000, 500, 200);
  const QRect r = Tinta();
  ASSERT_TRUE(r.isValid());
  // rx = 200 · 400 / 2000 = 40 and ry = 200 · 400 / 1000 = 80 pixels.
  EXPECT_NEAR(r.width(), 81, 1);
  // The centre row counts as well, so a radius of 80 pixels covers 80 + 1 + 80 = 161 rows, and one
  // of 40 covers 81 columns.
  EXPECT_NEAR(r.height(), 161, 1);
  EXPECT_NEAR(r.center().x(), 200, 1);
}

TEST_F(Superficie, FigurasETextoNoPontoDoMundo)
{
  // One unit a pixel, with rows counted from the top: y = 300 is row 400 - 300 = 100.
  canvas.setlimites(0, 600, 0, 400);
  canvas.adddisplay(vista.get());
  vista->limpa(0);
  vista->caneta(TRACO_CHEIO, MODO_COPIA, 1, 11);
  vista->linha(100, 300, 200, 300); // row 100
  EXPECT_EQ(vista->Bitmap().pixelColor(150, 100), QColor(255, 0, 0));
  vista->pincel(PINCEL_CHEIO, 4);
  vista->retangulo(300, 300, 350, 250);
  // The rectangle covers columns 300 to 350 and rows 100 to 150, so this pixel is in its middle
  // and shows the brush, not the pen.
  EXPECT_EQ(vista->Bitmap().pixelColor(325, 125), CorDisplay(4));
  vista->limpa(0);
  vista->fonte(FONTE_TIMES, FONTE_NORMAL, 12, 1);
  vista->texto(50, 350, "Ação");
  const QRect r = Tinta();
  ASSERT_TRUE(r.isValid());
  // The given point is the top left corner of the text: x = 50 is column 50 and y = 350 is row 50.
  // The slack is for the blank space around the glyphs.
  EXPECT_GE(r.left(), 50);
  EXPECT_LE(r.left(), 53);
  EXPECT_GE(r.top(), 50);
  EXPECT_LE(r.top(), 60);
  // Arcs: a quarter from 0 to 90 degrees lies above and right of the centre.
  vista->limpa(0);
  vista->arco(300, 200, 100, 0, 90);
  const QRect a = Tinta();
  ASSERT_TRUE(a.isValid());
  // The centre is pixel (300, 200); one pixel of slack on each side allows for the width of the
  // pen.
  EXPECT_GE(a.left(), 299);
  EXPECT_LE(a.bottom(), 201);
}

TEST_F(Superficie, MedidasDeTextoEmUnidadesDoMundo)
{
  canvas.setlimites(0, 600, 0, 400);
  canvas.adddisplay(vista.get());
  const float w = vista->largtexto("Barra 1", FONTE_ARIAL, FONTE_NORMAL, 10);
  const float h = vista->alttexto("", FONTE_ARIAL, FONTE_NORMAL, 10);
  EXPECT_GT(w, 20);
  EXPECT_GT(h, 5);
  // Twice the world width on the same pixels makes a pixel worth two units, so the same text
  // measures twice as much while its point size stays.
  vista->setjanela(0, 1200, 0, 400);
  EXPECT_FLOAT_EQ(vista->largtexto("Barra 1", FONTE_ARIAL, FONTE_NORMAL, 10), 2 * w);
  EXPECT_EQ(vista->Fonte().pointSize(), 10);
}

TEST_F(Superficie, PerderOCanvasAvisaTrocarNao)
{
  int perdas = 0;
  vista->Perdido = [&] { ++perdas; };
  auto outro = std::make_unique<CANVAS>(nullptr, "CONTAINER");
  canvas.adddisplay(vista.get());
  // Joining another canvas takes the view off the first one, which would count as a loss. The flag
  // keeps Perdido quiet during the exchange and has to be cleared afterwards, or the real loss
  // below would go unreported.
  vista->Trocando = true;
  outro->adddisplay(vista.get());
  vista->Trocando = false;
  EXPECT_EQ(perdas, 0);
  EXPECT_EQ(canvas.maxdisplay(), 0);
  // Destroying the canvas that holds the view calls Perdido once and clears the view's pointer to
  // it.
  outro.reset();
  EXPECT_EQ(perdas, 1);
  EXPECT_EQ(vista->canvas(), nullptr);
}

} // namespace
