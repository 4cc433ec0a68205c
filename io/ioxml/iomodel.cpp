#include "io/ioxml/iomodel.h"

#include "see/models/models.h"
#include "utils/verifica.h"

#include <cstring>

MODEL *newmodel(const char *)
{
  return nullptr;
}

int isbuiltinmodel(const char *)
{
  return 0;
}

bool writemodel(pugi::xml_node elem, MODEL *m, int)
{
  VERIFICA(m);
  int origem = isbuiltinmodel(m->name());
  elem.append_attribute("id").set_value(m->name());
  elem.append_attribute("source").set_value(origem < 0 ? "BUILT" : origem > 0 ? "LIBRY" : "USERS");
  if (m->tag())
    elem.append_attribute("tag").set_value(m->tag());
  return true;
}

MODEL *readmodel(pugi::xml_node elem)
{
  if (!elem)
    return nullptr;
  const char *id = elem.attribute("id").as_string("");
  pugi::xml_attribute a = elem.attribute("source");
  const char *origem = a ? a.value() : "USERS";
  const char *lib;
  if (std::strcmp(origem, "USERS") == 0)
    lib = "USERS";
  else if (std::strcmp(origem, "BUILT") == 0)
    lib = "BUILT";
  else if (std::strcmp(origem, "LIBRY") == 0 || std::strcmp(origem, "SMODEL") == 0)
    lib = "LIBRY";
  else
    return nullptr;
  MODEL *m = new MODEL(id, nullptr);
  m->setlib(lib);
  const char *tag = elem.attribute("tag").as_string("");
  if (*tag)
    m->settag(tag);
  return m;
}
