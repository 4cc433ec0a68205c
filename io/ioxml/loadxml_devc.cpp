// Device elements of a case file: the tag dispatch, the placement of each kind in its container
// and the common tail (owner company, models, attribute data, main picture).
//
// A branch builds its device, places it and only then reads what needs the device in the network
// (state, contact resistance, the tail). A device that cannot be placed (a container of the wrong
// class, a line or coupling whose references find nothing) is freed at once and its tail is not
// read: it would take no part in the network and would never be written. When placing throws (a
// taken circuit number above 1, a bus-bar id already in the substation) the device is freed too
// and the error goes on to the caller.
#include "io/ioxml/loadxml_devc.h"

#include "io/ioxml/atributos.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/loadxml_alim.h"
#include "io/ioxml/loadxml_data.h"
#include "io/ioxml/loadxml_estado.h"
#include "io/ioxml/loadxml_scada.h"
#include "see/devcmut.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "see/view/pict.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace
{

const char *texto(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).value();
}

// The writer puts integers as unsigned numbers, so a negative id comes back as a number above
// INT_MAX; reading through 64 bits and wrapping gives the same int back either way.
int inteiro(pugi::xml_node e, const char *nome)
{
  return (int)(unsigned)e.attribute(nome).as_llong(0);
}

double real(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_double(0.0);
}

int fases(pugi::xml_node e, bool allow2)
{
  return nfases(texto(e, "mdl"), allow2);
}

// Placement is decided on the container's exact class: a subclass of a substation or of a feeder
// does not count.
SUBEST *comosubest(CONTAINER *c)
{
  return c && typeid(*c) == typeid(SUBEST) ? static_cast<SUBEST *>(c) : nullptr;
}

ALIMTDR *comoalim(CONTAINER *c)
{
  return c && typeid(*c) == typeid(ALIMTDR) ? dynamic_cast<ALIMTDR *>(c) : nullptr;
}

// The root of the area tree names are looked up in: the system being read, else the top of the
// container's own chain.
AREA *raiz(CONTAINER *c)
{
  if (seeleitura)
    return seeleitura->area();
  AREA *a = nullptr;
  for (; c; c = c->parent())
    if (AREA *x = dynamic_cast<AREA *>(c))
      a = x;
  return a;
}

// Runs the placement; the device stays with the caller's pointer, and is freed with it, when
// placing refuses it or throws.
template <class T, class F> T *coloca(std::unique_ptr<T> &dev, F &&poe)
{
  if (!poe(dev.get()))
    return nullptr;
  return dev.release();
}

// The series, switch and shunt rules: a substation or a feeder places the device by its node ids.
template <class T> T *colocaregra(std::unique_ptr<T> dev, CONTAINER *cnt, pugi::xml_node e)
{
  return coloca(dev, [&](T *d) -> bool {
    if (SUBEST *s = comosubest(cnt)) {
      if constexpr (std::is_base_of_v<SERIE, T>)
        s->addserie(d, inteiro(e, "no01"), inteiro(e, "no02"));
      else if constexpr (std::is_base_of_v<LOGICO, T>)
        s->addlogico(d, inteiro(e, "no01"), inteiro(e, "no02"));
      else
        s->addshunt(d, inteiro(e, "no"));
      return true;
    }
    if (ALIMTDR *a = comoalim(cnt)) {
      if constexpr (std::is_base_of_v<SERIE, T>)
        a->addserie(d, inteiro(e, "no01"), inteiro(e, "no02"));
      else if constexpr (std::is_base_of_v<LOGICO, T>)
        a->addlogico(d, inteiro(e, "no01"), inteiro(e, "no02"));
      else
        a->addshunt(d, inteiro(e, "no"));
      return true;
    }
    return false;
  });
}

// ---- Bus-bar sections and series devices ----

DEVICE *lebarmto(pugi::xml_node e, CONTAINER *cnt, const char *nome)
{
  auto b = std::make_unique<BARMTO>(inteiro(e, "id"), nome, 0.0, fases(e, true));
  b->setdscr(texto(e, "dscr"));
  b->setvnom(real(e, "Vnom"));
  BARMTO *p = coloca(b, [&](BARMTO *d) {
    if (SUBEST *s = comosubest(cnt)) {
      s->addbarmto(d);
      return true;
    }
    // A feeder keeps the bus-bar sections of its network; its head section is built with the
    // feeder, so an element for a section the feeder already has is passed over.
    if (ALIMTDR *a = comoalim(cnt)) {
      NO *no = a->grafo()->buscano(d->NO::id());
      if (no && no->typ() == 'B')
        return false;
      a->grafo()->addno(d);
      a->adddevice(d);
      a->invalidatopologia();
      return true;
    }
    return false;
  });
  if (p)
    readsttv(e, p->state());
  return p;
}

template <class T> void nominais(T *d, pugi::xml_node e, bool vnom)
{
  if (vnom)
    d->setvnom(real(e, "Vnom"));
  d->setsnom(real(e, "Snom"));
  d->setsmax(real(e, "Smax"));
}

DEVICE *lelt(pugi::xml_node e, CONTAINER *cnt, const char *nome)
{
  auto lt = std::make_unique<LT>(nome, inteiro(e, "cir"), fases(e, false));
  nominais(lt.get(), e, true);
  AREA *area = dynamic_cast<AREA *>(cnt);
  AREA *topo = raiz(cnt);
  SUBEST *s[2] = {nullptr, nullptr};
  int no[2] = {0, 0};
  const char *cnx[2] = {"CNX01", "CNX02"};
  for (int k = 0; k < 2; ++k)
    if (pugi::xml_node c = e.child(cnx[k])) {
      s[k] = buscasubestleitura(topo, texto(c, "subs"));
      no[k] = inteiro(c, "no");
    }
  LT *p = coloca(lt, [&](LT *d) { return area && area->addlt(d, s[0], no[0], s[1], no[1]); });
  if (!p)
    return nullptr;
  for (pugi::xml_node ad : e.children("ADDPICT")) {
    const char *tipo = texto(ad, "type");
    CONTAINER *alvo = nullptr;
    if (std::strcmp(tipo, "AREA") == 0)
      alvo = topo->buscaarea(texto(ad, "name"));
    else if (std::strcmp(tipo, "SUBEST") == 0)
      alvo = topo->buscasubest(texto(ad, "name"));
    if (!alvo)
      alvo = topo;
    PICT *pict = nullptr;
    if (readpict(ad.child("PICT"), &pict) && pict)
      p->addpict(pict, alvo);
  }
  return p;
}

DEVICE *leramal(pugi::xml_node e, CONTAINER *cnt, const char *nome)
{
  auto r = std::make_unique<RAMAL>(nome, inteiro(e, "cir"), fases(e, false));
  nominais(r.get(), e, true);
  RAMAL *p = colocaregra(std::move(r), cnt, e);
  if (!p)
    return nullptr;
  if (pugi::xml_node c = e.child("CONDT")) {
    CONDT *cd = p->condutor();
    cd->nome = texto(c, "name");
    cd->tipo = texto(c, "type");
    cd->secc = real(c, "secc");
    cd->r1 = real(c, "r1");
    cd->x1 = real(c, "x1");
    cd->r0 = real(c, "r0");
    cd->x0 = real(c, "x0");
    cd->imax = real(c, "imax");
    p->compr = real(c, "compr");
  }
  return p;
}

// A transformer keeps the nominal voltage it was built with: "Vnom" is not part of its element.
template <class T> DEVICE *letrafo(pugi::xml_node e, CONTAINER *cnt, const char *nome)
{
  auto t = std::make_unique<T>(nome, inteiro(e, "cir"), real(e, "at"), real(e, "bt"), fases(e, false));
  nominais(t.get(), e, false);
  return colocaregra(std::move(t), cnt, e);
}

DEVICE *ledser(pugi::xml_node e, CONTAINER *cnt, const char *nome)
{
  auto d = std::make_unique<DISP_SER>(nome, inteiro(e, "cir"), fases(e, false));
  nominais(d.get(), e, true);
  return colocaregra(std::move(d), cnt, e);
}

LT *linhamutua(pugi::xml_node e, AREA *topo)
{
  if (!e || !topo)
    return nullptr;
  AREA *a = topo->buscaareaid(inteiro(e, "area"));
  if (!a)
    a = topo;
  return a->buscaltnome(texto(e, "name"));
}

// A coupling whose other line was refused (not three-phase) is written with that end empty; it
// comes back attached to the line it had, at the same end.
DEVICE *lemutua(pugi::xml_node e, CONTAINER *cnt, const char *nome)
{
  auto m = std::make_unique<MUTUA>(nome, 1);
  m->setinvrs(simnao(texto(e, "invrs"), false) ? 1 : 0);
  AREA *topo = raiz(cnt);
  LT *l1 = linhamutua(e.child("LT01"), topo);
  LT *l2 = linhamutua(e.child("LT02"), topo);
  if (l1 == l2)
    return nullptr;
  MUTUA *p = m.get();
  try {
    if (l1)
      p->setLT01(l1);
    if (l2)
      p->setLT02(l2);
  } catch (...) {
    // Once attached the coupling belongs to its line.
    if (p->lt01() || p->lt02())
      m.release();
    throw;
  }
  if (!p->lt01() && !p->lt02())
    return nullptr;
  return m.release();
}

// ---- Shunt devices ----

struct Shunt {
  const char *tag;
  double kp, kq;
};
constexpr Shunt SHUNTS[] = {
    {"CARG", 1, 1}, {"GERD", -1, -1}, {"REAT", 0, 1}, {"CAPC", 0, -1},
    {"MOTR", 1, 1}, {"TRFG", 1, 1},   {"DSHT", 1, 1},
};

template <class T> DEVICE *leshunt(pugi::xml_node e, CONTAINER *cnt, std::unique_ptr<T> d, const Shunt &k)
{
  d->setvnom(real(e, "Vnom"));
  d->setsnom(real(e, "Snom"));
  T *p = colocaregra(std::move(d), cnt, e);
  if (p)
    readsttpq(e, p->state(), k.kp, k.kq);
  return p;
}

// ---- Switching devices ----

template <class T> DEVICE *lelogico(pugi::xml_node e, CONTAINER *cnt, const char *nome)
{
  auto d = std::make_unique<T>(nome, inteiro(e, "cir"), 1, fases(e, false));
  d->setvnom(real(e, "Vnom"));
  d->setirupt(real(e, "Irupt"));
  T *p = colocaregra(std::move(d), cnt, e);
  if (!p)
    return nullptr;
  // Only in its container can a three-phase switch carry its resistance as an internal element.
  p->setrcont(real(e, "Ron"));
  readsit(e, p->state());
  return p;
}

bool tag(pugi::xml_node e, const char *t)
{
  return std::strcmp(e.name(), t) == 0;
}

} // namespace

void readdevc(pugi::xml_node elem, CONTAINER *cnt)
{
  const char *nome = texto(elem, "name");
  int cir = inteiro(elem, "cir");
  DEVICE *dev = nullptr;
  bool lemodelos = true;
  if (tag(elem, "BARMTO"))
    dev = lebarmto(elem, cnt, nome);
  else if (tag(elem, "LT"))
    dev = lelt(elem, cnt, nome);
  else if (tag(elem, "RAML"))
    dev = leramal(elem, cnt, nome);
  else if (tag(elem, "TRAF"))
    dev = letrafo<TRANSF>(elem, cnt, nome);
  else if (tag(elem, "OLTC"))
    dev = letrafo<OLTC>(elem, cnt, nome);
  else if (tag(elem, "MUTUA"))
    dev = lemutua(elem, cnt, nome);
  else if (tag(elem, "CARG"))
    dev = leshunt(elem, cnt, std::make_unique<CARGA>(nome, cir, fases(elem, false)), SHUNTS[0]);
  else if (tag(elem, "GERD"))
    dev = leshunt(elem, cnt, std::make_unique<GERADOR>(nome, cir, fases(elem, false)), SHUNTS[1]);
  else if (tag(elem, "DISJ"))
    dev = lelogico<DISJNT>(elem, cnt, nome);
  else if (tag(elem, "REAT"))
    dev = leshunt(elem, cnt, std::make_unique<REATOR>(nome, cir, fases(elem, false)), SHUNTS[2]);
  else if (tag(elem, "CAPC"))
    dev = leshunt(elem, cnt, std::make_unique<CAPACTR>(nome, cir, fases(elem, false)), SHUNTS[3]);
  else if (tag(elem, "MOTR"))
    dev = leshunt(elem, cnt, std::make_unique<MOTOR>(nome, cir, fases(elem, false)), SHUNTS[4]);
  else if (tag(elem, "TRFG"))
    dev = leshunt(elem, cnt, std::make_unique<TRANSFgnd>(nome, cir), SHUNTS[5]);
  else if (tag(elem, "DSHT"))
    dev = leshunt(elem, cnt, std::make_unique<DISP_SHT>(nome, cir, fases(elem, false)), SHUNTS[6]);
  else if (tag(elem, "DSER"))
    dev = ledser(elem, cnt, nome);
  else if (tag(elem, "SECC"))
    dev = lelogico<SECCND>(elem, cnt, nome);
  else if (tag(elem, "FUSV"))
    dev = lelogico<FUSIVEL>(elem, cnt, nome);
  else if (tag(elem, "DLOG"))
    dev = lelogico<DISP_LOG>(elem, cnt, nome);
  else if (tag(elem, "ALIM"))
    dev = readalim(elem, cnt, nome);
  else if (tag(elem, "SCADA"))
    dev = readscada(elem, cnt, nome);
  else if (tag(elem, "CCO")) {
    dev = readcco(elem, cnt, nome);
    lemodelos = false;
  }
  if (dev)
    readdevccauda(elem, dev, lemodelos);
}

void readdevccauda(pugi::xml_node elem, DEVICE *dev, bool lemodelos)
{
  if (!dev)
    return;
  if (seeleitura)
    if (EMPRESA *e = seeleitura->buscaempresa(texto(elem, "empr")))
      e->adddevice(dev);
  if (lemodelos)
    readmdl(elem, dev);
  readdata(elem, dev->data());
  readdevcpict(elem, dev);
}
