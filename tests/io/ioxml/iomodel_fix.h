// Fixtures of the model reader tests: a library held for one test, a recording message hook, and
// stand-ins installed in the built-in and element tables while a test runs.
#ifndef TESTS_IO_IOXML_IOMODEL_FIX_H
#define TESTS_IO_IOXML_IOMODEL_FIX_H

#include "io/ioxml/iomodel.h"
#include "io/ioxml/iomodelbuilt.h"
#include "io/ioxml/iomodeltags.h"
#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace fix
{

// The library document holds the text for the lifetime of the object.
struct Biblioteca {
  explicit Biblioteca(const char *xml) { EXPECT_TRUE(libmodelstexto(xml)); }
  ~Biblioteca() { closelibmodels(); }
};

inline std::vector<std::string> &mensagens()
{
  static std::vector<std::string> m;
  return m;
}
inline std::vector<void *> &objetos()
{
  static std::vector<void *> o;
  return o;
}

// Records what the readers report, with the object they name.
struct Mensagens {
  tnotificamsg antes;
  Mensagens() : antes(notificamsg)
  {
    mensagens().clear();
    objetos().clear();
    notificamsg = [](int codigo, const char *tipo, void *obj, const char *msg) {
      mensagens().push_back(std::to_string(codigo) + " " + tipo + " " + msg);
      objetos().push_back(obj);
    };
  }
  ~Mensagens() { notificamsg = antes; }
  const std::vector<std::string> &lista() const { return mensagens(); }
};

// A built-in model as the device families will build it, reduced to what the reader touches:
// parameters "R" and "X" (with "modelo" and "arg" recording the constructor's arguments) and a
// model variable "w".
inline MODEL *criateste(int modelo, int arg)
{
  MODEL *m = new MODEL("TESTE", nullptr);
  m->addparm(new PARM("modelo", modelo, 0), 0);
  m->addparm(new PARM("arg", arg, 0), 0);
  m->addparm(new PARM("R", 1.0, 0), 0);
  m->addparm(new PARM("X", 2.0, 0), 0);
  GANHO *g = new GANHO("G", "R", "w");
  g->setvaralg(0, 1);
  m->addblc(g, 1);
  return m;
}

struct ComBuilt {
  MODELOBUILT *e;
  CRIAMODELO antes;
  ComBuilt(const char *id, CRIAMODELO cria) : e(modelobuilt(id)), antes(e ? e->cria : nullptr)
  {
    VERIFICA(e);
    e->cria = cria;
  }
  ~ComBuilt() { e->cria = antes; }
};

// Gain element as its family reads it: renamed ports, added with wiring, then its parameter.
inline void leganho(pugi::xml_node e, MODEL *m)
{
  GANHO *g = new GANHO(e.attribute("id").as_string(""));
  if (*e.attribute("inp").as_string(""))
    g->inp(1)->setname(e.attribute("inp").value());
  if (*e.attribute("out").as_string(""))
    g->out(1)->setname(e.attribute("out").value());
  m->addblc(g, 1);
  g->setk(e.attribute("K").as_string(""));
}

// An input block of a given class that records its terminal and source.
class Entrada : public BLC
{
public:
  std::string cls, devc, chn = "input";
  int term = 0;
  Entrada(const char *nome, const char *classe, const char *saida) : BLC(nome, 1, 0), cls(classe)
  {
    addout(saida);
  }
  const char *classe() const override { return cls.c_str(); }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }
};

template <const char *CLASSE> void leentrada(pugi::xml_node e, MODEL *m)
{
  m->addblc(new Entrada(e.attribute("id").as_string(""), CLASSE, e.attribute("out").as_string("")), 1);
}

inline void termentrada(BLC *b, int t)
{
  if (t == 1 || t == 2)
    static_cast<Entrada *>(b)->term = t;
}

inline void cnxentrada(BLC *b, const char *devc, const char *chn)
{
  static_cast<Entrada *>(b)->devc = devc;
  static_cast<Entrada *>(b)->chn = chn;
}

// Installs an element entry's operations and puts the old ones back.
struct ComElem {
  ELEMMDL *e;
  ELEMMDL antes;
  ComElem(const char *tag, LEELEM le, TERMELEM term = nullptr, CNXELEM cnx = nullptr)
      : e(elemmdl(tag)), antes(*e)
  {
    e->le = le;
    e->term = term;
    e->cnx = cnx;
  }
  ~ComElem() { *e = antes; }
};

inline constexpr char iTENS[] = "iTENS";
inline constexpr char iMODEL[] = "iMODEL";

// The gain element, and voltage and model input elements with their terminal and source.
struct Leitores {
  ComElem ganho{"GANH", leganho};
  ComElem tens{"TENS", leentrada<iTENS>, termentrada};
  ComElem extr{"EXTR", leentrada<iMODEL>, nullptr, cnxentrada};
};

inline std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

inline MODEL *le(const char *xml)
{
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml)) << xml;
  return readmodel(doc.document_element());
}

} // namespace fix

#endif
