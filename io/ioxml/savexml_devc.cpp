// Device elements of a case file: the class dispatch, each kind's attributes and children, and
// the common tail. Integers go out as unsigned decimal numbers, reals with eight significant
// digits unless a kind asks for more, flags as "S"/"N".
#include "io/ioxml/savexml_devc.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/savexml_alim.h"
#include "io/ioxml/savexml_data.h"
#include "io/ioxml/savexml_estado.h"
#include "io/ioxml/savexml_scada.h"
#include "see/devcmut.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "see/servsee.h"
#include "see/view/canvas.h"
#include "see/view/pict.h"

#include <cstring>

namespace
{

// A null string becomes an empty value, so the attribute is present either way.
void texto(pugi::xml_node e, const char *nome, const char *v)
{
  e.append_attribute(nome).set_value(v ? v : "");
}

void inteiro(pugi::xml_node e, const char *nome, int v)
{
  e.append_attribute(nome).set_value((unsigned)v);
}

// Adding 0 writes a negative zero as "0".
void real(pugi::xml_node e, const char *nome, double v, int digitos = 8)
{
  e.append_attribute(nome).set_value(v + 0.0, digitos);
}

// Id 0 in the file stands for a terminal with no node.
int idno(NO *no)
{
  return no ? no->id() : 0;
}

// A busbar section is both a node and a device, hence the qualified calls: the id comes from the
// node side, the name and model from the device side. This id is the number that idno puts into
// the no, no01 and no02 attributes of the elements connected here.
void barmto(pugi::xml_node e, BARMTO *b)
{
  inteiro(e, "id", b->NO::id());
  texto(e, "name", b->DEVICE::name());
  texto(e, "dscr", b->dscr());
  inteiro(e, "mdl", b->DEVICE::model3ph());
  real(e, "Vnom", b->vnom());
  writesttv(e, b->state());
}

// With vnom false the Vnom attribute is left out: transformers have two voltages and write them as
// at and bt instead.
void nominais(pugi::xml_node e, SERIE *s, bool vnom)
{
  if (vnom)
    real(e, "Vnom", s->vnom());
  real(e, "Snom", s->snom());
  real(e, "Smax", s->smax());
}

void terminais(pugi::xml_node e, RAMO *r)
{
  inteiro(e, "no01", idno(r->no01()));
  inteiro(e, "no02", idno(r->no02()));
}

// Unlike the other branches, which give two node ids on the element itself, a line gets one CNX
// child per end, because each end also has to name its own substation.
void lt(pugi::xml_node e, LT *l)
{
  texto(e, "name", l->name());
  inteiro(e, "cir", l->cir());
  inteiro(e, "mdl", l->model3ph());
  nominais(e, l, true);
  // A terminal left unconnected is written with an empty substation, which the reader refuses.
  CONTAINER *s[2] = {l->subest01(), l->subest02()};
  NO *no[2] = {l->no01(), l->no02()};
  const char *cnx[2] = {"CNX01", "CNX02"};
  for (int k = 0; k < 2; ++k) {
    pugi::xml_node c = e.append_child(cnx[k]);
    texto(c, "subs", s[k] ? s[k]->name() : "");
    inteiro(c, "no", idno(no[k]));
  }
}

void ramal(pugi::xml_node e, RAMAL *r)
{
  texto(e, "name", r->name());
  terminais(e, r);
  inteiro(e, "cir", r->cir());
  inteiro(e, "mdl", r->model3ph());
  nominais(e, r, true);
  pugi::xml_node c = e.append_child("CONDT");
  CONDT *cd = r->condutor();
  texto(c, "name", cd->nome.c_str());
  texto(c, "type", cd->tipo.c_str());
  // The section keeps 17 digits, enough to read back the same double; the impedances beside it are
  // rounded to eight.
  real(c, "secc", cd->secc, 17);
  real(c, "r1", cd->r1);
  real(c, "x1", cd->x1);
  real(c, "r0", cd->r0);
  real(c, "x0", cd->x0);
  real(c, "imax", cd->imax);
  real(c, "compr", r->compr);
}

// The tap is written for other programs; this reader takes it from the model instead.
template <class T> void trafo(pugi::xml_node e, T *t)
{
  texto(e, "name", t->name());
  terminais(e, t);
  inteiro(e, "cir", t->cir());
  inteiro(e, "mdl", t->model3ph());
  real(e, "at", t->tensao01());
  real(e, "bt", t->tensao02());
  nominais(e, t, false);
  MODEL *m = t->model();
  // A transformer with no model installed is written with tap 1.0, so the STT child is there in
  // either case.
  real(e.append_child("STT"), "tap", m ? m->valor("tap") : 1.0);
}

// A coupled line is identified by its container's id together with its name. With no line the id
// is 0 and the name empty, and a line outside a container keeps its name with id 0.
void linhamutua(pugi::xml_node e, LT *l)
{
  inteiro(e, "area", l && l->container() ? l->container()->id() : 0);
  texto(e, "name", l ? l->name() : "");
}

void mutua(pugi::xml_node e, MUTUA *m)
{
  texto(e, "name", m->name());
  texto(e, "invrs", m->invrs() ? "S" : "N");
  linhamutua(e.append_child("LT01"), m->lt01());
  linhamutua(e.append_child("LT02"), m->lt02());
}

void dser(pugi::xml_node e, DISP_SER *d)
{
  texto(e, "name", d->name());
  terminais(e, d);
  inteiro(e, "cir", d->cir());
  inteiro(e, "mdl", d->model3ph());
  nominais(e, d, true);
}

// kp and kq are the sign factors that writesttpq applies to P and Q, and a 0 drops that attribute.
// For a generator both are -1: with MVAbase at 100, a state power of -0.5 goes out as P = 50. mdl
// is false for the one kind written without a model attribute, TRFG.
void shunt(pugi::xml_node e, SHUNT *s, double kp, double kq, bool mdl)
{
  texto(e, "name", s->name());
  inteiro(e, "no", idno(s->no()));
  inteiro(e, "cir", s->GRND::cir());
  if (mdl)
    inteiro(e, "mdl", s->model3ph());
  real(e, "Vnom", s->vnom());
  real(e, "Snom", s->snom());
  writesttpq(e, s->state(), kp, kq);
}

// Shared by the switching kinds, which differ here only in the precision of Ron: 17 digits for a
// breaker, eight for the rest. writesit adds the norm attribute to this same element before its
// STT child.
void logico(pugi::xml_node e, LOGICO *l, int digitosron)
{
  texto(e, "name", l->name());
  terminais(e, l);
  inteiro(e, "cir", l->cir());
  inteiro(e, "mdl", l->model3ph());
  real(e, "Ron", l->rcont(), digitosron);
  real(e, "Vnom", l->vnom());
  real(e, "Irupt", l->irupt());
  writesit(e, l->state());
}

// The container whose canvas holds the picture; null when it is on none.
CONTAINER *donopict(PICT *p)
{
  CANVAS *cv = servsee()->canvas(p);
  // The owner is cast without a run-time check below, so this test of the canvas type is what
  // makes the cast valid. It must stay ahead of it.
  if (!cv || std::strcmp(cv->tipo(), "CONTAINER") != 0)
    return nullptr;
  return static_cast<CONTAINER *>(servsee()->donocanvas(cv));
}

// A picture on an area is named as one, so that it returns to that area.
const char *tipopict(CONTAINER *c)
{
  // A null container fails both casts and comes out as ALIMTDR, so the caller may pass the result
  // of donopict unchecked.
  if (dynamic_cast<SUBEST *>(c))
    return "SUBEST";
  if (dynamic_cast<AREA *>(c))
    return "AREA";
  return "ALIMTDR";
}

// Null when the device is not a T. A class derived from T also matches, which is why the order of
// the tests in writedevc counts.
template <class T> T *como(DEVICE *d)
{
  return dynamic_cast<T *>(d);
}

} // namespace

// Finds the first class that fits, lets that kind fill its own element and then adds the common
// tail. Arguments are evaluated before the call, so novo appends the element only in the branch
// taken, and a device that fits no class leaves no trace in the parent.
void writedevc(pugi::xml_node elem, DEVICE *dev)
{
  if (!dev)
    return;
  // Set by novo as a side effect, so that the tail at the end goes to the same element the branch
  // filled.
  pugi::xml_node e;
  auto novo = [&](const char *tag) { return e = elem.append_child(tag); };
  // Test order matters: a feeder is a load.
  if (BARMTO *b = como<BARMTO>(dev))
    barmto(novo("BARMTO"), b);
  else if (LT *l = como<LT>(dev))
    lt(novo("LT"), l);
  else if (RAMAL *r = como<RAMAL>(dev))
    ramal(novo("RAML"), r);
  else if (TRANSF *t = como<TRANSF>(dev))
    trafo(novo("TRAF"), t);
  else if (OLTC *o = como<OLTC>(dev))
    trafo(novo("OLTC"), o);
  else if (MUTUA *m = como<MUTUA>(dev)) {
    // Leaves before novo runs: a coupling without the usuario mark gets neither an element nor a
    // tail.
    if (!m->usuario)
      return;
    mutua(novo("MUTUA"), m);
  } else if (ALIMTDR *a = como<ALIMTDR>(dev))
    writealim(novo("ALIM"), a);
  else if (CARGA *c = como<CARGA>(dev))
    shunt(novo("CARG"), c, 1, 1, true);
  else if (GERADOR *g = como<GERADOR>(dev))
    shunt(novo("GERD"), g, -1, -1, true);
  else if (DISJNT *d = como<DISJNT>(dev))
    logico(novo("DISJ"), d, 17);
  else if (REATOR *rt = como<REATOR>(dev))
    shunt(novo("REAT"), rt, 0, 1, true);
  else if (CAPACTR *cp = como<CAPACTR>(dev))
    shunt(novo("CAPC"), cp, 0, -1, true);
  else if (MOTOR *mt = como<MOTOR>(dev))
    shunt(novo("MOTR"), mt, 1, 1, true);
  else if (TRANSFgnd *tg = como<TRANSFgnd>(dev))
    shunt(novo("TRFG"), tg, 1, 1, false);
  else if (DISP_SHT *ds = como<DISP_SHT>(dev))
    shunt(novo("DSHT"), ds, 1, 1, true);
  else if (DISP_SER *dr = como<DISP_SER>(dev))
    dser(novo("DSER"), dr);
  else if (SECCND *sc = como<SECCND>(dev))
    logico(novo("SECC"), sc, 8);
  else if (FUSIVEL *fu = como<FUSIVEL>(dev))
    logico(novo("FUSV"), fu, 8);
  else if (DISP_LOG *dl = como<DISP_LOG>(dev))
    logico(novo("DLOG"), dl, 8);
  else if (SCADA *sd = como<SCADA>(dev))
    writescada(novo("SCADA"), sd);
  else if (CCO *cc = como<CCO>(dev))
    writecco(novo("CCO"), cc);
  else
    return;
  writedevccauda(e, dev);
}

// Runs after the kind's own part and adds the owner, model definitions, main picture, extra
// pictures and attribute data, in that order. A device with no owner gets an empty empr.
void writedevccauda(pugi::xml_node elem, DEVICE *dev)
{
  if (!dev)
    return;
  texto(elem, "empr", dev->owner() ? dev->owner()->name() : "");
  writemdl(elem, dev);
  writedevcpict(elem, dev);
  for (int i = 1; i <= dev->maxpictextra(); ++i) {
    PICT *p = dev->pictextra(i);
    // An extra picture that lies on no container is still written, with an empty name.
    CONTAINER *c = donopict(p);
    pugi::xml_node ad = elem.append_child("ADDPICT");
    texto(ad, "name", c ? c->name() : "");
    texto(ad, "type", tipopict(c));
    writepict(ad.append_child("PICT"), p);
  }
  writedata(elem, dev->data());
}
