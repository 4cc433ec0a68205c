// The stability monitor on machines whose models hold a synchronous-machine sub-group: what it
// reads, the centre-of-inertia sums, sign reversals and its verdicts.
#include "Nucleo/Aplicativos/Simulacao/Umpe.h"
#include "see/devcpmd.h"
#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "tests/Nucleo/modelos.h"
#include "utils/global.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The values a machine sub-group holds: the outputs "delt" and "w", the blocks "DELT" and "WMEC"
// (read instead of them unless the group has one of the two exact names), "PELE" and the source
// of the input "Pm".
struct Valores
{
  double delt = 0.3, w = 1.02, DELT = 0.7, WMEC = 1.05, PELE = 0.4, Pm = 0.9;
};

struct Grupo

{
  std::string nome;
  Valores v;
  bool ligaPm = true;
  bool wmecSemSaida = false;
};

// A block holding a value on its output; its input fed by the group's "zero".
GANHO *Bloco(GRP *g, const char *nome, const char *saida, double valor)
{
  auto *b = new GANHO(nome, nullptr, saida);
  g->addblc(b, 0);
  liga(g->findparm("zero"), b->inp(1));
  b->out(1)->v = valor;
  return b;
}

// The device's model: a generator's model a device accepts, with its sub-group "AVR", and the
// groups asked. An unconnected "Pm" is cut after the model is installed.
void Instala(GERADOR &dev, const std::vector<Grupo> &grupos)
{
  MODEL *m = modelos::GeradorComLimitadores(false, false);
  std::vector<VARINP *> cortar;
  for (const Grupo &d : grupos) {
    auto *g = new MODEL(d.nome.c_str(), nullptr);
    m->addblc(g, 0);
    g->addparm(new PARM("zero", 0.0, 1), 0);
    auto *p = new PARM("pmv", d.v.Pm, 1);
    g->addparm(p, 0);
    auto *entrada = new GANHO("ENT", "Pm", nullptr);
    g->addblc(entrada, 0);
    liga(p, entrada->inp(1));
    if (!d.ligaPm)
      cortar.push_back(entrada->inp(1));
    Bloco(g, "BW", "w", d.v.w);
    Bloco(g, "BD", "delt", d.v.delt);
    Bloco(g, "DELT", nullptr, d.v.DELT);
    Bloco(g, "PELE", nullptr, d.v.PELE);
    if (d.wmecSemSaida)
      g->addblc(new MODEL("WMEC", nullptr), 0);
    else
      Bloco(g, "WMEC", nullptr, d.v.WMEC);
  }
  dev.setmodel(m);
  for (VARINP *i : cortar)
    i->desliga(1);
}

TEST(Mpe, LeituraDasMaquinas)
{
  const Valores v;
  Valores dez;
  dez.delt = dez.DELT = 3.0;
  dez.w = dez.WMEC = 10.0;
  const struct {
    const char *nome;
    std::vector<Grupo> grupos;
    double delta, omega, pmMenosPe;
  } casos[] = {
      {"nome exato MD02", {{"MaqSincr#ANATEM MD02", v}}, 0.3, 1.02, 0.5},
      {"nome exato MD03", {{"MaqSincr#ANATEM MD03", v}}, 0.3, 1.02, 0.5},
      {"outro nome com MaqSincr", {{"MaqSincr3ph#ANATEM MD02", v}}, 0.7, 1.05, 0.5},
      {"Pm sem ligacao", {{"MaqSincr#ANATEM MD03", v, false}}, 0.3, 1.02, -0.4},
      {"sem MaqSincr", {{"Regulador", v}}, 0.0, 0.0, 0.0},
      {"so o primeiro MaqSincr",
       {{"AVR", dez}, {"MaqSincr3ph#Mdl:I", v}, {"MaqSincr#X", dez}},
       0.7,
       1.05,
       0.5},
      {"WMEC sem saida", {{"MaqSincr#X", v, true, true}}, 0.7, 0.0, 0.5},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    GERADOR g("G", 0, MOD_SEQPOS);
    Instala(g, c.grupos);
    // One machine of weight 1: the centre of inertia is its reading.
    MPE mpe({&g}, {1.0}, {0.0}, {1.0}, 1.0, 10);
    mpe.reinicia();
    EXPECT_EQ(mpe.centro()[0], c.delta);
    EXPECT_EQ(mpe.centro()[1], c.omega);
    EXPECT_DOUBLE_EQ(mpe.centro()[2], c.pmMenosPe);
    EXPECT_EQ(mpe.leituras(), 1u);
  }
}

// Two machines whose readings a test sets.
struct Duas
{
  std::unique_ptr<GERADOR> g1{new GERADOR("G1", 0, MOD_SEQPOS)}, g2{new GERADOR("G2", 0, MOD_SEQPOS)};
  Duas()
  {
    for (GERADOR *g : {g1.get(), g2.get()})
      Instala(*g, {{"MaqSincr#ANATEM MD02", Valores()}});
  }
  static void Define(GERADOR *g, double delt, double w, double pm, double pe)
  {
    GRP *s = g->model()->grp("MaqSincr#ANATEM MD02");
    s->findout("delt")->v = delt;
    s->findout("w")->v = w;
    s->findparm("pmv")->v = pm;
    s->findblc("PELE")->out(1)->v = pe;
  }
  // Machine 1 and 2 at the given angles and speeds; powers 1.0/0.6 and 0.8/0.9.
  void Define(double d1, double d2, double w1, double w2)
  {
    Define(g1.get(), d1, w1, 1.0, 0.6);
    Define(g2.get(), d2, w2, 0.8, 0.9);
  }
  // Inertias 2 and 3, shares 2 and 3 of the total 5, weights 1 and 2.
  std::unique_ptr<MPE> Monitor(unsigned limite)
  {
    return std::make_unique<MPE>(std::vector<SHUNT *>{g1.get(), g2.get()}, std::vector<double>{2.0, 3.0},
                                 std::vector<double>{2.0, 3.0}, std::vector<double>{1.0, 2.0}, 5.0, limite);
  }
};

TEST(Mpe, SomasDoCentroDeInerciaAMao)
{
  Duas d;
  auto mpe = d.Monitor(10);
  d.Define(0.5, 0.1, 1.01, 0.99);
  mpe->reinicia();
  // dc = (2*0.5 + 3*0.1)/5, wc = (2*1.01 + 3*0.99)/5, Pc = 1*0.4 + 2*(-0.1); f = (0.32, -0.22).
  EXPECT_NEAR(mpe->centro()[0], 0.26, 1e-15);
  EXPECT_NEAR(mpe->centro()[1], 0.998, 1e-15);
  EXPECT_NEAR(mpe->centro()[2], 0.2, 1e-15);
  ASSERT_EQ(mpe->aceleracao().size(), 2u);
  EXPECT_NEAR(mpe->aceleracao()[0], 0.32, 1e-15);
  EXPECT_NEAR(mpe->aceleracao()[1], -0.22, 1e-15);
  ASSERT_EQ(mpe->indicadores().size(), 3u);
  EXPECT_NEAR(mpe->indicadores()[0], 0.012 * 0.32 + 2 * 0.008 * 0.22, 1e-15);
  EXPECT_NEAR(mpe->indicadores()[1], 0.24 * 0.32 + 2 * 0.16 * 0.22, 1e-15);
  EXPECT_EQ(mpe->indicadores()[2], 0.0);
  // The excursions from the rebuild's angles (0.24, -0.16) enter S3.
  mpe->registra();
  d.Define(0.7, 0.05, 1.01, 0.99);
  EXPECT_FALSE(mpe->avalia(true));
  EXPECT_NEAR(mpe->centro()[0], 0.31, 1e-15);
  EXPECT_NEAR(mpe->indicadores()[1], 0.39 * 0.32 + 2 * 0.26 * 0.22, 1e-15);
  EXPECT_NEAR(mpe->indicadores()[2], 0.012 * 0.15 + 2 * 0.008 * 0.1, 1e-15);
}

TEST(Mpe, InversoesDeSinal)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double anterior, atual;
    int inversao;
  } casos[] = {
      {1.0, -1.0, 1},  {-1.0, 1.0, 1}, {1e-12, -1e-12, 0}, {-1e-12, 1.0, 0}, {1.0, -1e-9, 0},
      {1.0, -2e-9, 1}, {nan, 1.0, 1},  {0.5, 0.2, 0},      {-0.5, -0.2, 0},  {0.0, -1.0, 0},
  };
  for (const auto &c : casos)
    EXPECT_EQ(MPE::inversoes({c.anterior}, {c.atual}), std::vector<int>{c.inversao})
        << c.anterior << " -> " << c.atual;
  EXPECT_EQ(MPE::inversoes({1.0, -1.0, 2.0}, {-1.0, 0.0, 3.0}), (std::vector<int>{1, 0, 0}));
}

// Sequences of calls on one monitor: r rebuild, g registration, a evaluation (ativo), i
// evaluation with ativo false; each with the machines' angles and speeds before it and, for the
// evaluations, the verdict, instavel() and the count after it.
TEST(Mpe, Veredictos)
{
  struct Chamada
  {
    char op;
    double d1, d2, w1, w2;
    bool veredicto = false, instavel = false;
    unsigned contador = 0;
  };
  const struct {
    const char *nome;
    unsigned limite;
    std::vector<Chamada> chamadas;
  } casos[] = {
      {"historico vazio: indeciso",
       10,
       {{'r', 0.5, 0.1, 1.01, 0.99}, {'a', 0.7, 0.05, 1.01, 0.99, false, false, 1}}},
      // S3 is zero right after a rebuild: the first evaluation cannot reverse it; speeds turned
      // round reverse S3 alone: stable, and the count starts again.
      {"S3 invertido: estavel",
       10,
       {{'r', 0.5, 0.1, 1.01, 0.99},
        {'g', 0.5, 0.1, 1.01, 0.99},
        {'a', 0.7, 0.05, 1.01, 0.99, false, false, 1},
        {'g', 0.7, 0.05, 1.01, 0.99},
        {'a', 0.7, 0.05, 0.99, 1.01, true, false, 0},
        {'g', 0.7, 0.05, 0.99, 1.01},
        {'a', 0.7, 0.05, 0.99, 1.01, false, false, 1}}},
      // Equal speeds keep S1 and S3 at zero: angles turned round reverse S2: unstable for good.
      {"S2 invertido: instavel",
       10,
       {{'r', 0.5, 0.1, 1.0, 1.0},
        {'g', 0.5, 0.1, 1.0, 1.0},
        {'a', 0.5, 0.1, 1.0, 1.0, false, false, 1},
        {'g', 0.5, 0.1, 1.0, 1.0},
        {'a', 0.1, 0.5, 1.0, 1.0, false, true, 2},
        {'g', 0.1, 0.5, 1.0, 1.0},
        {'a', 0.1, 0.5, 1.0, 1.0, false, true, 3}}},
      {"S2 de + a 0 a -: sem inversao",
       10,
       {{'r', 0.5, 0.1, 1.0, 1.0},
        {'g', 0.5, 0.1, 1.0, 1.0},
        {'a', 0.5, 0.5, 1.0, 1.0, false, false, 1},
        {'g', 0.5, 0.5, 1.0, 1.0},
        {'a', 0.1, 0.5, 1.0, 1.0, false, false, 2}}},
      {"limite 3",
       3,
       {{'r', 0.5, 0.1, 1.0, 1.0},
        {'g', 0.5, 0.1, 1.0, 1.0},
        {'a', 0.5, 0.1, 1.0, 1.0, false, false, 1},
        {'g', 0.5, 0.1, 1.0, 1.0},
        {'a', 0.5, 0.1, 1.0, 1.0, false, false, 2},
        {'g', 0.5, 0.1, 1.0, 1.0},
        {'a', 0.5, 0.1, 1.0, 1.0, false, true, 3},
        {'r', 0.5, 0.1, 1.0, 1.0},
        {'a', 0.5, 0.1, 1.0, 1.0, false, true, 4}}},
      {"limite 1: a primeira ja", 1, {{'r', 0.5, 0.1, 1.0, 1.0}, {'a', 0.5, 0.1, 1.0, 1.0, false, true, 1}}},
      {"ativo falso nao conta",
       2,
       {{'r', 0.5, 0.1, 1.01, 0.99},
        {'g', 0.5, 0.1, 1.01, 0.99},
        {'i', 0.7, 0.05, 0.99, 1.01, false, false, 0},
        {'i', 0.7, 0.05, 0.99, 1.01, false, false, 0}}},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    Duas d;
    auto mpe = d.Monitor(c.limite);
    std::size_t leituras = 0;
    for (std::size_t k = 0; k < c.chamadas.size(); ++k) {
      SCOPED_TRACE(k);
      const Chamada &ch = c.chamadas[k];
      d.Define(ch.d1, ch.d2, ch.w1, ch.w2);
      switch (ch.op) {
      case 'r':
        mpe->reinicia();
        break;
      case 'g':
        mpe->registra();
        break;
      default: {
        const std::vector<double> antes = mpe->indicadores();
        EXPECT_EQ(mpe->avalia(ch.op == 'a'), ch.veredicto);
        EXPECT_EQ(mpe->instavel(), ch.instavel);
        EXPECT_EQ(mpe->avaliacoes(), ch.contador);
        if (ch.op == 'i') {
          EXPECT_EQ(mpe->indicadores(), antes);
        }
      }
      }
      if (ch.op != 'g')
        ++leituras;
      EXPECT_EQ(mpe->leituras(), leituras);
    }
  }
}

// The count belongs to one monitor: a second one over the same machines starts from zero, and a
// registration before any rebuild keeps zeros.
TEST(Mpe, ContadorDeCadaMonitor)
{
  Duas d;
  d.Define(0.5, 0.1, 1.0, 1.0);
  auto a = d.Monitor(2), b = d.Monitor(2);
  b->registra();
  EXPECT_EQ(b->historia(), (std::vector<std::vector<double>>{{0.0, 0.0, 0.0}}));
  EXPECT_EQ(b->leituras(), 1u);
  a->reinicia();
  EXPECT_FALSE(a->avalia(true));
  EXPECT_EQ(a->avaliacoes(), 1u);
  b->reinicia();
  EXPECT_FALSE(b->avalia(true));
  EXPECT_EQ(b->avaliacoes(), 1u);
  EXPECT_FALSE(b->instavel());
  EXPECT_FALSE(a->avalia(true));
  EXPECT_TRUE(a->instavelPorLimite());
  EXPECT_FALSE(b->instavel());
  EXPECT_THROW(MPE({d.g1.get()}, {1.0, 2.0}, {1.0}, {1.0}, 1.0, 1), std::invalid_argument);
  EXPECT_THROW(MPE({d.g1.get()}, {1.0}, {1.0}, {1.0}, 0.0, 1), std::invalid_argument);
}

} // namespace
