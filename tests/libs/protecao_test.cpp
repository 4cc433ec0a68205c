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

const char *const SUFTP[] = {"ext", "+",  "-",  "0",  "a",  "b",  "c", "n",
                             "ni",  "ab", "bc", "ca", "ba", "cb", "ac"};
const char *const SUFTC[] = {"akn", "bkn", "ckn"};
const char *const FUNCOES[] = {"Fnc#21",  "Fnc#24",  "Fnc#25", "Fnc#27", "Fnc#32",  "Fnc#40",   "Fnc#46",
                               "Fnc#47",  "Fnc#49",  "Fnc#50", "Fnc#51", "Fnc#51V", "Fnc#59",   "Fnc#78",
                               "Fnc#81u", "Fnc#81o", "Fnc#87", "Fnc#99", "Fnc#21Q", "Fnc#51IEC"};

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
    const char *bloco = tp                ? "TENS"
                        : tc              ? "CORR"
                        : id == "Fnc#FRb" ? "FREQ"
                        : id == "Fnc#PQ"  ? "POTE"
                                          : nullptr;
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
  const char *q[] = {"a",  "b",  "c",  "pos", "neg", "zer", "n",   "ni", "ab",
                     "bc", "ca", "ba", "cb",  "ac",  "akn", "bkn", "ckn"};
  for (auto [id, mod, ang, n] :
       {std::tuple{"Fnc#TP3ph", "Vmod", "Vang", 28}, {"Fnc#TC3ph", "Imod", "Iang", 34}}) {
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
      {"Fnc#25",
       {"Vmod", "Vang", "Vmod2", "Vang2", "f", "f2"},
       {"Start", "close", "trip", "Dist"},
       {"dAng", "dFreq"}},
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

// ---------------------------------------------------------------------------------------------
// Characteristics: a function model fed by constant measured values, stepped in time.

// Outputs of the names given, whose values the test sets.
class Medidas : public BLC
{
public:
  explicit Medidas(const std::vector<std::string> &nomes) : BLC("medidas", -1, 0)
  {
    for (const std::string &n : nomes)
      addout(n.c_str());
  }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }
};

struct Bancada {
  std::unique_ptr<MODEL> top{new MODEL("bancada", nullptr)};
  Medidas *m;
  MODEL *f;
  int carimbo = 0;
  Bancada(const char *id, const std::vector<std::string> &entradas)
  {
    m = new Medidas(entradas);
    top->addblc(m, 1);
    f = newmodel(id);
    EXPECT_TRUE(f) << id;
    top->addblc(f, 1);
  }
  Bancada &set(const char *nome, double v)
  {
    m->out(nome)->v = v;
    return *this;
  }
  Bancada &ajusta(const char *nome, double v)
  {
    f->setvalor(nome, v, nullptr);
    return *this;
  }
  // Output of the function at time t.
  double saida(const char *nome, double t)
  {
    temposimulacao = t;
    return f->out(nome)->calc(++carimbo);
  }
  // Steps of dt from 0: the values "antes" hold until t0, then "depois"; the time at which the
  // output first reaches 0.5, measured from t0 (-1 when it does not until tmax).
  double tempo(const char *nome, const std::map<std::string, double> &antes,
               const std::map<std::string, double> &depois, double t0, double tmax, double dt = 1e-3)
  {
    for (int k = 0;; ++k) {
      double t = k * dt;
      if (t > tmax + 1e-12)
        return -1.0;
      for (auto &[n, v] : (t < t0 - 1e-12 ? antes : depois))
        set(n.c_str(), v);
      double y = saida(nome, t);
      if (t >= t0 - 1e-12 && y >= 0.5)
        return t - t0;
    }
  }
};

double ieee(int tipo, double dial, double M)
{
  double a[] = {0.0515, 19.61, 28.2}, b[] = {0.114, 0.491, 0.1217}, p[] = {0.02, 2.0, 2.0};
  int i = (tipo == 2 || tipo == 3) ? tipo - 1 : 0;
  return dial * (a[i] / (std::pow(M, p[i]) - 1) + b[i]);
}

// Inverse-time overcurrent against IEEE C37.112 and IEC 60255-151 at 2, 5 and 10 times pickup.
TEST_F(Protecao, SobrecorrenteTemporizadaSegueACurva)
{
  const double pickup = 0.8, t0 = 0.05;
  for (int tipo : {1, 2, 3, 7}) {
    for (double M : {2.0, 5.0, 10.0}) {
      Bancada b("Fnc#51", {"Imod"});
      b.ajusta("pickup", pickup).ajusta("tipo", tipo).ajusta("dial", 2.0);
      double t = b.tempo("trip", {{"Imod", 0.5 * pickup}}, {{"Imod", M * pickup}}, t0, 60.0);
      double esperado = ieee(tipo, 2.0, M);
      EXPECT_NEAR(t, esperado, 2e-3 + 1e-3 * esperado) << "tipo " << tipo << " M " << M;
    }
  }
  struct {
    int tipo;
    double k, a;
  } iec[] = {{1, 0.14, 0.02}, {2, 13.5, 1.0}, {3, 80.0, 2.0}, {4, 120.0, 1.0}};
  for (auto c : iec) {
    for (double M : {2.0, 5.0, 10.0}) {
      Bancada b("Fnc#51IEC", {"Imod"});
      b.ajusta("pickup", pickup).ajusta("tipo", c.tipo).ajusta("dial", 0.3);
      double t = b.tempo("trip", {{"Imod", 0.0}}, {{"Imod", M * pickup}}, t0, 200.0);
      double esperado = 0.3 * c.k / (std::pow(M, c.a) - 1);
      EXPECT_NEAR(t, esperado, 2e-3 + 1e-3 * esperado) << "IEC tipo " << c.tipo << " M " << M;
    }
  }
  // The delay "Tr" follows the disc; below pickup nothing starts; blocked only under supervision.
  Bancada b("Fnc#51", {"Imod", "Block"});
  b.ajusta("Tr", 0.25);
  EXPECT_NEAR(b.tempo("trip", {{"Imod", 0.0}}, {{"Imod", 5.0}}, 0.0, 5.0), ieee(1, 1.0, 5.0) + 0.25, 3e-3);
  Bancada c("Fnc#51", {"Imod", "Block"});
  EXPECT_EQ(c.tempo("Start", {}, {{"Imod", 0.99}}, 0.0, 1.0), -1.0);
  Bancada d("Fnc#51", {"Imod", "Block"});
  d.set("Block", 1.0);
  EXPECT_GE(d.tempo("trip", {}, {{"Imod", 10.0}}, 0.0, 2.0), 0.0) << "FNC67 off: not directional";
  Bancada e("Fnc#51", {"Imod", "Block"});
  e.set("Block", 1.0).ajusta("FNC67", 1.0);
  EXPECT_EQ(e.tempo("Start", {}, {{"Imod", 10.0}}, 0.0, 1.0), -1.0);
}

// An induction disc resets below pickup as the standard's reset characteristic: a short pulse
// leaves it part way, and a current back above pickup finishes from where it stood.
TEST_F(Protecao, DiscoIntegraERepoe)
{
  Bancada b("Fnc#51", {"Imod"});
  b.ajusta("tipo", 2);
  const double top = ieee(2, 1.0, 5.0); // 0.5727 s
  double t = 0.0, dt = 1e-3;
  auto passo = [&](double I) {
    b.set("Imod", I);
    return b.saida("trip", t += dt);
  };
  b.saida("trip", 0.0);
  for (int k = 0; k < (int)(0.5 * top / dt); ++k)
    EXPECT_EQ(passo(5.0), 0.0);
  // Reset at zero current: dial·21.6 s for the whole travel, so 1 s takes back 1/21.6.
  for (int k = 0; k < 1000; ++k)
    passo(0.0);
  int n = 0;
  while (passo(5.0) < 0.5 && n < 5000)
    ++n;
  double restante = (0.5 + 1.0 / 21.6) * top;
  EXPECT_NEAR(n * dt, restante, 3e-3);
}

// Definite-time functions: pickup on the right side of the setting, trip Tr later.
TEST_F(Protecao, TempoDefinidoNosLimiares)
{
  struct Caso {
    const char *id, *entrada;
    double pickup, tr, atua, naoatua;
    std::map<std::string, double> fixos;
  } casos[] = {
      {"Fnc#50", "Imod", 2.0, 0.0, 2.01, 1.99, {}},
      {"Fnc#50", "Imod", 2.0, 0.1, 3.0, 2.0, {}},
      {"Fnc#32", "P", 0.05, 1.0, 0.06, 0.04, {}},
      {"Fnc#81u", "f", 0.98, 0.2, 0.979, 0.981, {}},
      {"Fnc#81o", "f", 1.02, 0.3, 1.021, 1.019, {}},
      {"Fnc#24", "Vmod", 1.1, 2.0, 1.12, 1.08, {{"f", 1.0}}},
      {"Fnc#24", "f", 1.1, 2.0, 0.9, 0.95, {{"Vmod", 1.0}}},
      {"Fnc#59", "Vmod", 1.1, 0.1, 1.11, 1.09, {}},
      {"Fnc#27", "Vmod", 0.8, 0.5, 0.79, 0.81, {}},
      {"Fnc#99", "Vmod", 0.5, 0.5, 0.4, 0.6, {{"Imod", 1.0}}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(std::string(c.id) + " " + c.entrada);
    std::vector<std::string> ent = {c.entrada};
    for (auto &[n, v] : c.fixos)
      ent.push_back(n);
    Bancada b(c.id, ent);
    b.ajusta("pickup", c.pickup).ajusta("Tr", c.tr);
    for (auto &[n, v] : c.fixos)
      b.set(n.c_str(), v);
    EXPECT_NEAR(b.tempo("trip", {{c.entrada, c.naoatua}}, {{c.entrada, c.atua}}, 0.1, c.tr + 1.0), c.tr,
                1.5e-3);
    Bancada n(c.id, ent);
    n.ajusta("pickup", c.pickup).ajusta("Tr", c.tr);
    for (auto &[nm, v] : c.fixos)
      n.set(nm.c_str(), v);
    EXPECT_EQ(n.tempo("Start", {}, {{c.entrada, c.naoatua}}, 0.0, c.tr + 1.0), -1.0);
  }
  // The volts-per-hertz ratio is monitored as "V/f".
  Bancada v("Fnc#24", {"Vmod", "f"});
  v.set("Vmod", 1.1).set("f", 0.5);
  EXPECT_NEAR(v.saida("V/f", 0.0), 2.2, 1e-12);
}

// Inverse-time voltage, negative-sequence and thermal characteristics.
TEST_F(Protecao, CurvasDeTensaoSequenciaNegativaETermica)
{
  const double t0 = 0.05;
  for (double M : {1.2, 2.0, 5.0}) {
    Bancada b("Fnc#59", {"Vmod"});
    b.ajusta("pickup", 0.5).ajusta("K", 0.8).ajusta("p", 2.0).ajusta("Tr", 0.1);
    double esperado = 0.8 / (M * M - 1) + 0.1;
    EXPECT_NEAR(b.tempo("trip", {{"Vmod", 0.4}}, {{"Vmod", 0.5 * M}}, t0, 20.0), esperado, 2e-3) << M;
  }
  for (double v : {0.7, 0.5, 0.2}) {
    Bancada b("Fnc#27", {"Vmod"});
    b.ajusta("pickup", 0.8).ajusta("K", 0.6).ajusta("p", 1.0).ajusta("Tr", 0.05);
    double esperado = 0.6 / (0.8 / v - 1 + 1e-6) + 0.05;
    EXPECT_NEAR(b.tempo("trip", {{"Vmod", 1.0}}, {{"Vmod", v}}, t0, 20.0), esperado, 2e-3) << v;
  }
  for (const char *id : {"Fnc#46", "Fnc#47"}) {
    const char *q = std::string(id) == "Fnc#46" ? "Imod" : "Vmod";
    for (double x : {2.0, 5.0, 10.0}) {
      Bancada b(id, {q});
      b.ajusta("pickup", 0.1).ajusta("K2", 20.0).ajusta("Tr", 0.0);
      double esperado = 20.0 / (x * x + 1e-6);
      EXPECT_NEAR(b.tempo("trip", {{q, 0.0}}, {{q, 0.1 * x}}, t0, 20.0), esperado, 2e-3 + 1e-3 * esperado)
          << id << " " << x;
    }
  }
  // Voltage restraint: at half voltage the same current counts twice the multiple.
  for (double V : {1.0, 0.5}) {
    Bancada b("Fnc#51V", {"Imod", "Vmod"});
    b.ajusta("pickup", 1.0).ajusta("K", 1.5).set("Vmod", V);
    double M = 4.0 / V, esperado = 1.5 / (std::sqrt(M) - 1 + 1e-6);
    EXPECT_NEAR(b.tempo("trip", {{"Imod", 0.5}}, {{"Imod", 4.0}}, t0, 20.0), esperado, 3e-3) << V;
  }
  // Thermal image from a cold start (its first update at no load): t = tau ln(M²/(M² − 1)).
  Bancada th("Fnc#49", {"Imod"});
  th.ajusta("pickup", 1.0).ajusta("tau", 10.0);
  EXPECT_NEAR(th.tempo("trip", {{"Imod", 0.0}}, {{"Imod", 2.0}}, t0, 20.0), 10.0 * std::log(4.0 / 3.0), 5e-3);
  // Started at a steady overload it is hot at once.
  Bancada q("Fnc#49", {"Imod"});
  q.ajusta("tau", 10.0);
  EXPECT_EQ(q.tempo("trip", {}, {{"Imod", 1.2}}, 0.0, 1.0), 0.0);
}

// Impedance seen: |V|/|I| at the angle of V over I.
std::map<std::string, double> visto(cx Z, double Imod = 1.0)
{
  return {{"Vmod", std::abs(Z) * Imod}, {"Vang", std::arg(Z) + 0.3}, {"Imod", Imod}, {"Iang", 0.3}};
}

// Distance reach: the mho circle through the origin at the line angle and the quadrilateral.
TEST_F(Protecao, AlcanceDeDistancia)
{
  const double ang = 75.0 * M_PI / 180.0;
  struct Caso {
    const char *id;
    cx Z;
    bool dentro;
  } casos[] = {
      // Mho of reach 1 pu at 75 degrees (default Ro, Xo, radius 0.5).
      {"Fnc#21", std::polar(0.98, ang), true},
      {"Fnc#21", std::polar(1.02, ang), false},
      {"Fnc#21", std::polar(0.5, ang + 0.5), true},
      {"Fnc#21", std::polar(0.5, ang + 1.2), false},
      {"Fnc#21", std::polar(0.3, ang + M_PI), false},
      // Quadrilateral: X reach 1, resistive reach 0.5 along the line angle, forward only.
      {"Fnc#21Q", cx(0.2, 0.98), true},
      {"Fnc#21Q", cx(0.2, 1.02), false},
      {"Fnc#21Q", cx(0.49 / std::tan(ang) + 0.48, 0.49), true},
      {"Fnc#21Q", cx(0.49 / std::tan(ang) + 0.52, 0.49), false},
      {"Fnc#21Q", cx(-0.2, -0.3), false},
      {"Fnc#21Q", cx(0.3, -0.05), true},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(std::string(c.id) + " Z=" + std::to_string(c.Z.real()) + "+j" + std::to_string(c.Z.imag()));
    Bancada b(c.id, {"Vmod", "Vang", "Imod", "Iang"});
    b.ajusta("Tr", 0.3);
    double t = b.tempo("trip", visto(1e3), visto(c.Z), 0.1, 1.0);
    if (c.dentro) {
      EXPECT_NEAR(t, 0.3, 1.5e-3);
    } else {
      EXPECT_EQ(t, -1.0);
    }
    EXPECT_NEAR(b.saida("Z", 2.0), std::abs(c.Z), 1e-9) << "monitored |V/I|";
  }
  // No current, no distance decision.
  Bancada z("Fnc#21", {"Vmod", "Vang", "Imod", "Iang"});
  EXPECT_EQ(z.tempo("Start", {}, {{"Vmod", 0.0}, {"Imod", 0.0}}, 0.0, 0.1), -1.0);
}

// Loss of field: the machine's impedance (-V/I of its drawn current) in the offset circle.
TEST_F(Protecao, PerdaDeCampo)
{
  // Seen from the machine: Zm = -V/I; the measured V/I is its negative.
  for (auto [Zm, dentro] : {std::pair{cx(0.0, -0.6), true},
                            {cx(0.3, -0.9), true},
                            {cx(0.0, -1.15), false},
                            {cx(0.8, 0.4), false}}) {
    Bancada b("Fnc#40", {"Vmod", "Vang", "Imod", "Iang"});
    double t = b.tempo("trip", visto(cx(0.8, 0.4)), visto(-Zm), 0.1, 1.0);
    if (dentro) {
      EXPECT_NEAR(t, 0.5, 1.5e-3) << Zm;
    } else {
      EXPECT_EQ(t, -1.0) << Zm;
    }
  }
}

// Out of step: a swing crossing the band slowly trips; a fault jumping inside does not.
TEST_F(Protecao, PerdaDeSincronismo)
{
  auto trajeto = [](double vel) {
    Bancada b("Fnc#78", {"Vmod", "Vang", "Imod", "Iang"});
    // |Z| falls from 1 pu at vel pu/s to 0.1 and stays.
    for (int k = 0; k < 3000; ++k) {
      double t = k * 1e-3, z = std::max(0.1, 1.0 - vel * t);
      for (auto &[n, v] : visto(std::polar(z, 1.2)))
        b.set(n.c_str(), v);
      if (b.saida("trip", t) >= 0.5)
        return t;
    }
    return -1.0;
  };
  double t = trajeto(2.0); // 0.15 s between 0.6 and 0.3
  EXPECT_NEAR(t, (1.0 - 0.3) / 2.0, 2e-3);
  EXPECT_EQ(trajeto(1000.0), -1.0) << "a fault crosses the band at once";
}

// Differential with percentage restraint: through current is restrained, internal faults trip.
TEST_F(Protecao, DiferencialComRestricao)
{
  struct Caso {
    double I1, a1, I2, a2;
    bool atua;
  } casos[] = {
      {5.0, 0.0, 5.0, M_PI, false}, // through load: currents cancel
      {5.0, 0.0, 4.0, M_PI, false}, // 1 pu error under 0.3 x 4.5 restraint
      {5.0, 0.0, 3.0, M_PI, true},  // 2 pu above 0.3 x 4 = 1.2
      {0.15, 0.0, 0.0, 0.0, false}, // below the minimum pickup 0.2
      {1.0, 0.0, 1.0, 0.2, true},   // internal fault fed from both ends
  };
  for (const Caso &c : casos) {
    Bancada b("Fnc#87", {"Imod", "Iang", "Imod2", "Iang2"});
    std::map<std::string, double> v = {{"Imod", c.I1}, {"Iang", c.a1}, {"Imod2", c.I2}, {"Iang2", c.a2}};
    double t = b.tempo("trip", v, v, 0.0, 0.1);
    EXPECT_EQ(t >= 0.0, c.atua) << c.I1 << " " << c.I2;
    EXPECT_NEAR(b.saida("Idiff", 1.0), std::abs(std::polar(c.I1, c.a1) + std::polar(c.I2, c.a2)), 1e-9);
  }
}

// Synchronism check: closes after Tr only with voltage, angle and slip within the settings.
TEST_F(Protecao, VerificacaoDeSincronismo)
{
  struct Caso {
    double V1, a1, V2, a2, f1, f2;
    bool fecha;
  } casos[] = {
      {1.0, 0.0, 1.0, 0.05, 1.0, 1.0, true}, {1.0, 0.0, 1.0, 0.3, 1.0, 1.0, false},
      {1.0, 0.0, 0.7, 0.0, 1.0, 1.0, false}, {1.0, 0.0, 1.0, 0.0, 1.0, 1.01, false},
      {1.0, 3.1, 1.0, -3.1, 1.0, 1.0, true},
  };
  for (const Caso &c : casos) {
    Bancada b("Fnc#25", {"Vmod", "Vang", "Vmod2", "Vang2", "f", "f2"});
    std::map<std::string, double> v = {{"Vmod", c.V1},  {"Vang", c.a1}, {"Vmod2", c.V2},
                                       {"Vang2", c.a2}, {"f", c.f1},    {"f2", c.f2}};
    double t = b.tempo("close", v, v, 0.0, 1.0);
    if (c.fecha) {
      EXPECT_NEAR(t, 0.5, 1.5e-3);
    } else {
      EXPECT_EQ(t, -1.0);
    }
    EXPECT_NEAR(b.saida("Dist", 2.0), std::abs(std::polar(c.V1, c.a1) - std::polar(c.V2, c.a2)), 1e-9);
    EXPECT_EQ(b.saida("trip", 2.0), 0.0);
  }
}

// Directional element: blocks a reverse current while polarised; forward and weak voltage pass.
TEST_F(Protecao, Direcional)
{
  struct Caso {
    double V, Iang;
    bool bloqueia;
  } casos[] = {{1.0, -1.0, false}, {1.0, -1.0 + M_PI, true}, {0.01, M_PI, false}, {1.0, 0.5, false}};
  for (const Caso &c : casos) {
    Bancada b("Fnc#67", {"Vmod", "Vang", "Imod", "Iang"});
    b.set("Vmod", c.V).set("Vang", 0.0).set("Imod", 2.0).set("Iang", c.Iang);
    EXPECT_EQ(b.saida("Block", 0.0), c.bloqueia ? 1.0 : 0.0) << c.V << " " << c.Iang;
  }
}

} // namespace
