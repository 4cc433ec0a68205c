// Outside inputs read the way the program reads them, with the checks that hostile files must pass.
//
// Each `examina...` function takes the bytes of one file, reads it through the engine's own entry
// (importer and conversion, case reader, model library, expression evaluator, events file) and
// returns "" when the input ended in a clear error or was read soundly; otherwise a description of
// the fault. Crashes, leaks and assertions are caught by the sanitizers of the fuzzing build; what
// is checked here is what they cannot see: a saved case must read back, and saving what was read
// must give the same bytes. The libFuzzer harnesses abort on a description; the test suite reads
// the kept regression inputs through the same functions.
#ifndef FUZZ_ENTRADAS_H
#define FUZZ_ENTRADAS_H

#include "apps/events.h"
#include "io/import/anafas.h"
#include "io/import/anarede.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/ioevent.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/solver.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace entradas
{

inline void calado(int, const char *, void *, const char *) {}
inline void caladoevt(double, const char *, void *, const char *) {}

// Libraries beside the sources, number format, silent hooks. Once per process.
inline void prepara(const std::string &raiz)
{
  static bool feito = false;
  if (feito)
    return;
  feito = true;
  std::setlocale(LC_NUMERIC, "C");
  notificamsg = calado;
  notificaevento = caladoevt;
  if (!libmodelsaberta())
    openlibmodels((raiz + "/LIBS/LIBMODELS.xml").c_str());
  if (!libgraphsaberta())
    openlibgraphs((raiz + "/LIBS/LIBGRAPHS.xml").c_str());
}

// A scratch file of this process: in the test's folder, else in memory when the system offers it.
inline std::string arquivo(const char *nome)
{
  static const std::string pasta = [] {
    const char *t = std::getenv("TEST_TMPDIR");
    return std::string(t ? t : access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/");
  }();
  return pasta + "vzentradas_" + std::to_string(getpid()) + "_" + nome;
}

inline std::string grava(const char *nome, const std::string &dados)
{
  std::string p = arquivo(nome);
  std::ofstream(p, std::ios::binary | std::ios::trunc) << dados;
  return p;
}

inline std::string le(const std::string &p)
{
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The process-wide values a reader may change, put back when the check ends.
struct Globais {
  double mva = MVAbase, hz = Hzbase, t = temposimulacao;
  ~Globais()
  {
    MVAbase = mva;
    Hzbase = hz;
    temposimulacao = t;
  }
};

// Saves the network, reads the file into a new network and saves that: the file must read back
// and the two files must be equal. `guarda` keeps the first file's bytes for the caller.
inline std::string idavolta(SEE &see, std::string *guarda = nullptr)
{
  const std::string p1 = arquivo("1.fdx"), p2 = arquivo("2.fdx");
  if (!savesee(p1.c_str(), &see, "KAVEL"))
    return "o caso nao foi gravado";
  if (guarda)
    *guarda = le(p1);
  SEE lido("Novo Sistema");
  try {
    int cod = loadsee(p1.c_str(), &lido, "KAVEL");
    if (cod != 0)
      return "o caso gravado nao foi lido de volta: codigo " + std::to_string(cod);
  } catch (const EXCEPTION &e) {
    return std::string("o caso gravado nao foi lido de volta: ") + e.msg();
  }
  if (!savesee(p2.c_str(), &lido, "KAVEL"))
    return "o caso lido de volta nao foi gravado";
  if (le(p1) != le(p2))
    return "gravar o caso lido de volta deu outro arquivo";
  return "";
}

// Topology and both model sets, as opening a case and starting a study do. Errors are clear ones.
inline void ativa(SEE &see)
{
  try {
    see.montatopologia(1);
    see.ativadata("LFLOW");
    see.ativadata("DYNAMIC");
  } catch (const EXCEPTION &) {
  }
}

// A network read from outside: the round trip, then (when it held) topology and models.
inline std::string confere(SEE &see, std::string *caso = nullptr)
{
  std::string r = idavolta(see, caso);
  if (r.empty())
    ativa(see);
  return r;
}

// An ANAREDE card file; the phase model and the generator model come from the input's length so
// that every conversion variant is reached.
inline std::string examinaanarede(const std::string &dados, std::string *caso = nullptr)
{
  Globais g;
  const std::string p = grava("a.pwf", dados);
  SEE see("Novo Sistema");
  try {
    ANAREDE a;
    int d = a.digitos(p);
    if (d == 5)
      a.importa5(p);
    else
      a.importa4(p);
    a.converte(&see, dados.size() % 2 ? 3 : 1, (int)(dados.size() / 2 % 8));
  } catch (const EXCEPTION &) {
    return "";
  }
  return confere(see, caso);
}

inline std::string examinaanafas(const std::string &dados, std::string *caso = nullptr)
{
  Globais g;
  const std::string p = grava("a.ana", dados);
  SEE see("Novo Sistema");
  try {
    ANAFAS a;
    a.importa(p);
    a.converte(&see);
  } catch (const EXCEPTION &) {
    return "";
  }
  return confere(see, caso);
}

// A case file: read, saved and read back, then its topology built and its models activated.
inline std::string examinacaso(const std::string &dados)
{
  Globais g;
  const std::string p = grava("c.fdx", dados);
  SEE see("Novo Sistema");
  try {
    if (loadsee(p.c_str(), &see, "KAVEL") != 0)
      return "";
  } catch (const EXCEPTION &) {
    return "";
  }
  return confere(see);
}

// A model library: opened, then every model of it made (its nested and library models with it)
// and written out. The program's own library is put back afterwards.
inline std::string examinalibmodelos(const std::string &dados, const std::string &raiz)
{
  Globais g;
  const std::string p = grava("l.xml", dados);
  if (openlibmodels(p.c_str()) == 0) {
    INDICEMODELOS indice;
    const auto lib = libmodels();
    for (pugi::xml_node m : lib->document_element().children("MODEL")) {
      try {
        std::unique_ptr<MODEL> md(newmodel(m.attribute("id").as_string()));
        if (md) {
          pugi::xml_document doc;
          writemodel(doc.append_child("MODEL"), md.get(), 1);
        }
      } catch (const EXCEPTION &) {
      }
    }
  }
  closelibmodels();
  openlibmodels((raiz + "/LIBS/LIBMODELS.xml").c_str());
  return "";
}

// An expression text, compiled and evaluated with the constants only.
inline std::string examinaexpressao(const std::string &dados)
{
  try {
    SOLVER s(dados.c_str());
    s.valor();
  } catch (const EXCEPTION &) {
  }
  return "";
}

// A small network to bind events to: substations "SE1" (busbars 1 "B1" and 2 "B2", breaker "DJ",
// load "C" with parameters "P" and "Kp", transformer "TR" to node 3) and "SE2" (busbar 1), lines
// "LT1" (SE1 2 to SE2 1) and "LT2" (SE1 1 to 2).
struct RedeEventos {
  SEE see{"EVENTOS"};
  RedeEventos()
  {
    AREA *a = see.area();
    SUBEST *s1 = a->addsubest(new SUBEST(1, "SE1"));
    SUBEST *s2 = a->addsubest(new SUBEST(2, "SE2"));
    s1->addbarmto(new BARMTO(1, "B1", 138.0, 1));
    s1->addbarmto(new BARMTO(2, "B2", 138.0, 1));
    s2->addbarmto(new BARMTO(1, "B21", 138.0, 1));
    s1->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2);
    s1->addserie(new TRANSF("TR", 0, 138.0, 13.8, 1), 2, 3);
    SHUNT *c = s1->addshunt(new CARGA("C", 0, 1), 1);
    MODEL *md = new MODEL("CARGA#teste", nullptr);
    md->addblc(new oSHUNT("OUT", 2, 2, 1), 0);
    md->addparm(new PARM("P", 2.0, 1), 0);
    md->addparm(new PARM("Kp", 10.0, 1), 0);
    c->setmodel(md);
    a->addlt(new LT("LT1", 1, 1), s1, 2, s2, 1);
    a->addlt(new LT("LT2", 1, 1), s1, 1, s1, 2);
  }
};

// An events file, read in plain mode and in the group mode of group "x", then written and read
// again: what was read once must be written the same way after a second reading.
inline std::string examinaeventos(const std::string &dados)
{
  static RedeEventos rede;
  Globais g;
  const std::string p = grava("e.fex", dados);
  for (const char *grupo : {(const char *)nullptr, "x"}) {
    EVENTS lista;
    EVENTS *pl = &lista;
    if (loadevents(p.c_str(), &pl, &rede.see, grupo) != 0)
      continue;
    const std::string p1 = arquivo("e1.fex"), p2 = arquivo("e2.fex");
    if (!saveevents(p1.c_str(), &lista, &rede.see, grupo))
      continue;
    EVENTS outra;
    EVENTS *po = &outra;
    if (loadevents(p1.c_str(), &po, &rede.see, grupo) != 0)
      return "o arquivo de eventos gravado nao foi lido de volta";
    if (!saveevents(p2.c_str(), &outra, &rede.see, grupo) || le(p1) != le(p2))
      return "gravar os eventos lidos de volta deu outro arquivo";
  }
  return "";
}

} // namespace entradas

#endif
