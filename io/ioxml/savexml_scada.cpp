// A SCADA unit writes, for each of its points, the source (INFO) and the destinations (CTRL) by
// the names the reader resolves; a point with neither is not written. A control-centre device
// writes every input block and every output of its control model, linked or not.
#include "io/ioxml/savexml_scada.h"

#include "io/ioxml/savexml_alim.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvsee.h"

namespace
{

void poe(pugi::xml_node e, const char *nome, const char *valor)
{
  pugi::xml_attribute a = e.attribute(nome);
  if (!a)
    a = e.append_attribute(nome);
  a.set_value(valor ? valor : "");
}

// A remote unit is named through its substation.
void subs(pugi::xml_node pai, RTU *r, const char *chn)
{
  pugi::xml_node e = pai.append_child("SUBS");
  CONTAINER *c = r->container();
  poe(e, "name", c ? c->name() : "");
  poe(e, "utrm", r->name());
  poe(e, "chn", chn);
}

void unidade(pugi::xml_node pai, DEVICE *d, const char *atrib, const char *valor)
{
  pugi::xml_node e = pai.append_child(dynamic_cast<SCADA *>(d) ? "SCADA" : "CCO");
  poe(e, "name", d->name());
  poe(e, atrib, valor);
}

void fonte(pugi::xml_node info, SCADA *u, VAROUT *p, DEVICE *o)
{
  const char *nome = u->nomeorigem(p);
  if (dynamic_cast<SCADA *>(o))
    unidade(info, o, "chn", nome);
  else if (auto *r = dynamic_cast<RTU *>(o))
    subs(info, r, nome);
  else if (dynamic_cast<CCO *>(o))
    unidade(info, o, "outp", nome);
}

void destino(pugi::xml_node ctrl, DEVICE *d, VARINP *x)
{
  if (dynamic_cast<SCADA *>(d))
    unidade(ctrl, d, "chn", x->name());
  else if (auto *r = dynamic_cast<RTU *>(d))
    subs(ctrl, r, x->name());
  else if (dynamic_cast<CCO *>(d))
    unidade(ctrl, d, "inpt", x->partof ? x->partof->name() : "");
}

} // namespace

void writescada(pugi::xml_node elem, SCADA *scada)
{
  if (!scada)
    return;
  poe(elem, "name", scada->name());
  MODEL *m = scada->model();
  if (!m)
    return;
  for (int i = 1; i <= m->ngrpout(); ++i) {
    VAROUT *p = m->grpout(i)->fora;
    if (DEVICE *o = scada->origemporta(p)) {
      pugi::xml_node info = elem.append_child("INFO");
      poe(info, "chn", p->name());
      fonte(info, scada, p, o);
    }
  }
  for (int i = 1; i <= m->ngrpout(); ++i) {
    VAROUT *p = m->grpout(i)->fora;
    int n = scada->maxdestino(p);
    if (n == 0)
      continue;
    pugi::xml_node ctrl = elem.append_child("CTRL");
    poe(ctrl, "chn", p->name());
    // A link whose far end lies in no device's model cannot be named: it is left out.
    for (int k = 1; k <= n; ++k)
      if (DEVICE *d = scada->destino(p, k))
        destino(ctrl, d, p->fanout[k]);
  }
}

void writecco(pugi::xml_node elem, CCO *cco)
{
  if (!cco)
    return;
  poe(elem, "name", cco->name());
  poe(elem, "cnfg", cco->modo() == 'S' ? "S" : "N");
  if (MODEL *m = cco->model()) {
    for (BLCINP *e : m->entradas) {
      pugi::xml_node info = elem.append_child("INFO");
      poe(info, "chn", e->name());
      auto *im = dynamic_cast<iMODEL *>(e);
      if (DEVICE *d = im ? im->device() : nullptr) {
        pugi::xml_node s = info.append_child("SCADA");
        poe(s, "name", d->name());
        // Unconnected, the block still names the variable it is set to read.
        VARINP *v = im->var();
        poe(s, "chn", v->ptrcnx ? v->ptrcnx->name() : v->name());
      }
    }
    for (int i = 1; i <= m->nout(); ++i) {
      VAROUT *o = m->out(i);
      pugi::xml_node ctrl = elem.append_child("CTRL");
      poe(ctrl, "chn", o->name());
      for (int k = 1; k <= cco->maxdestino(o); ++k) {
        DEVICE *d = cco->destino(o, k);
        if (!d)
          continue;
        pugi::xml_node s = ctrl.append_child("SCADA");
        poe(s, "name", d->name());
        poe(s, "chn", o->fanout[k]->name());
      }
    }
  }
  writeexports(elem, cco);
}
