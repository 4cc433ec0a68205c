// SCADA units and control-centre devices store their links by names. A link between two devices of
// operation centres is written at both of its ends, so whichever end is read second makes it; a
// name that finds nothing, or a side already fed, leaves that one link unmade without a message.
//
// The links go through the network's link operations:
//   point's source       remote unit input  ligagrpinp   SCADA point  ligablc   CCO output  ligasaida
//   point's destination  remote unit output ligaout      SCADA point  ligaout   CCO input   ligaimodel
#include "io/ioxml/loadxml_scada.h"

#include "io/ioxml/loadxml.h"
#include "io/ioxml/loadxml_alim.h"
#include "io/ioxml/loadxml_data.h"
#include "see/data/data.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace
{

const char *texto(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_string("");
}

bool etag(pugi::xml_node e, const char *tag)
{
  return e.type() == pugi::node_element && std::strcmp(e.name(), tag) == 0;
}

// Names resolve over the whole network being read, to the first match in the order of the area
// finders (an area's own lists, then its sub-areas depth first). Each element indexes the names on
// its first lookup, so that an element with many links walks the area tree once rather than once
// per link; nothing joins or leaves the network while one element is read, and units attached by
// earlier elements are in the index of the later ones.
class Nomes
{
public:
  SUBEST *subest(const char *nome)
  {
    if (!subs_) {
      subs_.emplace();
      if (AREA *a = raiz())
        indexasubs(a);
    }
    return busca(*subs_, nome);
  }
  RTU *rtu(pugi::xml_node e)
  {
    SUBEST *s = subest(texto(e, "name"));
    return s ? s->buscartu(texto(e, "utrm")) : nullptr;
  }
  SCADA *scada(const char *nome)
  {
    indexacentros();
    return busca(*scadas_, nome);
  }
  CCO *cco(const char *nome)
  {
    indexacentros();
    return busca(*ccos_, nome);
  }

private:
  template <class T> using Mapa = std::unordered_map<std::string_view, T *>;

  static AREA *raiz() { return seeleitura ? seeleitura->area() : nullptr; }

  template <class T> static T *busca(const Mapa<T> &m, const char *nome)
  {
    auto it = m.find(nome);
    return it == m.end() ? nullptr : it->second;
  }

  void indexasubs(AREA *a)
  {
    for (int i = 1; i <= a->maxsubest(); ++i)
      subs_->emplace(a->subest(i)->name(), a->subest(i));
    for (int i = 1; i <= a->maxarea(); ++i)
      indexasubs(a->area(i));
  }

  void indexacentros()
  {
    if (scadas_)
      return;
    scadas_.emplace();
    ccos_.emplace();
    if (AREA *a = raiz())
      indexacentros(a);
  }

  void indexacentros(AREA *a)
  {
    for (int i = 1; i <= a->maxcosee(); ++i) {
      COSEE *c = a->cosee(i);
      for (int k = 1; k <= c->maxscada(); ++k)
        scadas_->emplace(c->scada(k)->name(), c->scada(k));
      for (int k = 1; k <= c->maxcco(); ++k)
        ccos_->emplace(c->cco(k)->name(), c->cco(k));
    }
    for (int i = 1; i <= a->maxarea(); ++i)
      indexacentros(a->area(i));
  }

  std::optional<Mapa<SUBEST>> subs_;
  std::optional<Mapa<SCADA>> scadas_;
  std::optional<Mapa<CCO>> ccos_;
};

VAROUT *saida(DEVICE *d, const char *nome)
{
  MODEL *m = d ? d->model() : nullptr;
  return m ? m->out(nome) : nullptr;
}

VARINP *entrada(DEVICE *d, const char *nome)
{
  MODEL *m = d ? d->model() : nullptr;
  return m ? m->inp(nome) : nullptr;
}

// An output of d's model that nothing feeds yet.
VAROUT *saidalivre(DEVICE *d, const char *nome)
{
  VAROUT *o = saida(d, nome);
  return o && !d->origemporta(o) ? o : nullptr;
}

// The unit's point of that name, declared when first named.
VAROUT *ponto(SCADA *u, const char *nome)
{
  MODEL *m = u->model();
  VAROUT *p = m->out(nome);
  return p ? p : m->addgrpout(nome);
}

// The first source that links is the point's only one.
void leinfo(pugi::xml_node info, SCADA *u, Nomes &n)
{
  VAROUT *p = ponto(u, texto(info, "chn"));
  if (pugi::xml_node e = info.child("SUBS"))
    if (RTU *r = n.rtu(e); r && !u->origemporta(p))
      ligagrpinp(u, p, r, entrada(r, texto(e, "chn")));
  if (pugi::xml_node e = info.child("SCADA"))
    if (SCADA *o = n.scada(texto(e, "name")); o && !u->origemporta(p))
      ligablc(u, p, o, saida(o, texto(e, "chn")));
  if (pugi::xml_node e = info.child("CCO"))
    if (CCO *c = n.cco(texto(e, "name")); c && !u->origemporta(p))
      ligasaida(u, p, c, buscasaida(c, texto(e, "outp")));
}

void lectrl(pugi::xml_node ctrl, SCADA *u, Nomes &n)
{
  VAROUT *p = ponto(u, texto(ctrl, "chn"));
  for (pugi::xml_node e : ctrl.children()) {
    if (etag(e, "SUBS")) {
      RTU *r = n.rtu(e);
      if (VAROUT *o = r ? saidalivre(r, texto(e, "chn")) : nullptr)
        ligaout(u, p, r, o);
    } else if (etag(e, "SCADA")) {
      SCADA *o = n.scada(texto(e, "name"));
      if (VAROUT *v = o ? saidalivre(o, texto(e, "chn")) : nullptr)
        ligaout(u, p, o, v);
    } else if (etag(e, "CCO")) {
      if (CCO *c = n.cco(texto(e, "name")))
        ligaimodel(u, p, c, texto(e, "inpt"));
    }
  }
}

// The device an input block is bound to, not the meter at the end of the chain: a block bound to a
// SCADA point that nothing feeds yet is bound all the same.
DEVICE *ligado(BLCINP *e)
{
  auto *i = dynamic_cast<iMODEL *>(e);
  return i ? i->device() : nullptr;
}

void leinfocco(pugi::xml_node info, CCO *c, MODEL *m, Nomes &n)
{
  const char *chn = texto(info, "chn");
  BLCINP *e = buscaentrada(c, chn);
  if (!e) {
    e = new iMODEL(chn, nullptr, 0);
    m->addblc(e, 1);
  }
  pugi::xml_node s = info.child("SCADA");
  if (!s)
    return;
  SCADA *u = n.scada(texto(s, "name"));
  if (!u || ligado(e))
    return;
  if (VAROUT *p = saida(u, texto(s, "chn")))
    ligaimodel(u, p, c, e->name());
}

void lectrlcco(pugi::xml_node ctrl, CCO *c, Nomes &n)
{
  VAROUT *o = buscasaida(c, texto(ctrl, "chn"));
  if (!o)
    return;
  for (pugi::xml_node e : ctrl.children("SCADA")) {
    SCADA *u = n.scada(texto(e, "name"));
    if (VAROUT *p = u ? saidalivre(u, texto(e, "chn")) : nullptr)
      ligasaida(u, p, c, o);
  }
}

} // namespace

DEVICE *readscada(pugi::xml_node elem, CONTAINER *cnt, const char *nome)
{
  auto *cos = dynamic_cast<COSEE *>(cnt);
  if (!cos)
    return nullptr;
  // Unattached while its links are made: they mark no container until the centre takes it.
  auto u = std::make_unique<SCADA>(nome ? nome : "");
  Nomes n;
  for (pugi::xml_node e : elem.children()) {
    if (etag(e, "INFO"))
      leinfo(e, u.get(), n);
    else if (etag(e, "CTRL"))
      lectrl(e, u.get(), n);
  }
  return cos->addscada(u.release());
}

DEVICE *readcco(pugi::xml_node elem, CONTAINER *cnt, const char *nome)
{
  auto *cos = dynamic_cast<COSEE *>(cnt);
  if (!cos)
    return nullptr;
  CCO *c = cos->addcco(new CCO(nome ? nome : ""));
  const char *cnfg = texto(elem, "cnfg");
  if (std::strcmp(cnfg, "S") == 0)
    c->setmodo('S');
  else if (std::strcmp(cnfg, "N") == 0)
    c->setmodo('N');
  // The control model goes in before the children, so that they find its blocks and outputs.
  readmdl(elem, c);
  c->data()->ativa("LFLOW");
  Nomes n;
  for (pugi::xml_node e : elem.children()) {
    if (etag(e, "INFO")) {
      if (MODEL *m = c->model())
        leinfocco(e, c, m, n);
    } else if (etag(e, "CTRL")) {
      lectrlcco(e, c, n);
    } else if (etag(e, "MEDC")) {
      readexport(e, c);
    }
  }
  return c;
}
