// Converting ANAREDE records into a network case: the containers, devices, names, stored models
// and log of each pass, remote controls, out-of-service circuits and their shunts, load
// characteristics, and the public sample files solved by the per-island load flow against their
// stored solutions.
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"

#include "../ioxml/caso_fix.h"
#include "anaredeapoio.h"
#include "apps/lflow.h"
#include "apps/dynsim/adynsim.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/lflow.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "see/data/data.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace
{
void calado(int, const char *, void *, const char *) {}

class Biblioteca : public ::testing::Environment
{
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
  circuito(c.a, 1, 2, 0.0, 0.1, 1.0);     // transformer: one substation
  circuito(c.a, 2, 3, 0.01, 0.1);         // line between substations
  circuito(c.a, 3, 4, 0.0, -0.05);        // series capacitor: one substation
  circuito(c.a, 3, 4, 0.01, 0.0, 0.0, 2); // x = 0: a line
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
      {-1, "=== Conversao dos Dados ANAREDE ===", ""},   {1, "+ Subestacoes              : ", "TOTALIZDR"},
      {1, "+ Geradores                : ", "TOTALIZDR"}, {0, "+ Cargas                   : ", "TOTALIZDR"},
      {0, "+ Capacitores              : ", "TOTALIZDR"}, {0, "+ Reatores                 : ", "TOTALIZDR"},
      {2, "+ Linhas de Transmissao    : ", "TOTALIZDR"}, {1, "+ Transformadores          : ", "TOTALIZDR"},
      {0, "+ Transformadores (OLTCs)  : ", "TOTALIZDR"}, {0, "+ Transformadores (DEFAS)  : ", "TOTALIZDR"},
      {1, "+ Capacitores Serie        : ", "TOTALIZDR"}, {-1, "=== Importacao ANAREDE concluida ===", ""},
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
    if (tri) {
      EXPECT_DOUBLE_EQ(m2->valor("Sbase"), 110.0);
    }
    EXPECT_NEAR(std::abs(g2->state()->potenciatotal(1000) - complex(-1.0, 0.0)), 0.0, 1e-12);
    EXPECT_STREQ(guardado(c.device(3, "UG3"), "LFLOW")->name(),
                 tri ? "GERADOR3ph#Mdl:PV+" : "GERADOR#Mdl:PV");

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
  bool converge;          // the per-island flow reaches a solution
  bool armazenada;        // the DBAR records hold a converged solution of the data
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

class AnaredeArquivos : public ::testing::TestWithParam<std::tuple<CASOPWF, int>>
{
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

void compara(SEE &see, const std::map<int, SOLUCAO> &ref, double tolv, double tola, const char *origem)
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
  const std::map<int, SOLUCAO> ref = armazenada(a);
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
    compara(see, referencia(std::string(VZ_DATA_DIR) + "/pwf/reference/" + caso.referencia), 1e-4, 0.01,
            "referencia");
  if (std::string(caso.arquivo) == "pwfjl-3bus.pwf") {
    // Buses 1 and 2 hold their voltages; bus 3 draws its load through two equal lines.
    const complex y = 1.0 / complex(0.181, 0.174), S(0.3039, 0.05329);
    complex V3 = 1.0;
    for (int k = 0; k < 200; ++k)
      V3 = (-std::conj(S / V3) + y * 1.029 + y * 1.03) / (2.0 * y);
    EXPECT_NEAR(std::abs(tensaobarra(see, 3) - V3), 0.0, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Amostras, AnaredeArquivos,
                         ::testing::Combine(::testing::ValuesIn(CASOS), ::testing::Values(1, 3)),
                         [](const auto &info) {
                           std::string n = std::get<0>(info.param).arquivo;
                           for (char &c : n)
                             if (!std::isalnum((unsigned char)c))
                               c = '_';
                           return n + "_rep" + std::to_string(std::get<1>(info.param));
                         });

namespace
{
bool aberto(DEVICE *d)
{
  auto *l = dynamic_cast<LOGICO *>(d);
  return l && !l->state()->fechado(0);
}

ANAREDE::DSHL *shuntlinha(ANAREDE &a, int de, int para, double qde, double qpara, const char *ede,
                          const char *epara)
{
  auto *r = new ANAREDE::DSHL;
  r->de = de;
  r->para = para;
  r->circuito = 1;
  r->qde = qde;
  r->qpara = qpara;
  r->estadode = ede;
  r->estadopara = epara;
  a.dshl.add(r);
  return r;
}

ANAREDE::DBSH *banco(ANAREDE &a, int de, int para, int extremidade, double q)
{
  auto *r = new ANAREDE::DBSH;
  r->de = de;
  r->para = para;
  r->circuito = 1;
  r->extremidade = extremidade;
  r->q = q;
  a.dbsh.add(r);
  return r;
}

} // namespace

// An out-of-service circuit: two open breakers at its terminals, and every shunt of the circuit
// switched off with it (line shunts of either state text, a blank one included, and individual
// shunts, capacitors included). A capacitive line shunt is a capacitor.
TEST(AnaredeConversao, CircuitoDesligadoESeusShunts)
{
  CONV c;
  for (int n = 1; n <= 3; ++n)
    barra(c.a, n, 0, 0, 0.9);
  circuito(c.a, 1, 2, 0.01, 0.1)->estado = 'D';
  circuito(c.a, 2, 3, 0.01, 0.1);
  shuntlinha(c.a, 1, 2, -0.5, 0.3, "L", ""); // four-digit cards leave the state blank
  shuntlinha(c.a, 2, 3, -0.2, 0.0, "D", "");
  shuntlinha(c.a, 3, 2, -0.1, 0.0, "L", "");
  banco(c.a, 1, 2, 2, 0.4);
  banco(c.a, 1, 2, 1, -0.6);
  banco(c.a, 3, 0, 3, -0.7);
  c.converte();

  SUBEST *s1 = c.subest(1), *s2 = c.subest(2);
  EXPECT_TRUE(aberto(s1->buscalogico("DJ1-2")));
  EXPECT_TRUE(aberto(s2->buscalogico("DJ2-1")));
  LT *lt = c.see.area()->buscaltnome("LT1-2(1)");
  ASSERT_TRUE(lt);
  EXPECT_EQ(lt->no01()->ramo(1)->device()->type(), std::string("DISJNT"));

  REATOR *rt = c.device<REATOR>(1, "RT_LT1-2");
  ASSERT_TRUE(rt);
  EXPECT_NEAR(std::abs(rt->state()->potenciatotal(1000) - complex(0.0, 0.81 * 0.5)), 0.0, 1e-12);
  EXPECT_TRUE(aberto(s1->buscalogico("DJ_RT_LT1-2")));
  EXPECT_NE(rt->no()->id(), 1);
  CAPACTR *cp = c.device<CAPACTR>(2, "CP_LT2-1");
  ASSERT_TRUE(cp);
  EXPECT_STREQ(guardado(cp, "LFLOW")->name(), "CAPACTR#zcte");
  EXPECT_DOUBLE_EQ(guardado(cp, "LFLOW")->valor("Q"), 0.3);
  EXPECT_TRUE(aberto(s2->buscalogico("DJ_CP_LT2-1")));
  EXPECT_TRUE(aberto(s2->buscalogico("DJ_RT_LT2-3"))); // its own state
  EXPECT_TRUE(c.device(3, "RT_LT3-2"));
  EXPECT_FALSE(s2->buscalogico("DJ_RT_LT3-2"));
  EXPECT_FALSE(c.subest(3)->buscalogico("DJ_RT_LT3-2"));

  CAPACTR *cpi = c.device<CAPACTR>(2, "CPi_1");
  ASSERT_TRUE(cpi);
  EXPECT_TRUE(aberto(s2->buscalogico("DJ_CPi_LT1-2")));
  EXPECT_TRUE(c.device<REATOR>(1, "RTi_LT_1-2"));
  EXPECT_TRUE(aberto(s1->buscalogico("DJ_RTi_LT1-2")));
  EXPECT_TRUE(c.device<REATOR>(3, "RTi_3"));
  EXPECT_TRUE(c.temlog("+ Reatores de LT           : ", 4));
  EXPECT_TRUE(c.temlog("+ Shunts individualizados  : ", 3));
}

TEST(AnaredeConversao, TransformadoresETrifasico)
{
  CONV c;
  for (int n = 1; n <= 5; ++n)
    barra(c.a, n, 0, 0, 1.0 + 0.01 * n);
  ANAREDE::DLIN *ltc = circuito(c.a, 1, 2, 0.0, 0.1, 1.02);
  ltc->tapmin = 0.9;
  ltc->tapmax = 1.1;
  ltc->barracontrolada = -2; // the to bus
  ANAREDE::DLIN *ltc2 = circuito(c.a, 3, 4, 0.0, 0.1, 1.0);
  ltc2->tapmin = 0.9;
  ltc2->tapmax = 1.1;
  ltc2->barracontrolada = 3;
  circuito(c.a, 4, 5, 0.0, 0.1)->defasagem = -30.0 * GRAU; // no tap: nominal ratio
  circuito(c.a, 2, 3, 0.01, 0.1)->b = 0.2;
  c.converte(3);

  OLTC *o = c.device<OLTC>(1, "LTC1-2(1)");
  ASSERT_TRUE(o);
  auto m = guardado(o, "LFLOW");
  ASSERT_TRUE(m);
  EXPECT_STREQ(m->name(), "OLTC3ph#Mdl:I:Pi:Yg");
  EXPECT_DOUBLE_EQ(m->valor("tap"), 1.02);
  EXPECT_DOUBLE_EQ(m->valor("tapmx"), 1.1);
  EXPECT_DOUBLE_EQ(m->valor("INVRS"), -1.0);
  EXPECT_DOUBLE_EQ(m->valor("Vref"), 1.02); // the controlled bus's voltage
  auto *v = dynamic_cast<iTENS *>(m->findblc("VOLT"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->terminal(), 2);
  auto m2 = guardado(c.device(3, "LTC3-4(1)"), "LFLOW");
  EXPECT_DOUBLE_EQ(m2->valor("INVRS"), 1.0);
  EXPECT_EQ(dynamic_cast<iTENS *>(m2->findblc("VOLT"))->terminal(), 1);
  EXPECT_DOUBLE_EQ(m2->valor("Vref"), 1.03);

  auto ph = guardado(c.device(4, "PHS4-5(1)"), "LFLOW");
  ASSERT_TRUE(ph);
  EXPECT_STREQ(ph->name(), "TRANSF3ph#Mdl:PhShifter");
  EXPECT_NEAR(ph->valor("phs"), 30.0 * GRAU, 1e-9); // the model's sign; stored with 12 digits
  EXPECT_DOUBLE_EQ(ph->valor("tap"), 1.0);
  EXPECT_EQ(c.subest(4), c.subest(5));

  auto l = guardado(c.see.area()->buscaltnome("LT2-3(1)"), "LFLOW");
  ASSERT_TRUE(l);
  EXPECT_STREQ(l->name(), "LT3ph#pi:seq");
  EXPECT_DOUBLE_EQ(l->valor("Rzer"), 0.03);
  EXPECT_DOUBLE_EQ(l->valor("Xzer"), 0.3);
  EXPECT_DOUBLE_EQ(l->valor("Bzer"), 0.1);
  EXPECT_TRUE(c.temlog("+ Transformadores (OLTCs)  : ", 2));
  EXPECT_TRUE(c.temlog("+ Transformadores (DEFAS)  : ", 1));
}

// A set point copied from another bus does not depend on the order of the records.
TEST(AnaredeConversao, ControleRemotoDeGeradorECompensador)
{
  CONV c;
  ANAREDE::DBAR *g = barra(c.a, 1, 1, 0, 1.01);
  g->pger = 0.5;
  g->qmin = -1.0;
  g->qmax = 1.0;
  g->barracontrolada = 3;
  barra(c.a, 2);
  barra(c.a, 3, 0, 0, 1.04);
  circuito(c.a, 1, 2, 0.01, 0.1);
  circuito(c.a, 2, 3, 0.01, 0.1);
  auto *svc = new ANAREDE::DCER;
  svc->barra = 2;
  svc->grupo = 2;
  svc->unidades = 3;
  svc->barracontrolada = 2; // its own bus
  svc->r = 0.02;
  svc->qger = 0.1;
  svc->qmin = -0.5;
  svc->qmax = 0.8;
  svc->controle = 'P';
  c.a.dcer.add(svc);
  c.converte();

  EXPECT_DOUBLE_EQ(guardado(c.device(1, "UG1"), "LFLOW")->valor("Vref"), 1.04);
  DISP_SHT *d = c.device<DISP_SHT>(2, "SVC2");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->cir(), 2);
  auto me = guardado(d, "LFLOW");
  ASSERT_TRUE(me);
  EXPECT_STREQ(me->name(), "SVC#ANAREDE-P");
  EXPECT_DOUBLE_EQ(me->valor("unids"), 3.0);
  EXPECT_DOUBLE_EQ(me->valor("Qmx"), 0.8);
  EXPECT_DOUBLE_EQ(me->valor("Vref"), 1.0);
  EXPECT_NEAR(std::abs(d->state()->potenciatotal(1000) - complex(0.0, -0.1)), 0.0, 1e-12);
  // The dynamic compensator model from the library, with the record's data.
  auto md = guardado(d, "DYNAMIC");
  ASSERT_TRUE(md);
  EXPECT_STREQ(md->name(), "SVC#ANATEM MD01");
  EXPECT_DOUBLE_EQ(md->valor("unids"), 3.0);
  EXPECT_DOUBLE_EQ(md->valor("R"), 0.02);
  EXPECT_DOUBLE_EQ(md->valor("TIPO"), 2.0);
  EXPECT_FALSE(c.temlog("Modelo nao disponivel na biblioteca: SVC#ANATEM MD01", -1));
}

TEST(AnaredeConversao, EquivalentesECaracteristicasDeCarga)
{
  for (int rep : {1, 3}) {
    SCOPED_TRACE(rep);
    CONV c;
    barra(c.a, 1, 2, 5);
    ANAREDE::DBAR *b2 = barra(c.a, 2, 0, 5);
    b2->pcarga = 0.6;
    b2->qcarga = 0.2;
    circuito(c.a, 1, 2, 0.01, 0.1);
    auto *inj = new ANAREDE::DINJ;
    inj->barra = 2;
    inj->p = 0.1;
    inj->q = 0.05;
    inj->qsh = 0.02;
    c.a.dinj.add(inj);
    auto *car = new ANAREDE::DCAR;
    car->tipo1 = "BARR";
    car->numero1 = 2;
    car->tipo2 = "BARR";
    car->numero2 = 2;
    car->tipo3 = "AREA";
    car->numero3 = 5;
    car->tipo4 = "AREA";
    car->numero4 = 6; // no such company: nothing
    car->a = 0.2;
    car->b = 0.3;
    car->c = 0.1;
    car->d = 0.4;
    c.a.dcar.add(car);
    c.converte(rep);
    const bool tri = rep == 3;

    DISP_SHT *e = c.device<DISP_SHT>(2, "EQUIVREDE");
    ASSERT_TRUE(e);
    auto me = guardado(e, "LFLOW");
    ASSERT_TRUE(me);
    EXPECT_STREQ(me->name(), tri ? "EQUIVREDE3ph#Mdl:Zcte:Yg" : "EQUIVREDE#Mdl:Zcte");
    EXPECT_DOUBLE_EQ(me->valor("Qsh"), 0.02);
    EXPECT_EQ(e->owner(), c.see.empresa(1));
    EXPECT_TRUE(c.temlog("+ Equivalentes de Rede     : ", 1));

    CARGA *cr = c.device<CARGA>(2, "CR2");
    auto mc = guardado(cr, "LFLOW");
    ASSERT_TRUE(mc);
    EXPECT_STREQ(mc->name(), tri ? "CARGA3ph#Mdl:ZIP:Yg" : "CARGA#zip");
    if (tri) {
      EXPECT_DOUBLE_EQ(mc->valor("a1"), 0.5);
      EXPECT_DOUBLE_EQ(mc->valor("c1"), 0.3);
      EXPECT_DOUBLE_EQ(mc->valor("a2"), 0.5);
      EXPECT_DOUBLE_EQ(mc->valor("Pb"), 0.6);
      EXPECT_DOUBLE_EQ(mc->valor("Qc"), 0.2);
    } else {
      // Current and impedance shares of the positive-sequence polynomial load.
      EXPECT_DOUBLE_EQ(mc->valor("P1"), 0.2);
      EXPECT_DOUBLE_EQ(mc->valor("P2"), 0.3);
      EXPECT_DOUBLE_EQ(mc->valor("Q2"), 0.4);
      EXPECT_DOUBLE_EQ(mc->valor("P"), 0.6);
    }
    EXPECT_EQ(cr->data()->maxxml(), 2); // replaced, not added
    EXPECT_TRUE(c.temlog("+ Modelos de Carga         : ", 3));
  }
}

// Every generator model choice in both phase models: the machine alone for choice 0, otherwise the
// generator group with the machine, the voltage regulator and the speed governor, all from the
// library (no warning line), the group's rating the generator's.
TEST(AnaredeConversao, ModeloDinamicoDeGerador)
{
  EXPECT_STREQ(idmaquinaanarede(4, 1), "MaqSincr#Mdl:IV");
  EXPECT_STREQ(idmaquinaanarede(9, 3), "GERADOR3ph#Mdl:Zcte");
  for (int rep : {1, 3})
    for (int modelo = 0; modelo <= 7; ++modelo) {
      SCOPED_TRACE(std::to_string(rep) + " " + std::to_string(modelo));
      CONV c;
      barra(c.a, 1, 2)->pger = 2.0;
      barra(c.a, 2, 2);
      c.converte(rep, modelo);
      for (auto &l : c.log)
        EXPECT_NE(l.status, "AVISO") << l.texto;
      auto g = guardado(c.device(1, "UG1"), "DYNAMIC");
      ASSERT_TRUE(g);
      const char *maq = idmaquinaanarede(modelo, rep);
      if (modelo == 0) {
        EXPECT_STREQ(g->name(), maq);
      } else {
        EXPECT_STREQ(g->name(), "GERADOR#GRP");
        ASSERT_EQ(g->maxgrp(), 3);
        EXPECT_STREQ(g->grp(1)->name(), maq);
        EXPECT_STREQ(g->grp(2)->name(), "RegTensao#REF");
        EXPECT_STREQ(g->grp(3)->name(), "CtrlVeloc#REF");
        EXPECT_DOUBLE_EQ(g->valor("Sbase"), 220.0);
      }
      EXPECT_TRUE(guardado(c.device(2, "UG2"), "LFLOW"));
    }
}

namespace
{
ANAREDE::DBAR *gerador(ANAREDE &a, int n, int tipo, double v, double pger, int controlada)
{
  ANAREDE::DBAR *b = barra(a, n, tipo, 0, v);
  b->pger = pger;
  b->qmin = -5.0;
  b->qmax = 5.0;
  b->barracontrolada = controlada;
  return b;
}

// The channel a remote input reads, by the names the stored definition keeps.
std::pair<std::string, std::string> fonte(MODEL *m)
{
  auto *e = m ? dynamic_cast<iMODEL *>(m->findblc("VCTRL")) : nullptr;
  if (!e)
    return {"", ""};
  return {e->nomedevice(), e->var() ? e->var()->name() : ""};
}

} // namespace

// Generators at buses 2 and 4 control bus 3 of another substation; the generator at bus 5
// controls bus 6 of its own substation (a transformer joins them). One meter per controlled bus,
// one unit "UTR" per substation, a new channel on each side for every control.
TEST(AnaredeConversao, ControleRemotoMedidoresEUnidades)
{
  CONV c;
  barra(c.a, 1, 2);
  gerador(c.a, 2, 1, 1.0, 0.3, 3);
  barra(c.a, 3, 0, 0, 1.03);
  gerador(c.a, 4, 1, 1.0, 0.2, -3); // the sign does not matter for a generator
  gerador(c.a, 5, 1, 1.0, 0.1, 6);
  barra(c.a, 6, 0, 0, 0.99);
  circuito(c.a, 1, 2, 0.01, 0.1);
  circuito(c.a, 2, 3, 0.01, 0.1);
  circuito(c.a, 3, 4, 0.01, 0.1);
  circuito(c.a, 1, 5, 0.01, 0.1);
  circuito(c.a, 5, 6, 0.0, 0.1, 1.0);
  circuito(c.a, 2, 4, 0.01, 0.1);
  c.converte();

  SUBEST *s2 = c.subest(2), *s3 = c.subest(3), *s4 = c.subest(4), *s5 = c.subest(5);
  ASSERT_NE(s2, s3);
  ASSERT_EQ(s5, c.subest(6));
  ASSERT_EQ(s3->maxmedidor(), 1);
  auto *v3 = dynamic_cast<VOLT *>(s3->medidor(1));
  ASSERT_TRUE(v3);
  EXPECT_STREQ(v3->name(), "VOLT:3");
  EXPECT_EQ(v3->tipo(), 1);
  EXPECT_EQ(v3->angulo(), 0);
  EXPECT_TRUE(v3->medeno(s3->buscano(3)));
  auto *v6 = dynamic_cast<VOLT *>(s5->buscamedidor("VOLT:6"));
  ASSERT_TRUE(v6);
  EXPECT_EQ(s5->maxrtu(), 0); // read directly

  RTU *u2 = s2->buscartu("UTR"), *u3 = s3->buscartu("UTR"), *u4 = s4->buscartu("UTR");
  ASSERT_TRUE(u2 && u3 && u4);
  EXPECT_EQ(s3->maxrtu(), 1);
  // Bus 3's unit: one input per control, each fed by the meter; each generator's unit one output.
  ASSERT_EQ(u3->model()->ninp(), 2);
  EXPECT_STREQ(u3->model()->inp(1)->name(), "chn1");
  EXPECT_STREQ(u3->model()->inp(2)->name(), "chn2");
  EXPECT_EQ(u3->model()->inp(1)->ptrcnx, v3->model()->out(1));
  EXPECT_EQ(u3->model()->inp(2)->ptrcnx, v3->model()->out(1));
  ASSERT_EQ(u2->model()->nout(), 1);
  EXPECT_STREQ(u2->model()->out(1)->name(), "chn1");
  EXPECT_STREQ(u4->model()->out(1)->name(), "chn1");
  // The channels lead back to the meter.
  EXPECT_EQ(MEDIDOR::origemsaida(u2, u2->model()->out(1)), v3);
  EXPECT_EQ(MEDIDOR::origemsaida(u4, u4->model()->out(1)), v3);

  auto m2 = guardado(c.device(2, "UG2"), "LFLOW");
  EXPECT_EQ(fonte(m2.get()), std::make_pair(std::string("UTR"), std::string("chn1")));
  EXPECT_DOUBLE_EQ(m2->valor("Vref"), 1.03);
  auto m4 = guardado(c.device(4, "UG4"), "LFLOW");
  EXPECT_EQ(fonte(m4.get()), std::make_pair(std::string("UTR"), std::string("chn1")));
  auto m5 = guardado(c.device(5, "UG5"), "LFLOW");
  EXPECT_EQ(fonte(m5.get()).first, "VOLT:6");
  EXPECT_DOUBLE_EQ(m5->valor("Vref"), 0.99);

  // Activation binds each remote input to the meter or unit of its own substation.
  c.see.montatopologia(0);
  c.see.ativadata("LFLOW");
  auto *e2 = dynamic_cast<iMODEL *>(c.device(2, "UG2")->model()->findblc("VCTRL"));
  ASSERT_TRUE(e2);
  EXPECT_EQ(e2->medidor(), v3);
  EXPECT_EQ(e2->var()->ptrcnx, u2->model()->out(1));
  auto *e5 = dynamic_cast<iMODEL *>(c.device(5, "UG5")->model()->findblc("VCTRL"));
  ASSERT_TRUE(e5);
  EXPECT_EQ(e5->medidor(), v6);
}

// A generator holds the voltage of a load bus two lines away, in another substation, through the
// meter and the two remote units; in the general load flow with the remote-control option the
// controlled bus sits at the set point and the generator's own bus does not. The set point
// survives activation, and a save of the activated case loaded into a new network.
TEST(AnaredeConversao, ControleRemotoNoFluxoGeral)
{
  ASSERT_TRUE(caso::abrebibliotecas());
  for (int rep : {1, 3}) {
    CONV c;
    barra(c.a, 1, 2, 0, 1.0);
    gerador(c.a, 2, 1, 1.0, 0.4, 4);
    barra(c.a, 3)->pcarga = 0.3;
    ANAREDE::DBAR *b4 = barra(c.a, 4, 0, 0, 1.02);
    b4->pcarga = 0.5;
    b4->qcarga = 0.3;
    circuito(c.a, 1, 2, 0.01, 0.1);
    circuito(c.a, 2, 3, 0.01, 0.1);
    circuito(c.a, 3, 4, 0.02, 0.15);
    c.converte(rep);
    ASSERT_DOUBLE_EQ(guardado(c.device(2, "UG2"), "LFLOW")->valor("Vref"), 1.02);
    c.see.montatopologia(0);
    c.see.ativadata("LFLOW");
    const std::string arquivo = caso::arquivo("remoto" + std::to_string(rep) + ".fdx");
    ASSERT_TRUE(savesee(arquivo.c_str(), &c.see, "KAVEL"));
    SEE lido("Novo Sistema");
    ASSERT_EQ(loadsee(arquivo.c_str(), &lido, "KAVEL"), 0);
    lido.montatopologia(0);
    lido.ativadata("LFLOW");

    for (SEE *see : {&c.see, &lido}) {
      SCOPED_TRACE(std::to_string(rep) + (see == &lido ? " carregado" : " convertido"));
      DEVICE *g = dynamic_cast<SUBEST *>(see->area()->buscabarmtoid(2)->container())->buscadevice("UG2");
      ASSERT_TRUE(g && g->model());
      // Installed while its remote input was still off, the model kept the set point; the input
      // is on once activation ends on a built topology.
      EXPECT_DOUBLE_EQ(g->model()->valor("Vref"), 1.02);
      auto *e = dynamic_cast<iMODEL *>(g->model()->findblc("VCTRL"));
      ASSERT_TRUE(e);
      EXPECT_EQ(e->ativo(), 1);

      LFLOWgen lf(see, 2);
      ASSERT_EQ(lf.verificamodelos(), 1);
      lf.setparam(1, 1e-9);
      lf.setparam(2, 30);
      lf.setoption(0x100 | 0x40 | 0x20);
      lf.setoption(8);
      ASSERT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
      EXPECT_NEAR(std::abs(tensaobarra(*see, 4)), 1.02, 1e-7);
      EXPECT_GT(std::abs(tensaobarra(*see, 2)), 1.03); // raised to hold the far bus
      EXPECT_NEAR(std::abs(tensaobarra(*see, 1)), 1.0, 1e-7);
      // Initialised again on the solution while reading the remote bus, the model is in
      // equilibrium at the same set point; without remote control it holds its own bus.
      g->memoriza();
      EXPECT_EQ(g->model()->statinic(), 0);
      EXPECT_NEAR(g->model()->valor("Vref"), 1.02, 1e-7);
      lf.setoption(0x10);
      ASSERT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
      EXPECT_NEAR(std::abs(tensaobarra(*see, 2)), 1.02, 1e-7);
    }
  }
}

namespace
{
// Every model installed on the case's bus devices.
std::vector<MODEL *> instalados(SEE &see)
{
  std::vector<MODEL *> v;
  APPS lf(&see, 3);
  for (int i = 1; i <= lf.maxbarra(); ++i) {
    BARRA *b = lf.barra(i);
    for (int j = 1; j <= b->maxshunt(); ++j)
      if (MODEL *m = b->shunt(j)->model())
        v.push_back(m);
    for (int j = 1; j <= b->maxserie(); ++j)
      if (MODEL *m = b->serie(j)->model())
        v.push_back(m);
  }
  return v;
}

} // namespace

// An analysis that outlives a change of model set leaves alone the models it listed (deleted by
// the change) and the ones installed since, which the allocator may have placed at their
// addresses: their numbering mark stays as it was set after the change.
TEST(AnaredeConversao, AnaliseSobreviveATrocaDoConjuntoDeModelos)
{
  ASSERT_TRUE(caso::abrebibliotecas());
  enum { FLUXO, SIMS, SIMA };
  for (int analise : {FLUXO, SIMS, SIMA}) {
    SCOPED_TRACE(analise);
    CONV c;
    barra(c.a, 1, 2)->pger = 0.8;
    ANAREDE::DBAR *b2 = barra(c.a, 2);
    b2->pcarga = 0.5;
    b2->qcarga = 0.2;
    circuito(c.a, 1, 2, 0.01, 0.1);
    c.converte(1, 1);
    c.see.montatopologia(0);
    c.see.ativadata("LFLOW");
    auto lf = std::make_unique<LFLOWgen>(&c.see, 2);
    ASSERT_EQ(lf->resolve(), LFLOWgen::CONVERGIU);
    std::unique_ptr<APPS> a;
    if (analise == FLUXO) {
      a = std::move(lf);
    } else {
      lf.reset();
      c.see.ativadata("DYNAMIC");
      if (analise == SIMS) {
        a = std::make_unique<DYNSIMs>(&c.see, 2);
      } else {
        auto s = std::make_unique<DYNSIMa>(&c.see, 2);
        ASSERT_EQ(s->inicializa(0.001), 1);
        a = std::move(s);
      }
    }
    const char *depois = analise == FLUXO ? "DYNAMIC" : "LFLOW";
    c.see.ativadata(depois);
    const std::vector<MODEL *> novos = instalados(c.see);
    ASSERT_FALSE(novos.empty());
    for (MODEL *m : novos)
      m->indbase = 77;
    a.reset();
    for (MODEL *m : novos)
      EXPECT_EQ(m->indbase, 77) << m->name();
  }
}

// Activating the load-flow models before the first topology (with or without activating them again
// afterwards) solves to the voltages of the usual order, topology first. Before the topology the
// devices have no bus: the models initialised at the nominal voltage, so the voltage-controlled
// generators took 1 pu as their set points and the loads' states were fitted to 1 pu.
TEST(AnaredeConversao, AtivarAntesDaTopologiaResolveComoDepois)
{
  // Bus voltages away from 1 pu: a reference, a voltage-controlled generator, two loads, one with
  // a capacitor bank.
  auto pequeno = [](ANAREDE &a) {
    barra(a, 1, 2, 0, 1.02);
    ANAREDE::DBAR *g = barra(a, 2, 1, 0, 1.04);
    g->pger = 0.6;
    g->qmin = -0.5;
    g->qmax = 0.5;
    ANAREDE::DBAR *c3 = barra(a, 3, 0, 0, 0.95);
    c3->pcarga = 1.0;
    c3->qcarga = 0.4;
    c3->angulo = -0.1;
    ANAREDE::DBAR *c4 = barra(a, 4, 0, 0, 0.97);
    c4->pcarga = 0.5;
    c4->qcarga = 0.1;
    c4->shunt = 0.2;
    circuito(a, 1, 3, 0.01, 0.1);
    circuito(a, 2, 3, 0.01, 0.08);
    circuito(a, 3, 4, 0.02, 0.12);
    circuito(a, 1, 4, 0.01, 0.1);
    return true;
  };
  auto ieee118 = [](ANAREDE &a) {
    const std::string arquivo = dados("IEEE118.PWF");
    return std::filesystem::exists(arquivo) && importa(a, arquivo) > 0;
  };
  enum Ordem { TOPOLOGIA_ATIVA, ATIVA_TOPOLOGIA, ATIVA_TOPOLOGIA_ATIVA };
  auto resolvida = [](const std::function<bool(ANAREDE &)> &le, Ordem ordem) {
    CONV c;
    EXPECT_TRUE(le(c.a));
    c.converte(1, 0);
    if (ordem == TOPOLOGIA_ATIVA)
      c.see.montatopologia(1);
    c.see.ativadata("LFLOW");
    if (ordem != TOPOLOGIA_ATIVA)
      c.see.montatopologia(1);
    if (ordem == ATIVA_TOPOLOGIA_ATIVA)
      c.see.ativadata("LFLOW");
    LFLOWgen lf(&c.see, 2);
    lf.setparam(1, 1e-10);
    lf.setparam(2, 30);
    lf.setoption(0x100 | 0x40 | 0x10);
    EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
    std::map<int, complex> v;
    for (ANAREDE::DBAR *b : c.a.dbar)
      v[b->numero] = tensaobarra(c.see, b->numero);
    return v;
  };
  const std::pair<const char *, std::function<bool(ANAREDE &)>> casos[] = {{"quatro barras", pequeno},
                                                                          {"IEEE118.PWF", ieee118}};
  for (const auto &[nome, le] : casos) {
    SCOPED_TRACE(nome);
    ANAREDE presente;
    if (!le(presente)) {
      std::printf("sem %s\n", dados(nome).c_str());
      continue;
    }
    const std::map<int, complex> ref = resolvida(le, TOPOLOGIA_ATIVA);
    // The models are then installed on the same buses from the same states: the same bits.
    EXPECT_EQ(resolvida(le, ATIVA_TOPOLOGIA), ref);
    // Activated again, the loads' powers are read back from their states: equal to rounding.
    const std::map<int, complex> outra = resolvida(le, ATIVA_TOPOLOGIA_ATIVA);
    ASSERT_EQ(outra.size(), ref.size());
    for (const auto &[n, v] : ref)
      EXPECT_NEAR(std::abs(outra.at(n) - v), 0.0, 1e-10) << "bus " << n;
  }
}
