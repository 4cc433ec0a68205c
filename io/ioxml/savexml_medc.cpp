// Writing a meter element: class attributes, the measured point read back from the meter's first
// input block, telemetry, pictures and attribute data.
//
// The stored SCADA value is written as stored, whether or not the measured point is live at the
// time of saving: a save of a de-energised network must not wipe the telemetry.
#include "io/ioxml/savexml_medc.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/savexml_data.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/view/canvas.h"
#include "see/view/pict.h"
#include "utils/verifica.h"

#include <cstring>

namespace
{

const char *textocmp(int cod)
{
  static const char *const tabela[] = {"ext", "+",  "-",  "0",  "a",  "b",   "c",   "n",  "n-",
                                       "ab",  "bc", "ca", "ba", "cb", "ac", "akn", "bkn", "ckn"};
  return cod >= 0 && cod < static_cast<int>(sizeof tabela / sizeof *tabela) ? tabela[cod] : "+";
}

BLCINP *entrada(MEDIDOR *m)
{
  MODEL *md = m->model();
  return md && md->entradas.n() > 0 ? md->entradas[1] : nullptr;
}

void escreveno(pugi::xml_node cnx, MEDIDOR *m)
{
  auto *e = dynamic_cast<INPNO *>(entrada(m));
  NO *no = e ? e->no() : nullptr;
  cnx.append_attribute("no").set_value(static_cast<unsigned>(no && no->id() > 0 ? no->id() : 0));
}

// "devc", and "trm" unless the class keeps no terminal; the input block read, null when unbound.
INPDEVC *escrevedevice(pugi::xml_node cnx, MEDIDOR *m, bool comterm)
{
  auto *e = dynamic_cast<INPDEVC *>(entrada(m));
  DEVICE *d = e ? e->device() : nullptr;
  cnx.append_attribute("devc").set_value(d ? d->name() : "");
  if (comterm)
    cnx.append_attribute("trm").set_value(static_cast<unsigned>(d && e->terminal() > 0 ? e->terminal() : 0));
  return d ? e : nullptr;
}

// The container whose drawing holds the picture; null when it lies on no container's drawing.
CONTAINER *donopict(PICT *p)
{
  CANVAS *c = p ? p->canvas() : nullptr;
  if (!c || std::strcmp(c->tipo(), "CONTAINER") != 0)
    return nullptr;
  return static_cast<CONTAINER *>(c->owner());
}

} // namespace

void writemedc(pugi::xml_node parent, MEDIDOR *medidor)
{
  VERIFICA(medidor);
  const char *tag = nullptr;
  if (dynamic_cast<VOLT *>(medidor))
    tag = "VOLT";
  else if (dynamic_cast<AMPR *>(medidor))
    tag = "AMPR";
  else if (dynamic_cast<FREQ *>(medidor))
    tag = "FREQ";
  else if (dynamic_cast<MW *>(medidor))
    tag = "MW";
  else if (dynamic_cast<MVAR *>(medidor))
    tag = "MVAR";
  else if (dynamic_cast<MVA *>(medidor))
    tag = "MVA";
  else if (dynamic_cast<STAT *>(medidor))
    tag = "STAT";
  else if (dynamic_cast<EXPORT *>(medidor))
    tag = "EXPT";
  VERIFICA(tag && "a meter of none of the eight classes");

  pugi::xml_node elem = parent.append_child(tag);
  elem.append_attribute("name").set_value(medidor->name());
  pugi::xml_node cnx = elem.append_child("CNX");

  if (auto *v = dynamic_cast<VOLT *>(medidor)) {
    elem.append_attribute("cmp").set_value(textocmp(v->tipo()));
    elem.append_attribute("ang").set_value(v->angulo() ? "S" : "N");
    escreveno(cnx, medidor);
  } else if (auto *a = dynamic_cast<AMPR *>(medidor)) {
    elem.append_attribute("cmp").set_value(textocmp(a->tipo()));
    elem.append_attribute("ang").set_value(a->angulo() ? "S" : "N");
    escrevedevice(cnx, medidor, true);
  } else if (auto *f = dynamic_cast<FREQ *>(medidor)) {
    elem.append_attribute("type").set_value(f->tipo() == 'B' ? "B" : "S");
    escreveno(cnx, medidor);
  } else if (dynamic_cast<STAT *>(medidor)) {
    escrevedevice(cnx, medidor, false);
  } else if (dynamic_cast<EXPORT *>(medidor)) {
    INPDEVC *e = escrevedevice(cnx, medidor, false);
    auto *im = dynamic_cast<iMODEL *>(e);
    cnx.append_attribute("stt").set_value(im && im->var() ? im->var()->name() : "");
  } else {
    escrevedevice(cnx, medidor, true);
  }

  elem.append_attribute("cls").set_value(medidor->cls(), 8);
  elem.append_attribute("regstr").set_value(medidor->amostras.capacidade() > 0 ? "S" : "N");
  elem.append_attribute("empr").set_value(medidor->owner() ? medidor->owner()->name() : "");

  pugi::xml_node sc = elem.append_child("SCADA");
  sc.append_attribute("online").set_value(medidor->online() ? "S" : "N");
  sc.append_attribute("scada").set_value(medidor->scada(), 17);
  sc.append_attribute("unidd").set_value(medidor->unidd());
  sc.append_attribute("invrs").set_value(medidor->invrs() ? "S" : "N");

  writedevcpict(elem, medidor);
  // Each extra picture names its drawing's container by its own kind, so that reading puts it
  // back on the same drawing (an area, a substation or a feeder).
  for (int i = 1; i <= medidor->maxpictextra(); ++i) {
    PICT *p = medidor->pictextra(i);
    CONTAINER *c = donopict(p);
    pugi::xml_node add = elem.append_child("ADDPICT");
    add.append_attribute("name").set_value(c ? c->name() : "");
    add.append_attribute("type").set_value(c ? c->classe() : "AREA");
    writepict(add.append_child("PICT"), p);
  }
  writedata(elem, medidor->data());
}
