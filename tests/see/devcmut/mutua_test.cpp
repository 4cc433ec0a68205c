#include "see/devcmut.h"

#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/grpbuilt.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/numeric/denso.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using Parms = std::initializer_list<std::pair<const char *, double>>;

// Stores a built-in model with its data as the device's load-flow definition.
void guarda(DEVICE *d, const char *id, Parms ps)
{
  std::unique_ptr<MODEL> m(newmodel(id));
  ASSERT_NE(m, nullptr) << id;
  for (const auto &p : ps)
    m->setvalor(p.first, p.second, nullptr);
  guardamodelo(d, m.get(), "LFLOW", 1);
}

std::unique_ptr<MODEL> guardado(DEVICE *d)
{
  return std::unique_ptr<MODEL>(d->data()->model("LFLOW"));
}

const complex Z1(0.01, 0.1), Z0(0.03, 0.3), Z0M(0.01, 0.12);
const double B1 = 0.2, B0 = 0.12;

// Substations 1 and 2 with a generator, 3 and 4 without; every line and coupling stands in area A1.
struct Rede : ::testing::Test {
  SEE see{"t"};
  AREA *a1 = see.area()->addarea(new AREA(1, "A1"));
  SUBEST *s[5] = {};

  Rede()
  {
    for (int i = 1; i <= 4; ++i) {
      s[i] = a1->addsubest(new SUBEST(i, ("S" + std::to_string(i)).c_str()));
      s[i]->addbarmto(new BARMTO(1, "B", 138.0, MOD_PHASES));
      if (i <= 2)
        s[i]->addshunt(new GERADOR("G", 0, MOD_PHASES), 1);
    }
  }

  LT *linha(const char *nome, int de = 1, int para = 2)
  {
    LT *l = a1->addlt(new LT(nome, 0, MOD_PHASES), s[de], 1, s[para], 1);
    guarda(l, "LT3ph#pi:seq",
           {{"Rpos", Z1.real()}, {"Xpos", Z1.imag()}, {"Bpos", B1}, {"Rzer", Z0.real()}, {"Xzer", Z0.imag()}, {"Bzer", B0}});
    return l;
  }

  MUTUA *mutua(const char *nome, LT *x, LT *y, complex z0m = Z0M)
  {
    MUTUA *m = new MUTUA(nome, 1);
    guarda(m, "MUTUA3ph#pi:seq", {{"Rmutzer", z0m.real()}, {"Xmutzer", z0m.imag()}});
    EXPECT_TRUE(m->setLT01(x));
    EXPECT_TRUE(m->setLT02(y));
    return m;
  }

  // Admittance entry (p, q) from an installed model's upper-triangle parameters.
  static complex y(DEVICE *d, const char *g, const char *b, int p, int q)
  {
    static const char *fases[4][4] = {{}, {"", "aa", "ab", "ac"}, {"", "ab", "bb", "bc"}, {"", "ac", "bc", "cc"}};
    MODEL *m = d->model();
    EXPECT_NE(m, nullptr);
    if (!m)
      return 0.0;
    return complex(m->valor((std::string(g) + fases[p][q]).c_str()), m->valor((std::string(b) + fases[p][q]).c_str()));
  }
};

TEST_F(Rede, NovaMutua)
{
  MUTUA m("M", 1);
  EXPECT_STREQ(m.group(), "MUTUA");
  EXPECT_STREQ(m.type(), "MUTUA");
  EXPECT_EQ(m.usuario, 1);
  EXPECT_EQ(m.grpmut(), nullptr);
  EXPECT_EQ(m.lt01(), nullptr);
  EXPECT_EQ(m.lt02(), nullptr);
  EXPECT_EQ(m.invrs(), 0);
  ASSERT_NE(m.state(), nullptr);
  EXPECT_EQ(m.state()->model3ph(), MOD_PHASES);
  EXPECT_EQ(m.state()->dono(), static_cast<DONOmut *>(&m));
  EXPECT_EQ(m.energizado(), 1);
  EXPECT_EQ(MUTUA("E", 0).usuario, 0);
}

TEST_F(Rede, LinhaRecusadaNaoAlteraNada)
{
  LT *a = linha("A"), *b = linha("B");
  LT *mono = a1->addlt(new LT("M", 0, 1), s[1], 1, s[2], 1);
  MUTUA *m = mutua("AB", a, b);
  GRPMUT *g = m->grpmut();
  EXPECT_FALSE(m->setLT01(nullptr));
  EXPECT_FALSE(m->setLT01(mono));
  EXPECT_FALSE(m->setLT01(b)); // already the second line
  EXPECT_FALSE(m->setLT01(a)); // already the first
  EXPECT_FALSE(m->setLT02(a));
  EXPECT_EQ(m->lt01(), a);
  EXPECT_EQ(m->lt02(), b);
  EXPECT_EQ(m->grpmut(), g);
  EXPECT_EQ(a->mutuas.n, 1);
  EXPECT_EQ(mono->mutuas.n, 0);
}

TEST_F(Rede, ModeloQueNaoELinhaRecusaComErro100)
{
  LT *a = linha("A");
  LT *x = a1->addlt(new LT("X", 0, MOD_PHASES), s[1], 1, s[2], 1);
  MUTUA *m = new MUTUA("M", 1);
  ASSERT_TRUE(m->setLT01(a));
  // No stored model at all, then a coupling model where a line model belongs.
  try {
    m->setLT02(x);
    FAIL();
  } catch (const EXCEPTION &e) {
    EXPECT_EQ(std::string(e.msg()), "Modelo imcompativel de Linha de Transmissao com Mutua");
  }
  guarda(x, "MUTUA3ph#pi:seq", {});
  EXPECT_THROW(m->setLT02(x), EXCEPTION);
  // Moving the first line to an unfit one changes neither line.
  EXPECT_THROW(m->setLT01(x), EXCEPTION);
  EXPECT_EQ(m->lt01(), a);
  EXPECT_EQ(m->lt02(), nullptr);
  EXPECT_EQ(a->mutuas.n, 1);
  EXPECT_EQ(x->mutuas.n, 0);
}

TEST_F(Rede, GruposSeFundemAoLigarLinhas)
{
  AREA *a2 = see.area()->addarea(new AREA(2, "A2"));
  AREA *a21 = a2->addarea(new AREA(21, "A21"));
  LT *a = linha("A"), *b = linha("B"), *c = linha("C");
  LT *d = a21->addlt(new LT("D", 0, MOD_PHASES), s[1], 1, s[2], 1);
  guarda(d, "LT3ph#pi:seq", {});
  MUTUA *ab = mutua("AB", a, b);
  MUTUA *cd = mutua("CD", c, d);
  ASSERT_NE(ab->grpmut(), cd->grpmut());
  EXPECT_EQ(see.area()->maxgrpmut(), 2);
  EXPECT_EQ(cd->grpmut()->area(), see.area());

  see.montatopologia(2);
  EXPECT_EQ(see.topologia(), 1);
  MUTUA *bc = mutua("BC", b, c);
  EXPECT_EQ(see.topologia(), 0);
  GRPMUT *g = bc->grpmut();
  EXPECT_EQ(ab->grpmut(), g);
  EXPECT_EQ(cd->grpmut(), g);
  // C's group absorbed the one BC joined first (B's).
  ASSERT_EQ(g->maxmutua(), 3);
  EXPECT_EQ(g->mutua(1), cd);
  EXPECT_EQ(g->mutua(2), ab);
  EXPECT_EQ(g->mutua(3), bc);
  EXPECT_EQ(g->montado(), 0);
  ASSERT_EQ(see.area()->maxgrpmut(), 1);
  EXPECT_EQ(see.area()->grpmut(1), g);
  EXPECT_EQ(a2->maxgrpmut() + a21->maxgrpmut() + a1->maxgrpmut(), 0);
}

TEST_F(Rede, MutuaApagadaSaiDasLinhasEDoGrupo)
{
  LT *a = linha("A"), *b = linha("B"), *c = linha("C");
  MUTUA *ab = mutua("AB", a, b);
  MUTUA *bc = mutua("BC", b, c);
  GRPMUT *g = ab->grpmut();
  delete bc;
  EXPECT_EQ(g->maxmutua(), 1);
  EXPECT_EQ(b->mutuas.n, 1);
  EXPECT_EQ(c->mutuas.n, 0);
  // A line deleted takes its couplings with it.
  EXPECT_TRUE(a1->dellt(a));
  EXPECT_EQ(g->maxmutua(), 0);
  EXPECT_EQ(b->mutuas.n, 0);
  EXPECT_EQ(see.area()->maxgrpmut(), 1); // an emptied group stays registered
}

TEST_F(Rede, GrupoSemArea)
{
  GRPMUT g(nullptr);
  MUTUA m("M", 1);
  EXPECT_EQ(g.addmutua(nullptr), 0);
  EXPECT_FALSE(g.delmutua(nullptr));
  EXPECT_FALSE(g.delmutua(&m));
  EXPECT_EQ(g.addmutua(&m), 1);
  EXPECT_EQ(g.addmutua(&m), 1);
  EXPECT_EQ(g.maxmutua(), 1);
  EXPECT_EQ(m.grpmut(), &g);
  {
    GRPMUT h(nullptr);
    h.addmutua(&m); // a coupling is in one group at a time
    EXPECT_EQ(g.maxmutua(), 0);
    EXPECT_EQ(m.grpmut(), &h);
  }
  EXPECT_EQ(m.grpmut(), nullptr);
}

TEST(ErroMutua, Textos)
{
  const std::pair<int, const char *> casos[] = {{100, "Modelo imcompativel de Linha de Transmissao com Mutua"},
                                                {200, "Modelo imcompativel de Mutua de Linha de Transmissao"},
                                                {300, "Matriz Impedancia Primitiva de Grupo de Mutuas Singular"},
                                                {7, ""}};
  for (const auto &c : casos) {
    try {
      erromutua(c.first);
      FAIL();
    } catch (const EXCEPTION &e) {
      EXPECT_EQ(std::string(e.msg()), c.second);
    }
  }
}

TEST_F(Rede, MutuaEquivalenteUmaSoVez)
{
  LT *a = linha("A"), *b = linha("B"), *c = linha("C");
  mutua("AB", a, b);
  MUTUA *bc = mutua("BC", b, c);
  GRPMUT *g = bc->grpmut();
  see.montatopologia(2);
  ASSERT_EQ(g->maxmutua(), 3);
  MUTUA *e = g->mutua(3);
  EXPECT_STREQ(e->name(), "MUTUA_1_3");
  EXPECT_EQ(e->usuario, 0);
  EXPECT_EQ(e->lt01(), a);
  EXPECT_EQ(e->lt02(), c);
  EXPECT_EQ(e->container(), nullptr);
  ASSERT_NE(e->model(), nullptr);
  EXPECT_STREQ(e->model()->name(), "MUTUA3ph#pi:seq");
  EXPECT_STREQ(guardado(e)->name(), "MUTUA3ph#pi:seq");
  EXPECT_EQ(g->montado(), 1);
  // The coupling made marks the topology: the next build is a full one and makes no other.
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_TRUE(see.montatopologia(2));
  EXPECT_EQ(g->maxmutua(), 3);
  EXPECT_EQ(see.topologia(), 1);
  EXPECT_FALSE(see.montatopologia(2));
  // Every line and coupling now runs its stored load-flow model.
  for (DEVICE *d : {(DEVICE *)a, (DEVICE *)b, (DEVICE *)c, (DEVICE *)e})
    EXPECT_NE(dynamic_cast<BUILTIN *>(d->model()), nullptr) << d->name();
}

TEST_F(Rede, LinhaEmIlhaSemGeradorFicaDeFora)
{
  LT *a = linha("A"), *b = linha("B");
  LT *d = linha("D", 3, 4);
  mutua("AB", a, b);
  MUTUA *bd = mutua("BD", b, d);
  see.montatopologia(2);
  EXPECT_EQ(bd->grpmut()->maxmutua(), 2);
  EXPECT_EQ(bd->grpmut()->montado(), 1);
  // Nothing energised: nothing to build, and the group counts as built.
  LT *x = linha("X", 3, 4), *y = linha("Y", 3, 4);
  MUTUA *xy = mutua("XY", x, y);
  see.montatopologia(2);
  EXPECT_NE(xy->grpmut(), bd->grpmut());
  EXPECT_EQ(xy->grpmut()->montado(), 1);
  EXPECT_EQ(xy->grpmut()->maxmutua(), 1);
}

TEST_F(Rede, ModeloDeMutuaErradoDaErro200EGrupoFicaPorMontar)
{
  LT *a = linha("A"), *b = linha("B");
  MUTUA *m = mutua("AB", a, b);
  guarda(m, "LT3ph#pi:seq", {});
  try {
    see.montatopologia(2);
    FAIL();
  } catch (const EXCEPTION &e) {
    EXPECT_EQ(std::string(e.msg()), "Modelo imcompativel de Mutua de Linha de Transmissao");
  }
  EXPECT_EQ(m->grpmut()->montado(), 0);
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_EQ(m->grpmut()->maxmutua(), 1);
}

TEST_F(Rede, LinhaSemMutuasVoltaAMutua0)
{
  LT *a = linha("A"), *b = linha("B"), *c = linha("C");
  EXPECT_EQ(guardado(a)->valor("MUTUA"), 0.0);
  MUTUA *m = mutua("AB", a, b);
  EXPECT_EQ(guardado(a)->valor("MUTUA"), 1.0);
  EXPECT_EQ(guardado(b)->valor("MUTUA"), 1.0);
  ASSERT_TRUE(m->setLT01(c));
  EXPECT_EQ(guardado(a)->valor("MUTUA"), 0.0);
  EXPECT_EQ(guardado(c)->valor("MUTUA"), 1.0);
  EXPECT_EQ(guardado(a)->valor("Xpos"), Z1.imag()); // the data stay
  delete m;
  EXPECT_EQ(guardado(b)->valor("MUTUA"), 0.0);
  EXPECT_EQ(guardado(c)->valor("MUTUA"), 0.0);
}

TEST_F(Rede, VerificacaoAnalitica)
{
  LT *a = linha("A"), *b = linha("B");
  MUTUA *m = mutua("AB", a, b);
  see.montatopologia(2);
  ASSERT_EQ(m->grpmut()->montado(), 1);

  // The primitive matrix read back from the admittances written.
  Mat<complex> Y(6, 6);
  for (int p = 1; p <= 3; ++p)
    for (int q = 1; q <= 3; ++q) {
      Y(p, q) = y(a, "Gser", "Bser", p, q);
      Y(3 + p, 3 + q) = y(b, "Gser", "Bser", p, q);
      Y(3 + p, q) = Y(q, 3 + p) = y(m, "Gmut", "Bmut", p, q);
    }
  Mat<complex> Z = Y;
  ASSERT_TRUE(Z.inversa());
  const complex zs = (2.0 * Z1 + Z0) / 3.0, zm = (Z0 - Z1) / 3.0;
  for (int p = 1; p <= 3; ++p)
    for (int q = 1; q <= 3; ++q) {
      EXPECT_LT(std::abs(Z(p, q) - (p == q ? zs : zm)), 1e-12);
      EXPECT_LT(std::abs(Z(3 + p, q) - Z0M / 3.0), 1e-12);
    }

  // In sequences: 1/Z1 per line and no mutual; zero sequence inv([[Z0, Z0m], [Z0m, Z0]]).
  const complex det = Z0 * Z0 - Z0M * Z0M;
  const complex y0 = Z0 / det, y0m = -Z0M / det;
  for (int blk = 0; blk < 2; ++blk) {
    Mat<complex> Yabc(3, 3), Yseq(3, 3), t(3, 3);
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q)
        Yabc(p, q) = Y(3 * blk + p, q);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k)
          t(i, j) += matrizTinv(i, k) * Yabc(k, j);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k)
          Yseq(i, j) += t(i, k) * matrizT(k, j);
    const complex esperado[3] = {blk == 0 ? y0 : y0m, blk == 0 ? 1.0 / Z1 : 0.0, blk == 0 ? 1.0 / Z1 : 0.0};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        EXPECT_LT(std::abs(Yseq(i, j) - (i == j ? esperado[i - 1] : 0.0)), 1e-9) << blk << " " << i << j;
  }

  // The shunt: half the line's total susceptance matrix at each end, under the model's names.
  const double bs = (2 * B1 + B0) / 3, bm = (B0 - B1) / 3;
  for (int p = 1; p <= 3; ++p)
    for (int q = p; q <= 3; ++q)
      for (const char *t : {"1", "2"}) {
        complex ysh = y(a, (std::string("G") + t).c_str(), (std::string("B") + t).c_str(), p, q);
        EXPECT_NEAR(ysh.real(), 0.0, 1e-15);
        EXPECT_NEAR(ysh.imag(), (p == q ? bs : bm) / 2, 1e-15);
      }

  // The same is stored in the definitions, to the precision of the written values.
  EXPECT_NEAR(guardado(a)->valor("Gseraa"), a->model()->valor("Gseraa"), 1e-6);
  EXPECT_NEAR(guardado(m)->valor("Bmutab"), m->model()->valor("Bmutab"), 1e-6);
  EXPECT_EQ(guardado(a)->valor("MUTUA"), 1.0);
}

TEST_F(Rede, SentidoInvertidoTrocaOSinalDaMutua)
{
  LT *a = linha("A"), *b = linha("B");
  MUTUA *m = mutua("AB", a, b);
  see.montatopologia(2);
  const complex ym = y(m, "Gmut", "Bmut", 1, 1), ys = y(a, "Gser", "Bser", 1, 2);
  m->setinvrs(1);
  EXPECT_EQ(m->grpmut()->montado(), 0);
  EXPECT_EQ(see.topologia(), 0);
  see.montatopologia(2);
  EXPECT_LT(std::abs(y(m, "Gmut", "Bmut", 1, 1) + ym), 1e-12);
  EXPECT_LT(std::abs(y(a, "Gser", "Bser", 1, 2) - ys), 1e-12);
}

// A phase-data and then a sequence-data coupling on one pair sum entry by entry, as one coupling
// of the summed data would; each gets half the transfer admittance.
TEST_F(Rede, DuasMutuasNoMesmoParSomamERepartem)
{
  const char *fases[] = {"aa", "ab", "ac", "bb", "bc", "cc"};
  const complex e[] = {{0.004, 0.05}, {0.001, 0.02}, {0.002, 0.03}, {0.005, 0.06}, {0.001, 0.01}, {0.003, 0.04}};
  auto fasica = [&](MUTUA *m, complex extra) {
    std::vector<std::pair<std::string, double>> ps;
    for (int k = 0; k < 6; ++k) {
      ps.push_back({std::string("Rmut") + fases[k], (e[k] + extra).real()});
      ps.push_back({std::string("Xmut") + fases[k], (e[k] + extra).imag()});
    }
    std::unique_ptr<MODEL> mm(newmodel("MUTUA3ph#pi"));
    for (const auto &p : ps)
      mm->setvalor(p.first.c_str(), p.second, nullptr);
    guardamodelo(m, mm.get(), "LFLOW", 1);
  };
  LT *a = linha("A"), *b = linha("B"), *c = linha("C"), *d = linha("D");
  MUTUA *mf = new MUTUA("MF", 1);
  fasica(mf, 0.0);
  ASSERT_TRUE(mf->setLT01(b));
  ASSERT_TRUE(mf->setLT02(a));
  MUTUA *ms = mutua("MS", a, b);
  // The reference pair, far from the first: one coupling carrying both.
  MUTUA *mr = new MUTUA("MR", 1);
  fasica(mr, Z0M / 3.0);
  ASSERT_TRUE(mr->setLT01(c));
  ASSERT_TRUE(mr->setLT02(d));
  see.montatopologia(2);
  ASSERT_EQ(ms->grpmut()->maxmutua(), 2);
  ASSERT_EQ(mr->grpmut()->maxmutua(), 1);

  for (int p = 1; p <= 3; ++p)
    for (int q = 1; q <= 3; ++q) {
      complex total = y(mr, "Gmut", "Bmut", p, q);
      EXPECT_GT(std::abs(total), 1e-3);
      EXPECT_LT(std::abs(y(mf, "Gmut", "Bmut", p, q) - total / 2.0), 1e-9) << p << q;
      EXPECT_LT(std::abs(y(ms, "Gmut", "Bmut", p, q) - total / 2.0), 1e-9) << p << q;
      EXPECT_LT(std::abs(y(a, "Gser", "Bser", p, q) - y(c, "Gser", "Bser", p, q)), 1e-9) << p << q;
    }
}

// A change of a coupled line's stored data rebuilds its group at the next build, even one that only
// refreshes; the definition rewritten without its hidden parameters keeps the line coupled.
TEST_F(Rede, DadosAlteradosRefazemOGrupo)
{
  LT *a = linha("A"), *b = linha("B");
  MUTUA *m = mutua("AB", a, b);
  see.montatopologia(2);
  const complex antes = y(a, "Gser", "Bser", 1, 1);
  std::unique_ptr<MODEL> novo = guardado(a);
  novo->setvalor("Xpos", 2 * Z1.imag(), nullptr);
  guardamodelo(a, novo.get(), "LFLOW", 1);
  EXPECT_FALSE(see.montatopologia(2)); // a refresh is enough
  EXPECT_EQ(m->grpmut()->montado(), 1);
  EXPECT_GT(std::abs(y(a, "Gser", "Bser", 1, 1) - antes), 1e-3);
}

TEST_F(Rede, MatrizSingularDaErro300)
{
  LT *a = linha("A"), *b = linha("B");
  // A coupling as strong as the lines themselves makes the two lines one.
  MUTUA *m = new MUTUA("AB", 1);
  guarda(m, "MUTUA3ph#pi:seq", {{"Rmutpos", Z1.real()}, {"Xmutpos", Z1.imag()}, {"Rmutzer", Z0.real()}, {"Xmutzer", Z0.imag()}});
  m->setLT01(a);
  m->setLT02(b);
  try {
    see.montatopologia(2);
    FAIL();
  } catch (const EXCEPTION &e) {
    EXPECT_EQ(std::string(e.msg()), "Matriz Impedancia Primitiva de Grupo de Mutuas Singular");
  }
  EXPECT_EQ(m->grpmut()->montado(), 0);
}

} // namespace
