#include "see/models/grpmath.h"

#include "fakes.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

const double PI = 3.141592653589793;

std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

bool comeca(const std::string &s, const std::string &prefixo)
{
  return s.rfind(prefixo, 0) == 0;
}

// Inputs fed by algebraic unknowns, whose rows are the unit term on themselves.
struct Fontes {
  std::vector<std::unique_ptr<BLCT>> blcs;
  std::vector<VARALG *> x;
  explicit Fontes(std::vector<double> valores)
  {
    for (size_t i = 0; i < valores.size(); ++i) {
      blcs.emplace_back(new BLCT(("f" + std::to_string(i)).c_str(), "u", "x"));
      x.push_back(blcs.back()->setvaralg(0, 1));
      x.back()->v = valores[i];
    }
  }
  void liga(BLC *b)
  {
    for (size_t i = 0; i < x.size(); ++i)
      ::liga(x[i], b->inp((int)i + 1));
  }
};

struct Caso {
  const char *nome;
  std::function<BLC *()> novo;
  std::vector<double> u;
  double y;
  std::vector<double> c; // partial derivatives
};

// The contract of a memoryless block on one case: values, residuals and rows for a plain output
// and for an algebraic unknown.
void confere(const Caso &k)
{
  SCOPED_TRACE(k.nome);
  {
    Fontes f(k.u);
    std::unique_ptr<BLC> b(k.novo());
    f.liga(b.get());
    VAROUT *y = b->out(1);
    b->inic();
    EXPECT_NEAR(y->v, k.y, 1e-12);
    y->v = 99.0;
    EXPECT_NEAR(y->calc(0), k.y, 1e-12);
    EXPECT_EQ(b->res(y), 0.0);
    y->v = 99.0;
    dP l;
    EXPECT_NEAR(b->dp(&l, y), k.y - 99.0, 1e-12);
    EXPECT_NEAR(y->v, k.y, 1e-12);
    int termos = 0;
    for (size_t i = 0; i < k.c.size(); ++i) {
      EXPECT_NEAR(l.coef(f.x[i]), k.c[i], 1e-9 * (1 + std::fabs(k.c[i]))) << "entrada " << i + 1;
      termos += k.c[i] != 0.0;
    }
    EXPECT_EQ(l.mdl.n, termos);
  }
  {
    Fontes f(k.u);
    std::unique_ptr<BLC> b(k.novo());
    f.liga(b.get());
    VARALG *y = b->setvaralg(0, 1);
    y->v = 1.0;
    EXPECT_NEAR(b->res(y), k.y - 1.0, 1e-12);
    dP l;
    EXPECT_NEAR(b->dp(&l, y), k.y - 1.0, 1e-12);
    EXPECT_EQ(y->v, 1.0);
    EXPECT_EQ(l.coef(y), -1.0);
    for (size_t i = 0; i < k.c.size(); ++i)
      EXPECT_NEAR(l.coef(f.x[i]), k.c[i], 1e-9 * (1 + std::fabs(k.c[i])));
  }
}

template <class T> std::function<BLC *()> cria()
{
  return [] { return new T("b"); };
}

GANHO *ganho(const char *k)
{
  GANHO *g = new GANHO("g");
  g->setk(k);
  return g;
}

} // namespace

TEST(BlocosMatematicos, FuncoesDeUmaEntrada)
{
  const Caso casos[] = {
      {"ABS", cria<ABS>(), {-2}, 2, {-1}},
      {"ABS0", cria<ABS>(), {0}, 0, {1}},
      {"INVRS", cria<INVRS>(), {2}, 0.5, {-0.25}},
      {"SQR", cria<SQR>(), {3}, 9, {6}},
      {"SQRT", cria<SQRT>(), {4}, 2, {0.25}},
      {"SQRT0", cria<SQRT>(), {0}, 0, {1e6}},
      {"SIN", cria<SIN>(), {0}, 0, {1}},
      {"COS", cria<COS>(), {0}, 1, {0}},
      {"TAN", cria<TAN>(), {0}, 0, {1}},
      {"ASIN", cria<ASIN>(), {0.5}, PI / 6, {1 / std::sqrt(0.75)}},
      {"ACOS", cria<ACOS>(), {0.5}, PI / 3, {-1 / std::sqrt(0.75)}},
      {"ATAN", cria<ATAN>(), {1}, PI / 4, {0.5}},
      {"EXP", cria<EXP>(), {0}, 1, {1}},
      {"LOG", cria<LOG>(), {1}, 0, {1}},
      {"LOG2", cria<LOG>(), {2}, std::log(2.0), {0.5}},
      {"SIGMD", [] { return new SIGMD("s", 0.1); }, {0}, 0.5, {2.5}},
      {"GANHO", [] { return ganho("2"); }, {3}, 6, {2}},
      {"GANHO0", [] { return ganho("0"); }, {3}, 0, {0}},
      {"MENOS", cria<MENOS>(), {3}, -3, {-1}},
  };
  for (const Caso &k : casos)
    confere(k);
}

TEST(BlocosMatematicos, FuncoesDeDuasEntradas)
{
  const Caso casos[] = {
      {"DIVS", cria<DIVS>(), {6, 3}, 2, {1.0 / 3, -6.0 / 9}},
      {"MOD", cria<MOD>(), {3, 4}, 5, {0.6, 0.8}},
      {"MOD0", cria<MOD>(), {0, 0}, 0, {0, 0}},
      {"MOD2", cria<MOD2>(), {3, 4}, 25, {6, 8}},
      {"ATAN2", cria<ATAN2>(), {1, -1}, 3 * PI / 4, {-0.5, -0.5}},
      {"ATAN2pi", cria<ATAN2>(), {0, -1}, PI, {-1, 0}},
      {"ATAN2o", cria<ATAN2>(), {0, 0}, 0, {0, 0}},
      {"POW", cria<POW>(), {2, 3}, 8, {12, 8 * std::log(2.0)}},
      {"POWb0", cria<POW>(), {0, 2}, 0, {0, 0}},
  };
  for (const Caso &k : casos)
    confere(k);
}

TEST(BlocosMatematicos, AsinEAcosNosExtremos)
{
  Fontes f({1.0, -1.0});
  ASIN a("a");
  ACOS c("c");
  ::liga(f.x[0], a.inp(1));
  ::liga(f.x[1], c.inp(1));
  a.inic();
  c.inic();
  EXPECT_DOUBLE_EQ(a.out(1)->v, PI / 2);
  EXPECT_DOUBLE_EQ(c.out(1)->v, PI);
}

TEST(BlocosMatematicos, SomadorEMultiplicador)
{
  SOMAD s3("s", "+-+"), s0("s", "abc"), s1("s", ""), sn("s", nullptr);
  EXPECT_EQ(s3.ninp(), 3);
  for (int i = 1; i <= 3; ++i)
    EXPECT_STREQ(s3.inp(i)->name(), "u1");
  EXPECT_EQ(s3.sinal(1), 1);
  EXPECT_EQ(s3.sinal(2), -1);
  EXPECT_EQ(s3.sinal(3), 1);
  EXPECT_EQ(s0.ninp(), 0);
  s0.inic();
  EXPECT_EQ(s0.out(1)->v, 0.0);
  EXPECT_EQ(s1.ninp(), 1);
  EXPECT_EQ(sn.ninp(), 1);
  EXPECT_EQ(sn.sinal(1), 1);
  EXPECT_EQ(sn.addinp("u2", "-x") ? sn.sinal(2) : 0, -1);
  EXPECT_EQ(sn.addinp("u3", "x") ? sn.sinal(3) : 0, 1);
  EXPECT_EQ(sn.addinp("u4") ? sn.sinal(4) : 0, 1);
  EXPECT_EQ(sn.sinal(4, "-"), -1);

  confere({"SOMAD", [] { return new SOMAD("s", "+-+"); }, {1, 2, 4}, 3, {1, -1, 1}});
  confere({"MULT",
           [] {
             MULT *m = new MULT("m");
             m->addinp("u2");
             m->addinp("u3", "-"); // a negative sign still multiplies
             return m;
           },
           {2, 3, 4},
           24,
           {12, 8, 6}});
  // With a zero input the factor of each input is still the product of the others.
  confere({"MULT0",
           [] {
             MULT *m = new MULT("m");
             m->addinp("u2");
             m->addinp("u3");
             return m;
           },
           {0, 3, 4},
           0,
           {12, 0, 0}});

  MULT solto("m");
  solto.addinp("u2");
  Fontes f({5.0});
  ::liga(f.x[0], solto.inp(1));
  solto.inic();
  EXPECT_EQ(solto.out(1)->v, 0.0); // an unconnected input counts as 0
}

TEST(BlocosMatematicos, ErrosDeDominio)
{
  const struct {
    const char *nome;
    std::function<BLC *()> novo;
    std::vector<double> u;
    const char *msg;
    const char *entrada;
  } casos[] = {
      {"LOG0", cria<LOG>(), {0}, "Valor de variavel de entrada nulo [DAZe-MATH]:", "u"},
      {"LOGneg", cria<LOG>(), {-1}, "Valor de variavel de entrada negativo [DAZe-MATH]:", "u"},
      {"SQRT", cria<SQRT>(), {-1}, "Valor de variavel de entrada negativo [DAZe-MATH]:", "u"},
      {"ASIN", cria<ASIN>(), {1.0000001}, "Valor de variavel de entrada > 1 ou < -1 [DAZe-MATH]:", "u"},
      {"ACOS", cria<ACOS>(), {-1.1}, "Valor de variavel de entrada > 1 ou < -1 [DAZe-MATH]:", "u"},
      {"DIVS", cria<DIVS>(), {1, 0}, "Valor de variavel de entrada nulo [DAZe-MATH]:", "d"},
      {"INVRS", cria<INVRS>(), {0}, "Valor de variavel de entrada nulo [DAZe-MATH]:", "u"},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(k.nome);
    std::string esperado = std::string(k.msg) + "\nVariavel [VARINP]: " + k.entrada + "\nBloco [";
    Fontes f(k.u);
    std::unique_ptr<BLC> b(k.novo());
    f.liga(b.get());
    BLCMATH *bm = dynamic_cast<BLCMATH *>(b.get());
    ASSERT_TRUE(bm);
    VAROUT *y = b->out(1);
    y->v = 42.0;
    EXPECT_TRUE(comeca(erro([&] { b->inic(); }), esperado));
    EXPECT_TRUE(comeca(erro([&] { y->calc(0); }), esperado));
    EXPECT_EQ(b->res(y), 0.0); // a plain output has no residual to check
    dP l;
    EXPECT_TRUE(comeca(erro([&] { b->dp(&l, y); }), esperado));
    EXPECT_EQ(y->v, 42.0);
    EXPECT_EQ(bm->aninhamento(), 0);
    VARALG *x = b->setvaralg(0, 1);
    EXPECT_TRUE(comeca(erro([&] { b->res(x); }), esperado));
    // Back in domain, the block evaluates normally: no false loop is left behind.
    for (VARALG *v : f.x)
      v->v = 0.5;
    b->inic();
    dP l2;
    EXPECT_NO_THROW(b->dp(&l2, x));
  }
  LOG solto("l");
  EXPECT_TRUE(comeca(erro([&] { solto.inic(); }), "Valor de variavel de entrada nulo [DAZe-MATH]:"));
}

TEST(BlocosMatematicos, LaçoAlgebrico)
{
  GANHO g("g");
  ::liga(g.out(1), g.inp(1));
  dP l;
  std::string e = erro([&] { g.dp(&l, g.out(1)); });
  EXPECT_TRUE(comeca(e, "Loop Algebrico detectado [DAZe-MATH]:\nVariavel [VAROUT]: y\nBloco [GANHO]: g\n"))
      << e;
  EXPECT_EQ(g.aninhamento(), 0);
  EXPECT_TRUE(comeca(erro([&] { g.out(1)->calc(0); }), "Loop Algebrico detectado [DAZe-MATH]:"));

  // Two expression blocks feeding each other, no unknown between them.
  MODEL m("m", nullptr);
  FCN *a = new FCN("a", "v+1");
  FCN *b = new FCN("b", "u*2");
  a->inp(1)->setname("v");
  a->out(1)->setname("u");
  m.addblc(a, 1);
  m.addblc(b, 1);
  ASSERT_EQ(b->inp(1)->ptrcnx, a->out(1));
  ASSERT_EQ(a->inp(1)->ptrcnx, nullptr);
  ::liga(b->out(1), a->inp(1));
  EXPECT_TRUE(comeca(erro([&] { a->out(1)->calc(0); }), "Loop Algebrico detectado [DAZe-MATH]:"));
  EXPECT_EQ(a->aninhamento() + b->aninhamento(), 0);
  // Broken by an unknown, it evaluates.
  b->setvaralg(0, 1)->v = 3.0;
  EXPECT_DOUBLE_EQ(a->out(1)->calc(0), 4.0);
}

TEST(BlocosMatematicos, GanhoComExpressao)
{
  MODEL m("m", nullptr);
  PARM *K = m.addparm(new PARM("K", 3.0, 1), 0);
  GANHO *g = new GANHO("g", "e", "s");
  m.addblc(g, 0);
  EXPECT_STREQ(g->inp(1)->name(), "e");
  EXPECT_STREQ(g->out(1)->name(), "s");
  EXPECT_EQ(g->K(), 1.0);
  EXPECT_EQ(g->exprparm(1), nullptr);
  EXPECT_DOUBLE_EQ(g->setk("2 * K"), 6.0);
  EXPECT_STREQ(g->exprparm(1), "2*K");
  EXPECT_STREQ(g->nomeparm(7), "K");
  EXPECT_EQ(g->maxparm(), 1);
  K->setval(5.0);
  EXPECT_DOUBLE_EQ(g->valparm(1), 10.0);
  EXPECT_DOUBLE_EQ(g->setk(nullptr), 10.0);
  EXPECT_STREQ(g->exprparm(1), "2*K");
  for (const char *mau : {"2*k", "2*", "1/(K-5)"}) {
    EXPECT_NE(erro([&] { g->setparm(1, mau); }).find("[DAZe-SOLVER]"), std::string::npos) << mau;
    EXPECT_DOUBLE_EQ(g->K(), 10.0);
    EXPECT_STREQ(g->exprparm(1), "2*K");
  }
  SIGMD *s = new SIGMD("s", 0.1);
  m.addblc(s, 0);
  EXPECT_STREQ(s->nomeparm(3), "T");
  s->sett("K/10");
  EXPECT_DOUBLE_EQ(s->T(), 0.5);
  K->setval(2.0);
  EXPECT_DOUBLE_EQ(s->T(), 0.2);
}

namespace
{

// An expression block over inputs u and v fed by unknowns.
struct Expr {
  Fontes f;
  FCN b;
  Expr(const char *texto, double u, double v) : f({u, v}), b("f", texto)
  {
    b.addinp("v");
    f.liga(&b);
  }
};

} // namespace

TEST(BlocoExpressao, ValorEDerivadasConferemComAsAnaliticas)
{
  const double u = 0.7, v = 1.3;
  const struct {
    const char *texto;
    double y, du, dv;
  } casos[] = {
      {"u*v+1", u * v + 1, v, u},
      {"u*u", u * u, 2 * u, 0},
      {"sqr(u)", u * u, 2 * u, 0},
      {"sin(u)*exp(v)", std::sin(u) * std::exp(v), std::cos(u) * std::exp(v), std::sin(u) * std::exp(v)},
      {"u/v", u / v, 1 / v, -u / (v * v)},
      {"pow(u,v)", std::pow(u, v), v * std::pow(u, v - 1), std::log(u) * std::pow(u, v)},
      {"hypot(u,v)-atan2(u,v)", std::hypot(u, v) - std::atan2(u, v),
       u / std::hypot(u, v) - v / (u * u + v * v), v / std::hypot(u, v) + u / (u * u + v * v)},
      {"-u*-v/(1+u)", u * v / (1 + u), v / ((1 + u) * (1 + u)), u / (1 + u)},
      {"3*{pi}", 3 * PI, 0, 0},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.texto);
    Expr e(c.texto, u, v);
    BLCSOLVER s(&e.b, c.texto);
    EXPECT_NEAR(s.valor(), c.y, 1e-12);
    EXPECT_NEAR(s.derivada(e.b.inp(1)), c.du, 1e-9);
    EXPECT_NEAR(s.derivada(e.b.inp(2)), c.dv, 1e-9);
    e.b.inic();
    EXPECT_NEAR(e.b.out(1)->v, c.y, 1e-12);
    VARALG *y = e.b.setvaralg(0, 1);
    y->v = 0.0;
    dP l;
    EXPECT_NEAR(e.b.dp(&l, y), c.y, 1e-12);
    EXPECT_NEAR(l.coef(e.f.x[0]), c.du, 1e-9);
    EXPECT_NEAR(l.coef(e.f.x[1]), c.dv, 1e-9);
    EXPECT_EQ(l.coef(y), -1.0);
    EXPECT_EQ(l.mdl.n, 1 + (c.du != 0) + (c.dv != 0));
    EXPECT_NEAR(e.b.res(y), c.y, 1e-12);
  }
}

// Within one assembly an expression block gives its row again to a later reader; whatever the row
// it is given, or moved inputs, each row is the one computed afresh, term for term and bit for bit.
TEST(BlocoExpressao, LinhaDadaOutraVezNaMesmaMontagem)
{
  Expr a("u*v", 0.7, 1.3);
  FCN b("g", "u*u+sin(v)");
  b.addinp("v");
  liga(a.b.out(1), b.inp(1));
  liga(a.f.x[1], b.inp(2));
  typedef std::vector<std::pair<const VAROUT *, std::uint64_t>> Termos;
  auto linha = [&](dP &l) {
    // The change dp returns is from the output's value before it.
    b.out(1)->v = 0.0;
    const double r = b.dp(&l, b.out(1));
    Termos t;
    for (const dFdX *x : l.mdl)
      t.push_back({x->var, std::bit_cast<std::uint64_t>(x->coef)});
    t.push_back({b.out(1), std::bit_cast<std::uint64_t>(b.out(1)->v)});
    t.push_back({nullptr, std::bit_cast<std::uint64_t>(r)});
    return t;
  };
  auto afresh = [&](auto preenche) {
    dP l;
    preenche(l);
    return linha(l);
  };
  auto vazia = [](dP &) {};
  auto comtermo = [&](dP &l) { l.add(a.f.x[1], 2.0); };

  const Termos primeira = afresh(vazia), somada = afresh(comtermo);
  EXPECT_EQ(primeira.size(), 4u);
  Termos dentro[5];
  {
    MONTAGEMDP m;
    EXPECT_EQ(MONTAGEMDP::atual(), m.numero());
    dentro[0] = afresh(vazia);
    dentro[1] = afresh(vazia);
    dentro[4] = afresh(vazia);
    dentro[2] = afresh(comtermo);
    {
      // Another thread's share of the same assembly, and back.
      MONTAGEMDP mesma(m.numero());
      EXPECT_EQ(MONTAGEMDP::atual(), m.numero());
    }
    EXPECT_EQ(MONTAGEMDP::atual(), m.numero());
    a.f.x[1]->v = 1.9;
    dentro[3] = afresh(vazia);
  }
  EXPECT_EQ(MONTAGEMDP::atual(), 0u);
  EXPECT_EQ(dentro[0], primeira);
  EXPECT_EQ(dentro[1], primeira);
  EXPECT_EQ(dentro[4], primeira);
  EXPECT_EQ(dentro[2], somada);
  EXPECT_EQ(dentro[3], afresh(vazia));
  EXPECT_NE(dentro[3], primeira);
}

TEST(BlocoExpressao, SemExpressaoESaidaSimples)
{
  Expr nada(nullptr, 3, 2);
  EXPECT_EQ(nada.b.expr(), nullptr);
  nada.b.inic();
  EXPECT_EQ(nada.b.out(1)->v, 0.0);
  VARALG *y = nada.b.setvaralg(0, 1);
  y->v = 2.0;
  EXPECT_EQ(nada.b.res(y), -2.0);
  dP l;
  EXPECT_EQ(nada.b.dp(&l, y), -2.0);
  EXPECT_EQ(l.mdl.n, 1);
  EXPECT_EQ(l.coef(y), -1.0);

  Expr e("u * v + 1", 3, 2);
  EXPECT_STREQ(e.b.expr(), "u * v + 1");
  VAROUT *o = e.b.out(1);
  o->v = 5.0;
  EXPECT_EQ(e.b.res(o), 0.0);
  dP l2;
  EXPECT_NEAR(e.b.dp(&l2, o), 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(o->v, 7.0);
  EXPECT_NEAR(l2.coef(e.f.x[0]), 2.0, 1e-9);
  EXPECT_NEAR(l2.coef(e.f.x[1]), 3.0, 1e-9);
  EXPECT_EQ(l2.mdl.n, 2);

  // A new text is compiled again.
  e.b.setexpr("u-v");
  EXPECT_DOUBLE_EQ(e.b.out(1)->calc(0), 1.0);
}

TEST(BlocoExpressao, EntradaEscondeParametroESimbolosDoModelo)
{
  MODEL m("m", nullptr);
  m.addparm(new PARM("K", 10.0, 1), 0);
  m.addparm(new PARM("u", 100.0, 1), 0);
  FCN *b = new FCN("f", "u*K+%x");
  m.addblc(b, 0);
  BLCT *fonte = new BLCT("a", "w", "x");
  m.addblc(fonte, 0);
  VARALG *x = fonte->setvaralg(0, 1);
  x->v = 0.5;
  liga(x, b->inp(1));
  b->inic();
  EXPECT_DOUBLE_EQ(b->out(1)->v, 5.5); // u is the input (0.5), not the parameter
  dP l;
  b->dp(&l, b->out(1));
  EXPECT_NEAR(l.coef(x), 10.0, 1e-9); // %x is read, not differentiated

  for (const char *mau : {"u*k", "u*", "u/(K-10)"}) {
    FCN *c = new FCN("c", mau);
    m.addblc(c, 0);
    VAROUT *y = c->out(1);
    y->v = 3.0;
    EXPECT_NE(erro([&] { c->inic(); }).find("[DAZe-SOLVER]"), std::string::npos) << mau;
    EXPECT_NE(erro([&] { y->calc(0); }).find("[DAZe-SOLVER]"), std::string::npos) << mau;
    dP l2;
    std::string e = erro([&] { c->dp(&l2, y); });
    EXPECT_NE(e.find("[DAZe-SOLVER]"), std::string::npos) << e;
    EXPECT_NE(e.find("Modelo [USERS]: m"), std::string::npos) << e;
    EXPECT_EQ(y->v, 3.0);
    EXPECT_EQ(c->aninhamento(), 0);
  }
}

// The symbols are resolved once and kept: each change that can give a name another meaning is
// seen at the next evaluation, as is a new value of what they already name.
TEST(BlocoExpressao, SimbolosResolvidosSeguemAlteracoes)
{
  MODEL m("m", nullptr);
  PARM *K = m.addparm(new PARM("K", 2.0, 1), 0);
  GRP *g = new GRP("g", &m);
  m.addblc(g, 0);
  FCN *b = new FCN("f", "K*10+{MVAbase}*0");
  g->addblc(b, 0);
  VAROUT *y = b->out(1);
  EXPECT_DOUBLE_EQ(y->calc(0), 20.0); // the parent model's visible parameter
  K->setval(3.0);
  EXPECT_DOUBLE_EQ(y->calc(0), 30.0);

  // A parameter of the block's own group hides the parent's.
  PARM *Kg = g->addparm(new PARM("K", 4.0, 1), 0);
  EXPECT_DOUBLE_EQ(y->calc(0), 40.0);
  // Renamed away, the name falls back to the parent's; removed, likewise.
  Kg->setname("K2");
  EXPECT_DOUBLE_EQ(y->calc(0), 30.0);
  Kg->setname("K");
  EXPECT_DOUBLE_EQ(y->calc(0), 40.0);
  g->delparm(Kg);
  EXPECT_DOUBLE_EQ(y->calc(0), 30.0);

  // An input of the block named K hides every parameter.
  BLCT *fonte = new BLCT("a", "w", "x");
  g->addblc(fonte, 0);
  VARALG *x = fonte->setvaralg(0, 1);
  x->v = 0.5;
  b->inp(1)->setname("K");
  liga(x, b->inp(1));
  EXPECT_DOUBLE_EQ(y->calc(0), 5.0);
  dP l;
  b->dp(&l, y);
  EXPECT_NEAR(l.coef(x), 10.0, 1e-9);
  b->inp(1)->setname("u");
  EXPECT_DOUBLE_EQ(y->calc(0), 30.0);

  // A new text is resolved anew; once the parent's K is gone the name is unknown.
  b->setexpr("K+1");
  EXPECT_DOUBLE_EQ(y->calc(0), 4.0);
  m.delparm(K);
  EXPECT_NE(erro([&] { y->calc(0); }).find("Falha ao avaliar simbolo em expressao [DAZe-SOLVER]:"),
            std::string::npos);
}

// A block gives back its last result and derivatives while the values it reads keep their bits,
// and computes again when one of them or its text changes.
TEST(BlocoExpressao, ResultadoGuardadoSegueValoresETexto)
{
  Expr e("atan2(u,-1)+v", 0.0, 1.0);
  VAROUT *y = e.b.out(1);
  VARALG *u = e.f.x[0], *v = e.f.x[1];
  EXPECT_DOUBLE_EQ(y->calc(0), PI + 1.0);
  EXPECT_DOUBLE_EQ(y->calc(0), PI + 1.0);
  u->v = -0.0; // equal to 0.0, yet another result
  EXPECT_DOUBLE_EQ(y->calc(0), -PI + 1.0);
  v->v = 2.0;
  EXPECT_DOUBLE_EQ(y->calc(0), -PI + 2.0);

  e.b.setexpr("u*v*v");
  EXPECT_DOUBLE_EQ(y->calc(0), 0.0);
  u->v = 3.0;
  EXPECT_DOUBLE_EQ(y->calc(0), 12.0);
  for (int vez = 0; vez < 2; ++vez) {
    dP l;
    e.b.dp(&l, y);
    EXPECT_NEAR(l.coef(u), 4.0, 1e-9);
    EXPECT_NEAR(l.coef(v), 12.0, 1e-9);
  }
  v->v = 1.0;
  dP l;
  e.b.dp(&l, y);
  EXPECT_NEAR(l.coef(u), 1.0, 1e-9);
  EXPECT_NEAR(l.coef(v), 6.0, 1e-9);
  e.b.setexpr("u+v");
  dP l2;
  e.b.dp(&l2, y);
  EXPECT_NEAR(l2.coef(u), 1.0, 1e-9);
  EXPECT_NEAR(l2.coef(v), 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(y->v, 4.0);
}

// The compiled derivatives give the block's own bits for every input, over texts of every operator
// form, functions, parameters and process constants, an input named but without a source and one
// with a source the text never names; they follow a new text and refuse what they cannot bind.
TEST(BlocoExpressao, DerivadasCompiladasDaoOsBitsDoBloco)
{
  // More steps than those whose values at the unmoved point one input's request leaves for the
  // next (64), the later ones taken again by every request.
  std::string longo = "a";
  for (int k = 0; k < 40; ++k)
    longo += k % 3 ? "*b+c" : "-a*c/(b*b+1)";
  const std::string textos[] = {
      "a*b+c",          "a/b-c/a",          "-a*-b/(c+2)*K",       "sqrt(a*a+1)*cos(b)-sin(c)",
      "2*a+3-u",        "pow(a,2)+hypot(b,{pi}*c)", "if(a-b,c,-c)+max(a,b)-min(b,c)",
      "exp(-a/b)/(1+exp(-a/b))", "atan2(a,b)+fmod(c,1.5)*{Hzbase}", "a",
      "1.5",            "K*{MVAbase}*a-b*0", "tanh(a)*(b-(c-(a-(b-c))))", "a/(b-c)",
      "(a*K-b)/(K*K+2)+sin(c)*c",
      // Lanes apart within one step: overflow to infinities and their NaN differences at some of
      // the four points, signed zeros, subnormal products and quotients.
      "exp(700*a)*b-c*exp(700*a)", "-(a*0)*b+(c-c)*-a", "a*1e-300*1e-10+b/1e300/1e10-c/(c*1e307*1e10)",
      // Every other function, some outside their domains (NaN at some points).
      "sqr(a)-log(b)*log10(c)+abs(a*b)", "tan(a)+sinh(b)/cosh(c)", "asin(a)-acos(b)*atan(c)",
      "ceil(a*3)*floor(b*3)+sign(c,a)*a", "and(a,b)+or(b-b,c)*eq(a,b)-ne(c,a)",
      "gt(a,b)*a+ge(b,c)*b-lt(a,c)*c+le(c,a)*a*b", longo,
      // d's pass after a's alone where b and c are left out: what the passes between would have
      // spread is not there.
      "a*b+c*d+b*c*d-sin(b*c)*a",
  };
  std::uint64_t semente = 4242;
  auto sorteia = [&semente] {
    semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double)(semente >> 11) / 9007199254740992.0 * 4.0 - 2.0;
  };
  for (const std::string &texto : textos) {
    const char *t = texto.c_str();
    MODEL m("m", nullptr);
    m.addparm(new PARM("K", 1.7, 1), 0);
    FCN *f = new FCN("f", t); // input "u" left without a source
    m.addblc(f, 0);
    for (const char *n : {"a", "b", "c", "d"})
      f->addinp(n);
    std::vector<VARALG *> x;
    for (int i = 0; i < 4; ++i) {
      BLCT *b = new BLCT(("s" + std::to_string(i)).c_str(), "w", "x");
      m.addblc(b, 0);
      x.push_back(b->setvaralg(0, 1));
      liga(x.back(), f->inp(i + 2));
    }
    DERIVEXPR d, parcial;
    ASSERT_TRUE(d.compila(f, f->compilada())) << t;
    ASSERT_TRUE(parcial.compila(f, f->compilada())) << t;
    // One input at a time, sharing kept derivatives with an evaluator (bound by its first use).
    ENTRADASSIMB memo;
    DERIVEXPR um;
    ASSERT_TRUE(um.compila(f, f->compilada(), &memo)) << t;
    BLCSOLVER(f, *f->compilada(), &memo).derivada(f->inp(1));
    for (int rodada = 0; rodada < 20; ++rodada) {
      // Some rounds move the parameter alone, some the inputs alone: the steps kept at the
      // unmoved point follow either.
      if (rodada % 4 != 1)
        for (VARALG *xi : x)
          xi->v = sorteia();
      if (rodada % 4 == 1 || rodada % 4 == 2)
        m.parm("K")->setval(sorteia());
      if (rodada == 3)
        x[2]->v = x[1]->v; // b - c is zero
      if (rodada == 5) { // b - c is zero at one of b's four points only (the step 0.00074)
        x[1]->v = 1.0;
        x[2]->v = 1.0 + -2 * 0.00074;
      }
      // Inputs at NaN, infinities, -0 and subnormal values.
      if (rodada == 7)
        x[1]->v = std::numeric_limits<double>::quiet_NaN();
      if (rodada == 9) {
        x[1]->v = std::numeric_limits<double>::infinity();
        x[2]->v = -std::numeric_limits<double>::infinity();
      }
      if (rodada == 11) {
        x[1]->v = -0.0;
        x[2]->v = 4.9e-324;
      }
      double c[5], esperado[5];
      // Derivatives the caller does not read (b and c) are left out only where no division would
      // have raised: the others keep their bits, and a zero divisor is still found. Taken first,
      // by a form of their own, after the other forms' passes at other values.
      const int linhas[5] = {0, 0, -1, -1, 0};
      double cl[5];
      const bool okl = parcial.avalia(f->compilada(), cl, linhas);
      const bool ok = d.avalia(f->compilada(), c);
      EXPECT_EQ(okl, ok) << t;
      for (int i = 0; i < 5 && ok; ++i)
        if (linhas[i] >= 0) {
          EXPECT_EQ(std::memcmp(&c[i], &cl[i], sizeof(double)), 0) << t << " entrada " << i + 1;
        }
      const std::string e = erro([&] { f->parciais(f->out(1), esperado); });
      // A zero divisor where the rounds make one: b - c in rounds 3 and 5, a divisor at -0 in 11.
      const bool zero =
          (rodada == 3 || rodada == 5 || rodada == 11) && e.find("Divisao por zero") != std::string::npos;
      if ((rodada == 3 || rodada == 5) && std::string(t) == "a/(b-c)") {
        EXPECT_TRUE(zero) << e;
      }
      // The value before the derivatives in some rounds, after them in others; the inputs in
      // either order: what one request took at the unmoved point serves the next one only at the
      // same symbols' bits.
      auto valor = [&] {
        for (int vez = 0; vez < 2; ++vez) { // the block's value, the second time its kept one
          double s = 0.0, r = 0.0;
          const bool okv = um.valor(f->compilada(), &s);
          const std::string ev = erro([&] { r = BLCSOLVER(f, *f->compilada()).valor(); });
          EXPECT_EQ(okv, ev == "(nenhum erro)") << t << ": " << ev;
          if (okv) {
            EXPECT_EQ(std::memcmp(&s, &r, sizeof(double)), 0) << t;
          }
        }
      };
      if (rodada % 3 == 2)
        valor();
      for (int q = 0; q < 5; ++q)
        for (int vez = 0, i = rodada % 2 ? 4 - q : q; vez < 2; ++vez) { // the second from the kept derivative
          // One that may be left untaken is one taken without an error.
          const bool dispensa = um.dispensavel(f->compilada(), i);
          double s = 0.0, r = 0.0;
          const bool oku = um.avaliauma(f->compilada(), i, &s);
          EXPECT_TRUE(oku || !dispensa) << t << " entrada " << i + 1;
          const std::string eu = erro([&] { r = BLCSOLVER(f, *f->compilada()).derivada(f->inp(i + 1)); });
          EXPECT_EQ(oku, eu == "(nenhum erro)") << t << " entrada " << i + 1 << ": " << eu;
          if (oku) {
            EXPECT_EQ(std::memcmp(&s, &r, sizeof(double)), 0) << t << " entrada " << i + 1;
          }
          if (oku && vez == 1) {
            double k = 0.0; // the evaluator finds the same kept derivative
            BLCSOLVER ev(f, *f->compilada(), &memo);
            k = ev.derivada(f->inp(i + 1));
            EXPECT_EQ(std::memcmp(&s, &k, sizeof(double)), 0) << t << " entrada " << i + 1;
          }
          EXPECT_TRUE(oku || zero) << t << " entrada " << i + 1;
        }
      if (rodada % 3 != 2)
        valor();
      if (zero) {
        EXPECT_FALSE(ok); // the block raises its error
        EXPECT_NE(e.find("[DAZe-SOLVER]"), std::string::npos) << e;
        continue;
      }
      ASSERT_TRUE(ok) << t << " rodada " << rodada;
      ASSERT_EQ(e, "(nenhum erro)") << t;
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::memcmp(&c[i], &esperado[i], sizeof(double)), 0) << t << " entrada " << i + 1;
      EXPECT_EQ(c[0], 0.0) << t;
      if (!ocorre(t, "d")) {
        EXPECT_EQ(c[4], 0.0) << t;
      }
    }
    // The evaluator's kept resolution gone stale (a text set again): the block is asked.
    f->setexpr(t);
    double s = 0.0;
    EXPECT_EQ(um.avaliauma(f->compilada(), 1, &s), !ocorre(t, "a")) << t;
  }

  // A text of more slots than the form's lane indices reach is left to the block's evaluator;
  // one just within them is bound, with the evaluator's bits.
  for (const int passos : {16381, 16382}) { // and the two symbols' slots
    MODEL m("m", nullptr);
    std::string t = "u*v";
    for (int k = 1; k < passos; ++k)
      t += "+u";
    FCN *f = new FCN("f", t.c_str());
    m.addblc(f, 0);
    f->addinp("v");
    std::vector<VARALG *> x;
    for (int i = 0; i < 2; ++i) {
      BLCT *b = new BLCT(("s" + std::to_string(i)).c_str(), "w", "x");
      m.addblc(b, 0);
      x.push_back(b->setvaralg(0, 1));
      x.back()->v = 0.3 + i;
      liga(x.back(), f->inp(i + 1));
    }
    DERIVEXPR d;
    ASSERT_EQ(d.compila(f, f->compilada()), passos == 16381);
    double c[2], esperado[2];
    f->parciais(f->out(1), esperado);
    if (passos == 16381) {
      ASSERT_TRUE(d.avalia(f->compilada(), c));
      for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&c[i], &esperado[i], sizeof(double)), 0) << "entrada " << i + 1;
    } else {
      EXPECT_FALSE(d.avalia(f->compilada(), c));
    }
  }

  // A new text is bound again; a model variable is not bound (the block's evaluator reads it).
  MODEL m("m", nullptr);
  FCN *f = new FCN("f", "u*u");
  m.addblc(f, 0);
  BLCT *s = new BLCT("s", "w", "x");
  m.addblc(s, 0);
  VARALG *x = s->setvaralg(0, 1);
  x->v = 3.0;
  liga(x, f->inp(1));
  DERIVEXPR d;
  ASSERT_TRUE(d.compila(f, f->compilada()));
  double c[1];
  ASSERT_TRUE(d.avalia(f->compilada(), c));
  EXPECT_NEAR(c[0], 6.0, 1e-9);
  f->setexpr("u*u*u");
  ASSERT_TRUE(d.avalia(f->compilada(), c));
  EXPECT_NEAR(c[0], 27.0, 1e-9);
  f->setexpr("u*%x");
  EXPECT_FALSE(d.avalia(f->compilada(), c));
  EXPECT_FALSE(d.compila(f, f->compilada()));
  // Without a source nothing is read and every derivative is 0.
  f->setexpr("u*u");
  f->inp(1)->desliga(1);
  ASSERT_TRUE(d.avalia(f->compilada(), c));
  EXPECT_EQ(c[0], 0.0);

  // Inputs attached elsewhere leave the binding as it was; a symbol a new input of the block now
  // names is bound to that input instead of the parameter.
  m.addparm(new PARM("K", 1.5, 1), 0);
  f->setexpr("u*K");
  liga(x, f->inp(1));
  BLCT *s2 = new BLCT("s2", "w", "x");
  m.addblc(s2, 0);
  VARALG *x2 = s2->setvaralg(0, 1);
  x2->v = 5.0;
  for (int caso = 0; caso < 3; ++caso) {
    if (caso == 1)
      ++BLC::versaoentradas; // an input attached elsewhere
    if (caso == 2)
      liga(x2, f->addinp("K"));
    double cc[2], esperado[2];
    ASSERT_TRUE(d.avalia(f->compilada(), cc)) << caso;
    f->parciais(f->out(1), esperado);
    for (int i = 0; i < f->ninp(); ++i)
      EXPECT_EQ(std::memcmp(&cc[i], &esperado[i], sizeof(double)), 0) << caso << " entrada " << i + 1;
    EXPECT_NEAR(cc[0], caso < 2 ? 1.5 : 5.0, 1e-9);
  }
}

// The form's derivatives, one at a time (um) and all at once (todas), and its value, against the
// block's own bits at the values now.
static void conferebits(FCN *f, DERIVEXPR &um, DERIVEXPR &todas, const std::string &onde)
{
  const int n = f->ninp();
  std::vector<double> esperado((size_t)n), c((size_t)n);
  f->parciais(f->out(1), esperado.data());
  ASSERT_TRUE(todas.avalia(f->compilada(), c.data())) << onde;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    ASSERT_TRUE(um.avaliauma(f->compilada(), i, &s)) << onde << " entrada " << i + 1;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(s), std::bit_cast<std::uint64_t>(esperado[(size_t)i]))
        << onde << " entrada " << i + 1;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c[(size_t)i]), std::bit_cast<std::uint64_t>(esperado[(size_t)i]))
        << onde << " entrada " << i + 1;
  }
  double v = 0.0;
  ASSERT_TRUE(um.valor(f->compilada(), &v)) << onde;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(BLCSOLVER(f, *f->compilada()).valor()))
      << onde;
}

namespace
{
// MVAbase and Hzbase as they were before the test, put back when it ends.
struct Bases {
  double mva = MVAbase, hz = Hzbase;
  ~Bases()
  {
    MVAbase = mva;
    Hzbase = hz;
  }
};
} // namespace

// What the compiled derivatives took at the symbols' values is given again only while every
// symbol keeps its bits: each edit below, made between two requests with nothing else moving, is
// followed (derivatives one at a time and all at once, the value), and a request with nothing
// moved gives the same bits.
TEST(BlocoExpressao, DerivadasCompiladasSeguemCadaSimbolo)
{
  const Bases bases;
  MODEL m("m", nullptr);
  m.addparm(new PARM("K", 1.7, 1), 0);
  FCN *f = new FCN("f", "a*b*K*{MVAbase}+{Hzbase}*a/b"); // input "u" without a source
  m.addblc(f, 0);
  f->addinp("a");
  f->addinp("b");
  std::vector<VARALG *> x;
  for (int i = 0; i < 3; ++i) {
    BLCT *b = new BLCT(("s" + std::to_string(i)).c_str(), "w", "x");
    m.addblc(b, 0);
    x.push_back(b->setvaralg(0, 1));
  }
  x[0]->v = 0.75;
  x[1]->v = 1.25;
  x[2]->v = -0.5;
  liga(x[0], f->inp(2));
  liga(x[1], f->inp(3));
  ENTRADASSIMB memo;
  DERIVEXPR um, todas;
  auto liga_memo = [&] {
    memo.limpa();
    BLCSOLVER(f, *f->compilada(), &memo).derivada(f->inp(2));
  };
  ASSERT_TRUE(um.compila(f, f->compilada(), &memo));
  ASSERT_TRUE(todas.compila(f, f->compilada(), &memo));
  liga_memo();
  auto troca = [&](VARALG *fonte) {
    f->inp(3)->desliga(1);
    liga(fonte, f->inp(3));
  };
  const struct {
    const char *nome;
    std::function<void()> muda;
  } casos[] = {
      {"nada", [] {}},
      {"entrada", [&] { x[0]->v = 0.5; }},
      {"parametro", [&] { m.parm("K")->setval(2.5); }},
      {"MVAbase", [] { MVAbase = 250.0; }},
      {"Hzbase", [] { Hzbase = 50.0; }},
      {"fonte trocada", [&] { troca(x[2]); }},
      {"fonte com os mesmos bits",
       [&] {
         x[1]->v = x[2]->v;
         troca(x[1]);
       }},
      {"zero com sinal", [&] { x[0]->v = -0.0; }},
      {"zero sem sinal", [&] { x[0]->v = 0.0; }},
      {"idas e vindas com o avaliador no meio",
       [&] {
         const double a = x[0]->v;
         x[0]->v = 3.0;
         BLCSOLVER ev(f, *f->compilada(), &memo);
         ev.derivada(f->inp(2));
         ev.derivada(f->inp(3));
         ev.valor();
         x[0]->v = a;
       }},
      {"texto trocado",
       [&] {
         f->setexpr("a*a*b*K+{Hzbase}");
         liga_memo();
       }},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(k.nome);
    k.muda();
    for (int vez = 0; vez < 2; ++vez)
      conferebits(f, um, todas, std::string(k.nome) + " vez " + std::to_string(vez));
  }
}

// A form bound once follows its block through texts of other sizes and an input added, each
// rebinding laying its arrays anew: derivatives one at a time and all at once, and the value, give
// the block's bits after each.
TEST(BlocoExpressao, DerivadasCompiladasRefeitasPorTextoEEntradas)
{
  std::string longo = "a";
  for (int k = 0; k < 30; ++k)
    longo += k % 2 ? "*b+1.5" : "-sin(a*b)/(b*b+2)";
  MODEL m("m", nullptr);
  m.addparm(new PARM("K", 1.7, 1), 0);
  FCN *f = new FCN("f", "a*b"); // input "u" without a source
  m.addblc(f, 0);
  f->addinp("a");
  f->addinp("b");
  std::vector<VARALG *> x;
  for (int i = 0; i < 3; ++i) {
    BLCT *b = new BLCT(("s" + std::to_string(i)).c_str(), "w", "x");
    m.addblc(b, 0);
    x.push_back(b->setvaralg(0, 1));
    x.back()->v = 0.4 + 0.3 * i;
  }
  liga(x[0], f->inp(2));
  liga(x[1], f->inp(3));
  ENTRADASSIMB memo;
  DERIVEXPR um, todas;
  ASSERT_TRUE(um.compila(f, f->compilada(), &memo));
  ASSERT_TRUE(todas.compila(f, f->compilada(), &memo));
  const struct {
    const char *texto;
    bool entradanova; // "c" added and attached before the text
  } casos[] = {
      {"a*b", false}, {longo.c_str(), false}, {"2.5", false},      {"K*a", false},
      {"a*b*c+c/K", true}, {longo.c_str(), false}, {"a", false},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(k.texto);
    if (k.entradanova)
      liga(x[2], f->addinp("c"));
    f->setexpr(k.texto);
    memo.limpa();
    BLCSOLVER(f, *f->compilada(), &memo).derivada(f->inp(2));
    for (int rodada = 0; rodada < 2; ++rodada) {
      x[0]->v += 0.25;
      conferebits(f, um, todas, "rodada " + std::to_string(rodada));
    }
  }
}

// The compiled form reads the parameters again only after a counted write of one (EDICOES), a
// binding made anew, or always when it reads a reference; the process constants always. After
// each way a symbol other than an input can change, the form's derivatives (one at a time and all
// at once) and value are the block's own bits, and the change reaches them.
TEST(BlocoExpressao, DerivadasCompiladasSeguemCadaEdicaoDeParametro)
{
  const Bases bases;
  MODEL m("m", nullptr);
  PARM *p = m.addparm(new PARM("p", 2.0, 1), 0);
  PARM *q = m.addparm(new PARM("q", 1.5, 1), 0);
  auto *r = static_cast<REF *>(m.addparm(new REF("r", 0.25), 0));
  // f reads a reference and parameters; g, without a reference, must follow the parameters'
  // writes alone; h reads the reference alone.
  FCN *f = new FCN("f", "a*b*p+r*a-q/b*{MVAbase}+{Hzbase}*b");
  FCN *g = new FCN("g", "a*a*p-q*b");
  FCN *h = new FCN("h", "r*b*b+a*r");
  std::vector<VARALG *> x;
  for (int i = 0; i < 2; ++i) {
    BLCT *b = new BLCT(("s" + std::to_string(i)).c_str(), "w", "x");
    m.addblc(b, 0);
    x.push_back(b->setvaralg(0, 1));
    x.back()->v = 0.75 + i;
  }
  struct Forma {
    FCN *f;
    ENTRADASSIMB memo;
    DERIVEXPR um, todas;
  };
  Forma formas[3];
  formas[0].f = f;
  formas[1].f = g;
  formas[2].f = h;
  for (Forma &z : formas) {
    m.addblc(z.f, 0);
    z.f->addinp("a");
    z.f->addinp("b");
    liga(x[0], z.f->inp(2));
    liga(x[1], z.f->inp(3));
    ASSERT_TRUE(z.um.compila(z.f, z.f->compilada(), &z.memo));
    ASSERT_TRUE(z.todas.compila(z.f, z.f->compilada(), &z.memo));
  }
  m.salva();
  // Each form's derivatives and value, checked against the block's; the block's bits returned.
  auto confere = [&](const char *nome) {
    std::vector<std::uint64_t> bits;
    for (Forma &z : formas) {
      z.memo.limpa();
      BLCSOLVER(z.f, *z.f->compilada(), &z.memo).derivada(z.f->inp(2));
      for (int vez = 0; vez < 2; ++vez) {
        double esperado[3], c[3];
        z.f->parciais(z.f->out(1), esperado);
        EXPECT_TRUE(z.todas.avalia(z.f->compilada(), c)) << nome;
        for (int i = 1; i < 3; ++i) {
          double d = 0.0;
          EXPECT_TRUE(z.um.avaliauma(z.f->compilada(), i, &d)) << nome;
          EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(esperado[i]))
              << nome << " " << z.f->name() << " entrada " << i + 1 << " vez " << vez;
          EXPECT_EQ(std::bit_cast<std::uint64_t>(c[i]), std::bit_cast<std::uint64_t>(esperado[i]))
              << nome << " " << z.f->name() << " entrada " << i + 1 << " vez " << vez;
          bits.push_back(std::bit_cast<std::uint64_t>(esperado[i]));
        }
        double v = 0.0;
        const double ve = BLCSOLVER(z.f, *z.f->compilada()).valor();
        EXPECT_TRUE(z.um.valor(z.f->compilada(), &v)) << nome;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(ve))
            << nome << " " << z.f->name() << " vez " << vez;
        bits.push_back(std::bit_cast<std::uint64_t>(ve));
      }
    }
    return bits;
  };
  std::vector<std::uint64_t> antes = confere("antes");
  const std::pair<const char *, std::function<void()>> edicoes[] = {
      {"setval", [&] { p->setval(3.0); }},
      {"setvalor", [&] { m.setvalor("p", 2.5, nullptr); }},
      {"setexpr", [&] { p->setexpr("q*2"); }},
      {"dependente", [&] { q->setval(1.75); }},
      {"referencia", [&] { r->setval(0.5); }},
      // As a solver writes an unknown.
      {"referencia escrita", [&] { r->v = -0.75; }},
      // Both between two reads: the count moved by a parameter (p follows q), the reference's
      // write uncounted.
      {"referencia escrita e parametro",
       [&] {
         r->v = 1.125;
         q->setval(-0.5);
       }},
      {"referencia escrita de novo", [&] { r->v = -2.5; }},
      {"restaura", [&] { m.restaura(); }},
      {"MVAbase", [] { MVAbase = 250.0; }},
      {"Hzbase", [] { Hzbase = 50.0; }},
      {"substituido",
       [&] {
         ASSERT_TRUE(m.delparm(q));
         q = m.addparm(new PARM("q", -1.25, 1), 0);
       }},
      // Bound anew with no write counted.
      {"texto trocado",
       [&] {
         f->setexpr("q*b+a*p*{Hzbase}-r");
         g->setexpr("b*p+q*a*a");
       }},
  };
  for (const auto &[nome, edita] : edicoes) {
    SCOPED_TRACE(nome);
    edita();
    const std::vector<std::uint64_t> depois = confere(nome);
    EXPECT_NE(depois, antes);
    antes = depois;
  }
}

// The form a*a*b+sin(b) over two algebraic sources (a = 0.5, b = 1.5), compiled, and its derivative
// on b taken through the block's evaluator into memo.
struct FormaAB {
  MODEL m;
  FCN *f;
  std::vector<VARALG *> x;
  ENTRADASSIMB memo;
  DERIVEXPR d;
  FormaAB() : m("m", nullptr), f(new FCN("f", "a*a*b+sin(b)"))
  {
    m.addblc(f, 0);
    f->addinp("a");
    f->addinp("b");
    for (int i = 0; i < 2; ++i) {
      BLCT *b = new BLCT(("s" + std::to_string(i)).c_str(), "w", "x");
      m.addblc(b, 0);
      x.push_back(b->setvaralg(0, 1));
      x.back()->v = 0.5 + i;
      liga(x.back(), f->inp(i + 2));
    }
  }
  bool compila()
  {
    if (!d.compila(f, f->compilada(), &memo))
      return false;
    BLCSOLVER(f, *f->compilada(), &memo).derivada(f->inp(2));
    return true;
  }
};

// A read handed back (lida) spares the next request its read only while it is still the form's
// last and callers' reads are taken: after each case the request brings the read taken before it,
// and gives the evaluator's bits at the values now. With nothing moved, nothing is read again.
TEST(BlocoExpressao, DerivadasCompiladasComLeituraDada)
{
  FormaAB t;
  ASSERT_TRUE(t.compila());
  FCN *f = t.f;
  std::vector<VARALG *> &x = t.x;
  ENTRADASSIMB &memo = t.memo;
  DERIVEXPR &d = t.d;
  auto confere = [&](const char *nome, std::uint64_t lida) {
    double esperado[3], c = 0.0, v = 0.0;
    f->parciais(f->out(1), esperado);
    ASSERT_TRUE(d.avaliauma(f->compilada(), 2, &c, lida)) << nome;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(esperado[2])) << nome;
    ASSERT_TRUE(d.valor(f->compilada(), &v, d.lida())) << nome;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v),
              std::bit_cast<std::uint64_t>(BLCSOLVER(f, *f->compilada()).valor()))
        << nome;
  };
  double c;
  ASSERT_TRUE(d.avaliauma(f->compilada(), 1, &c));
  const std::uint64_t primeira = d.lida();
  EXPECT_NE(primeira, 0u);
  confere("nada movido", primeira);
  EXPECT_EQ(d.lida(), primeira);
  const struct {
    const char *nome;
    std::function<void()> muda;
  } casos[] = {
      {"lida outra vez depois",
       [&] {
         x[0]->v = 2.0;
         d.avaliauma(f->compilada(), 1, &c);
         x[1]->v = -1.0;
       }},
      {"lidas recusadas",
       [&] {
         DERIVEXPR::aceitalidas(false);
         x[1]->v = 0.25;
       }},
      {"texto trocado",
       [&] {
         f->setexpr("a*b*b-cos(a)");
         memo.limpa();
         BLCSOLVER(f, *f->compilada(), &memo).derivada(f->inp(2));
       }},
  };
  for (const auto &k : casos) {
    const std::uint64_t lida = d.lida();
    k.muda();
    confere(k.nome, lida);
    DERIVEXPR::aceitalidas(true);
  }
}

// A derivative taken is answered again only while no symbol moved: the same request repeated after
// an input's source moved (the read brought or not) gives the evaluator's bits at the values now.
TEST(BlocoExpressao, DerivadaTomadaPedidaOutraVezDepoisDeMover)
{
  FormaAB t;
  ASSERT_TRUE(t.compila());
  FCN *f = t.f;
  std::vector<VARALG *> &x = t.x;
  ENTRADASSIMB &memo = t.memo;
  DERIVEXPR &d = t.d;
  const struct {
    const char *nome;
    int movida;   // the input whose source moves (a, b)
    bool comlida; // the request brings the form's last read
  } casos[] = {{"a, sem lida", 0, false}, {"b, sem lida", 1, false}, {"a, lida dada", 0, true}};
  for (const auto &k : casos) {
    for (int i = 1; i <= 2; ++i) {
      double c;
      ASSERT_TRUE(d.avaliauma(f->compilada(), i, &c)) << k.nome;
    }
    x[(size_t)k.movida]->v += 0.375;
    for (int vez = 0; vez < 2; ++vez)
      for (int i = 1; i <= 2; ++i) {
        double esperado[3], c = 0.0;
        f->parciais(f->out(1), esperado);
        const std::uint64_t lida = k.comlida && vez == 1 ? d.lida() : 0;
        ASSERT_TRUE(d.avaliauma(f->compilada(), i, &c, lida)) << k.nome;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(esperado[i]))
            << k.nome << " entrada " << i << " vez " << vez;
      }
  }
}

// The forms follow the inputs' connections with no input added, removed or renamed: after each
// change below, derivatives one at a time and all at once and the value give the block's bits (an
// input without a source has no derivative and reads 0; with none at all nothing is read).
TEST(BlocoExpressao, DerivadasCompiladasSeguemAsLigacoes)
{
  FormaAB t;
  BLCT *outra = new BLCT("s2", "w", "x");
  t.m.addblc(outra, 0);
  outra->out(1)->v = -0.75;
  ASSERT_TRUE(t.compila());
  FCN *f = t.f;
  DERIVEXPR &um = t.d, todas;
  ASSERT_TRUE(todas.compila(f, f->compilada(), &t.memo));
  auto confere = [&](const std::string &nome) {
    double esperado[3], c[3], v = 0.0;
    f->parciais(f->out(1), esperado);
    ASSERT_TRUE(todas.avalia(f->compilada(), c)) << nome;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(c[i]), std::bit_cast<std::uint64_t>(esperado[i]))
          << nome << " entrada " << i + 1;
      double s = 0.0;
      if (f->inp(i + 1)->ptrcnx) {
        ASSERT_TRUE(um.avaliauma(f->compilada(), i, &s)) << nome;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(s), std::bit_cast<std::uint64_t>(esperado[i]))
            << nome << " entrada " << i + 1;
      }
    }
    ASSERT_TRUE(um.valor(f->compilada(), &v)) << nome;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(BLCSOLVER(f, *f->compilada()).valor()))
        << nome;
  };
  const struct {
    const char *nome;
    std::function<void()> muda;
  } casos[] = {
      {"b desligada", [&] { f->inp(3)->desliga(1); }},
      {"b ligada a outra fonte", [&] { liga(outra->out(1), f->inp(3)); }},
      // The source's output object replaced by another (its readers moved), then moved.
      {"saida da fonte de b refeita", [&] { outra->setvaralg(0, 1)->v = 2.25; }},
      {"todas desligadas",
       [&] {
         f->inp(2)->desliga(1);
         f->inp(3)->desliga(1);
       }},
      {"religadas trocadas",
       [&] {
         liga(t.x[1], f->inp(2));
         liga(t.x[0], f->inp(3));
       }},
  };
  confere("antes");
  for (const auto &k : casos) {
    k.muda();
    for (int vez = 0; vez < 2; ++vez)
      confere(std::string(k.nome) + " vez " + std::to_string(vez));
  }
}
