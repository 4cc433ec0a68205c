// Fixtures of the meter, relay and remote-unit tests: a small model library with the relay models
// under the names the relay classes ask for, and small networks with live islands.
//
// The library's functions pick up ("Start") when their first input exceeds "pickup" and trip
// ("trip") when it exceeds "tripk", so a test drives a relay by its settings alone. Each family
// of measuring models tells its variants apart by the representation of its input block, and
// "Fnc#TPcb", "Fnc#TPac" are left out so that a missing model can be asked for.
#ifndef TESTS_SEE_DEVCPMD_PMD_H
#define TESTS_SEE_DEVCPMD_PMD_H

#include "io/ioxml/iomodel.h"
#include "see/comm/icomscada.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pmd
{

// A protective function reading the inputs given (the first decides), with an optional monitored
// output equal to the first input.
inline std::string funcao(const char *id, std::initializer_list<const char *> entradas,
                          const char *monit = nullptr)
{
  std::string x = std::string("<MODEL id='") + id + "'>";
  for (const char *e : entradas)
    x += std::string("<INPT id='") + e + "'/>";
  x += "<INPT id='Block'/><OUTP id='Start'/><OUTP id='trip'/>";
  if (monit)
    x += std::string("<OUTP id='") + monit + "'/>";
  x += "<PARM id='pickup' type='PARAMETER' value='1'/><PARM id='tripk' type='PARAMETER' value='2'/>"
       "<PARM id='Tr' type='PARAMETER' value='0.1'/>";
  const char *u = *entradas.begin();
  x += std::string("<GT id='c1' op1='") + u + "' op2='pickup' out='Start'/>";
  x += std::string("<GT id='c2' op1='") + u + "' op2='tripk' out='trip'/>";
  if (monit)
    x += std::string("<GANH id='m' inp='") + u + "' out='" + monit + "' K='1'/>";
  return x + "</MODEL>";
}

inline std::string biblioteca()
{
  std::string x = "<LIB version='2'>"
                  "<MODEL id='RELE#base'><OREL id='OUT'/></MODEL>"
                  "<MODEL id='RELE#GRP'><OREL id='OUT'/></MODEL>";
  x += funcao("Fnc#50", {"Imod"});
  x += funcao("Fnc#50b", {"Imod"});
  x += funcao("Fnc#51", {"Imod"});
  x += funcao("Fnc#51V", {"Imod", "Vmod"});
  x += funcao("Fnc#59", {"Vmod"});
  x += funcao("Fnc#27", {"Vmod"});
  x += funcao("Fnc#47", {"Vmod"});
  x += funcao("Fnc#46", {"Imod"});
  x += funcao("Fnc#49", {"Imod"});
  x += funcao("Fnc#81u", {"f"});
  x += funcao("Fnc#81o", {"f"});
  x += funcao("Fnc#21", {"Vmod", "Imod"}, "Z");
  x += funcao("Fnc#40", {"Vmod", "Imod"}, "Z");
  x += funcao("Fnc#78", {"Vmod", "Imod"}, "Z");
  x += funcao("Fnc#25", {"Vmod", "Vmod2", "f", "f2"}, "Dist");
  x += funcao("Fnc#24", {"Vmod", "f"}, "V/f");
  x += funcao("Fnc#32", {"P"});
  x += funcao("Fnc#87", {"Imod", "Imod2"}, "Idiff");
  x += "<MODEL id='Fnc#67'><INPT id='Vang'/><INPT id='Iang'/><OUTP id='Block'/>"
       "<CONS id='b' out='Block' value='0'/></MODEL>";
  // Voltage models: '+' positive sequence, 'a' phases, the others sequence components.
  for (const char *s : {"ext", "+", "-", "0", "a", "b", "c", "n", "ni", "ab", "bc", "ca", "ba", "ntr"}) {
    std::string mdl = std::string(s) == "+" ? "1" : std::string(s) == "a" ? "3" : "2";
    x += std::string("<MODEL id='Fnc#TP") + s + "'><OUTP id='Vmod'/><OUTP id='Vang'/>" +
         "<PARM id='tap' type='PARAMETER' value='1'/><PARM id='phase' type='PARAMETER' value='0'/>" +
         (std::string(s) == "+" ? "<PARM id='so+' type='PARAMETER' value='7'/>" : "") +
         "<TENS id='TENS' type='POLAR' mdl='" + mdl + "' out1='Vmod' out2='Vang'/></MODEL>";
  }
  for (const char *s : {"ext", "+", "-", "0", "a", "b", "c", "n", "ni", "ab", "bc", "ca", "ba", "cb", "ac",
                        "akn", "bkn", "ckn", "ntr"}) {
    std::string mdl = std::string(s) == "+" ? "1" : std::string(s) == "ext" ? "3" : "2";
    x += std::string("<MODEL id='Fnc#TC") + s + "'><OUTP id='Imod'/><OUTP id='Iang'/>" +
         "<PARM id='tap' type='PARAMETER' value='1'/>" + "<CORR id='CORR' mdl='" + mdl +
         "' out1='Ire' out2='Iim'/>"
         "<MOD id='m' in1='Ire' in2='Iim' out='Imod'/><ATAN2 id='a' num='Iim' den='Ire' out='Iang'/></MODEL>";
  }
  x += "<MODEL id='Fnc#FRb'><OUTP id='f'/><PARM id='tap' type='PARAMETER' value='1'/>"
       "<FREQ id='FREQ' out='f'/></MODEL>";
  x += "<MODEL id='Fnc#PQ'><OUTP id='P'/><OUTP id='Q'/><POTE id='POTE'/></MODEL>";
  x += "<MODEL id='Fnc#COMM'><PARM id='addr' type='PARAMETER' value='0'/></MODEL>";
  x += "<MODEL id='Fnc#Disj'/><MODEL id='Fnc#TLPR'/>";
  static const char *const q[] = {"a",  "b",  "c",  "pos", "neg", "zer", "n",   "ni", "ab",
                                  "bc", "ca", "ba", "cb",  "ac",  "akn", "bkn", "ckn"};
  x += "<MODEL id='Fnc#TP3ph'>";
  for (int k = 0; k < 14; ++k)
    x += std::string("<OUTP id='Vmod") + q[k] + "'/><OUTP id='Vang" + q[k] + "'/>";
  x += "<TENS id='TENS' type='POLAR' mdl='3'/></MODEL><MODEL id='Fnc#TC3ph'>";
  for (int k = 0; k < 17; ++k)
    x += std::string("<OUTP id='Imod") + q[k] + "'/><OUTP id='Iang" + q[k] + "'/>";
  x += "<CORR id='CORR' mdl='3'/></MODEL></LIB>";
  return x;
}

// Opens the fixture library for the test's life.
struct Biblioteca {
  Biblioteca()
  {
    std::string caminho = testing::TempDir() + "devcpmd_lib.xml";
    std::ofstream(caminho, std::ios::binary) << biblioteca();
    EXPECT_EQ(openlibmodels(caminho.c_str()), 0);
  }
  ~Biblioteca() { closelibmodels(); }
};

// Simulation-log records.
inline std::vector<std::string> &eventos()
{
  static std::vector<std::string> e;
  return e;
}

inline void anota(double, const char *, void *, const char *msg)
{
  eventos().push_back(msg);
}

// A substation with busbar sections 1 and 2 (138 kV) joined by a breaker, a line-like
// transformer from 2 to node 3, a load at 1 and a generator at 3; phase model of every device.
struct SE {
  SUBEST *s;
  BARMTO *b1, *b2;
  DISJNT *dj;
  TRANSF *tr;
  CARGA *carga;
  GERADOR *ger = nullptr;
};

inline SE novase(AREA *a, int id, int model, bool gerador = true)
{
  SE r;
  r.s = a->addsubest(new SUBEST(id, ("SE" + std::to_string(id)).c_str()));
  r.b1 = r.s->addbarmto(new BARMTO(1, "B1", 138.0, model));
  r.b2 = r.s->addbarmto(new BARMTO(2, "B2", 138.0, model));
  r.dj = static_cast<DISJNT *>(r.s->addlogico(new DISJNT("DJ", 0, 1, model), 1, 2));
  r.tr = static_cast<TRANSF *>(r.s->addserie(new TRANSF("TR", 0, 138.0, 13.8, model), 2, 3));
  r.carga = static_cast<CARGA *>(r.s->addshunt(new CARGA("C", 0, model), 1));
  if (gerador)
    r.ger = static_cast<GERADOR *>(r.s->addshunt(new GERADOR("G", 0, model), 3));
  return r;
}

} // namespace pmd

#endif
