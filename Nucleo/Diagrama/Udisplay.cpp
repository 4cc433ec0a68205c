/*
 * Turns the engine's world-coordinate primitives into QPainter calls on an off-screen QImage. The
 * setters keep pen, brush, font, text colour and XOR mode in members and raise mudou_; each
 * primitive gets its painter from Pintor, which opens it on first use and loads those members
 * while the flag is up. The painter stays open from one primitive to the next, so code that
 * replaces or shows the image calls Termina first. The text measures go the other way, from pixels
 * back to world units.
 */
#include "Nucleo/Diagrama/Udisplay.h"

#include "Nucleo/Plataforma/Codificacao.h"

#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace
{

constexpr double Rad = 0.017453292519943295;

// The sixteen named colours and the selection colour, 0x00BBGGRR.
constexpr unsigned Paleta[] = {0x000000, 0x800000, 0x000080, 0x008000, 0x008080, 0xFFFFFF,
                               0xC0C0C0, 0x808000, 0x800080, 0xFF0000, 0x0000FF, 0x00FF00,
                               0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080};
constexpr unsigned CorSelecao = 0xFF00FE;
// limpa's colour when it is given none: code 6 is Paleta[5], white.
constexpr int CorFundo = 6;

} // namespace

// The bytes are read from the low end up as red, green, blue: code 11 takes Paleta[10], 0x0000FF,
// and gives QColor(255, 0, 0). Code 0 reaches the last branch and gives black, so callers for
// which 0 means "no change" must test it first.
QColor CorDisplay(int cor)
{
  unsigned v;
  if (cor >= 1 && cor <= 16)
    v = Paleta[cor - 1];
  else if (cor == COR_SELECAO)
    v = CorSelecao;
  else
    v = static_cast<unsigned>(cor);
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QString FamiliaEquivalente(const QString &nome)
{
  if (nome == "Arial")
    return "Liberation Sans";
  if (nome == "Times New Roman")
    return "Liberation Serif";
  if (nome == "Courier New")
    return "Liberation Mono";
  if (nome == "Small Fonts" || nome == "MS Sans Serif")
    return "DejaVu Sans";
  return nome;
}

// An unknown face gives an empty text, which DefineFonte takes as "keep the current family".
QString FamiliaFonte(int face)
{
  switch (face) {
  case FONTE_ARIAL:
    return FamiliaEquivalente("Arial");
  case FONTE_TIMES:
    return FamiliaEquivalente("Times New Roman");
  case FONTE_SMALL:
    return FamiliaEquivalente("Small Fonts");
  }
  return {};
}

// The canvas is attached last, through this class's setcanvas, when the drawing state is already
// set and caixa_ can give the image its size.
DISPLAYbuilder::DISPLAYbuilder(QWidget *caixa, CANVAS *canvas) : DISPLAY(nullptr), caixa_(caixa)
{
  corfonte_ = Qt::black;
  pen_ = QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  brush_ = QBrush(Qt::black, Qt::NoBrush);
  font_.setStyleHint(QFont::Serif);
  caneta(TRACO_CHEIO, MODO_COPIA, 1, 0);
  pincel(PINCEL_VAZIO, 0);
  fonte(FONTE_TIMES, FONTE_NORMAL, 6, 0);
  setcanvas(canvas);
}

DISPLAYbuilder::~DISPLAYbuilder()
{
  Termina();
  Perdido = nullptr;
}

void DISPLAYbuilder::setcanvas(CANVAS *canvas)
{
  // Read before the base call below changes the attachment. Perdido runs at the end, after that
  // call has returned.
  const bool perdeu = canvas == nullptr && DISPLAY::canvas() != nullptr;
  redimensiona();
  DISPLAY::setcanvas(canvas);
  if (perdeu && !Trocando && Perdido)
    Perdido();
}

QPainter &DISPLAYbuilder::Pintor()
{
  if (!pintor_) {
    pintor_ = std::make_unique<QPainter>(&bitmap_);
    // A new QPainter starts with Qt's default pen, brush and font, so the members must be loaded
    // even if none of them changed.
    mudou_ = true;
  }
  Ajusta();
  return *pintor_;
}

void DISPLAYbuilder::Ajusta()
{
  if (!mudou_)
    return;
  pintor_->setPen(pen_);
  pintor_->setBrush(brush_);
  pintor_->setFont(font_);
  pintor_->setCompositionMode(xor_ ? QPainter::RasterOp_SourceXorDestination
                                   : QPainter::CompositionMode_SourceOver);
  mudou_ = false;
}

void DISPLAYbuilder::Termina()
{
  pintor_.reset();
}

void DISPLAYbuilder::redimensiona()
{
  Termina();
  // A missing or zero-sized box still gets a 1 by 1 image, because a QPainter cannot open on an
  // empty one.
  const QSize tam = caixa_ ? caixa_->size().expandedTo(QSize(1, 1)) : QSize(1, 1);
  if (bitmap_.size() != tam) {
    bitmap_ = QImage(tam, QImage::Format_RGB32);
    bitmap_.fill(Qt::white);
  }
  setpixels(0, 0, bitmap_.width(), bitmap_.height());
}

void DISPLAYbuilder::limpa(int cor)
{
  brush_.setColor(CorDisplay(cor ? cor : CorFundo));
  brush_.setStyle(Qt::SolidPattern);
  mudou_ = true;
  QPainter &p = Pintor();
  // Source mode makes the fill replace the pixels even while XOR is on. It is set directly on the
  // painter, so mudou_ goes up again to make the next primitive restore the mode.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(bitmap_.rect(), brush_);
  mudou_ = true;
}

void DISPLAYbuilder::mostra()
{
  Termina();
  if (caixa_)
    caixa_->update();
}

void DISPLAYbuilder::ponto(float x, float y)
{
  const int c = xtela(x), l = ytela(y);
  Pintor().drawEllipse(QRect(QPoint(c - 1, l - 1), QPoint(c + 1, l + 1)));
}

void DISPLAYbuilder::linha(float x1, float y1, float x2, float y2)
{
  Pintor().drawLine(xtela(x1), ytela(y1), xtela(x2), ytela(y2));
}

void DISPLAYbuilder::retangulo(float x1, float y1, float x2, float y2)
{
  Pintor().drawRect(QRect(QPoint(xtela(x1), ytela(y1)), QPoint(xtela(x2), ytela(y2))).normalized());
}

void DISPLAYbuilder::elipse(float x1, float y1, float x2, float y2)
{
  Pintor().drawEllipse(QRect(QPoint(xtela(x1), ytela(y1)), QPoint(xtela(x2), ytela(y2))).normalized());
}

void DISPLAYbuilder::circulo(float x, float y, float r)
{
  const int c = xtela(x), l = ytela(y);
  // Each axis has its own scale, and the circle becomes an ellipse where they differ: r = 10 with
  // 600 pixels over 300 units gives rx = 20.
  const int rx = static_cast<int>(r * largpx() / (xmax() - xmin()));
  const int ry = static_cast<int>(r * altpx() / (ymax() - ymin()));
  Pintor().drawEllipse(QRect(QPoint(c - rx, l - ry), QPoint(c + rx, l + ry)).normalized());
}

// The arc runs counter-clockwise on the screen from the ray through the first end point to the
// ray through the second; Qt counts the angles of an ellipse's arc along its parameter, so each
// ray's direction is converted.
void DISPLAYbuilder::arco(float x, float y, float r, float a1, float a2)
{
  const int c = xtela(x), l = ytela(y);
  const int rx = std::abs(static_cast<int>(r * largpx() / (xmax() - xmin())));
  const int ry = std::abs(static_cast<int>(r * altpx() / (ymax() - ymin())));
  // The ray goes through a whole-pixel point: c = l = 100, r = 10 and a = 30 give (108, 95), a ray
  // at about 32 degrees. If that point is the centre itself, the angle is used directly. The last
  // step gives the ellipse's parameter for the ray: with rx = 20 and ry = 10, a ray at 45 degrees
  // becomes about 63.4.
  auto direcao = [&](float a) {
    const int px = static_cast<int>(c + r * std::cos(a * Rad));
    const int py = static_cast<int>(l - r * std::sin(a * Rad));
    const double polar = (px == c && py == l) ? a * Rad : std::atan2(double(l - py), double(px - c));
    return std::atan2(rx * std::sin(polar), ry * std::cos(polar)) / Rad;
  };
  const double ini = direcao(a1);
  double vao = std::fmod(direcao(a2) - ini, 360.0);
  // Both directions lie within -180 to 180, so the difference can be negative: from 170 to -170 it
  // is -340, which becomes 20. Equal directions give a whole turn.
  if (vao <= 0)
    vao += 360.0;
  Pintor().drawArc(QRect(QPoint(c - rx, l - ry), QPoint(c + rx, l + ry)),
                   static_cast<int>(std::lround(ini * 16)), static_cast<int>(std::lround(vao * 16)));
}

QString DISPLAYbuilder::Texto(const char *texto) const
{
  return texto ? DoMotor(texto) : QString();
}

void DISPLAYbuilder::texto(float x, float y, const char *texto)
{
  QPainter &p = Pintor();
  const QFontMetricsF m(font_, &bitmap_);
  // The text colour goes to the painter alone and pen_ is put back after the text, so mudou_ can
  // stay down. The ascent is added because drawText takes the baseline, while y is the top.
  p.setPen(corfonte_);
  p.drawText(QPointF(xtela(x), ytela(y) + m.ascent()), Texto(texto));
  p.setPen(pen_);
}

void DISPLAYbuilder::padrao(int corcaneta, int corpincel)
{
  if (corcaneta) {
    pen_.setColor(CorDisplay(corcaneta));
    corfonte_ = CorDisplay(corcaneta);
  }
  if (corpincel)
    brush_.setColor(CorDisplay(corpincel));
  mudou_ = true;
}

// Each argument stands alone: colour 0, a width of 0 or less, or an unknown style or mode leaves
// that setting as it was.
void DISPLAYbuilder::caneta(int estilo, int modo, int largura, int cor)
{
  if (cor)
    pen_.setColor(CorDisplay(cor));
  if (largura > 0)
    pen_.setWidth(largura);
  switch (estilo) {
  case TRACO_CHEIO:
    pen_.setStyle(Qt::SolidLine);
    break;
  case TRACO_TRACEJADO:
    pen_.setStyle(Qt::DashLine);
    break;
  case TRACO_PONTILHADO:
    pen_.setStyle(Qt::DotLine);
    break;
  }
  if (modo == MODO_COPIA || modo == MODO_XOR)
    xor_ = modo == MODO_XOR;
  mudou_ = true;
}

void DISPLAYbuilder::pincel(int estilo, int cor)
{
  if (cor)
    brush_.setColor(CorDisplay(cor));
  switch (estilo) {
  case PINCEL_CHEIO:
    brush_.setStyle(Qt::SolidPattern);
    break;
  case PINCEL_VAZIO:
    brush_.setStyle(Qt::NoBrush);
    break;
  case PINCEL_HACHURA:
    brush_.setStyle(Qt::BDiagPattern);
    break;
  }
  mudou_ = true;
}

void DISPLAYbuilder::DefineFonte(int face, int estilo, int tamanho)
{
  if (const QString familia = FamiliaFonte(face); !familia.isEmpty())
    font_.setFamily(familia);
  switch (estilo) {
  case FONTE_NORMAL:
    font_.setBold(false);
    font_.setItalic(false);
    break;
  case FONTE_NEGRITO:
    font_.setBold(true);
    font_.setItalic(false);
    break;
  case FONTE_ITALICO:
    font_.setBold(false);
    font_.setItalic(true);
    break;
  }
  // A size from a drawing file that is not positive leaves the size as it is.
  if (tamanho > 0)
    font_.setPointSize(tamanho);
  mudou_ = true;
}

void DISPLAYbuilder::fonte(int face, int estilo, int tamanho, int cor)
{
  if (cor)
    corfonte_ = CorDisplay(cor);
  DefineFonte(face, estilo, tamanho);
}

// Measuring changes the current font, so a later texto draws with it. 50 pixels in a view 600
// pixels and 1200 units wide give 100 units; std::max avoids a division by zero.
float DISPLAYbuilder::largtexto(const char *texto, int face, int estilo, int tamanho)
{
  DefineFonte(face, estilo, tamanho);
  const double px = QFontMetricsF(font_, &bitmap_).horizontalAdvance(Texto(texto));
  return static_cast<float>(px * (xmax() - xmin()) / std::max(1, largpx()));
}

float DISPLAYbuilder::alttexto(const char *texto, int face, int estilo, int tamanho)
{
  (void)texto; // the line height: the same for every text, also an empty one
  DefineFonte(face, estilo, tamanho);
  const double px = QFontMetricsF(font_, &bitmap_).height();
  return static_cast<float>(px * (ymax() - ymin()) / std::max(1, altpx()));
}
