// Converting ANAREDE records into a network case: the containers, devices, names, stored models
// and log of each pass, remote controls, out-of-service circuits and their shunts, load
// characteristics, and the public sample files solved by the per-island load flow against their
// stored solutions.
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"

#include "anaredeapoio.h"
#include "apps/lflow.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace {

const double GRAU = 0.017453292519943295;

void calado(int, const char *, void *, const char *) {}

class Biblioteca : public ::testing::Environment {
public:
  void SetUp() override
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  void TearDown() override { closelibmodels(); }
};
const auto *const biblioteca = ::testing::AddGlobalTestEnvironment(new Biblioteca);

std::string dados(const std::string &nome)
{
  return std::string(VZ_DATA_DIR) + "/pwf/" + nome;
}

struct BARRAREF {
  double v, a; // pu, degrees
};

// The solution stored in the file's DBAR records.
std::map<int, BARRAREF> armazenada(ANAREDE &a)
{
  std::map<int, BARRAREF> r;
  for (ANAREDE::DBAR *b : a.dbar)
    r[b->numero] = {b->tensao, b->angulo / GRAU};
  return r;
}

std::map<int, BARRAREF> referencia(const std::string &csv)
{
  std::map<int, BARRAREF> r;
  std::ifstream f(csv);
  std::string linha;
  std::getline(f, linha);
  while (std::getline(f, linha)) {
    std::stringstream s(linha);
    std::string n, v, a;
    std::getline(s, n, ',');
    std::getline(s, v, ',');
    std::getline(s, a, ',');
    r[std::stoi(n)] = {std::stod(v), std::stod(a)};
  }
  return r;
}

// Per-island load flow of a network whose models are active; the largest mismatch left.
double resolve(SEE &see)
{
  double pior = 0.0;
  for (int i = 1; i <= see.maxilha(); ++i) {
    LFLOWstd lf(see.ilha(i), 2);
    if (lf.maxbarra() == 0)
      continue;
    lf.fluxodc();
    // The per-island flow leaves the models alone: voltage-dependent injections are brought to
    // the voltages between rounds.
    for (int k = 0; k < 30; ++k) {
      lf.desacoplado(20, 3);
      for (int j = 1; j <= lf.maxbarra(); ++j)
        for (int m = 1; m <= lf.barra(j)->maxshunt(); ++m)
          if (MODEL *md = lf.barra(j)->shunt(m)->model())
            md->atualiza(0, 0);
    }
    lf.desacoplado(20, 3);
    lf.atualizageradores();
    const double r = lf.residuomax();
    pior = std::isfinite(r) && !std::isnan(r) ? std::max(pior, r) : INFINITY;
    for (int j = 1; j <= lf.maxbarra(); ++j)
      if (!std::isfinite(std::abs(complex(lf.barra(j)->state()->tensaopos(1000)))))
        pior = INFINITY;
  }
  return pior;
}

} // namespace

// ---- Hand-made records -------------------------------------------------------------------------------

ANAREDE::DBAR *barra(ANAREDE &a, int n, int tipo = 0, int area = 0, double v = 1.0)
{
  auto *b = new ANAREDE::DBAR;
  b->linha = 100 + n;
  b->numero = n;
  b->tipo = tipo;
  b->nome = "B" + std::to_string(n);
  b->grupobase = "0";
  b->tensao = v;
  b->area = area;
  a.dbar.add(b);
  return b;
}

ANAREDE::DLIN *circuito(ANAREDE &a, int de, int para, double r, double x, double tap = 0.0, int c = 1)
{
  auto *l = new ANAREDE::DLIN;
  l->linha = 200 + a.dlin.n;
  l->de = de;
  l->para = para;
  l->circuito = c;
  l->estado = 'L';
  l->proprietario = 'F';
  l->r = r;
  l->x = x;
  l->tap = tap;
  l->snom = 1.0;
  l->smax = 1.5;
  a.dlin.add(l);
  return l;
}

struct CONV {
  ANAREDE a;
  SEE see{"t"};
  std::vector<LINHALOG> log;
  decltype(notificamsg) antes = notificamsg;
  CONV() { notificamsg = calado; }
  ~CONV() { notificamsg = antes; }
  void converte(int rep = 1, int modelo = 0)
  {
    a.log = capturalog;
    registros().clear();
    a.converte(&see, rep, modelo);
    log = registros();
  }
  SUBEST *subest(int bus) { return dynamic_cast<SUBEST *>(see.area()->buscabarmtoid(bus)->container()); }
  template <class T = DEVICE> T *device(int bus, const char *nome)
  {
    return dynamic_cast<T *>(subest(bus)->buscadevice(nome));
  }
  bool temlog(const std::string &texto, int n = -2)
  {
    for (auto &l : log)
      if (l.texto == texto && (n == -2 || l.n == n))
        return true;
    return false;
  }
};

// The stored definition of a tag, read back.
std::unique_ptr<MODEL> guardado(DEVICE *d, const char *tag)
{
  return std::unique_ptr<MODEL>(d ? d->data()->model(tag) : nullptr);
}

TEST(AnaredeConversao, ContainersNomesELog)
{
  CONV c;
  auto *dare = new ANAREDE::DARE;
  dare->numero = 7;
  dare->nome = "SUL";
  c.a.dare.add(dare);
  barra(c.a, 1, 2, 7);
  barra(c.a, 2, 0, 7);
  barra(c.a, 3, 0, 9)->nome = "B1"; // name of an existing substation
  barra(c.a, 4, 0, 0);
  circuito(c.a, 1, 2, 0.0, 0.1, 1.0);          // transformer: one substation
  circuito(c.a, 2, 3, 0.01, 0.1);              // line between substations
  circuito(c.a, 3, 4, 0.0, -0.05);             // series capacitor: one substation
  circuito(c.a, 3, 4, 0.01, 0.0, 0.0, 2);         // x = 0: a line
  c.converte();

  AREA *sul = c.see.area()->buscaareaid(7);
  ASSERT_TRUE(sul);
  EXPECT_STREQ(sul->name(), "SUL");
  ASSERT_EQ(c.see.maxempresa(), 2);
  EXPECT_STREQ(c.see.empresa(1)->name(), "SUL");
  EXPECT_STREQ(c.see.empresa(2)->name(), "#EMPRESA_9");
  EXPECT_EQ(c.subest(1), c.subest(2));
  EXPECT_STREQ(c.subest(1)->name(), "B1");
  EXPECT_EQ(c.subest(1)->parent(), sul);
  EXPECT_EQ(c.subest(1)->owner(), c.see.empresa(1));
  EXPECT_EQ(c.subest(3), c.subest(4));
  EXPECT_STREQ(c.subest(3)->name(), "B1_#3");
  EXPECT_EQ(c.subest(3)->parent(), c.see.area());
  EXPECT_TRUE(c.device(3, "CS3-4(1)"));
  EXPECT_TRUE(c.see.area()->buscaltnome("LT3-4(2)"));
  LT *lt = sul->buscaltnome("LT2-3(1)");
  ASSERT_TRUE(lt);
  EXPECT_EQ(lt->subest01(), c.subest(2));
  EXPECT_EQ(lt->subest02(), c.subest(3));
  EXPECT_EQ(lt->snom(), 100.0);
  EXPECT_EQ(lt->smax(), 150.0);
  EXPECT_EQ(lt->owner(), c.see.empresa(1));
  GERADOR *g = c.device<GERADOR>(1, "UG1");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->snom(), 100.0); // no output: the minimum
  EXPECT_EQ(g->owner(), c.see.empresa(1));

  const std::vector<LINHALOG> esperado = {
      {-1, "=== Conversao dos Dados ANAREDE ===", ""},
      {1, "+ Subestacoes              : ", "TOTALIZDR"},
      {1, "+ Geradores                : ", "TOTALIZDR"},
      {0, "+ Cargas                   : ", "TOTALIZDR"},
      {0, "+ Capacitores              : ", "TOTALIZDR"},
      {0, "+ Reatores                 : ", "TOTALIZDR"},
      {2, "+ Linhas de Transmissao    : ", "TOTALIZDR"},
      {1, "+ Transformadores          : ", "TOTALIZDR"},
      {0, "+ Transformadores (OLTCs)  : ", "TOTALIZDR"},
      {0, "+ Transformadores (DEFAS)  : ", "TOTALIZDR"},
      {1, "+ Capacitores Serie        : ", "TOTALIZDR"},
      {-1, "=== Importacao ANAREDE concluida ===", ""},
  };
  EXPECT_EQ(c.log, esperado);
}

TEST(AnaredeConversao, DonoPara)
{
  // Two transformers make two substations; a third owned by its to side merges the from side's
  // substation into the to side's.
  CONV c;
  for (int n = 1; n <= 4; ++n)
    barra(c.a, n);
  circuito(c.a, 1, 2, 0.0, 0.1, 1.0);
  circuito(c.a, 3, 4, 0.0, 0.1, 1.0);
  circuito(c.a, 2, 3, 0.0, 0.1, 1.0)->proprietario = 'T';
  circuito(c.a, 1, 4, 0.0, 0.1, 1.0); // already together: nothing merged
  c.converte();
  EXPECT_EQ(c.see.area()->maxsubest(), 1);
  EXPECT_STREQ(c.subest(1)->name(), "B3");
  for (int n = 2; n <= 4; ++n)
    EXPECT_EQ(c.subest(n), c.subest(1));
  EXPECT_TRUE(c.device(1, "TR2-3(1)"));
  EXPECT_TRUE(c.temlog("+ Subestacoes              : ", 1));
}

TEST(AnaredeConversao, BarraInexistente)
{
  CONV c;
  barra(c.a, 1);
  circuito(c.a, 1, 5, 0.01, 0.1)->linha = 42;
  try {
    c.converte();
    FAIL();
  } catch (EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Linha 42: Barra De ou Para de Circuito nao existe");
  }
  EXPECT_EQ(registros().back(), (LINHALOG{-1, PARADA, ""}));
}

TEST(AnaredeConversao, GeradoresCargasEShunts)
{
  for (int rep : {1, 3}) {
    SCOPED_TRACE(rep);
    CONV c;
    auto *gbt = new ANAREDE::DGBT;
    gbt->grupo = "A";
    gbt->tensao = 138.0;
    c.a.dgbt.add(gbt);
    ANAREDE::DBAR *b1 = barra(c.a, 1, 2, 0, 1.02);
    b1->angulo = 0.1;
    b1->grupobase = "A";
    ANAREDE::DBAR *b2 = barra(c.a, 2, 0);
    b2->pger = 1.0; // type 0 with generation, equal limits: fixed output
    b2->pcarga = 0.3;
    b2->qcarga = 0.4;
    b2->shunt = 0.2;
    ANAREDE::DBAR *b3 = barra(c.a, 3, 1, 0, 0.98);
    b3->pger = 0.5;
    b3->qmin = -1.0;
    b3->qmax = 1.0;
    b3->shunt = -0.1;
    circuito(c.a, 1, 2, 0.01, 0.1);
    circuito(c.a, 2, 3, 0.01, 0.1);
    c.converte(rep);
    const bool tri = rep == 3;

    GERADOR *g1 = c.device<GERADOR>(1, "UG1");
    ASSERT_TRUE(g1);
    EXPECT_EQ(g1->vnom(), 138.0);
    EXPECT_EQ(c.see.area()->buscabarmtoid(1)->vnom(), 138.0);
    auto m1 = guardado(g1, "LFLOW");
    ASSERT_TRUE(m1);
    EXPECT_STREQ(m1->name(), tri ? "GERADOR3ph#Mdl:V0+" : "GERADOR#Mdl:V0");
    EXPECT_DOUBLE_EQ(m1->valor("Vref"), 1.02);
    EXPECT_DOUBLE_EQ(m1->valor("Aref"), 0.1);
    EXPECT_EQ(g1->data()->xml(1)->padrao(), 1);
    auto d1 = guardado(g1, "DYNAMIC");
    ASSERT_TRUE(d1);
    EXPECT_STREQ(d1->name(), tri ? "GERADOR3ph#Mdl:Zcte" : "GERADOR#Mdl:Zcte");
    EXPECT_EQ(g1->data()->xml(2)->padrao(), 0);

    GERADOR *g2 = c.device<GERADOR>(2, "UG2");
    ASSERT_TRUE(g2);
    EXPECT_DOUBLE_EQ(g2->snom(), 110.0);
    EXPECT_EQ(c.see.area()->buscabarmtoid(2)->vnom(), 1.0); // no base-voltage group
    auto m2 = guardado(g2, "LFLOW");
    EXPECT_STREQ(m2->name(), tri ? "GERADOR3ph#Mdl:PQ+" : "GERADOR#Mdl:PQ");
    EXPECT_DOUBLE_EQ(m2->valor("P"), 1.0);
    if (tri)
      EXPECT_DOUBLE_EQ(m2->valor("Sbase"), 110.0);
    EXPECT_NEAR(std::abs(g2->state()->potenciatotal(1000) - complex(-1.0, 0.0)), 0.0, 1e-12);
    EXPECT_STREQ(guardado(c.device(3, "UG3"), "LFLOW")->name(), tri ? "GERADOR3ph#Mdl:PV+" : "GERADOR#Mdl:PV");

    CARGA *cr = c.device<CARGA>(2, "CR2");
    ASSERT_TRUE(cr);
    EXPECT_DOUBLE_EQ(cr->snom(), 50.0);
    auto mc = guardado(cr, "LFLOW");
    EXPECT_STREQ(mc->name(), tri ? "CARGA3ph#Mdl:Pcte:Yg" : "CARGA#pcte");
    EXPECT_DOUBLE_EQ(mc->valor(tri ? "Qc" : "Q"), 0.4);
    EXPECT_STREQ(guardado(cr, "DYNAMIC")->name(), tri ? "CARGA3ph#Mdl:Zcte:Yg" : "CARGA#zcte");

    CAPACTR *bc = c.device<CAPACTR>(2, "BC2");
    ASSERT_TRUE(bc);
    EXPECT_DOUBLE_EQ(bc->snom(), 20.0);
    EXPECT_DOUBLE_EQ(guardado(bc, "LFLOW")->valor(tri ? "Qb" : "Q"), 0.2);
    EXPECT_FALSE(guardado(bc, "DYNAMIC"));
    REATOR *rt = c.device<REATOR>(3, "RT3");
    ASSERT_TRUE(rt);
    EXPECT_DOUBLE_EQ(rt->snom(), 10.0);
    EXPECT_NEAR(std::abs(rt->state()->potenciatotal(1000) - complex(0.0, 0.1 * 0.98 * 0.98)), 0.0, 1e-12);
    EXPECT_TRUE(c.temlog("+ Geradores                : ", 3));
    EXPECT_TRUE(c.temlog("+ Capacitores              : ", 1));
    EXPECT_TRUE(c.temlog("+ Reatores                 : ", 1));
  }
}

// What each sample file's solution is compared with: its stored DBAR values, the independent
// reference solution, or neither.
struct CASOPWF {
  const char *arquivo;
  bool converge;         // the per-island flow reaches a solution
  bool armazenada;       // the DBAR records hold a converged solution of the data
  const char *referencia; // csv of pwf/reference, or null
};

// 9barras1.pwf is a reader test: its shunt banks (36 pu of capacitors at buses 2 and 6, switched
// by voltage control in the program that wrote it) and its compensators at their stored outputs
// leave its data without a solution near its DBAR values, and the per-island flow, which runs
// no control, diverges; the file is imported, built and activated only.
// pwfjl-3bus.pwf: its DBAR values are no solution (bus 3, a load bus, sits above both sources);
// its one free bus is checked against the closed form below. 9barrascc.pwf: two of its buses are
// joined by a DC link, which the conversion does not build, so its AC flows differ from the file's.
const CASOPWF CASOS[] = {
    {"9barras1.pwf", false, false, nullptr},
    {"pwfjl-9bus.pwf", true, true, "pwfjl-9bus.csv"},
    {"d_16barras_Med.pwf", true, true, "d_16barras_Med.csv"},
    {"d_33barras.pwf", true, true, "d_33barras.csv"},
    {"IEEE118.PWF", true, false, "IEEE118.csv"},
    {"pwfjl-3bus.pwf", true, false, nullptr},
    {"9barrascc.pwf", true, false, nullptr},
};

class AnaredeArquivos : public ::testing::TestWithParam<std::tuple<CASOPWF, int>> {
protected:
  decltype(notificamsg) antes_ = nullptr;
  void SetUp() override
  {
    antes_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override { notificamsg = antes_; }
};

complex tensaobarra(SEE &see, int n)
{
  BARMTO *s = see.area()->buscabarmtoid(n);
  EXPECT_TRUE(s && s->barra()) << n;
  return s && s->barra() ? complex(s->barra()->state()->tensaopos(1000)) : complex(0.0);
}

void compara(SEE &see, const std::map<int, BARRAREF> &ref, double tolv, double tola, const char *origem)
{
  for (auto &[n, r] : ref) {
    complex V = tensaobarra(see, n);
    EXPECT_NEAR(std::abs(V), r.v, tolv) << origem << " bus " << n;
    EXPECT_NEAR(std::arg(V) / GRAU, r.a, tola) << origem << " bus " << n;
  }
}

TEST_P(AnaredeArquivos, ImportaResolveECompara)
{
  const auto &[caso, rep] = GetParam();
  const std::string arquivo = dados(caso.arquivo);
  if (!std::filesystem::exists(arquivo))
    GTEST_SKIP() << "sem o arquivo " << arquivo;
  ANAREDE a;
  ASSERT_GT(importa(a, arquivo), 0);
  const std::map<int, BARRAREF> ref = armazenada(a);
  SEE see("caso");
  a.converte(&see, rep, 0);
  see.montatopologia(0);
  ASSERT_EQ(see.topologia(), 1);
  see.ativadata("LFLOW");
  for (auto &[n, r] : ref)
    EXPECT_TRUE(tensaobarra(see, n) != complex(0.0));
  if (!caso.converge)
    return;
  EXPECT_LT(resolve(see), 1e-9);
  if (caso.armazenada)
    compara(see, ref, 0.005, 0.5, "armazenada");
  if (caso.referencia)
    compara(see, referencia(std::string(VZ_DATA_DIR) + "/pwf/reference/" + caso.referencia), 1e-4, 0.01, "referencia");
  if (std::string(caso.arquivo) == "pwfjl-3bus.pwf") {
    // Buses 1 and 2 hold their voltages; bus 3 draws its load through two equal lines.
    const complex y = 1.0 / complex(0.181, 0.174), S(0.3039, 0.05329);
    complex V3 = 1.0;
    for (int k = 0; k < 200; ++k)
      V3 = (-std::conj(S / V3) + y * 1.029 + y * 1.03) / (2.0 * y);
    EXPECT_NEAR(std::abs(tensaobarra(see, 3) - V3), 0.0, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Amostras, AnaredeArquivos, ::testing::Combine(::testing::ValuesIn(CASOS), ::testing::Values(1, 3)),
                         [](const auto &info) {
                           std::string n = std::get<0>(info.param).arquivo;
                           for (char &c : n)
                             if (!std::isalnum((unsigned char)c))
                               c = '_';
                           return n + "_rep" + std::to_string(std::get<1>(info.param));
                         });
