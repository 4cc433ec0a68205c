// The feeder element carries the feeder's whole network: the root busbar section first, then the
// devices in list order, then the relay and meter groups. Remote units have no place in it.
#include "io/ioxml/savexml_alim.h"

#include "io/ioxml/savexml_devc.h"
#include "io/ioxml/savexml_estado.h"
#include "io/ioxml/savexml_medc.h"
#include "io/ioxml/savexml_rele.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <cstdio>
#include <string>

namespace
{

std::string real8(double v)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", 8, v);
  return buf;
}

// The frame may already have named the element: one "name" attribute either way.
void poe(pugi::xml_node e, const char *nome, const char *valor)
{
  pugi::xml_attribute a = e.attribute(nome);
  if (!a)
    a = e.append_attribute(nome);
  a.set_value(valor ? valor : "");
}

const char *simnao(bool v)
{
  return v ? "S" : "N";
}

// The variable an export meter publishes: what its input block reads.
const char *variavel(MEDIDOR *m)
{
  MODEL *mdl = m->model();
  if (!mdl)
    return "";
  if (auto *e = mdl->entradas.n() ? dynamic_cast<iMODEL *>(mdl->entradas[1]) : nullptr)
    return e->var()->name();
  return mdl->nout() >= 1 ? mdl->out(1)->name() : "";
}

} // namespace

void writealim(pugi::xml_node elem, ALIMTDR *alim)
{
  if (!alim)
    return;
  poe(elem, "name", alim->DEVICE::name());
  NO *no = alim->no();
  elem.append_attribute("no").set_value(std::to_string(no ? no->id() : 0).c_str());
  elem.append_attribute("cir").set_value(std::to_string(alim->cir()).c_str());
  elem.append_attribute("Vnom").set_value(real8(alim->vnom()).c_str());
  if (alim->model3ph() == MOD_PHASES)
    elem.append_attribute("mdl").set_value("3");
  writesttpq(elem, alim->state(), 1, 1);

  dCONTAINER *rede = alim;
  pugi::xml_node rdistr = elem.append_child("RDISTR");
  for (int i = 1; i <= rede->maxdevice(); ++i)
    writedevc(rdistr, rede->device(i));
  if (rede->maxrele() > 0) {
    pugi::xml_node prot = rdistr.append_child("PROT");
    for (int i = 1; i <= rede->maxrele(); ++i)
      writerele(prot, rede->rele(i));
  }
  if (rede->maxmedidor() > 0) {
    pugi::xml_node medc = rdistr.append_child("MEDC");
    for (int i = 1; i <= rede->maxmedidor(); ++i)
      writemedc(medc, rede->medidor(i));
  }
  if (rede->maxrtu() > 0 && notificamsg) {
    std::string msg = "UNIDADES REMOTAS DO ALIMENTADOR NAO GRAVADAS: " + std::to_string(rede->maxrtu());
    notificamsg(1, "DEVICE", static_cast<DEVICE *>(alim), msg.c_str());
  }
}

void writeexports(pugi::xml_node elem, CCO *cco)
{
  if (!cco)
    return;
  for (int i = 1; i <= cco->maxmedidor(); ++i) {
    auto *m = dynamic_cast<EXPORT *>(cco->medidor(i));
    if (!m)
      continue;
    pugi::xml_node e = elem.append_child("MEDC");
    e.append_attribute("name").set_value(m->name());
    e.append_attribute("cls").set_value(real8(m->cls()).c_str());
    e.append_attribute("invrs").set_value(simnao(m->invrs() != 0));
    e.append_attribute("regstr").set_value(simnao(m->amostras.capacidade() > 0));
    e.append_attribute("stt").set_value(variavel(m));
  }
}
