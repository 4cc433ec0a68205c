/*
 * Gives a PICT its drawable commands: geometric shapes, texts, live values and value-driven
 * selectors. Constructors register the command with the picture. Drawing turns local points into
 * world coordinates with the picture's position, scale and rotation, then calls the DISPLAY
 * primitives, while toca tests a world point against the same geometry. Names and live values
 * rebuild their text from the picture's owner at each draw, the values through avalia, and then
 * share the fitting and output of desenhatexto. Text measurements and the selector's current
 * alternative are kept from drawing, so extents and hit tests of these commands depend on an
 * earlier draw.
 */
#include "see/view/cmmd.h"

#include "see/devcpmd.h"
#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "see/view/canvas.h"
#include "utils/numeric/texto.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool igual(const char *a, const char *b)
{
  return !std::strcmp(a, b);
}

// The first operand is widened, so both differences are taken in double before hypot and only the
// result is rounded to float.
static float dist(float x1, float y1, float x2, float y2)
{
  return (float)std::hypot((double)x1 - x2, (double)y1 - y2);
}

// ---- PTO --------------------------------------------------------------------------------------

PTO::PTO(PICT *p, const char *nome) : CMMD(p, nome, 1)
{
  settipo("PTO");
  estilo = TRACO_CHEIO;
  espessura = 1;
  estilopincel = PINCEL_VAZIO;
  corpreench = 6;
  p->addcmmd(this);
}

// With a equal to 1 the command sets its own pen first; any other value leaves the pen as the
// caller set it. The other shapes follow the same convention.
void PTO::desenha(DISPLAY *view, int a)
{
  if (!desenhavel(view))
    return;
  if (a == 1)
    setcaneta(view);
  view->ponto(xabs(1), yabs(1));
}

int PTO::toca(float x, float y, float tol)
{
  return dist(x, y, xabs(1), yabs(1)) <= tol ? 1 : 0;
}

// ---- LINE -------------------------------------------------------------------------------------

LINE::LINE(PICT *p, const char *nome) : LINE(p, nome, "LINE")
{
  // The three-argument constructor does not register the command, so a derived type can delegate
  // to it and register itself once. RECTANG, CIRCLE, TXT and NAME are split in the same way.
  p->addcmmd(this);
}

LINE::LINE(PICT *p, const char *nome, const char *tipo) : CMMD(p, nome, 2)
{
  settipo(tipo);
  estilo = TRACO_CHEIO;
  espessura = 1;
  estilopincel = PINCEL_VAZIO;
}

float LINE::xmin()
{
  return std::min(xabs(1), xabs(2));
}
float LINE::xmax()
{
  return std::max(xabs(1), xabs(2));
}
float LINE::ymin()
{
  return std::min(yabs(1), yabs(2));
}
float LINE::ymax()
{
  return std::max(yabs(1), yabs(2));
}

void LINE::desenha(DISPLAY *view, int a)
{
  if (!view || !pict_->canvas())
    return;
  if (a == 1)
    setcaneta(view);
  view->linha(xabs(1), yabs(1), xabs(2), yabs(2));
}

// Two tests in sequence: the point must lie in a circle round the midpoint, of radius half the
// length plus tol, and then within tol of the infinite line. The circle is what bounds the hit at
// the ends. For a line from (0,0) to (10,0) with tol 1, the point (12,0) is 7 from the midpoint,
// over 6, and misses.
int LINE::toca(float x, float y, float tol)
{
  double x1 = xabs(1), y1 = yabs(1), x2 = xabs(2), y2 = yabs(2);
  double mx = (x1 + x2) * 0.5, my = (y1 + y2) * 0.5;
  double h = std::hypot(x1 - mx, y1 - my);
  if (std::hypot(x - mx, y - my) > h + tol)
    return 0;
  if (x1 != x2 && y1 != y2) {
    double m = (y2 - y1) / (x2 - x1);
    double c1 = y1 - m * x1;
    // Slope of the perpendicular, a quarter turn from the line's angle. The foot of the
    // perpendicular is where both lines meet: for the line from (0,0) to (2,2) and the point
    // (2,0), m is 1, t is -1 and c2 is 2, which gives the foot (1,1).
    double t = std::tan(std::atan(m) + 3.141592653589793 * 0.5);
    double c2 = y - t * x;
    double xf = (c1 - c2) / (t - m);
    double yf = t * xf + c2;
    return std::hypot(x - xf, y - yf) <= tol ? 1 : 0;
  }
  // Vertical and horizontal lines are kept apart because the slope or that of its perpendicular
  // would be infinite. The distance is then the difference of one coordinate.
  if (x1 == x2)
    return std::fabs(x - x1) <= tol ? 1 : 0;
  return std::fabs(y - y1) <= tol ? 1 : 0;
}

// ---- RECTANG ----------------------------------------------------------------------------------

RECTANG::RECTANG(PICT *p, const char *nome) : RECTANG(p, nome, "RECTANG")
{
  p->addcmmd(this);
}

RECTANG::RECTANG(PICT *p, const char *nome, const char *tipo) : CMMD(p, nome, 2)
{
  settipo(tipo);
  estilo = TRACO_CHEIO;
  espessura = 1;
  estilopincel = PINCEL_VAZIO;
  corpreench = 6;
}

float RECTANG::xmin()
{
  return std::min(xabs(1), xabs(2));
}
float RECTANG::xmax()
{
  return std::max(xabs(1), xabs(2));
}
float RECTANG::ymin()
{
  return std::min(yabs(1), yabs(2));
}
float RECTANG::ymax()
{
  return std::max(yabs(1), yabs(2));
}

void RECTANG::desenha(DISPLAY *view, int a)
{
  if (!desenhavel(view))
    return;
  if (a == 1)
    setcaneta(view);
  view->retangulo(xabs(1), yabs(1), xabs(2), yabs(2));
}

// The whole interior counts as a hit, edges included, and the tolerance is not used. The corners
// may be given in any order, since the extents sort them.
int RECTANG::toca(float x, float y, float)
{
  return (xmin() <= x && x <= xmax() && ymin() <= y && y <= ymax()) ? 1 : 0;
}

// ---- POLY -------------------------------------------------------------------------------------

POLY::POLY(PICT *p, const char *nome) : CMMD(p, nome, 0)
{
  settipo("POLY");
  estilo = TRACO_CHEIO;
  espessura = 1;
  estilopincel = PINCEL_VAZIO;
  p->addcmmd(this);
}

// Smallest and largest value of the list; both are 0 for an empty list.
static void faixa(const List<float> &l, float &lo, float &hi)
{
  lo = hi = 0;
  for (int i = 1; i <= l.n; ++i) {
    if (i == 1 || l[i] < lo)
      lo = l[i];
    if (i == 1 || l[i] > hi)
      hi = l[i];
  }
}

float POLY::xmin()
{
  float lo, hi;
  faixa(xs_, lo, hi);
  return pict_->ancorada() ? pict_->x() + pict_->escala() * lo : lo;
}
float POLY::xmax()
{
  float lo, hi;
  faixa(xs_, lo, hi);
  return pict_->ancorada() ? pict_->x() + pict_->escala() * hi : hi;
}
float POLY::ymin()
{
  float lo, hi;
  faixa(ys_, lo, hi);
  return pict_->ancorada() ? pict_->y() + pict_->escala() * lo : lo;
}
float POLY::ymax()
{
  float lo, hi;
  faixa(ys_, lo, hi);
  return pict_->ancorada() ? pict_->y() + pict_->escala() * hi : hi;
}

// World position of vertex i. An anchored picture rotates the local point, then scales it and
// finally adds the picture's position; a free one takes the coordinates as they are. Any other
// placement returns false and leaves x and y unset, so the result must be checked before they are
// read.
bool POLY::vertice(int i, float &x, float &y)
{
  float xi = xs_[i], yi = ys_[i];
  switch (pict_->posicionamento()) {
  case PICT_ANCORADA:
    x = rotx(xi, yi) * pict_->escala() + pict_->x();
    y = roty(xi, yi) * pict_->escala() + pict_->y();
    return true;
  case PICT_LIVRE:
    x = xi;
    y = yi;
    return true;
  default:
    return false;
  }
}

void POLY::desenha(DISPLAY *view, int a)
{
  if (!view || !pict_->canvas() || xs_.n < 3)
    return;
  if (a == 1)
    setcaneta(view);
  float x0, y0, xa, ya;
  if (!vertice(1, x0, y0))
    return;
  xa = x0;
  ya = y0;
  for (int i = 2; i <= xs_.n; ++i) {
    float xb, yb;
    // The result needs no check here: it depends on the picture's placement alone, and vertex 1
    // has already passed.
    vertice(i, xb, yb);
    view->linha(xa, ya, xb, yb);
    xa = xb;
    ya = yb;
  }
  view->linha(xa, ya, x0, y0);
}

// Counts the quarter turns that the outline makes round the point; the interior is hit, and the
// tolerance is not used. For the square (0,0), (2,0), (2,2), (0,2) and the point (1,1), the
// quadrants run 3, 4, 1, 2, 3 and the sum is 4, a hit. From (3,1) they run 3, 3, 2, 2, 3 and the
// sum is 0.
int POLY::toca(float x, float y, float)
{
  if (!xs_.n)
    return 0;
  auto quadrante = [x, y](float vx, float vy) {
    if (vx > x)
      return vy > y ? 1 : 4;
    return vy > y ? 2 : 3;
  };
  float px, py;
  if (!vertice(1, px, py))
    return 0;
  float x1 = px, y1 = py;
  int v = quadrante(px, py);
  int soma = 0;
  // The extra step past the last vertex returns to the first one and closes the outline.
  for (int k = 2; k <= xs_.n + 1; ++k) {
    float cx, cy;
    if (k <= xs_.n)
      vertice(k, cx, cy);
    else
      cx = x1, cy = y1;
    int w = quadrante(cx, cy);
    int d = w - v;
    // Quadrants 1 and 4 are neighbours, so a jump of 3 is a single step the other way round.
    if (d == 3)
      d = -1;
    else if (d == -3)
      d = 1;
    else if (d == 2 || d == -2) {
      // An edge between opposite quadrants may pass on either side of the point. Where it crosses
      // the point's row decides: a crossing to the right reverses the sense of the half turn. The
      // divisor is never zero, because opposite quadrants put the two ends on different sides of
      // that row.
      double xc = cx - ((double)cy - y) * ((double)px - cx) / ((double)py - cy);
      if (xc > x)
        d = -d;
    }
    soma += d;
    v = w;
    px = cx;
    py = cy;
  }
  return (soma == 4 || soma == -4) ? 1 : 0;
}

// ---- ELLIPSE ----------------------------------------------------------------------------------

ELLIPSE::ELLIPSE(PICT *p, const char *nome) : RECTANG(p, nome, "ELLIPSE")
{
  p->addcmmd(this);
}

void ELLIPSE::desenha(DISPLAY *view, int a)
{
  if (!desenhavel(view))
    return;
  if (a == 1)
    setcaneta(view);
  view->elipse(xabs(1), yabs(1), xabs(2), yabs(2));
}

// The radius in the direction of the point, from the crossings of the line through the centre and
// the point with the ellipse; a degenerate ellipse keeps only its axis.
int ELLIPSE::toca(float x, float y, float)
{
  double x1 = xabs(1), y1 = yabs(1), x2 = xabs(2), y2 = yabs(2);
  double a = (x1 - x2) * 0.5, b = (y1 - y2) * 0.5;
  double cx = (x1 + x2) * 0.5, cy = (y1 + y2) * 0.5;
  double raio;
  if (x == cx) {
    // The line through the centre is vertical and has no slope; the radius is the vertical
    // half-axis.
    raio = std::fabs(b);
  } else {
    double m = (y - cy) / (x - cx);
    double q = y - m * x;
    double A = a * a * m * m + b * b;
    double e = m * cx + q - cy;
    // Half the distance between the two crossings, times A. For corners (0,0) and (4,2) and the
    // point (3,1), m is 0, A is 1 and S is 2, so the crossings are at x 0 and 4 and the radius is
    // 2; the point, 1 from the centre, is a hit.
    double S = a * b * std::sqrt(A - e * e);
    double X1 = (b * b * cx - a * a * m * q + a * a * m * cy - S) / A;
    double X2 = (b * b * cx - a * a * m * q + a * a * m * cy + S) / A;
    raio = std::hypot(X1 - X2, m * (X1 - X2)) * 0.5;
  }
  return std::hypot(x - cx, y - cy) <= raio ? 1 : 0;
}

// ---- CIRCLE and ARC ---------------------------------------------------------------------------

CIRCLE::CIRCLE(PICT *p, const char *nome) : CIRCLE(p, nome, "CIRCLE")
{
  p->addcmmd(this);
}

CIRCLE::CIRCLE(PICT *p, const char *nome, const char *tipo) : CMMD(p, nome, 1)
{
  settipo(tipo);
  estilo = TRACO_CHEIO;
  espessura = 1;
  estilopincel = PINCEL_VAZIO;
  corpreench = 6;
}

float CIRCLE::xmin()
{
  return xabs(1) - pict_->escalaefetiva() * raio;
}
float CIRCLE::xmax()
{
  return xabs(1) + pict_->escalaefetiva() * raio;
}
float CIRCLE::ymin()
{
  return yabs(1) - pict_->escalaefetiva() * raio;
}
float CIRCLE::ymax()
{
  return yabs(1) + pict_->escalaefetiva() * raio;
}

void CIRCLE::desenha(DISPLAY *view, int a)
{
  if (!desenhavel(view))
    return;
  if (a == 1)
    setcaneta(view);
  view->circulo(xabs(1), yabs(1), pict_->escalaefetiva() * raio);
}

// The whole disc is hit, with the radius scaled as it is drawn.
int CIRCLE::toca(float x, float y, float)
{
  return dist(x, y, xabs(1), yabs(1)) <= pict_->escalaefetiva() * raio ? 1 : 0;
}

ARC::ARC(PICT *p, const char *nome) : CIRCLE(p, nome, "ARC")
{
  p->addcmmd(this);
}

void ARC::desenha(DISPLAY *view, int a)
{
  if (!desenhavel(view))
    return;
  if (a == 1)
    setcaneta(view);
  // The picture's rotation is added to both ends: an arc from 0 to 180 in a picture turned by 90
  // is drawn from 90 to 270.
  float rot = pict_->rotacaoefetiva();
  view->arco(xabs(1), yabs(1), pict_->escalaefetiva() * raio, rot + ini, rot + fim);
}

// ---- TXT --------------------------------------------------------------------------------------

// A bound on the fitted size, should a view measure every size alike.
static constexpr int TAMMAX = 1000;

TXT::TXT(PICT *p, const char *nome) : TXT(p, nome, "TEXT")
{
  p->addcmmd(this);
}

// For texts espessura is the font size, not a line width. The fitted size tamanho_ starts from it.
TXT::TXT(PICT *p, const char *nome, const char *tipo) : CMMD(p, nome, 1)
{
  settipo(tipo);
  estilo = TRACO_CHEIO;
  espessura = 8;
  cor = 1;
  estilopincel = PINCEL_VAZIO;
  tamanho_ = espessura;
}

// Measures the text and keeps the result in largmed_, which serves as the width of a text without
// a box. A size of 0 means espessura; without a view or a canvas the stored width becomes 0.
// altura does the same for the height.
float TXT::largura(int tam, DISPLAY *view)
{
  largmed_ = (view && pict_->canvas())
                 ? view->largtexto(texto_.c_str(), face, estilofonte, tam ? tam : espessura)
                 : 0;
  return largmed_;
}

float TXT::altura(int tam, DISPLAY *view)
{
  altmed_ = (view && pict_->canvas())
                ? view->alttexto(texto_.c_str(), face, estilofonte, tam ? tam : espessura)
                : 0;
  return altmed_;
}

// Adds the font to the pen and brush setup of the base class, with espessura as its size. The
// measuring calls made later in desenhatexto change that size.
void TXT::setcaneta(DISPLAY *view)
{
  if (!view || !pict_->canvas())
    return;
  CMMD::setcaneta(view);
  view->fonte(face, estilofonte, espessura, corcaneta());
}

// A box width scales with the picture; a width of 0 means no box, and the last measurement by
// largura is used instead.
float TXT::caixaW()
{
  return caixax != 0 ? caixax * pict_->escalaefetiva() : largmed_;
}

float TXT::caixaH()
{
  return caixay != 0 ? caixay * pict_->escalaefetiva() : altmed_;
}

float TXT::xmin()
{
  return xabs(1) - caixaW() * 0.5f;
}
float TXT::xmax()
{
  return xabs(1) + caixaW() * 0.5f;
}
float TXT::ymin()
{
  return yabs(1) - caixaH() * 0.5f;
}
float TXT::ymax()
{
  return yabs(1) + caixaH() * 0.5f;
}

// Non-zero when the text is not to be written. Box sizes in pixels decide: 3 by 1 draws nothing, 8
// by 2 draws a small rectangle in place of the text, 8 by 0 a line, and 11 by 2 lets the text
// through. A text lacking either box side always passes.
int TXT::pequeno(DISPLAY *view)
{
  if (!view)
    return 1;
  int dx = std::abs(view->xtela(xmax()) - view->xtela(xmin()));
  int dy = std::abs(view->ytela(ymax()) - view->ytela(ymin()));
  bool caixa = caixax != 0 && caixay != 0;
  if (dx <= 5 && dy <= 1 && caixa)
    return 1;
  if (dx > 10 || dy > 2 || !caixa)
    return 0;
  if (pict_->canvas()) {
    // Turns the pixel sizes back into world half-sizes, so the placeholder covers the same pixels.
    // Since rows grow downwards t is negative, which merely swaps the rectangle's corners.
    double o = (view->xmundo(dx) - view->xmundo(0)) * 0.5;
    double t = (view->ymundo(dy) - view->ymundo(0)) * 0.5;
    float x = xabs(1), y = yabs(1);
    view->caneta(TRACO_CHEIO, MODO_COPIA, 1, corcaneta());
    view->pincel(PINCEL_VAZIO, corpincel());
    if (t != 0)
      view->retangulo(x - o, y - t, x + o, y + t);
    else
      view->linha(x - o, y, x + o, y);
  }
  return 1;
}

void TXT::desenha(DISPLAY *view, int a)
{
  desenhatexto(view, a);
}

// Common output of plain texts, names and live values, which set their text before coming here.
// The fit starts from the size of the previous draw, so an unchanged text needs few steps.
void TXT::desenhatexto(DISPLAY *view, int a)
{
  if (!view || !pict_->canvas() || visbl != 1 || visivel(view) != 1 || pequeno(view) != 0)
    return;
  if (a == 1)
    setcaneta(view);
  int n = tamanho_;
  float W = caixax * pict_->escalaefetiva();
  float H = caixay * pict_->escalaefetiva();
  if (W != 0) {
    // Fits the width first, then the height. If a text is 6 units wide per unit of size and W is
    // 30, size 8 measures 48 and shrinks through 7 and 6 to 5.
    float l = largura(n, view);
    if (l > W) {
      while (largura(n, view) > W && n > 1)
        --n;
      // The loop measured widths only; this brings altmed_ to the new size.
      altura(n, view);
    } else if (l < W) {
      // Growth needs room on both sides. With H at 0 the height test fails at once, so a box with
      // a width only can shrink the text but not enlarge it; the height pass below mirrors this.
      while (largura(n, view) < W && altura(n, view) < H && n < TAMMAX)
        ++n;
    }
  }
  if (H != 0) {
    float h = altura(n, view);
    if (h > H) {
      while (altura(n, view) > H && n > 1)
        --n;
      largura(n, view);
    } else if (h < H) {
      while (altura(n, view) < H && largura(n, view) < W && n < TAMMAX)
        ++n;
    }
  }
  // Without a box the nominal size holds, which also drops a size fitted earlier.
  tamanho_ = (W != 0 || H != 0) ? n : espessura;
  if (tamanho_ <= 0)
    return;
  // Measuring also selects the font in the view, so these two calls must come last before the
  // output: they leave it at the final size and refresh the stored extents.
  float l = largura(tamanho_, view);
  float h = altura(tamanho_, view);
  // The command's point is the centre of the text, while the view wants the top-left corner: half
  // a width to the left and, with y growing upwards, half a height up.
  view->texto(xabs(1) - l * 0.5f, yabs(1) + h * 0.5f, texto_.c_str());
}

// A hidden text is never hit. Without a box the area is that of the last measurement.
int TXT::toca(float x, float y, float)
{
  if (visbl != 1)
    return 0;
  float px = xabs(1), py = yabs(1);
  float w = caixaW() * 0.5f, h = caixaH() * 0.5f;
  return (px - w <= x && x <= px + w && py - h <= y && y <= py + h) ? 1 : 0;
}

// ---- NAME -------------------------------------------------------------------------------------

NAME::NAME(PICT *p, const char *nome) : NAME(p, nome, "NAME")
{
  p->addcmmd(this);
}

NAME::NAME(PICT *p, const char *nome, const char *tipo) : TXT(p, nome, tipo) {}

void NAME::settexto(const char *t)
{
  std::string s = t ? t : "";
  strtrim(s, " \t\n\v\f\r");
  TXT::settexto(s.c_str());
}

// Takes the text afresh from the owner, so a renamed owner shows at the next draw. The owner is an
// untyped pointer and the casts rely on ownerkind naming its real type: the two must be set
// together. An unknown kind keeps the present text.
void NAME::desenha(DISPLAY *view, int a)
{
  if (pict_->canvas() && visbl == 1 && pict_->owner()) {
    void *dono = pict_->owner();
    const char *k = pict_->ownerkind();
    if (igual(k, "BLC")) {
      settexto(static_cast<BLC *>(dono)->name());
    } else if (igual(k, "NO")) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%u", (unsigned)static_cast<NO *>(dono)->id());
      settexto(buf);
    } else if (igual(k, "DEVICE")) {
      DEVICE *d = static_cast<DEVICE *>(dono);
      BARMTO *b = igual(d->type(), "BARMTO") ? dynamic_cast<BARMTO *>(d) : nullptr;
      settexto(b && *b->dscr() ? b->dscr() : d->name());
    } else if (igual(k, "CONTAINER")) {
      CONTAINER *c = static_cast<CONTAINER *>(dono);
      settexto(*c->dscr() ? c->dscr() : c->name());
    }
  }
  desenhatexto(view, a);
}

// ---- Live values ------------------------------------------------------------------------------

// Reading of a meter by the canvas's display mode: 1 present, 2 stored, 3 their difference.
static double leituramedidor(DEVICE *d, int modo, int unid)
{
  MEDIDOR *m = dynamic_cast<MEDIDOR *>(d);
  if (!m)
    return 0;
  switch (modo) {
  case 1:
    return m->valor(unid);
  case 2:
    return m->medida(unid);
  case 3:
    return m->valor(unid) - m->medida(unid);
  default:
    return 0;
  }
}

static double tensaono(NO *no, int unid)
{
  if (!no || !no->barra() || !no->barra()->state())
    return 0;
  return std::abs(no->barra()->state()->tensaopos(unid));
}

// The quantity q of the picture's owner. The selector reads relays' conditions where the text
// reads 0, and 0 for meters.
static double avalia(PICT *p, const std::string &q, int unid, bool seletor)
{
  // The kind tag selects the cast, as in NAME::desenha. With no owner, or a kind not handled here,
  // the value is 0.
  void *dono = p->owner();
  if (!dono)
    return 0;
  const char *k = p->ownerkind();
  if (igual(k, "BLC")) {
    // For a block the quantity is the output's number, counted from 1. Text that is not a number
    // parses as 0 and so falls outside the range.
    long i = std::strtol(q.c_str(), nullptr, 10);
    BLC *b = static_cast<BLC *>(dono);
    // An output beyond the block's reads 0.
    return (i >= 1 && i <= b->nout()) ? b->out((int)i)->val() : 0;
  }
  if (igual(k, "NO"))
    return tensaono(static_cast<NO *>(dono), unid);
  if (!igual(k, "DEVICE"))
    return 0;
  DEVICE *d = static_cast<DEVICE *>(dono);
  const char *g = d->group();
  // Stays 0 when the quantity is unknown to the group or the state is absent. Shunt, series and
  // logic devices then go on to the model lookup at the end, where an output of the same name
  // replaces this value; the other groups return before it.
  double v = 0;
  if (igual(g, "BARMTO")) {
    return tensaono(dynamic_cast<BARMTO *>(d), unid);
  } else if (igual(g, "SHUNT")) {
    SHUNT *s = dynamic_cast<SHUNT *>(d);
    if (STATEsht *st = s ? s->state() : nullptr) {
      if (q == "MVA")
        v = std::abs(st->potenciatotal(unid));
      else if (q == "MW")
        v = st->potenciatotal(unid).real();
      else if (q == "MVAR")
        v = st->potenciatotal(unid).imag();
      else if (q == "AMPR")
        v = std::abs(st->correntepos(unid));
    }
  } else if (igual(g, "SERIE")) {
    SERIE *s = dynamic_cast<SERIE *>(d);
    STATEser *st = s ? s->state() : nullptr;
    // The last character picks the terminal and the rest the quantity: "MW2" gives base "MW" at
    // terminal 2.
    if (st && q.size() >= 2 && (q.back() == '1' || q.back() == '2')) {
      int t = q.back() - '0';
      std::string base = q.substr(0, q.size() - 1);
      if (base == "MVA")
        v = std::abs(st->potenciatotal(t, unid));
      else if (base == "MW")
        v = st->potenciatotal(t, unid).real();
      else if (base == "MVAR")
        v = st->potenciatotal(t, unid).imag();
      else if (base == "AMPR")
        v = std::abs(st->correntepos(t, unid));
    }
  } else if (igual(g, "LOGICO")) {
    LOGICO *l = dynamic_cast<LOGICO *>(d);
    if (q == "STAT" && l && l->state())
      v = l->state()->fechado(0) ? 1 : 0;
  } else if (igual(g, "RELE")) {
    if (!seletor)
      return 0;
    STATErel *st = dynamic_cast<STATErel *>(d->state());
    return st ? st->condicao() : 0;
  } else if (igual(g, "MEDIDOR")) {
    if (seletor)
      return 0;
    // A picture on no canvas reads the present value, mode 1.
    CANVAS *c = p->canvas();
    return leituramedidor(d, c ? c->modomedidor() : 1, unid);
  } else {
    return 0;
  }
  // Any output of the device's model can be shown by its name.
  if (MODEL *m = d->model())
    if (m->findout(q.c_str()))
      v = m->valor(q.c_str());
  return v;
}

DISP::DISP(PICT *p, const char *nome) : NAME(p, nome, "DISP")
{
  p->addcmmd(this);
}

// Surrounding blanks must go, since avalia compares the name exactly.
void DISP::setgrandeza(const char *t)
{
  grandeza_ = t ? t : "";
  strtrim(grandeza_, " \t\n\v\f\r");
}

void DISP::setdig(unsigned n)
{
  if (n < 45)
    dig_ = n;
}

// Checked against the current width, so setdig has to be called first. With a width of 8, 7
// decimals are accepted and 8 are ignored.
void DISP::setdec(unsigned n)
{
  if (n < dig_)
    dec_ = n;
}

double DISP::valor()
{
  return avalia(pict_, grandeza_, unid_, false);
}

// printf's "%*.*f" into a text of any length.
static std::string numero(double v, int larg, int dec)
{
  // The first call only counts the characters; the second writes them, with one more place for the
  // terminator that resize then drops. 3.14159 with width 8 and 2 decimals counts 8 and uses a
  // buffer of 9. The width is a minimum, so longer numbers are not cut.
  int n = std::snprintf(nullptr, 0, "%*.*f", larg, dec, v);
  if (n <= 0)
    return "";
  std::string s((size_t)n + 1, '\0');
  std::snprintf(s.data(), s.size(), "%*.*f", larg, dec, v);
  s.resize((size_t)n);
  return s;
}

// Chooses between a number, ON or OFF, and an empty text by the owner's kind and group. Meters of
// type STAT show a state, other meters a number; relays give an empty text.
std::string DISP::formata()
{
  void *dono = pict_->owner();
  const char *k = pict_->ownerkind();
  if (!dono)
    return "";
  if (igual(k, "BLC"))
    return numero(valor(), (int)dig_, (int)dec_);
  bool numerico = igual(k, "NO");
  bool estado = false;
  if (igual(k, "DEVICE")) {
    DEVICE *d = static_cast<DEVICE *>(dono);
    const char *g = d->group();
    bool chave = igual(d->type(), "STAT");
    numerico =
        igual(g, "BARMTO") || igual(g, "SHUNT") || igual(g, "SERIE") || (igual(g, "MEDIDOR") && !chave);
    estado = igual(g, "LOGICO") || (igual(g, "MEDIDOR") && chave);
  }
  if (numerico) {
    // Zero decimals here means the default of the unit, 1 for UNID_ENG and 4 otherwise, whereas a
    // block's value above is printed with dec_ as it stands.
    int dec = dec_ > 0 ? (int)dec_ : (unid_ == UNID_ENG ? 1 : 4);
    return numero(valor(), (int)dig_, dec);
  }
  if (estado) {
    double v = valor();
    // Only exactly 1 and 0 have a word. In the canvas's difference mode a state can read -1, which
    // shows nothing.
    return v == 1 ? "ON" : v == 0 ? "OFF" : "";
  }
  return "";
}

// Calls desenhatexto directly, because NAME::desenha would replace the value with the owner's
// name.
void DISP::desenha(DISPLAY *view, int a)
{
  if (pict_->canvas() && visbl == 1)
    settexto(formata().c_str());
  desenhatexto(view, a);
}

// ---- SLCT -------------------------------------------------------------------------------------

SLCT::SLCT(PICT *p, const char *nome) : CMMD(p, nome, 0)
{
  settipo("SLCT");
  p->addcmmd(this);
}

// The selector owns its alternatives and their ranges. Both lists have the same length and share
// their index, as addsinal fills them together.
SLCT::~SLCT()
{
  for (int i = 1; i <= alts_.n; ++i) {
    delete alts_[i];
    delete sinais_[i];
  }
  alts_.clear();
  sinais_.clear();
  atual_ = nullptr;
}

void SLCT::setstt(const char *t)
{
  stt_ = t ? t : "";
  strtrim(stt_, " \t\n\v\f\r");
}

// Gives the alternative the place, rotation, colour and layer of the selector's picture. A scale
// that is not positive is not passed on, and the alternative keeps its own.
void SLCT::alinha(PICT *alt)
{
  PICT *P = pict_;
  alt->move(P->x(), P->y());
  float e = P->escalaefetiva();
  if (e > 0)
    alt->setescala(e);
  alt->setangulo(P->rotacaoefetiva());
  alt->setcorfixa(P->cor());
  alt->setlayer(P->layer());
}

// Takes ownership of alt, which must not be null. The range includes vmin and excludes vmax, so
// with ranges 0 to 1 and 1 to 2 the value 1 selects the second alone.
void SLCT::addsinal(double vmin, double vmax, PICT *alt)
{
  VERIFICA(alt);
  sinais_.add(new fxSLCT{vmin, vmax});
  alts_.add(alt);
  alinha(alt);
}

double SLCT::valor()
{
  return avalia(pict_, stt_, UNID_PU, true);
}

float SLCT::xmin()
{
  return atual_ ? atual_->xmin() : 0;
}
float SLCT::xmax()
{
  return atual_ ? atual_->xmax() : 0;
}
float SLCT::ymin()
{
  return atual_ ? atual_->ymin() : 0;
}
float SLCT::ymax()
{
  return atual_ ? atual_->ymax() : 0;
}

// Draws every alternative whose range holds the value; where ranges overlap, atual_ ends up as the
// last of them and serves the extents and the hit test.
void SLCT::desenha(DISPLAY *view, int a)
{
  CANVAS *c = pict_->canvas();
  if (!c || !view)
    return;
  double v = valor();
  for (int i = 1; i <= sinais_.n; ++i) {
    if (!(sinais_[i]->vmin <= v && v < sinais_[i]->vmax))
      continue;
    PICT *alt = alts_[i];
    atual_ = alt;
    // Its commands draw only on a canvas; it leaves again at once, so the canvas's hit test
    // reaches it only through the selector.
    c->addpict(alt);
    // Repeated at each draw, since the picture may have been moved, scaled or recoloured after
    // addsinal.
    alinha(alt);
    alt->setsel(pict_->selecionada());
    alt->desenha(view, a);
    // The alternative is the last entry of the canvas's list, so it is removed without leaving a
    // hole and the index of the canvas's drawing loop stays valid. Anything added in between would
    // break this. delpict also clears the selection flag set above.
    c->delpict(alt);
  }
}

int SLCT::toca(float x, float y, float tol)
{
  return atual_ ? atual_->toca(x, y, tol) : 0;
}
