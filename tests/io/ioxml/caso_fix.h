// Shared by the case-file tests: the libraries a case needs, files in the test's own folder, the
// written text of a document, and a description of a network's containers that two networks can
// be compared by.
#ifndef TESTS_IO_IOXML_CASO_FIX_H
#define TESTS_IO_IOXML_CASO_FIX_H

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "see/nvsee.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace caso
{

inline bool abrebibliotecas()
{
  if (!libmodelsaberta())
    openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml");
  if (!libgraphsaberta())
    openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
  return libmodelsaberta() && libgraphsaberta();
}

// A path in the test process's own temporary folder.
inline std::string arquivo(const std::string &nome)
{
  const char *pasta = std::getenv("TEST_TMPDIR");
  return std::string(pasta ? pasta : "/tmp/") + nome;
}

inline std::string le(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void grava(const std::string &path, const std::string &texto)
{
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << texto;
}

// The document as a case file holds it.
inline std::string texto(const pugi::xml_node &n)
{
  std::ostringstream o;
  n.print(o, "\t", pugi::format_indent | pugi::format_no_declaration);
  return o.str();
}

inline void descreve(std::ostringstream &o, AREA *a, const std::string &recuo)
{
  o << recuo << "AREA " << a->id() << " '" << a->name() << "' '" << a->dscr() << "'\n";
  for (int i = 1; i <= a->maxcosee(); ++i) {
    COSEE *c = a->cosee(i);
    EMPRESA *e = c->owner();
    REGIAO *r = e ? e->regiaode(c) : nullptr;
    o << recuo << " COS " << c->id() << " '" << c->name() << "' '" << c->dscr() << "' "
      << (e ? e->name() : "-") << "/" << (r ? r->name() : "-") << " scada " << c->maxscada() << " cco "
      << c->maxcco() << "\n";
  }
  for (int i = 1; i <= a->maxsubest(); ++i) {
    SUBEST *s = a->subest(i);
    EMPRESA *e = s->owner();
    REGIAO *r = e ? e->regiaode(s) : nullptr;
    o << recuo << " SUBS " << s->id() << " '" << s->name() << "' '" << s->dscr() << "' "
      << (e ? e->name() : "-") << "/" << (r ? r->name() : "-") << " devices " << s->maxdevice()
      << " nos " << s->grafo()->maxno() << "\n";
    for (int k = 1; k <= s->maxmodulo(); ++k) {
      MODULO *m = s->modulo(k);
      o << recuo << "  MODU " << m->id() << " '" << m->name() << "' '" << m->dscr() << "':";
      for (int j = 1; j <= m->maxdevice(); ++j)
        o << " " << m->device(j)->name();
      o << " |";
      for (int j = 1; j <= m->maxbaydevice(); ++j)
        o << " " << m->baydevice(j)->name();
      o << "\n";
    }
  }
  o << recuo << " LT " << a->maxlt() << "\n";
  for (int i = 1; i <= a->maxarea(); ++i)
    descreve(o, a->area(i), recuo + "  ");
}

// Companies with their regions and what each region files, then the area tree.
inline std::string descreve(SEE *see)
{
  std::ostringstream o;
  o << "SEE '" << see->name() << "'\n";
  for (int i = 1; i <= see->maxempresa(); ++i) {
    EMPRESA *e = see->empresa(i);
    o << "EMPR " << e->id() << " '" << e->name() << "' '" << e->dscr() << "'\n";
    for (int k = 1; k <= e->maxregiao(); ++k) {
      REGIAO *r = e->regiao(k);
      o << " REGI " << r->id() << " '" << r->name() << "' '" << r->dscr() << "':";
      for (int j = 1; j <= r->maxcontainer(); ++j)
        o << " " << r->container(j)->name();
      o << "\n";
    }
  }
  descreve(o, see->area(), "");
  return o.str();
}

// Two companies (one with two regions), an area tree three levels deep, substations with and
// without owner and region, a bay, and operation centres; ids include -1.
inline void montacontainers(SEE &see)
{
  EMPRESA *e1 = see.addempresa(new EMPRESA(1, "E1"));
  e1->setdscr("Empresa um");
  REGIAO *r1 = e1->addregiao(new REGIAO(11, "R1"));
  REGIAO *r2 = e1->addregiao(new REGIAO(-1, "R2"));
  r2->setdscr("norte");
  EMPRESA *e2 = see.addempresa(new EMPRESA(-1, "E2"));

  AREA *raiz = see.area();
  raiz->setid(7);
  raiz->setname("Area Base");
  raiz->setdscr("raiz");
  AREA *a1 = raiz->addarea(new AREA(1, "A1"));
  AREA *a11 = a1->addarea(new AREA(11, "A11"));
  a11->setdscr("funda");
  AREA *a2 = raiz->addarea(new AREA(2, "A2"));

  SUBEST *s1 = a1->addsubest(new SUBEST(1, "S1"));
  s1->setdscr("primeira");
  e1->addcontainer(s1, r2);
  s1->addmodulo(new MODULO(4, "M1"))->setdscr("vazio");
  SUBEST *s2 = a11->addsubest(new SUBEST(-1, "S2"));
  e2->addcontainer(s2, nullptr);
  raiz->addsubest(new SUBEST(3, "S3 & <x> \"q\""));

  COSEE *c1 = a1->addcosee(new COSEE(5, "C1"));
  e1->addcontainer(c1, r1);
  a2->addcosee(new COSEE(6, "C2"));
}

} // namespace caso

#endif
