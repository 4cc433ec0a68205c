/*
 * Keeps the cable library in one global document and adds conductors to it in memory.
 * openlibcables must succeed first: addcable looks for its group under the loaded root and returns
 * false while there is none.
 */
#include "io/ioxml/iocondt.h"
#include "io/ioxml/carregaxml.h"

#include "utils/numeric/texto.h"

#include <climits>
#include <cstring>

pugi::xml_document libcables;

int openlibcables(const char *path)
{
  if (!path)
    return -9;
  if (int cod = carregaxml(libcables, path); cod != 0)
    return cod;
  return lenumero(libcables.document_element().attribute("version").as_string("")) == 1 ? 0 : -4;
}

void closelibcables()
{
  libcables.reset();
}

bool addcable(const CABO *cabo, const char *grupo)
{
  if (!cabo)
    return false;
  pugi::xml_node g;
  for (pugi::xml_node e : libcables.document_element().children()) {
    if (e.type() != pugi::node_element)
      continue;
    if (!grupo || std::strcmp(e.attribute("id").as_string(""), grupo) == 0) {
      g = e;
      break;
    }
  }
  if (!g)
    return false;
  pugi::xml_node c = g.append_child("CBL");
  c.append_attribute("name").set_value(cabo->name.c_str());
  c.append_attribute("type").set_value(cabo->type.c_str());
  // The pointers and the names below run in parallel, so both must change together, as must the 7.
  // Written with 17 significant digits, a double reads back unchanged.
  const double CABO::*reais[] = {&CABO::r, &CABO::x, &CABO::b, &CABO::ro, &CABO::xo, &CABO::bo, &CABO::imax};
  const char *nomes[] = {"r", "x", "b", "ro", "xo", "bo", "imax"};
  for (int i = 0; i < 7; ++i)
    c.append_attribute(nomes[i]).set_value(cabo->*reais[i], 17);
  c.append_attribute("tens").set_value(cabo->tens.c_str());
  return true;
}
