/*
 * Chooses the colour of an imported feeder and builds the pictures of its nodes, branches and
 * one-terminal devices at the file's coordinates. ADEPT::escolhecor leaves the colour in the
 * global corimportacao, which the drawing functions read as they draw, so it has to run before
 * them. desenhaalimentador likewise sets the offsets deslocx and deslocy that later pictures
 * subtract; anything drawn earlier lies under the former offsets. The functions for bars,
 * branches, symbols and shunts return before creating a picture when the device already has one,
 * so a repeated call changes nothing.
 */
#include "Nucleo/Import/Adept/ioadeptdesenho.h"

#include "io/ioxml/iograph.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"

#include <cmath>
#include <unordered_set>

int corimportacao = 1;

// The colour starts at 10 and is raised past each picture met in the pass (node by node: its
// bus-bar section, its branches, its one-terminal devices; each picture once) that takes it; so
// a colour met before the last raise may come out. 6 becomes 7 and past 15 wraps to 1.
void ADEPT::escolhecor(SUBEST *s)
{
  // Without a substation or its graph the colour of the previous choice stays in force.
  if (!s || !s->grafo())
    return;
  int cor = 10;
  std::unordered_set<PICT *> vistas;
  auto olha = [&](DEVICE *dev) {
    PICT *p = dev ? dev->pict() : nullptr;
    if (!p || !vistas.insert(p).second)
      return;
    // Pictures coloured 10, 12 and 11, met in that order, raise the colour to 11 and then to 12;
    // the 12 met earlier is not compared again.
    if (p->cor() == cor)
      cor = p->cor() + 1;
  };
  GRAFO *g = s->grafo();
  for (int i = 1; i <= g->maxno(); ++i) {
    NO *no = g->no(i);
    if (BARMTO *b = no->barmto())
      olha(b);
    for (int k = 1; k <= no->maxramo(); ++k)
      olha(no->ramo(k)->device());
    for (int k = 1; k <= no->maxgrnd(); ++k)
      olha(no->grnd(k)->shunt());
  }
  if (cor == 6)
    cor = 7;
  if (cor > 15)
    cor = 1;
  corimportacao = cor;
}

namespace adept
{

double angulo(double dx, double dy)
{
  // Only slanted pairs reach atan2: (3, 4) gives about 53.13 and (-3, 4) about 126.87. A
  // horizontal pair gives 0 in both directions, so swapping its nodes does not turn the symbol
  // round. Two equal points count as vertical and give -90.
  if (std::fabs(dx) > 1e-6 && std::fabs(dy) > 1e-6)
    return std::atan2(dy, dx) * 57.29577951308232;
  if (std::fabs(dx) < 1e-6)
    return dy > 1e-6 ? 90.0 : -90.0;
  return 0.0;
}

// With x = 2.5 and deslocx = 500 the result is 2000; the subtraction is done in double and only
// its result is narrowed to float.
float pontox(const ADEPT &d, const NODES *n) { return (float)(n->x * ESCALAADEPT - d.deslocx); }
float pontoy(const ADEPT &d, const NODES *n) { return (float)(n->y * ESCALAADEPT - d.deslocy); }

void pinta(PICT *p, int cor)
{
  p->setcorfixa(cor);
  p->setcor(cor);
}

PICT *simbolo(const char *id, int cor)
{
  PICT *p = newpict(id);
  if (p)
    pinta(p, cor);
  return p;
}

namespace
{

void traco(PICT *p, const char *nome, double x1, double y1, double x2, double y2)
{
  LINE *l = new LINE(p, nome);
  l->x(1) = (float)x1;
  l->y(1) = (float)y1;
  l->x(2) = (float)x2;
  l->y(2) = (float)y2;
  l->cor = corimportacao;
  l->espessura = 1;
}

void rotulo(PICT *p, const char *nome, double K)
{
  NAME *t = new NAME(p, nome);
  t->cor = corimportacao;
  t->caixax = 100.0f;
  t->caixay = 100.0f;
  t->x(1) = 0.0f;
  t->y(1) = (float)(-0.8 * K);
}

// Common frame of both drawn symbols: colour, length K, then the commands, then angle and anchor.
template <class F>
void simbolodesenhado(const ADEPT &d, PICT *p, const NODES *n1, const NODES *n2, double s, F comandos)
{
  if (!p || !n1 || !n2)
    return;
  p->setcor(corimportacao);
  const double x1 = n1->x, y1 = n1->y, x2 = n2->x, y2 = n2->y;
  // Nodes (0, 0) and (3, 4) at scale 1000 give K = 5000, an angle of about 53.13 and the anchor
  // (1500, 2000) less the offsets. The commands are laid out around zero, from -K/2 to K/2 along
  // x, so the turn and the move bring their ends onto the two nodes.
  const double K = std::sqrt((x2 - x1) * (x2 - x1) + (y1 - y2) * (y1 - y2)) * s;
  const double a = angulo(x2 - x1, y2 - y1);
  comandos(K);
  p->setangulo((float)a);
  p->movex((float)((x1 + x2) * s * 0.5 - d.deslocx));
  p->movey((float)((y1 + y2) * s * 0.5 - d.deslocy));
}

} // namespace
} // namespace adept

void ADEPT::desenhatrafo(PICT *p, const NODES *n1, const NODES *n2, double escala) const
{
  using namespace adept;
  simbolodesenhado(*this, p, n1, n2, escala, [&](double K) {
    // For K = 16, u is 1: the axis runs from -8 to 8, and the short strokes form two zigzags
    // across it, one between x = -1 and 0 reaching y = -3 and 3, the other between x = 0 and 1
    // reaching y = -2 and 2.
    const double u = K / 16.0;
    traco(p, "Line1", -K / 2, 0, K / 2, 0);
    traco(p, "Line2", 0, 0, -u, -u);
    traco(p, "Line3", 0, -2 * u, -u, -u);
    traco(p, "Line4", 0, 0, -u, u);
    traco(p, "Line5", 0, 2 * u, -u, u);
    traco(p, "Line6", u, 0, 0, -u);
    traco(p, "Line7", u, -2 * u, 0, -u);
    traco(p, "Line8", u, 0, 0, u);
    traco(p, "Line9", u, 2 * u, 0, u);
    traco(p, "Line10", -u, 3 * u, 0, 2 * u);
    traco(p, "Line11", -u, -3 * u, 0, -2 * u);
    rotulo(p, "OLTC", K);
  });
}

void ADEPT::desenhachave(PICT *p, const NODES *n1, const NODES *n2, double escala) const
{
  using namespace adept;
  simbolodesenhado(*this, p, n1, n2, escala, [&](double K) {
    // For K = 18 the leads run from -9 to -3 and from 3 to 9, the end bars stand at -3 and 3 with
    // a half height of 1.8, and the arrow head goes from (3, 0) back to (1, 2) and (1, -2).
    const double w = 0.1 * K;
    traco(p, "Line2", K / 6, 0, K / 18, K / 9);
    traco(p, "Line3", K / 6, 0, K / 18, -K / 9);
    traco(p, "Line4", -K / 2, 0, -K / 6, 0);
    traco(p, "Line5", K / 6, 0, K / 2, 0);
    traco(p, "Line6", -K / 6, -w, -K / 6, w);
    traco(p, "Line7", K / 6, -w, K / 6, w);
    traco(p, "Line1", K / 6, 0, -K / 6, 0);
    rotulo(p, "LOGIC", K);
  });
}

namespace adept
{

PICT *linha(const ADEPT &d, const char *nomepict, const char *nomelinha, const NODES *n1, const NODES *n2)
{
  PICT *p = new PICT(nomepict, PICT_LIVRE);
  pinta(p, corimportacao);
  LINE *l = new LINE(p, nomelinha);
  l->x(1) = pontox(d, n1);
  l->y(1) = pontoy(d, n1);
  l->x(2) = pontox(d, n2);
  l->y(2) = pontoy(d, n2);
  l->cor = corimportacao;
  return p;
}

PICT *ponto(const ADEPT &d, const NODES *n)
{
  PICT *p = new PICT("NO", PICT_LIVRE);
  pinta(p, corimportacao);
  PTO *t = new PTO(p, "");
  t->x(1) = pontox(d, n);
  t->y(1) = pontoy(d, n);
  t->cor = corimportacao;
  return p;
}

void desenhabarra(const ADEPT &d, DEVICE *barmto, const NODES *n)
{
  // A section that already carries the feeder symbol from desenhaalimentador keeps it.
  if (!barmto || barmto->pict())
    return;
  if (PICT *p = simbolo("BARMTO", corimportacao)) {
    p->movex(pontox(d, n));
    p->movey(pontoy(d, n));
    barmto->setpict(p);
  }
}

void desenharamal(const ADEPT &d, DEVICE *dev, const BRANCH *b)
{
  if (!dev || dev->pict() || !b->pno1 || !b->pno2)
    return;
  dev->setpict(linha(d, "RAMAL", dev->name(), b->pno1, b->pno2));
}

void desenhasimbolo(const ADEPT &d, DEVICE *dev, const char *nome, const BRANCH *b, bool trafo)
{
  if (!dev || dev->pict())
    return;
  PICT *p = new PICT(nome, PICT_ANCORADA);
  pinta(p, corimportacao);
  if (trafo)
    d.desenhatrafo(p, b->pno1, b->pno2, ESCALAADEPT);
  else
    d.desenhachave(p, b->pno1, b->pno2, ESCALAADEPT);
  dev->setpict(p);
}

void desenhashunt(const ADEPT &d, DEVICE *dev, const NODES *n, SHT tipo)
{
  if (!dev || dev->pict() || !n || n->x == 0.0 || n->y == 0.0)
    return;
  const char *id = tipo == SHT::GERADOR ? "GERADOR" : tipo == SHT::CAPACTR ? "CAPACTR" : "CARGA";
  PICT *p = simbolo(id, corimportacao);
  if (!p)
    return;
  const double X = n->x * ESCALAADEPT - d.deslocx, Y = n->y * ESCALAADEPT - d.deslocy;
  switch (tipo) {
  case SHT::CARGA3: {
    p->setangulo(-90.0f);
    const double x0 = p->x(), y0 = p->y();
    p->movex((float)(X - x0));
    p->movey((float)(Y - y0));
    break;
  }
  case SHT::CARGA1:
  case SHT::GERADOR: {
    if (tipo == SHT::CARGA1)
      p->setangulo(-90.0f);
    // Here the symbol's own position is scaled before it is subtracted, unlike for CARGA3: with X
    // = 2000 and x0 = 0.5 this moves to 1500, CARGA3 to 1999.5.
    const double x0 = p->x(), y0 = p->y();
    p->movex((float)(X - ESCALAADEPT * x0));
    p->movey((float)(Y - ESCALAADEPT * y0));
    break;
  }
  case SHT::CAPACTR:
    p->movex((float)X);
    p->movey((float)Y);
    break;
  }
  dev->setpict(p);
}

void desenhaalimentador(ADEPT &d, SUBEST *s, const NODES *fonte)
{
  if (!s || !fonte)
    return;
  BARMTO *b = s->buscabarmto(fonte->numero);
  if (!b)
    return;
  // The old picture's position must be read before setpict replaces it, and the offsets set before
  // pontox and pontoy use them. A source at (2, 3) over a picture at (500, 800) gives offsets 1500
  // and 2200, so the feeder symbol lands at (500, 800) again.
  if (PICT *velho = b->pict(); velho && d.ajustadesenho) {
    d.deslocx = fonte->x * ESCALAADEPT - velho->x();
    d.deslocy = fonte->y * ESCALAADEPT - velho->y();
  } else {
    d.deslocx = d.deslocy = 0.0;
  }
  if (PICT *p = simbolo("ALIMTD", CORALIMENTADOR)) {
    p->movex(pontox(d, fonte));
    p->movey(pontoy(d, fonte));
    b->setpict(p);
  }
}

} // namespace adept
