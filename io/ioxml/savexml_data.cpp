/*
 * Turns a device's stored model definitions into MODEL elements and an attribute store into one
 * DATA element. For a definition, writemdl chooses between two sources: the model now installed in
 * the device, or the stored document, which gravadefinicao builds into a temporary model and, when
 * that yields none, copies node by node. writedata is independent of that path: it walks the
 * values once and picks the element from the value's class.
 */
#include "io/ioxml/savexml_data.h"

#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <cstring>
#include <memory>

namespace
{

constexpr int DIGITOS = 17;

// The groups whose installed model comes from their active definition.
MODEL *modelovivo(DEVICE *dev)
{
  for (const char *g : {"SHUNT", "SERIE", "LOGICO", "CCO"})
    if (std::strcmp(dev->group(), g) == 0)
      return dev->model();
  return nullptr;
}

// Writes the stored definition into elem; false when it never held a model.
bool gravadefinicao(pugi::xml_node elem, const VLXML *def)
{
  // raiz is only a handle into doc, so doc has to live until the copies below are done;
  // append_copy then gives elem nodes of its own.
  pugi::xml_document doc;
  pugi::xml_node raiz = def->elemento(doc);
  if (!raiz)
    return false;
  std::unique_ptr<MODEL> m;
  try {
    m.reset(def->model());
  } catch (const EXCEPTION &) {
    // A stored element that no longer reads (a library model since removed, say) is kept below.
  }
  if (m) {
    writemodel(elem, m.get(), 0);
    return true;
  }
  for (pugi::xml_attribute a : raiz.attributes())
    elem.append_copy(a);
  for (pugi::xml_node c : raiz.children())
    elem.append_copy(c);
  return true;
}

} // namespace

void writemdl(pugi::xml_node elem, DEVICE *dev)
{
  VERIFICA(dev && dev->data());
  DATA *data = dev->data();
  MODEL *vivo = modelovivo(dev);
  for (int i = 1; i <= data->maxxml(); ++i) {
    VLXML *def = data->xml(i);
    pugi::xml_node e = elem.append_child("MODEL");
    // vivo is null for a device of another group, and its active definition then takes the stored
    // path like an inactive one.
    if (def->ativo() && vivo) {
      writemodel(e, vivo, 0);
    } else if (!gravadefinicao(e, def)) {
      // The element was appended before it was known whether there was anything to write, so it is
      // taken out again and gets no group.
      elem.remove_child(e);
      continue;
    }
    e.append_attribute("group").set_value(def->tag());
    e.append_attribute("default").set_value(def->padrao() ? "S" : "N");
  }
}

void writedata(pugi::xml_node elem, DATA *data)
{
  VERIFICA(data);
  pugi::xml_node dt = elem.append_child("DATA");
  for (int i = 1; i <= data->maxvalor(); ++i) {
    VALUE *v = data->valor(i);
    switch (v->classe()) {
    case VALUE::INT: {
      VLINT *x = static_cast<VLINT *>(v);
      pugi::xml_node e = dt.append_child("INT");
      e.append_attribute("id").set_value(x->name());
      e.append_attribute("value").set_value(x->valor());
      e.append_attribute("unid").set_value(x->unidade());
      break;
    }
    case VALUE::REAL: {
      VLREAL *x = static_cast<VLREAL *>(v);
      pugi::xml_node e = dt.append_child("REAL");
      e.append_attribute("id").set_value(x->name());
      e.append_attribute("value").set_value(x->valor(), DIGITOS);
      e.append_attribute("unid").set_value(x->unidade());
      break;
    }
    case VALUE::STRING: {
      VLSTRING *x = static_cast<VLSTRING *>(v);
      pugi::xml_node e = dt.append_child("STR");
      e.append_attribute("id").set_value(x->name());
      e.append_attribute("value").set_value(x->valor() ? x->valor() : "");
      break;
    }
    case VALUE::DATE: {
      VLDATE *x = static_cast<VLDATE *>(v);
      pugi::xml_node e = dt.append_child("DATE");
      e.append_attribute("id").set_value(x->name());
      e.append_attribute("value").set_value(x->valor(), DIGITOS);
      break;
    }
    // A value of another class leaves no element.
    default:
      break;
    }
  }
}
