/*
 * Keeps the ordered command list of a picture and answers for the whole picture by combining its
 * commands: box, drawing, visibility and hit test. Anchored pictures turn, scale and shift their
 * points through xabs and yabs when asked, while free pictures store drawing coordinates directly,
 * so position and movement take separate paths. Colours fall from selection to forced colour, to
 * the command's own, to the picture's, which may come from the owner's voltage. Lists count from
 * 1, and list order is drawing order.
 */
#include "see/view/pict.h"

#include "see/nvdevc.h"
#include "see/view/canvas.h"
#include "see/view/cmmd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- PICT -------------------------------------------------------------------------------------

PICT::PICT(const char *nome, int posicionamento) : nome_(nome ? nome : ""), posic_(posicionamento) {}

PICT::~PICT()
{
  // Ends because delcmmd takes the command off the list before deleting it, so the list shrinks on
  // each pass.
  while (cmmds_.n)
    delcmmd(cmmds_[1]);
  if (canvas_)
    canvas_->delpict(this);
}

// The tag is the only record of what the pointer is: cor() casts it back to DEVICE when the tag
// says "DEVICE", so the two must agree.
void *PICT::setowner(void *dono, const char *tipo)
{
  dono_ = dono;
  tipodono_ = tipo ? tipo : "";
  return dono;
}

CMMD *PICT::addcmmd(CMMD *c)
{
  if (!c)
    return c;
  const char *t = c->tipo();
  // Texts go to the end and are drawn over the shapes; the rest go to the front. Adding a line, a
  // TEXT and then a circle gives circle, line, TEXT.
  if (!std::strcmp(t, "TEXT") || !std::strcmp(t, "NAME") || !std::strcmp(t, "DISP")) {
    cmmds_.add(c);
  } else if (!std::strcmp(t, "LINE")) {
    lines_.add(static_cast<LINE *>(c));
    cmmds_.insert(1, c);
  } else if (!std::strcmp(t, "PTO")) {
    ptos_.add(static_cast<PTO *>(c));
    cmmds_.insert(1, c);
  } else {
    cmmds_.insert(1, c);
  }
  return c;
}

void PICT::delcmmd(CMMD *c)
{
  // A command that is not in this picture is left alone and not deleted.
  if (!c || !cmmds_.remove(c))
    return;
  if (!std::strcmp(c->tipo(), "LINE"))
    lines_.remove(static_cast<LINE *>(c));
  else if (!std::strcmp(c->tipo(), "PTO"))
    ptos_.remove(static_cast<PTO *>(c));
  delete c;
}

float PICT::x()
{
  if (posic_ == PICT_ANCORADA)
    return ax_;
  if (posic_ == PICT_LIVRE)
    return (xmax() + xmin()) * 0.5f;
  return 0;
}

float PICT::y()
{
  if (posic_ == PICT_ANCORADA)
    return ay_;
  if (posic_ == PICT_LIVRE)
    return (ymax() + ymin()) * 0.5f;
  return 0;
}

// For an anchored picture v is the new position, for a free one a displacement: with v = 10, an
// anchor at 50 goes to 10, a free point at 50 to 60.
float PICT::movex(float v)
{
  if (posic_ == PICT_ANCORADA)
    return ax_ = v;
  if (posic_ == PICT_LIVRE)
    for (CMMD *c : cmmds_)
      for (int i = 1, n = c->maxpto(); i <= n; ++i)
        c->x(i) += v;
  return 0;
}

float PICT::movey(float v)
{
  if (posic_ == PICT_ANCORADA)
    return ay_ = v;
  if (posic_ == PICT_LIVRE)
    for (CMMD *c : cmmds_)
      for (int i = 1, n = c->maxpto(); i <= n; ++i)
        c->y(i) += v;
  return 0;
}

void PICT::move(float x, float y)
{
  movex(x);
  movey(y);
}

float PICT::xmin()
{
  // With no commands there is no box, so the anchor stands in; x() of an empty free picture
  // therefore gives the anchor too.
  if (!cmmds_.n)
    return ax_;
  float v = cmmds_[1]->xmin();
  for (int i = 2; i <= cmmds_.n; ++i)
    v = std::min(v, cmmds_[i]->xmin());
  return v;
}

float PICT::xmax()
{
  if (!cmmds_.n)
    return ax_;
  float v = cmmds_[1]->xmax();
  for (int i = 2; i <= cmmds_.n; ++i)
    v = std::max(v, cmmds_[i]->xmax());
  return v;
}

float PICT::ymin()
{
  if (!cmmds_.n)
    return ay_;
  float v = cmmds_[1]->ymin();
  for (int i = 2; i <= cmmds_.n; ++i)
    v = std::min(v, cmmds_[i]->ymin());
  return v;
}

float PICT::ymax()
{
  if (!cmmds_.n)
    return ay_;
  float v = cmmds_[1]->ymax();
  for (int i = 2; i <= cmmds_.n; ++i)
    v = std::max(v, cmmds_[i]->ymax());
  return v;
}

void PICT::desenha(DISPLAY *view, int a)
{
  for (int i = 1; i <= cmmds_.n; ++i)
    cmmds_[i]->desenha(view, a);
}

int PICT::visivel(DISPLAY *view)
{
  // The result is the number of visible commands, not a yes or no.
  int n = 0;
  for (CMMD *c : cmmds_)
    n += c->visivel(view) == 1;
  return n;
}

int PICT::toca(float x, float y, float tol)
{
  for (CMMD *c : cmmds_)
    if (c->toca(x, y, tol) == 1)
      return 1;
  return 0;
}

int corpelatensao(double v)
{
  if (v > 800)
    return 1;
  struct Faixa {
    double kv;
    int cor;
  };
  static const Faixa faixas[] = {{750, 1}, {500, 1}, {440, 7}, {325, 7},  {230, 11}, {138, 10},
                                 {69, 4},  {44, 9},  {23, 7},  {13.8, 7}, {6.6, 7}};
  // Matches within 1 kV, exclusive: 13.2 is 0.6 from 13.8 and gives 7, while 345 matches nothing
  // and gives 0. An unknown voltage, passed as 0, ends as 7.
  for (const Faixa &f : faixas)
    if (std::fabs(v - f.kv) < 1)
      return f.cor;
  return v < 5 ? 7 : 0;
}

int PICT::cor()
{
  // Zero means unset for both colours, so setcor(0) lifts the override.
  if (corexec_)
    return corexec_;
  if (corfixa_)
    return corfixa_;
  double v = 0;
  if (dono_ && tipodono_ == "DEVICE") {
    DEVICE *d = static_cast<DEVICE *>(dono_);
    const char *g = d->group();
    if (!std::strcmp(g, "BARMTO")) {
      if (auto *b = dynamic_cast<BARMTO *>(d))
        v = b->vnom();
    } else if (!std::strcmp(g, "SHUNT")) {
      if (auto *s = dynamic_cast<SHUNT *>(d))
        v = s->vnom();
    } else if (!std::strcmp(g, "SERIE")) {
      if (auto *s = dynamic_cast<SERIE *>(d))
        v = s->vnom();
    } else if (!std::strcmp(g, "LOGICO")) {
      if (auto *s = dynamic_cast<LOGICO *>(d))
        v = s->vnom();
    }
  }
  return corpelatensao(v);
}

void PICT::setcor(int c)
{
  corexec_ = c;
  for (CMMD *k : cmmds_)
    k->corforcada = c;
}

void PICT::setsel(int flag)
{
  if (flag)
    flags_ |= 1;
  else
    flags_ &= ~1;
}

// ---- CMMD -------------------------------------------------------------------------------------

CMMD::CMMD(PICT *p, const char *nome, unsigned npts) : pict_(p), nome_(nome ? nome : ""), npts_(npts)
{
  VERIFICA(p);
  if (npts_) {
    xs_ = new float[npts_];
    ys_ = new float[npts_];
    float x0 = 0, y0 = 0;
    // The new command is not filed yet, so its points start at the centre of those already there.
    if (p->posicionamento() == PICT_LIVRE) {
      x0 = p->x();
      y0 = p->y();
    }
    std::fill(xs_, xs_ + npts_, x0);
    std::fill(ys_, ys_ + npts_, y0);
  }
}

CMMD::~CMMD()
{
  delete[] xs_;
  delete[] ys_;
}

float CMMD::rotx(float x, float y)
{
  float a = pict_->rotacaoefetiva();
  if (a == 0)
    return x;
  double r = a * 0.017453292519943295;
  return (float)(x * std::cos(r) - y * std::sin(r));
}

float CMMD::roty(float x, float y)
{
  float a = pict_->rotacaoefetiva();
  if (a == 0)
    return y;
  double r = a * 0.017453292519943295;
  return (float)(x * std::sin(r) + y * std::cos(r));
}

float CMMD::xabs(int i)
{
  switch (pict_->posicionamento()) {
  case PICT_ANCORADA:
    // Turn, then scale, then shift: point (2, 0) at 90 degrees, scale 3 and anchor (10, 20) lands
    // on (10, 26).
    return rotx(x(i), y(i)) * pict_->escala() + pict_->x();
  case PICT_LIVRE:
    return x(i);
  default:
    return 0;
  }
}

float CMMD::yabs(int i)
{
  switch (pict_->posicionamento()) {
  case PICT_ANCORADA:
    return roty(x(i), y(i)) * pict_->escala() + pict_->y();
  case PICT_LIVRE:
    return y(i);
  default:
    return 0;
  }
}

int CMMD::corcaneta()
{
  if (pict_->selecionada())
    return COR_SELECAO;
  if (corforcada)
    return corforcada;
  if (cor)
    return cor;
  return pict_->cor();
}

int CMMD::corpincel()
{
  if (pict_->selecionada())
    return COR_SELECAO;
  if (corforcada)
    return corforcada;
  if (corpreench)
    return corpreench;
  return pict_->cor();
}

void CMMD::setcaneta(DISPLAY *view)
{
  if (!view || !pict_->canvas())
    return;
  view->caneta(estilo, MODO_COPIA, espessura, corcaneta());
  view->pincel(estilopincel, corpincel());
}

int CMMD::visivel(DISPLAY *view)
{
  if (!view)
    return 0;
  // Overlap, not a corner inside: a shape larger than the window, or crossing it, is still seen
  // when zoomed in.
  return (xmin() <= view->xmax() && xmax() >= view->xmin() && ymin() <= view->ymax() &&
          ymax() >= view->ymin())
             ? 1
             : 0;
}

int CMMD::pequeno(DISPLAY *view)
{
  if (!view)
    return 1;
  // Both extents must be tiny, so a long flat shape still counts as drawable.
  return (std::abs(view->xtela(xmax()) - view->xtela(xmin())) <= 5 &&
          std::abs(view->ytela(ymax()) - view->ytela(ymin())) <= 1)
             ? 1
             : 0;
}

bool CMMD::desenhavel(DISPLAY *view)
{
  // The view test comes first; the two virtual tests let a command type set its own limits.
  return view && pict_->canvas() && visivel(view) == 1 && pequeno(view) == 0;
}
