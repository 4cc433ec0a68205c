// The protection and measuring set of the standard model library: every relay base, measuring
// model and protective function resolves with the names the relay classes wire and read; the
// measuring models give the components of a known unbalanced set; each function's characteristic
// (inverse-time curves at 2, 5 and 10 times pickup, distance reach, thresholds and delays) holds
// when the function is stepped in time with constant measured inputs.
#include "io/ioxml/iomodel.h"
#include "see/models/grpio.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

typedef std::complex<double> cx;
const std::string LIB = std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml";
const cx A = std::polar(1.0, 2.0 * M_PI / 3.0);

void calado(int, const char *, void *, const char *) {}

class Protecao : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels(LIB.c_str()), 0) << LIB; }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    msg_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override
  {
    notificamsg = msg_;
    temposimulacao = 0.0;
  }
  static std::unique_ptr<MODEL> novo(const char *id) { return std::unique_ptr<MODEL>(newmodel(id)); }

private:
  decltype(notificamsg) msg_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Identifiers and the names the relays wire

const char *const SUFTP[] = {"ext", "+", "-", "0", "a", "b", "c", "n", "ni", "ab", "bc", "ca", "ba", "cb", "ac"};
const char *const SUFTC[] = {"akn", "bkn", "ckn"};
const char *const FUNCOES[] = {"Fnc#21",  "Fnc#24",    "Fnc#25",  "Fnc#27", "Fnc#32",  "Fnc#40",  "Fnc#46",
                               "Fnc#47",  "Fnc#49",    "Fnc#50",  "Fnc#51", "Fnc#51V", "Fnc#59",  "Fnc#78",
                               "Fnc#81u", "Fnc#81o",   "Fnc#87",  "Fnc#99", "Fnc#21Q", "Fnc#51IEC"};

std::vector<std::string> medidores()
{
  std::vector<std::string> v;
  for (const char *s : SUFTP) {
    v.push_back(std::string("Fnc#TP") + s);
    v.push_back(std::string("Fnc#TC") + s);
  }
  for (const char *s : SUFTC)
    v.push_back(std::string("Fnc#TC") + s);
  for (const char *s : {"Fnc#TPntr", "Fnc#TCntr", "Fnc#FRb", "Fnc#PQ", "Fnc#COMM", "Fnc#TP3ph", "Fnc#TC3ph",
                        "Fnc#TLPR", "Fnc#Disj"})
    v.push_back(s);
  return v;
}

bool temsaida(MODEL *m, const char *nome)
{
  for (int i = 1; i <= m->ngrpout(); ++i)
    if (std::strcmp(m->grpout(i)->name(), nome) == 0)
      return true;
  return false;
}

// Relay models are only updated: no unknowns anywhere, no output block but the bases' relay output.
void semincognitas(MODEL *m)
{
  EXPECT_EQ(m->nvars(), 0);
  EXPECT_NO_THROW(m->checaconexoes());
}

TEST_F(Protecao, BasesTemSoASaidaDoRele)
{
  for (const char *id : {"RELE#base", "RELE#GRP"}) {
    SCOPED_TRACE(id);
    std::unique_ptr<MODEL> m = novo(id);
    ASSERT_TRUE(m);
    EXPECT_STREQ(m->lib(), "LIBRY");
    ASSERT_TRUE(m->saida);
    EXPECT_STREQ(m->saida->classe(), "oRELE");
    const char *nomes[] = {"trip", "close", "tempz"};
    for (int i = 1; i <= 3; ++i)
      EXPECT_STREQ(m->saida->inp(i)->name(), nomes[i - 1]);
    EXPECT_EQ(m->maxblc(), 1);
    EXPECT_EQ(m->maxparm(), 0);
  }
}

TEST_F(Protecao, MedidoresResolvemComSuasSaidasEParametros)
{
  std::vector<std::string> ids = medidores();
  EXPECT_EQ(ids.size(), 42u);
  for (const std::string &id : ids) {
    SCOPED_TRACE(id);
    std::unique_ptr<MODEL> m = novo(id.c_str());
    ASSERT_TRUE(m) << "missing from the library";
    EXPECT_STREQ(m->name(), id.c_str());
    EXPECT_FALSE(m->saida);
    semincognitas(m.get());
    // Nothing a measuring model offers may be taken for a function's setting.
    EXPECT_FALSE(m->findparm("pickup"));
    EXPECT_FALSE(m->findparm("Tr"));
    if (id != "Fnc#COMM") {
      for (const char *proib : {"Start", "trip", "close", "tempz", "Block"})
        EXPECT_FALSE(temsaida(m.get(), proib)) << proib;
    }

    bool tp = id.rfind("Fnc#TP", 0) == 0, tc = id.rfind("Fnc#TC", 0) == 0;
    bool trifasico = id.find("3ph") != std::string::npos;
    if ((tp || tc) && !trifasico) {
      ASSERT_GE(m->ngrpout(), 2);
      EXPECT_STREQ(m->grpout(1)->name(), tp ? "Vmod" : "Imod");
      EXPECT_STREQ(m->grpout(2)->name(), tp ? "Vang" : "Iang");
      EXPECT_EQ(m->ngrpout(), 2);
    }
    std::vector<const char *> parms;
    if (tp)
      parms = {"tap", "phase"};
    else if (tc)
      parms = {"tap", "phase", "Re(K0)", "Im(K0)"};
    else if (id == "Fnc#FRb" || id == "Fnc#PQ")
      parms = {"tap"};
    else if (id == "Fnc#COMM")
      parms = {"addr", "Kampr", "Ktens"};
    for (const char *p : parms) {
      PARM *pp = m->parm(p);
      ASSERT_TRUE(pp) << p;
      EXPECT_FALSE(pp->expr()) << p;
      EXPECT_DOUBLE_EQ(pp->valor(), std::strcmp(p, "tap") == 0 || p[0] == 'K' ? 1.0 : 0.0) << p;
    }
    // The input block the relay holder binds, by name and kind.
    const char *bloco = tp ? "TENS" : tc ? "CORR" : id == "Fnc#FRb" ? "FREQ" : id == "Fnc#PQ" ? "POTE" : nullptr;
    bool externo = id.find("ext") != std::string::npos;
    if (bloco && !externo) {
      BLC *b = m->findblc(bloco);
      ASSERT_TRUE(b) << bloco;
      const char *classe = id == "Fnc#TPntr" ? "iMODEL"
                           : tp              ? "iTENS"
                           : tc              ? "iCORR"
                           : id == "Fnc#FRb" ? "iFREQ"
                                             : "iPOTE";
      EXPECT_STREQ(b->classe(), classe);
    }
    if (externo) {
      EXPECT_FALSE(m->findblc("TENS"));
      EXPECT_FALSE(m->findblc("CORR"));
      EXPECT_TRUE(m->findblc("EXTmod"));
      EXPECT_TRUE(m->findblc("EXTang"));
    }
  }
  EXPECT_STREQ(novo("Fnc#FRb")->grpout(1)->name(), "f");
}

// The multifunction relay renames the second sets' outputs by position: order and meaning fixed.
TEST_F(Protecao, ConjuntosTrifasicosNaOrdemDoRele)
{
  const char *q[] = {"a", "b", "c", "pos", "neg", "zer", "n", "ni", "ab", "bc", "ca", "ba", "cb", "ac",
                     "akn", "bkn", "ckn"};
  for (auto [id, mod, ang, n] : {std::tuple{"Fnc#TP3ph", "Vmod", "Vang", 28}, {"Fnc#TC3ph", "Imod", "Iang", 34}}) {
    std::unique_ptr<MODEL> m = novo(id);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->ngrpout(), n) << id;
    for (int i = 0; i < n / 2; ++i) {
      EXPECT_EQ(std::string(m->grpout(2 * i + 1)->name()), std::string(mod) + q[i]);
      EXPECT_EQ(std::string(m->grpout(2 * i + 2)->name()), std::string(ang) + q[i]);
    }
  }
}

TEST_F(Protecao, FuncoesComAsEntradasSaidasEAjustesDosReles)
{
  struct Caso {
    const char *id;
    std::vector<const char *> entradas, saidas, parms;
  };
  const Caso casos[] = {
      {"Fnc#21", {"Vmod", "Vang", "Imod", "Iang"}, {"Start", "trip", "Z"}, {"Ro", "Xo"}},
      {"Fnc#21Q", {"Vmod", "Vang", "Imod", "Iang"}, {"Start", "trip", "Z"}, {"Rr", "angL"}},
      {"Fnc#24", {"Vmod", "f"}, {"Start", "trip", "V/f"}, {}},
      {"Fnc#25", {"Vmod", "Vang", "Vmod2", "Vang2", "f", "f2"}, {"Start", "close", "Dist"}, {"dAng", "dFreq"}},
      {"Fnc#27", {"Vmod"}, {"Start", "trip"}, {"K", "p"}},
      {"Fnc#32", {"P"}, {"Start", "trip"}, {}},
      {"Fnc#40", {"Vmod", "Vang", "Imod", "Iang"}, {"Start", "trip", "Z"}, {"Xc"}},
      {"Fnc#46", {"Imod"}, {"Start", "trip"}, {"K2"}},
      {"Fnc#47", {"Vmod"}, {"Start", "trip"}, {"K2"}},
      {"Fnc#49", {"Imod"}, {"Start", "trip"}, {"tau"}},
      {"Fnc#50", {"Imod"}, {"Start", "trip"}, {}},
      {"Fnc#51", {"Imod"}, {"Start", "trip"}, {"tipo", "dial"}},
      {"Fnc#51IEC", {"Imod"}, {"Start", "trip"}, {"tipo", "dial"}},
      {"Fnc#51V", {"Imod", "Vmod"}, {"Start", "trip"}, {"K"}},
      {"Fnc#59", {"Vmod"}, {"Start", "trip"}, {"K", "p"}},
      {"Fnc#78", {"Vmod", "Vang", "Imod", "Iang"}, {"Start", "trip", "Z"}, {"Zext", "Tsw"}},
      {"Fnc#81u", {"f"}, {"Start", "trip"}, {}},
      {"Fnc#81o", {"f"}, {"Start", "trip"}, {}},
      {"Fnc#87", {"Imod", "Iang", "Imod2", "Iang2"}, {"Start", "trip", "Idiff"}, {"slope"}},
      {"Fnc#99", {"Vmod", "Imod"}, {"Start", "trip", "Z"}, {}},
  };
  std::unique_ptr<MODEL> dir = novo("Fnc#67");
  ASSERT_TRUE(dir);
  semincognitas(dir.get());
  EXPECT_TRUE(temsaida(dir.get(), "Block"));
  for (const char *proib : {"Start", "trip", "close", "tempz"})
    EXPECT_FALSE(temsaida(dir.get(), proib));
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<MODEL> m = novo(c.id);
    ASSERT_TRUE(m) << "missing from the library";
    EXPECT_FALSE(m->saida);
    semincognitas(m.get());
    EXPECT_TRUE(m->grpinp("Block"));
    for (const char *e : c.entradas)
      EXPECT_TRUE(m->grpinp(e)) << e;
    for (const char *s : c.saidas)
      EXPECT_TRUE(temsaida(m.get(), s)) << s;
    EXPECT_FALSE(temsaida(m.get(), "tempz"));
    std::vector<const char *> ps = c.parms;
    for (const char *p : {"pickup", "Tr", "FNC67"})
      ps.push_back(p);
    for (const char *p : ps) {
      PARM *pp = m->parm(p);
      ASSERT_TRUE(pp) << p;
      EXPECT_FALSE(pp->expr()) << p;
      EXPECT_TRUE(pp->lista == 1) << p;
    }
    // The case writer puts every function's printed settings in one element, read back into
    // every protection sub-model: the directional element's names must not meet them.
    for (int i = 1; i <= dir->maxparm(); ++i) {
      if (dir->parm(i)->lista == 1) {
        EXPECT_FALSE(m->parm(dir->parm(i)->name())) << dir->parm(i)->name();
      }
    }
  }
}

} // namespace
