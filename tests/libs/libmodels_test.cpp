// The standard model library as shipped in LIBS/: it loads, every identifier the studies,
// importers and catalogue name for the static (load-flow) set resolves, each model installs on
// a device of its kind and passes its connection check, and the names the studies read, set or
// wire exist where they look for them.
#include "io/ioxml/iomodel.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <pugixml.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

const std::string LIB = std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml";

// Device kinds a model is installed on.
enum Kind { GER, CAR, REA, CAP, SHT, TRF, LTC, LIN, SER };

struct Id {
  const char *id;
  Kind kind;
  int rep;            // representation of the output block
  const char *output; // "oSHUNT" or "oSERIE"
};

// Every static-set identifier the studies, importers and device catalogue create, look up or
// compare (generators, loads, shunts, transformers, tap changers, phase shifters, compensators,
// equivalents, laterals and interfaces), with the device kind that takes it.
const Id IDS[] = {
    {"GERADOR#Mdl:V0", GER, 1, "oSHUNT"},
    {"GERADOR#Mdl:PV", GER, 1, "oSHUNT"},
    {"GERADOR#Mdl:PQ", GER, 1, "oSHUNT"},
    {"GERADOR#Mdl:Zcte", GER, 1, "oSHUNT"},
    {"GERADOR3ph#Mdl:V0+", GER, 3, "oSHUNT"},
    {"GERADOR3ph#Mdl:PV+", GER, 3, "oSHUNT"},
    {"GERADOR3ph#Mdl:PQ+", GER, 3, "oSHUNT"},
    {"GERADOR3ph#Mdl:Zcte", GER, 3, "oSHUNT"},
    {"CARGA#Mdl:ZIP", CAR, 1, "oSHUNT"},
    {"CARGA#Mdl:expo", CAR, 1, "oSHUNT"},
    {"CARGA#GRP", CAR, 1, "oSHUNT"},
    {"CARGA3ph#Mdl:Pcte:Yg", CAR, 3, "oSHUNT"},
    {"CARGA3ph#Mdl:Pcte:D", CAR, 3, "oSHUNT"},
    {"CARGA3ph#Mdl:ZIP:Yg", CAR, 3, "oSHUNT"},
    {"CARGA3ph#Mdl:expo:Yg", CAR, 3, "oSHUNT"},
    {"CARGA3ph#Mdl:Zcte:Yg", CAR, 3, "oSHUNT"},
    {"CARGA3ph#Mdl:Zcte:D", CAR, 3, "oSHUNT"},
    {"CARGA#ANAFAS", CAR, 3, "oSHUNT"},
    {"CARGA3ph#ANAFAS", CAR, 3, "oSHUNT"},
    {"REATOR3ph#Mdl:Zcte:Yg", REA, 3, "oSHUNT"},
    {"REATOR3ph#Mdl:Zcte:D", REA, 3, "oSHUNT"},
    {"CAPACTR3ph#Mdl:Zcte:Yg", CAP, 3, "oSHUNT"},
    {"CAPACTR3ph#Mdl:Zcte:D", CAP, 3, "oSHUNT"},
    {"REATOR#ANAFAS", REA, 3, "oSHUNT"},
    {"REATOR3ph#ANAFAS", REA, 3, "oSHUNT"},
    {"CAPACTR#ANAFAS", CAP, 3, "oSHUNT"},
    {"CAPACTR3ph#ANAFAS", CAP, 3, "oSHUNT"},
    {"TRANSF3ph#Mdl:Gnd", SHT, 3, "oSHUNT"},
    {"SVC#ANAREDE-P", SHT, 1, "oSHUNT"},
    {"SVC#ANAREDE-I", SHT, 1, "oSHUNT"},
    {"SVC3ph#ANAREDE-P", SHT, 3, "oSHUNT"},
    {"SVC3ph#ANAREDE-I", SHT, 3, "oSHUNT"},
    {"EQUIVREDE#Mdl:Zcte", SHT, 1, "oSHUNT"},
    {"EQUIVREDE3ph#Mdl:Zcte:Yg", SHT, 3, "oSHUNT"},
    {"TRANSF#Mdl:PhShifter", TRF, 1, "oSERIE"},
    {"TRANSF3ph#Mdl:PhShifter", TRF, 3, "oSERIE"},
    {"TRANSF3ph#ANAFAS", TRF, 3, "oSERIE"},
    {"TRANSF3ph#Mdl:Pi:Yg-Yg", TRF, 3, "oSERIE"},
    {"OLTC#Mdl:Pi", LTC, 1, "oSERIE"},
    {"OLTC3ph#Mdl:I:Pi:Yg", LTC, 3, "oSERIE"},
    {"OLTC3ph#Mdl:II:Pi:Yg", LTC, 3, "oSERIE"},
    {"LT#Mdl:Distr", LIN, 1, "oSERIE"},
    {"RAMAL3ph#Mdl:Pi:Seq", SER, 3, "oSERIE"},
    {"RAMAL3ph#Mdl:Pi", SER, 3, "oSERIE"},
    {"MONOxTRI#Mdl:Pi:Seq", SER, 3, "oSERIE"},
};

std::unique_ptr<DEVICE> device(Kind k, int rep)
{
  switch (k) {
  case GER:
    return std::make_unique<GERADOR>("G", 0, rep);
  case CAR:
    return std::make_unique<CARGA>("C", 0, rep);
  case REA:
    return std::make_unique<REATOR>("R", 0, rep);
  case CAP:
    return std::make_unique<CAPACTR>("K", 0, rep);
  case SHT:
    return std::make_unique<DISP_SHT>("D", 0, rep);
  case TRF:
    return std::make_unique<TRANSF>("T", 0, 138.0, 13.8, rep);
  case LTC:
    return std::make_unique<OLTC>("O", 0, 138.0, 13.8, rep);
  case LIN:
    return std::make_unique<LT>("L", 0, rep);
  case SER:
    return std::make_unique<DISP_SER>("S", 0, rep);
  }
  return nullptr;
}

std::vector<std::string> mensagens;
void guardamsg(int, const char *, void *, const char *msg)
{
  mensagens.push_back(msg ? msg : "");
}

class Biblioteca : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels(LIB.c_str()), 0) << LIB; }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    mensagens.clear();
    antigo_ = notificamsg;
    notificamsg = guardamsg;
  }
  void TearDown() override { notificamsg = antigo_; }

  static std::unique_ptr<MODEL> novo(const char *id)
  {
    MODEL *m = newmodel(id);
    return std::unique_ptr<MODEL>(m);
  }

private:
  decltype(notificamsg) antigo_ = nullptr;
};

TEST_F(Biblioteca, TodoIdentificadorResolveEInstala)
{
  for (const Id &c : IDS) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<MODEL> m;
    ASSERT_NO_THROW(m = novo(c.id));
    ASSERT_TRUE(m) << "missing from the library";
    EXPECT_STREQ(m->name(), c.id);
    EXPECT_STREQ(m->lib(), "LIBRY");
    ASSERT_TRUE(m->saida);
    EXPECT_STREQ(m->saida->classe(), c.output);
    EXPECT_EQ(m->model3ph(), c.rep);

    // The device owns its model from here on.
    std::unique_ptr<DEVICE> d = device(c.kind, c.rep);
    MODEL *mm = m.release();
    ASSERT_NO_THROW(d->setmodel(mm));
    EXPECT_EQ(mm->device(), d.get());
    EXPECT_NO_THROW(mm->checaconexoes());
    // The reader used every element and every name of the model. (Installing initialises the
    // model: a series model whose injection rows depend only on its own unknowns is updated
    // without iterating, which the framework only notes.)
    for (const std::string &x : mensagens)
      EXPECT_EQ(x.find("Modelo \""), std::string::npos) << x;
    mensagens.clear();
  }
}

TEST_F(Biblioteca, SoIdentificadoresAtuaisESemInternos)
{
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(LIB.c_str(), pugi::parse_default | pugi::parse_comments));
  pugi::xml_node raiz = doc.document_element();
  EXPECT_STREQ(raiz.attribute("version").value(), "2");
  std::set<std::string> vistos;
  const char *antigos[] = {"EQUIVREDE#Mdl:Estatico", "TRANSF#PhShifter", "CARGA#Mdl:STD", "SVC#Mdl:P",
                           "SVC#Mdl:I"};
  for (pugi::xml_node e : raiz.children()) {
    if (e.type() != pugi::node_element)
      continue;
    std::string id = e.attribute("id").value();
    SCOPED_TRACE(id);
    EXPECT_TRUE(vistos.insert(id).second) << "identifier stored twice";
    // Built-in identifiers never reach the library; old identifiers would never be found.
    EXPECT_NE(isbuiltinmodel(id.c_str()), -1);
    for (const char *a : antigos)
      EXPECT_NE(id, a);
    // Every model is documented in the comment right before it.
    pugi::xml_node ant = e.previous_sibling();
    ASSERT_TRUE(ant);
    EXPECT_EQ(ant.type(), pugi::node_comment);
    EXPECT_GT(std::strlen(ant.value()), 80u);
  }
  for (const Id &c : IDS)
    EXPECT_EQ(vistos.count(c.id), 1u) << c.id;
}

TEST_F(Biblioteca, IdentificadoresAntigosResolvem)
{
  struct {
    const char *antigo, *novo;
  } casos[] = {
      {"EQUIVREDE#Mdl:Estatico", "EQUIVREDE#Mdl:Zcte"},
      {"TRANSF#PhShifter", "TRANSF#Mdl:PhShifter"},
      {"CARGA#Mdl:STD", "CARGA#GRP"},
      {"SVC#Mdl:P", "SVC#ANAREDE-P"},
      {"SVC#Mdl:I", "SVC#ANAREDE-I"},
  };
  for (const auto &c : casos) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("MODEL");
    e.append_attribute("id").set_value(c.antigo);
    e.append_attribute("source").set_value("LIBRY");
    std::unique_ptr<MODEL> m(readmodel(e));
    ASSERT_TRUE(m) << c.antigo;
    EXPECT_STREQ(m->name(), c.novo);
  }
}

// What the studies and importers read, set or wire by name.
TEST_F(Biblioteca, NomesQueOsEstudosUsam)
{
  enum { PAR, REF_, VAR, BLOCO, SAIDA };
  struct {
    const char *id;
    std::vector<std::pair<int, const char *>> nomes;
  } casos[] = {
      {"GERADOR#Mdl:V0",
       {{REF_, "Vref"},
        {REF_, "Aref"},
        {PAR, "Qmn"},
        {PAR, "Qmx"},
        {PAR, "unids"},
        {PAR, "CREM"},
        {VAR, "P"},
        {VAR, "Q"},
        {BLOCO, "VCTRL"}}},
      {"GERADOR#Mdl:PV",
       {{REF_, "P"},
        {REF_, "Vref"},
        {PAR, "Qmn"},
        {PAR, "Qmx"},
        {PAR, "unids"},
        {VAR, "Q"},
        {BLOCO, "VCTRL"}}},
      {"GERADOR#Mdl:PQ",
       {{REF_, "P"}, {REF_, "Q"}, {PAR, "Vref"}, {PAR, "Qmn"}, {PAR, "unids"}, {BLOCO, "VCTRL"}}},
      {"GERADOR3ph#Mdl:V0+",
       {{REF_, "Vref"},
        {REF_, "Aref"},
        {PAR, "Sbase"},
        {PAR, "Rneg"},
        {PAR, "Xntr"},
        {REF_, "Ineg_re"},
        {REF_, "Izer_im"},
        {BLOCO, "VCTRL"}}},
      {"GERADOR3ph#Mdl:PV+", {{REF_, "P"}, {REF_, "Vref"}, {PAR, "Sbase"}, {REF_, "Ineg_im"}, {VAR, "Q"}}},
      {"GERADOR3ph#Mdl:PQ+",
       {{REF_, "P"}, {REF_, "Q"}, {PAR, "Irneg"}, {PAR, "Iizer"}, {REF_, "Izer_re"}, {PAR, "Rzer"}}},
      {"CARGA3ph#Mdl:Pcte:Yg", {{REF_, "Pa"}, {REF_, "Qc"}}},
      {"CARGA3ph#Mdl:Pcte:D", {{REF_, "Pab"}, {REF_, "Qca"}}},
      {"CARGA3ph#Mdl:ZIP:Yg", {{PAR, "a1"}, {PAR, "c2"}, {REF_, "Pb"}}},
      {"CARGA3ph#ANAFAS",
       {{PAR, "Rpos"}, {PAR, "Xpos"}, {PAR, "Rzer"}, {PAR, "Xzer"}, {PAR, "Rntr"}, {PAR, "Xntr"}}},
      {"REATOR3ph#Mdl:Zcte:Yg", {{PAR, "Qa"}, {PAR, "Qb"}, {PAR, "Qc"}}},
      {"CAPACTR3ph#ANAFAS", {{PAR, "Xpos"}, {PAR, "Xzer"}, {PAR, "unids"}, {PAR, "Rntr"}, {PAR, "Xntr"}}},
      {"TRANSF3ph#Mdl:Gnd", {{PAR, "Rzer"}, {PAR, "Xzer"}, {PAR, "unids"}}},
      {"TRANSF#Mdl:PhShifter", {{PAR, "R"}, {PAR, "X"}, {PAR, "tap"}, {PAR, "phs"}}},
      {"TRANSF3ph#ANAFAS",
       {{PAR, "Rpos"}, {PAR, "tap"}, {PAR, "Cnx1"}, {PAR, "Cnx2"}, {PAR, "Rntr2"}, {PAR, "Defas"}}},
      {"TRANSF3ph#Mdl:Pi:Yg-Yg", {{PAR, "R"}, {PAR, "X"}, {PAR, "tap"}}},
      {"OLTC#Mdl:Pi",
       {{PAR, "R"},
        {PAR, "X"},
        {PAR, "tapmn"},
        {PAR, "tapmx"},
        {PAR, "Vref"},
        {PAR, "INVRS"},
        {PAR, "CTAP"},
        {PAR, "LTAP"},
        {PAR, "CREM"},
        {PAR, "K"},
        {VAR, "tap"},
        {SAIDA, "tap"},
        {BLOCO, "VOLT"},
        {BLOCO, "VCTRL"}}},
      {"OLTC3ph#Mdl:I:Pi:Yg", {{VAR, "tap"}, {SAIDA, "tapa"}, {SAIDA, "tapc"}, {BLOCO, "VOLT"}}},
      {"OLTC3ph#Mdl:II:Pi:Yg", {{VAR, "tapa"}, {VAR, "tapb"}, {VAR, "tapc"}, {BLOCO, "VOLT"}, {PAR, "K"}}},
      {"SVC#ANAREDE-P",
       {{PAR, "unids"}, {PAR, "R"}, {PAR, "Qmn"}, {PAR, "Qmx"}, {REF_, "Vref"}, {BLOCO, "VCTRL"}}},
      {"SVC3ph#ANAREDE-I", {{PAR, "unids"}, {PAR, "R"}, {REF_, "Vref"}, {PAR, "CREM"}}},
      {"EQUIVREDE#Mdl:Zcte", {{PAR, "P"}, {PAR, "Q"}, {PAR, "Qsh"}}},
      {"EQUIVREDE3ph#Mdl:Zcte:Yg", {{PAR, "P"}, {PAR, "Q"}, {PAR, "Qsh"}}},
      {"RAMAL3ph#Mdl:Pi",
       {{PAR, "Rpos"}, {PAR, "Xpos"}, {PAR, "Bpos"}, {PAR, "Rzer"}, {PAR, "Xzer"}, {PAR, "Bzer"}}},
  };
  for (const auto &c : casos) {
    std::unique_ptr<MODEL> m = novo(c.id);
    ASSERT_TRUE(m) << c.id;
    for (auto [tipo, nome] : c.nomes) {
      SCOPED_TRACE(std::string(c.id) + " / " + nome);
      switch (tipo) {
      case PAR: {
        PARM *p = m->findparm(nome);
        ASSERT_TRUE(p);
        // Set by importers and stored by cases: a plain value, printed.
        EXPECT_FALSE(p->expr());
        break;
      }
      case REF_: {
        // Own top-level references: initialisation solves them, the studies write them back.
        PARM *p = m->parm(nome);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->e(TV_REF));
        break;
      }
      case VAR:
        EXPECT_TRUE(m->var(nome));
        break;
      case BLOCO:
        EXPECT_TRUE(m->findblc(nome));
        break;
      case SAIDA:
        EXPECT_TRUE(m->findout(nome));
        break;
      }
    }
  }
}

// The tap of a tap changer: importers and stored cases reach the regulated tap itself, the rated
// tap answers the search for a parameter, and both kinds of tap reach the network admittances.
TEST_F(Biblioteca, TapeDoOltc)
{
  std::unique_ptr<MODEL> m = novo("OLTC#Mdl:Pi");
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->findparm("tap"));
  m->setvalor("tap", 1.05, nullptr);
  EXPECT_DOUBLE_EQ(m->valor("tap"), 1.05);
  EXPECT_DOUBLE_EQ(m->findout("tap")->val(), 1.05);
  EXPECT_DOUBLE_EQ(m->findparm("tap")->val(), 1.0);

  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("SET");
  e.append_attribute("parm").set_value("tap");
  e.append_attribute("value").set_value(0.95);
  readset(e, m.get());
  EXPECT_DOUBLE_EQ(m->valor("tap"), 0.95);
  EXPECT_TRUE(mensagens.empty());
}

} // namespace
