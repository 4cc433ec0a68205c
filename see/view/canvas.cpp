#include "see/view/canvas.h"

#include "see/models/servmdl.h"
#include "see/view/pict.h"
#include "utils/verifica.h"

#include <algorithm>

// ---- DISPLAY ----------------------------------------------------------------------------------

DISPLAY::DISPLAY(CANVAS *canvas)
{
  // Qualified: a derived window is not built yet.
  DISPLAY::setcanvas(canvas);
}

DISPLAY::~DISPLAY()
{
  if (canvas_)
    canvas_->deldisplay(this);
}

void DISPLAY::setcanvas(CANVAS *canvas)
{
  canvas_ = canvas;
  if (canvas_)
    janelatotal();
}

int DISPLAY::fora(float x, float y)
{
  return (x < xmin_ || x > xmax_ || y < ymin_ || y > ymax_) ? 1 : 0;
}

void DISPLAY::setjanela(float x0, float x1, float y0, float y1)
{
  if (x0 < x1) {
    xmin_ = x0;
    xmax_ = x1;
  }
  if (y0 < y1) {
    ymin_ = y0;
    ymax_ = y1;
  }
}

void DISPLAY::janelatotal()
{
  if (canvas_)
    setjanela(canvas_->xmin(), canvas_->xmax(), canvas_->ymin(), canvas_->ymax());
}

void DISPLAY::centra(float x, float y)
{
  if (!canvas_)
    return;
  float a = (xmax_ - xmin_) * 0.5f;
  float b = (ymax_ - ymin_) * 0.5f;
  setjanela(x - a, x + a, y - b, y + b);
}

void DISPLAY::rolay(float dy)
{
  if (!canvas_ || dy == 0)
    return;
  float h = ymax_ - ymin_;
  if (dy > 0) {
    float t = ymax_ + dy;
    setjanela(xmin_, xmax_, t - h, t);
  } else {
    float b = ymin_ + dy;
    setjanela(xmin_, xmax_, b, b + h);
  }
}

void DISPLAY::rolax(float dx)
{
  if (!canvas_ || dx == 0)
    return;
  float w = xmax_ - xmin_;
  if (dx > 0) {
    float t = xmax_ + dx;
    setjanela(t - w, t, ymin_, ymax_);
  } else {
    float b = xmin_ + dx;
    setjanela(b, b + w, ymin_, ymax_);
  }
}

// Truncated toward zero. Far outside a deeply zoomed window a pixel would leave the range of int,
// and an empty window gives no number: both are held to values the size tests can subtract.
static int pixel(double v)
{
  if (v != v)
    return 0;
  return (int)std::clamp(v, -1e9, 1e9);
}

int DISPLAY::ytela(double y)
{
  return pixel((ymax_ - y) * altpx_ / (ymax_ - ymin_));
}

int DISPLAY::xtela(double x)
{
  return pixel((x - xmin_) * largpx_ / (xmax_ - xmin_));
}

double DISPLAY::ymundo(int lin)
{
  return ymax_ - lin * ((double)ymax_ - ymin_) / altpx_;
}

double DISPLAY::xmundo(int col)
{
  return xmin_ + col * ((double)xmax_ - xmin_) / largpx_;
}

// ---- CANVAS -----------------------------------------------------------------------------------

CANVAS::CANVAS(void *dono, const char *tipo) : dono_(dono), tipo_(tipo ? tipo : "")
{
  layers_.add(new LAYER(LAYER_SEM, "SEM LAYER"));
  if (tipo_ == "CONTAINER") {
    LAYER *med = layers_.add(new LAYER(LAYER_MEDICAO, "MEDICAO"));
    LAYER *prot = layers_.add(new LAYER(LAYER_PROTECAO, "PROTECAO"));
    med->setvisivel(0);
    prot->setvisivel(0);
  }
}

CANVAS::~CANVAS()
{
  limpaselecao();
  // The pictures stay alive with their owners; taking the first off until none is left would
  // shift the whole list each time.
  for (int i = 1; i <= picts_.n; ++i)
    if (PICT *p = picts_[i]) {
      p->canvas_ = nullptr;
      p->poscanvas_ = 0;
    }
  picts_.clear();
  buracos_ = 0;
  delete mapa_;
  mapa_ = nullptr;
  for (LAYER *l : layers_)
    delete l;
  layers_.clear();
  while (views_.n)
    deldisplay(views_[1]);
}

void *CANVAS::setowner(void *dono, const char *tipo)
{
  dono_ = dono;
  tipo_ = tipo ? tipo : "";
  return dono;
}

void CANVAS::setlimites(float x0, float x1, float y0, float y1)
{
  xmin_ = x0;
  xmax_ = x1;
  ymin_ = y0;
  ymax_ = y1;
}

DISPLAY *CANVAS::adddisplay(DISPLAY *view)
{
  if (!view)
    return view;
  // A view lives in one canvas's list at a time, once, or its destructor would leave a stale
  // entry behind.
  if (view->canvas() && view->canvas() != this)
    view->canvas()->deldisplay(view);
  view->setcanvas(this);
  if (views_.IndexOf(view) == 0)
    views_.add(view);
  return view;
}

bool CANVAS::deldisplay(DISPLAY *view)
{
  if (!view)
    return false;
  if (view->canvas() == this)
    view->setcanvas(nullptr);
  return views_.remove(view);
}

PICT *CANVAS::addpict(PICT *p)
{
  if (!p)
    return nullptr;
  // Listed at most once and on one canvas only: the picture's destructor leaves only the canvas
  // it points to.
  if (p->canvas_ == this)
    return p;
  if (p->canvas_)
    p->canvas_->delpict(p);
  p->canvas_ = this;
  picts_.add(p);
  p->poscanvas_ = picts_.n;
  return p;
}

bool CANVAS::delpict(PICT *p)
{
  deselpict(p);
  if (!p || p->canvas_ != this)
    return false;
  if (!p->poscanvas_) {
    // The map picture, going away.
    p->canvas_ = nullptr;
    if (mapa_ == p)
      mapa_ = nullptr;
    return false;
  }
  int i = p->poscanvas_;
  VERIFICA(1 <= i && i <= picts_.n && picts_[i] == p);
  p->canvas_ = nullptr;
  p->poscanvas_ = 0;
  if (i == picts_.n) {
    picts_.removepos(i);
  } else {
    picts_[i] = nullptr;
    ++buracos_;
    if (buracos_ * 2 > picts_.n)
      compacta();
  }
  return true;
}

void CANVAS::compacta() const
{
  if (!buracos_)
    return;
  int k = 0;
  for (int i = 1; i <= picts_.n; ++i)
    if (PICT *p = picts_[i]) {
      picts_[++k] = p;
      p->poscanvas_ = k;
    }
  while (picts_.n > k)
    picts_.removepos(picts_.n);
  buracos_ = 0;
}

int CANVAS::maxpict() const
{
  compacta();
  return picts_.n;
}

PICT *CANVAS::pict(int i) const
{
  compacta();
  return picts_[i];
}

int CANVAS::movepict(PICT *p, CANVAS *alvo)
{
  deselpict(p);
  if (!p || !alvo || alvo == this)
    return 0;
  delpict(p);
  alvo->addpict(p);
  return 1;
}

PICT *CANVAS::setframe(PICT *p)
{
  if (mapa_ != p)
    delete mapa_; // its destructor clears mapa_
  mapa_ = p;
  if (p) {
    // The map is drawn apart, never from the picture list.
    if (p->canvas_ && p->canvas_ != this)
      p->canvas_->delpict(p);
    else if (p->canvas_ == this && p->poscanvas_)
      delpict(p);
    p->canvas_ = this;
    p->poscanvas_ = 0;
  }
  return p;
}

LAYER *CANVAS::addlayer(LAYER *l)
{
  if (!l || l->id() == LAYER_SEM || l->id() == LAYER_MEDICAO || l->id() == LAYER_PROTECAO)
    return nullptr;
  // Before the reserved layers of meters and relays, in order of addition; after layer 0, which
  // stays first so that pictures of layer 0 keep it.
  int pos = layers_.n + 1;
  for (int i = 2; i <= layers_.n; ++i)
    if (layers_[i]->id() == LAYER_MEDICAO || layers_[i]->id() == LAYER_PROTECAO) {
      pos = i;
      break;
    }
  if (pos > layers_.n)
    layers_.add(l);
  else
    layers_.insert(pos, l);
  return l;
}

LAYER *CANVAS::layer(int id) const
{
  if (id != 0)
    for (LAYER *l : layers_)
      if (l->id() == id)
        return l;
  return layers_[1];
}

PICT *CANVAS::selpict(PICT *p)
{
  if (!p || p->canvas_ != this || p->selecionada())
    return nullptr;
  sel_.add(p);
  p->setsel(1);
  return p;
}

PICT *CANVAS::deselpict(PICT *p)
{
  if (!p || p->canvas_ != this || !p->selecionada())
    return nullptr;
  sel_.remove(p);
  p->setsel(0);
  return p;
}

void CANVAS::limpaselecao()
{
  for (PICT *p : sel_)
    p->setsel(0);
  sel_.clear();
}

PICT *CANVAS::buscapict(float x, float y, float tol) const
{
  compacta();
  for (PICT *p : picts_) {
    if (p->layer() != 0 && !layer(p->layer())->visivel())
      continue;
    if (p->toca(x, y, tol))
      return p;
  }
  return nullptr;
}

void CANVAS::desenha()
{
  compacta();
  for (int k = 1; k <= views_.n; ++k) {
    DISPLAY *v = views_[k];
    if (!v || v->bloqueado())
      continue;
    v->limpa(0);
    if (antes_)
      antes_();
    if (mapa_)
      mapa_->desenha(v, 1);
    // Layer visibility concerns the hit test only.
    // A selector adds and removes its alternative at the end of the list while it draws.
    for (int i = 1; i <= picts_.n; ++i)
      if (PICT *p = picts_[i])
        p->desenha(v, 1);
    if (depois_)
      depois_();
    v->mostra();
  }
}

// ---- What the containers and model groups ask of the drawing model ---------------------------

namespace
{
class VISTAREAL : public VISTAPICT
{
public:
  CANVAS *novocanvas(void *dono, const char *tipo) override { return new CANVAS(dono, tipo); }
  void apagacanvas(CANVAS *canvas) override { delete canvas; }
  void apagapict(PICT *pict) override { delete pict; }
  void setowner(PICT *pict, void *dono, const char *tipo) override
  {
    if (pict)
      pict->setowner(dono, tipo);
  }
  void addpict(CANVAS *canvas, PICT *pict) override
  {
    if (canvas)
      canvas->addpict(pict);
  }
};
} // namespace

void instalavistapict()
{
  // Never destroyed: containers and groups may outlive static destruction.
  static VISTAREAL *vista = new VISTAREAL;
  setvistapict(vista);
}

[[maybe_unused]] static const bool instalada = (instalavistapict(), true);
