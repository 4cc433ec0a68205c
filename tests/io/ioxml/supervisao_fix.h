// A small supervised network for the SCADA, control-centre and feeder element tests: one area with
// a substation holding a remote unit, and an operation centre, set as the network being read.
#ifndef TESTS_IO_IOXML_SUPERVISAO_FIX_H
#define TESTS_IO_IOXML_SUPERVISAO_FIX_H

#include "io/ioxml/loadxml.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace sup
{

struct Elem {
  pugi::xml_document doc;
  explicit Elem(const std::string &xml) { EXPECT_TRUE(doc.load_string(xml.c_str())) << xml; }
  pugi::xml_node e() { return doc.document_element(); }
};

inline std::string texto(pugi::xml_node e)
{
  std::ostringstream s;
  e.print(s, "", pugi::format_raw);
  return s.str();
}

// Substation "SE1" with remote unit "UT1" (input channels "a1" and "a2", output channels "c1" and
// "c2") and operation centre "COS1", inside the root area; seeleitura points at it while it lives.
struct Rede {
  SEE see{"T"};
  SUBEST *se;
  RTU *ut;
  COSEE *cos;

  Rede()
  {
    se = see.area()->addsubest(new SUBEST(1, "SE1"));
    ut = se->addrtu(new RTU("UT1"));
    for (const char *c : {"a1", "a2"})
      ut->model()->addgrpinp(c);
    for (const char *c : {"c1", "c2"})
      ut->model()->addgrpout(c);
    cos = see.area()->addcosee(new COSEE(1, "COS1"));
    seeleitura = &see;
  }
  ~Rede() { seeleitura = nullptr; }
  Rede(const Rede &) = delete;
  Rede &operator=(const Rede &) = delete;
};

// The MODEL child of a control-centre device: its "LFLOW" model has the input blocks "e1" and "e2"
// (reading variables "v1" and "v2") and the outputs "u" (from e1) and "w" (from e2).
inline const char *modelocco()
{
  return "<MODEL id='CCO#ctl' source='USERS' group='LFLOW' default='S'><OUTP id='u'/><OUTP id='w'/>"
         "<EXTR id='e1' out='v1' key='key'/><EXTR id='e2' out='v2' key='key'/>"
         "<GANH id='G' inp='v1' out='u' K='1'/><GANH id='H' inp='v2' out='w' K='2'/></MODEL>";
}

} // namespace sup

#endif
