// A small case for the device element tests: area "A1" (id 1) and "A2" (id 2) under the root,
// substations "S1", "S2" in A1 and "S3" in A2, and company "EMP". The network is the one being
// read while the fixture lives.
#ifndef TESTS_IO_IOXML_DEVC_FIX_H
#define TESTS_IO_IOXML_DEVC_FIX_H

#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/loadxml_devc.h"
#include "io/ioxml/savexml_devc.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace fixdevc
{

struct Caso {
  SEE see{"t"};
  AREA *a1 = see.area()->addarea(new AREA(1, "A1"));
  AREA *a2 = see.area()->addarea(new AREA(2, "A2"));
  SUBEST *s1 = a1->addsubest(new SUBEST(1, "S1"));
  SUBEST *s2 = a1->addsubest(new SUBEST(2, "S2"));
  SUBEST *s3 = a2->addsubest(new SUBEST(3, "S3"));
  EMPRESA *emp = see.addempresa(new EMPRESA(1, "EMP"));
  SEE *antes = seeleitura;

  Caso() { seeleitura = &see; }
  ~Caso() { seeleitura = antes; }

  // Reads the text's root element into the container.
  void le(CONTAINER *cnt, const std::string &xml)
  {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    readdevc(doc.document_element(), cnt);
  }

  // A three-phase line between S1 and S2 with a pi model stored for the load flow.
  LT *linha(const char *nome, int model = 3, AREA *a = nullptr)
  {
    LT *l = (a ? a : a1)->addlt(new LT(nome, 0, model), s1, 1, s2, 1);
    std::unique_ptr<MODEL> m(newmodel("LT3ph#pi:seq"));
    EXPECT_NE(m, nullptr);
    if (m)
      guardamodelo(l, m.get(), "LFLOW", 1);
    return l;
  }
};

// The element text with no indentation, for comparing two documents.
inline std::string textoxml(pugi::xml_node e)
{
  std::ostringstream s;
  e.print(s, "", pugi::format_raw);
  return s.str();
}

// The devices of a container written one after the other under a root of that tag.
inline std::string grava(CONTAINER *c, pugi::xml_document &doc, const char *tag = "SUBS")
{
  pugi::xml_node r = doc.append_child(tag);
  for (int i = 1; i <= c->maxdevice(); ++i)
    writedevc(r, c->device(i));
  return textoxml(r);
}

// One device written alone.
inline pugi::xml_node grava1(DEVICE *d, pugi::xml_document &doc)
{
  pugi::xml_node r = doc.append_child("SUBS");
  writedevc(r, d);
  return r.first_child();
}

} // namespace fixdevc

#endif
