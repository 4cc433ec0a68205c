// Writing a remote-unit element: one INPT per input channel with its source and the far ends of
// its communication links, one OUTP per output channel with its destinations and its sender.
// Both ends of a link between two units are written, each in its own unit's element, so that
// the reader can make the link from whichever element it reads second.
#include "io/ioxml/savexml_utrm.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/savexml_data.h"
#include "see/devcpmd.h"
#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvsee.h"
#include "utils/verifica.h"

#include <cstring>

namespace
{

bool eh(const char *a, const char *b)
{
  return a && b && std::strcmp(a, b) == 0;
}

const char *texto(const char *t)
{
  return t ? t : "";
}

const char *nomecontainer(DEVICE *d)
{
  return d->container() ? d->container()->name() : "";
}

// A far end of a communication link: a unit of any substation, or a SCADA unit.
void escreveponta(pugi::xml_node comm, DEVICE *d, const char *chn)
{
  if (eh(d->type(), "RTU")) {
    pugi::xml_node s = comm.append_child("SUBS");
    s.append_attribute("name").set_value(nomecontainer(d));
    s.append_attribute("utrm").set_value(d->name());
    s.append_attribute("chn").set_value(texto(chn));
  } else if (eh(d->type(), "SCADA")) {
    pugi::xml_node s = comm.append_child("SCADA");
    s.append_attribute("name").set_value(d->name());
    s.append_attribute("chn").set_value(texto(chn));
  }
}

void escreveentrada(pugi::xml_node elem, RTU *u, VARINP *v)
{
  pugi::xml_node inp = elem.append_child("INPT");
  inp.append_attribute("chn").set_value(v->name());
  if (DEVICE *o = u->origem(v)) {
    if (eh(o->group(), "MEDIDOR")) {
      inp.append_child("MEDC").append_attribute("name").set_value(o->name());
    } else if (eh(o->group(), "RTU")) {
      pugi::xml_node x = inp.append_child("UTRM");
      x.append_attribute("name").set_value(o->name());
      x.append_attribute("chn").set_value(v->ptrcnx->name());
    } else if (eh(o->group(), "RELE")) {
      // The relay's model variable that feeds the channel, so that it is fed again on reading.
      pugi::xml_node x = inp.append_child("RELE");
      x.append_attribute("name").set_value(o->name());
      x.append_attribute("stt").set_value(v->ptrcnx->name());
    }
  }
  int n = u->maxdestinoporta(v);
  if (n <= 0)
    return;
  pugi::xml_node comm = inp.append_child("COMM");
  for (int l = 1; l <= n; ++l)
    if (DEVICE *d = u->destinoporta(v, l))
      escreveponta(comm, d, u->nomedestino(v, l));
}

void escrevesaida(pugi::xml_node elem, RTU *u, VAROUT *o)
{
  pugi::xml_node out = elem.append_child("OUTP");
  out.append_attribute("chn").set_value(o->name());
  int n = u->maxdestino(o);
  for (int k = 1; k <= n; ++k) {
    DEVICE *d = u->destino(o, k);
    if (!d)
      continue;
    VARINP *x = o->fanout[k];
    if (!eh(d->group(), "RTU")) {
      pugi::xml_node e = out.append_child("DEVC");
      e.append_attribute("name").set_value(d->name());
      e.append_attribute("iblc").set_value(x->partof ? x->partof->name() : "");
    } else {
      pugi::xml_node e = out.append_child("UTRM");
      e.append_attribute("name").set_value(d->name());
      e.append_attribute("chn").set_value(x->name());
    }
  }
  if (DEVICE *s = u->origemporta(o))
    escreveponta(out.append_child("COMM"), s, u->nomeorigem(o));
}

} // namespace

void writeutrm(pugi::xml_node subs, RTU *rtu)
{
  VERIFICA(rtu);
  pugi::xml_node elem = subs.append_child("UTRM");
  elem.append_attribute("name").set_value(rtu->name());
  elem.append_attribute("empr").set_value(rtu->owner() ? rtu->owner()->name() : "");
  if (MODEL *m = rtu->model()) {
    for (int i = 1; i <= m->ninp(); ++i)
      escreveentrada(elem, rtu, m->inp(i));
    for (int i = 1; i <= m->nout(); ++i)
      escrevesaida(elem, rtu, m->out(i));
  }
  writedevcpict(elem, rtu);
  writedata(elem, rtu->data());
}
