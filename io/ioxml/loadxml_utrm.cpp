// Reading a remote-unit element. The channels are created in document order and bound by name
// as they are met; the unit joins its substation only once all of them are read.
//
// A link between two units is written at both ends; the first of the two elements read finds no
// partner (or no channel of that name yet) and skips it, the second makes it, so the link comes
// back exactly once whatever the order. The same holds for a link between two channels of one
// unit: the unit is not yet listed in its substation, so the names it gives for itself are
// resolved to the unit being read, and the channel named at the other end exists only when the
// second of the two children is reached.
#include "io/ioxml/loadxml_utrm.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/loadxml_data.h"
#include "see/devcpmd.h"
#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <cstring>

namespace
{

bool eh(const char *a, const char *b)
{
  return std::strcmp(a, b) == 0;
}

// A unit of the substation by name; the unit being read answers for its own name.
RTU *buscaunidade(SUBEST *s, const char *nome, SUBEST *propria, RTU *lendo)
{
  RTU *r = s ? s->buscartu(nome) : nullptr;
  if (!r && s == propria && eh(lendo->name(), nome))
    r = lendo;
  return r;
}

// The far substation of a communication link, searched from the root area; the unit's own
// substation answers for its name when the network being read is not known.
SUBEST *buscasubest(const char *nome, SUBEST *propria)
{
  SUBEST *s = seeleitura && seeleitura->area() ? seeleitura->area()->buscasubest(nome) : nullptr;
  if (!s && eh(propria->name(), nome))
    s = propria;
  return s;
}

void leentrada(pugi::xml_node inp, RTU *u, SUBEST *subest)
{
  MODEL *m = u->model();
  const char *chn = inp.attribute("chn").value();
  m->addgrpinp(chn);
  VARINP *v = m->inp(chn);
  if (!v)
    return;

  if (pugi::xml_node x = inp.child("MEDC"))
    if (MEDIDOR *med = subest->buscamedidor(x.attribute("name").value()))
      u->ligamedidor(v, med);

  if (pugi::xml_node x = inp.child("UTRM"))
    if (RTU *o = buscaunidade(subest, x.attribute("name").value(), subest, u))
      if (VAROUT *saida = o->model() ? o->model()->out(x.attribute("chn").value()) : nullptr)
        u->ligavar(v, o, saida);

  if (pugi::xml_node x = inp.child("RELE"))
    if (RELE *r = subest->buscarele(x.attribute("name").value()))
      if (VAROUT *saida = r->model() ? r->model()->out(x.attribute("stt").value()) : nullptr)
        u->ligavar(v, r, saida);

  if (pugi::xml_node comm = inp.child("COMM"))
    for (pugi::xml_node x : comm.children()) {
      if (!eh(x.name(), "SUBS"))
        continue;
      SUBEST *s = buscasubest(x.attribute("name").value(), subest);
      RTU *o = buscaunidade(s, x.attribute("utrm").value(), subest, u);
      VAROUT *saida = o && o->model() ? o->model()->out(x.attribute("chn").value()) : nullptr;
      if (saida && !o->origemporta(saida))
        u->ligartu(v, o, saida);
    }
}

void lesaida(pugi::xml_node out, RTU *u, SUBEST *subest)
{
  MODEL *m = u->model();
  const char *chn = out.attribute("chn").value();
  m->addgrpout(chn);
  VAROUT *v = m->out(chn);
  if (!v)
    return;

  for (pugi::xml_node x : out.children()) {
    if (eh(x.name(), "DEVC")) {
      if (DEVICE *d = subest->buscadevice(x.attribute("name").value()))
        u->ligaentrada(v, d, x.attribute("iblc").value());
    } else if (eh(x.name(), "UTRM")) {
      if (RTU *o = buscaunidade(subest, x.attribute("name").value(), subest, u))
        if (VARINP *entrada = o->model() ? o->model()->inp(x.attribute("chn").value()) : nullptr)
          u->ligaparm(v, o, entrada);
    }
  }

  if (pugi::xml_node comm = out.child("COMM"))
    for (pugi::xml_node x : comm.children()) {
      if (!eh(x.name(), "SUBS"))
        continue;
      SUBEST *s = buscasubest(x.attribute("name").value(), subest);
      RTU *o = buscaunidade(s, x.attribute("utrm").value(), subest, u);
      if (!o || u->origemporta(v))
        continue;
      if (VARINP *entrada = o->model() ? o->model()->inp(x.attribute("chn").value()) : nullptr)
        u->ligaporta(v, o, entrada);
    }
}

} // namespace

void readutrm(pugi::xml_node elem, SUBEST *subest)
{
  if (!subest || !eh(elem.name(), "UTRM"))
    return;
  auto *u = new RTU(elem.attribute("name").value());
  for (pugi::xml_node x : elem.children()) {
    if (eh(x.name(), "INPT"))
      leentrada(x, u, subest);
    else if (eh(x.name(), "OUTP"))
      lesaida(x, u, subest);
  }
  subest->addrtu(u);
  if (seeleitura)
    if (EMPRESA *e = seeleitura->buscaempresa(elem.attribute("empr").value()))
      e->adddevice(u);
  readdevcpict(elem, u);
  readdata(elem, u->data());
}
