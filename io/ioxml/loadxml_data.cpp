/*
 * Turns XML children into values attached to a DATA object, and ends the reading with an exception
 * when a model cannot be used. Each value is constructed on its DATA first and filled in
 * afterwards. A model has to exist and pass the representation check before its definition is
 * created, so a refused one adds nothing to the device.
 */
#include "io/ioxml/loadxml_data.h"

#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/texto.h"
#include "utils/verifica.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{

const char *texto(pugi::xml_node e, const char *nome)
{
  // A missing attribute gives an empty string, not null, so callers can hand the result straight
  // to strcmp or std::string.
  return e.attribute(nome).as_string("");
}

double real(pugi::xml_node e, const char *nome)
{
  return lereal(texto(e, nome));
}

} // namespace

[[noreturn]] void errobiblioteca(int tipo, const char *id)
{
  // The identifier comes from the file: the message grows to hold it whole.
  std::string msg;
  if (tipo == 1)
    msg = "Modelo de Funcao de Protecao inexistente na biblioteca: ";
  else if (tipo == 2)
    msg = "Modelo inexistente na biblioteca: ";
  // An unknown kind leaves the text empty, so the id is not added on its own; a null id leaves
  // just the prefix.
  if (!msg.empty() && id)
    msg += id;
  throw EXCEPTION(msg);
}

void verificarepresentacao(MODEL *m, DEVICE *dev)
{
  const int rm = m->model3ph(), rd = dev->model3ph();
  // A representation of 0 on either side is accepted, and different codes pass as long as ncomp
  // gives the same count for both.
  if (rm == 0 || rd == 0 || ncomp(rm) == ncomp(rd))
    return;
  const CONTAINER *c = dev->container();
  throw EXCEPTION(std::string("Modelo \"") + m->name() + "\" de representacao " + std::to_string(rm) +
                  " incompativel com o dispositivo \"" + (c ? std::string(c->name()) + "/" : std::string()) +
                  dev->name() + "\" de representacao " + std::to_string(rd));
}

void readmdl(pugi::xml_node elem, DEVICE *dev)
{
  VERIFICA(dev && dev->data());
  for (pugi::xml_node e : elem.children("MODEL")) {
    std::string id = texto(e, "id");
    std::string grupo = texto(e, "group");
    bool padrao = std::strcmp(texto(e, "default"), "S") == 0;
    MODELOEMPRESTADO m = emprestamodelo(e);
    if (!m)
      errobiblioteca(2, id.c_str());
    verificarepresentacao(m.get(), dev);
    // The definition is named after the model itself; the error above has to quote the file's id
    // because there is no model to ask.
    VLXML *def = new VLXML(m->name(), dev->data());
    def->setdefault(padrao ? 1 : 0);
    def->setmodel(m.get(), 0, m->name(), grupo.c_str());
  }
}

void readdata(pugi::xml_node elem, DATA *data)
{
  VERIFICA(data);
  pugi::xml_node dt = elem.child("DATA");
  for (pugi::xml_node e : dt.children()) {
    if (e.type() != pugi::node_element)
      continue;
    const char *tag = e.name();
    if (std::strcmp(tag, "INT") == 0) {
      VLINT *v = new VLINT(texto(e, "id"), data);
      v->setvalor(e.attribute("value").as_int(0));
      v->setunidade(texto(e, "unid"));
    } else if (std::strcmp(tag, "REAL") == 0) {
      VLREAL *v = new VLREAL(texto(e, "id"), data);
      v->setvalor(real(e, "value"));
      v->setunidade(texto(e, "unid"));
    } else if (std::strcmp(tag, "STR") == 0) {
      VLSTRING *v = new VLSTRING(texto(e, "id"), data);
      v->setvalor(texto(e, "value"));
    } else if (std::strcmp(tag, "DATE") == 0) {
      VLDATE *v = new VLDATE(texto(e, "id"), data);
      // The date is held as a number, so it is read like a REAL, but no unit is set.
      v->setvalor(real(e, "value"));
    }
  }
}
