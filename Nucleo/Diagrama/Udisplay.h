// The window side of the engine's view (DISPLAY): the drawing of a canvas goes, primitive by
// primitive, into an off-screen image the size of a paint box; DISPLAY::mostra hands the finished
// image to the box, whose paint event copies it in one step, so nothing flickers while a drawing
// is built. The engine calls the primitives outside paint events, which is why they never paint
// on the widget itself.
//
// Colours are the engine's codes: 1 to 16 the sixteen named colours, 100 the selection colour,
// any other code taken as a colour value in 0x00BBGGRR order (red in the low byte). Font faces
// map to metric-compatible free fonts: Arial, Times New Roman and Courier New to Liberation Sans,
// Serif and Mono, Small Fonts and MS Sans Serif to DejaVu Sans; the engine fits boxed texts with
// largtexto/alttexto, so pictures depend on those metrics.
#ifndef NUCLEO_DIAGRAMA_UDISPLAY_H
#define NUCLEO_DIAGRAMA_UDISPLAY_H

#include "see/view/canvas.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The colour of a code.
QColor CorDisplay(int cor);
// The family of a face code (1 "Arial", 2 "Times New Roman", 3 "Small Fonts").
QString FamiliaFonte(int face);
// The free family standing for a font name of the drawings and forms.
QString FamiliaEquivalente(const QString &nome);

class DISPLAYbuilder : public DISPLAY
{
public:
  // The paint box is not owned; the canvas may be none and come later (setcanvas).
  DISPLAYbuilder(QWidget *caixa, CANVAS *canvas);
  ~DISPLAYbuilder() override;

  // Sizes the image to the paint box first, then attaches as the engine's view does. Losing the
  // canvas (none given while one was attached) calls Perdido, unless the owner is swapping.
  void setcanvas(CANVAS *canvas) override;

  void limpa(int cor) override;
  int bloqueado() override { return 0; }
  void redimensiona() override;
  void mostra() override;
  void ponto(float x, float y) override;
  void linha(float x1, float y1, float x2, float y2) override;
  void retangulo(float x1, float y1, float x2, float y2) override;
  void elipse(float x1, float y1, float x2, float y2) override;
  void circulo(float x, float y, float r) override;
  void arco(float x, float y, float r, float a1, float a2) override;
  void texto(float x, float y, const char *texto) override;
  void vazio() override {}
  void padrao(int corcaneta, int corpincel) override;
  void caneta(int estilo, int modo, int largura, int cor) override;
  void pincel(int estilo, int cor) override;
  void fonte(int face, int estilo, int tamanho, int cor) override;
  float largtexto(const char *texto, int face, int estilo, int tamanho) override;
  float alttexto(const char *texto, int face, int estilo, int tamanho) override;

  // The image as last drawn (24-bit colour, white where nothing was drawn).
  const QImage &Bitmap() const { return bitmap_; }
  const QPen &Caneta() const { return pen_; }
  const QBrush &Pincel() const { return brush_; }
  const QFont &Fonte() const { return font_; }
  const QColor &CorFonte() const { return corfonte_; }
  bool Xor() const { return xor_; }

  // Called when the canvas goes away under the view (its destructor detaches every view).
  std::function<void()> Perdido;
  // Set while the owner moves the view from one canvas to another.
  bool Trocando = false;

private:
  QPainter &Pintor();
  void Termina();
  void Ajusta();
  void DefineFonte(int face, int estilo, int tamanho);
  QString Texto(const char *texto) const;

  QWidget *caixa_;
  QImage bitmap_;
  std::unique_ptr<QPainter> pintor_;
  QPen pen_;
  QBrush brush_;
  QFont font_;
  QColor corfonte_;
  bool xor_ = false;
  bool mudou_ = true; // pen, brush or font changed since the painter last took them
};

#endif
