#include "see/models/grpdin.h"

#include "fonte.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

// A block fed by one unknown, with its state outputs.
struct Caso {
  std::string nome;
  std::function<BLCDIN *()> cria;
};

std::vector<Caso> casos()
{
  return {
      {"INTEGRD", [] { return new INTEGRD("b", 2.5); }},
      {"DERIVD", [] { return new DERIVD("b", 0.7); }},
      {"LAG", [] { return new LAG("b", 2.0, 0.5, 1.5); }},
      {"WASHOUT", [] { return new WASHOUT("b", 2.0, 0.5, 1.5); }},
      {"LEADLAG", [] { return new LEADLAG("b", 0.3, 0.5, 1.2, 1.5); }},
      {"BLC2ORD", [] { return new BLC2ORD("b", 2.0, 0.8, 0.6, 1.5); }},
  };
}

} // namespace

// Rows of every output in both methods against central differences over the input and the
// states, away from any limit.
TEST(Dinamicos, LinhasConferemComDiferencasFinitas)
{
  for (const Caso &c : casos()) {
    for (int metodo : {0, 1}) {
      std::unique_ptr<BLCDIN> b(c.cria());
      FONTE f(1);
      VAROUT *u = f.liga(1, b.get(), 1, 0.8);
      b->setintegr(metodo, 0.01);
      std::vector<VAROUT *> vs{u};
      for (int i = 1; i <= b->nout(); ++i) {
        b->out(i)->v = 0.3 * i - 0.1;
        if (b->out(i)->e(TV_DIF))
          vs.push_back(b->out(i));
      }
      b->atualizahist();
      for (int i = 1; i <= b->nout(); ++i) {
        // The plain output of WASHOUT reads 0 in method 0, its steady-state value.
        if (metodo == 0 && c.nome == "WASHOUT" && i == 1)
          continue;
        conferelinha(b.get(), b->out(i), vs, c.nome + " metodo " + std::to_string(metodo));
      }
    }
  }
}

// Method 1 steps equal the bilinear transform of each transfer function (b1·s + b0)/(a1·s + a0):
// y(n+1) = [n1·u(n+1) + n0·u(n) - d0·y(n)]/d1, with n1,0 = b0 ± 2·b1/h, d1,0 = a0 ± 2·a1/h.
TEST(Dinamicos, Metodo1EATransformacaoBilinear)
{
  struct T {
    std::string nome;
    std::function<BLCDIN *()> cria;
    double b1, b0, a1, a0;
  } tabela[] = {
      {"INTEGRD", [] { return new INTEGRD("b", 2.5); }, 0, 2.5, 1, 0},
      {"DERIVD", [] { return new DERIVD("b", 0.7); }, 0.7, 0, 0, 1},
      {"LAG", [] { return new LAG("b", 2.0, 0.5, 1.5); }, 0, 2.0, 0.5, 1.5},
      {"WASHOUT", [] { return new WASHOUT("b", 2.0, 0.5, 1.5); }, 2.0, 0, 0.5, 1.5},
      {"LEADLAG", [] { return new LEADLAG("b", 0.3, 0.5, 1.2, 1.5); }, 0.3, 1.2, 0.5, 1.5},
  };
  const double h = 0.05;
  for (const T &c : tabela) {
    std::unique_ptr<BLCDIN> b(c.cria());
    FONTE f(1);
    VAROUT *u = f.liga(1, b.get(), 1, 0.0);
    b->inic();
    b->setintegr(1, h);
    double n1 = c.b0 + 2 * c.b1 / h, n0 = c.b0 - 2 * c.b1 / h;
    double d1 = c.a0 + 2 * c.a1 / h, d0 = c.a0 - 2 * c.a1 / h;
    double y = 0.0, uant = 0.0;
    VAROUT *estado = b->out(b->nout());
    for (int k = 1; k <= 40; ++k) {
      temposimulacao = k * h;
      b->atualizahist();
      u->v = std::sin(0.3 * k) + 0.2 * k;
      static_cast<VARMDL *>(estado)->recalc(0, 1);
      y = (n1 * u->v + n0 * uant - d0 * y) / d1;
      uant = u->v;
      EXPECT_NEAR(b->out(1)->v, y, 1e-9 * (1 + std::fabs(y))) << c.nome << " passo " << k;
      EXPECT_NEAR(b->res(estado), 0.0, 1e-9) << c.nome;
    }
    temposimulacao = 0.0;
  }
}

// BLC2ORD's trapezoidal form against the trapezoidal rule applied to y' = x, A·x' = K·u - B·x - C·y
// by hand; both state requests at the start of a step refresh the history only once.
TEST(Dinamicos, Blc2ordTrapezoidal)
{
  const double K = 2, A = 0.8, B = 0.6, C = 1.5, h = 0.1;
  BLC2ORD b("b", K, A, B, C);
  FONTE f(1);
  VAROUT *u = f.liga(1, &b, 1, 0.0);
  b.inic();
  b.setintegr(1, h);
  double y = 0, x = 0, uant = 0;
  for (int k = 1; k <= 30; ++k) {
    // Start of the step: both states refresh the history and predict with the old input...
    temposimulacao = k * h;
    static_cast<VARMDL *>(b.out(1))->recalc(0, 0);
    static_cast<VARMDL *>(b.out(2))->recalc(0, 0);
    // ...then the new input is solved for.
    u->v = 1.0 + 0.1 * k;
    static_cast<VARMDL *>(b.out(1))->recalc(0, 1);
    // [1, -h/2; h/2·C, A + h/2·B]·[y; x] = [y + h/2·x; A·x - h/2·(B·x + C·y) + h/2·K·(u0 + u1)]
    double r1 = y + h / 2 * x;
    double r2 = A * x - h / 2 * (B * x + C * y) + h / 2 * K * (uant + u->v);
    double m11 = 1, m12 = -h / 2, m21 = h / 2 * C, m22 = A + h / 2 * B;
    double det = m11 * m22 - m12 * m21;
    y = (r1 * m22 - m12 * r2) / det;
    x = (m11 * r2 - m21 * r1) / det;
    uant = u->v;
    EXPECT_NEAR(b.out(1)->v, y, 1e-12) << k;
    EXPECT_NEAR(b.out(2)->v, x, 1e-12) << k;
  }
  temposimulacao = 0.0;
}

// Method 0: integrating the residuals (dx/dt) with RK4 reproduces the analytic step responses.
TEST(Dinamicos, Metodo0RespostaAoDegrau)
{
  struct T {
    std::string nome;
    std::function<BLCDIN *()> cria;
    std::function<double(double)> y;
  } tabela[] = {
      {"INTEGRD", [] { return new INTEGRD("b", 2.5); }, [](double t) { return 2.5 * t; }},
      {"LAG", [] { return new LAG("b", 2.0, 0.5, 1.5); },
       [](double t) { return 2.0 / 1.5 * (1 - std::exp(-1.5 * t / 0.5)); }},
      {"WASHOUT", [] { return new WASHOUT("b", 2.0, 0.5, 1.5); },
       [](double t) { return 2.0 / 0.5 * std::exp(-1.5 * t / 0.5); }},
      {"LEADLAG", [] { return new LEADLAG("b", 0.3, 0.5, 1.2, 1.5); },
       [](double t) { return 1.2 / 1.5 + (0.3 / 0.5 - 1.2 / 1.5) * std::exp(-1.5 * t / 0.5); }},
      {"BLC2ORD", [] { return new BLC2ORD("b", 2.0, 1.0, 3.0, 2.0); },
       [](double t) { return 1 - 2 * std::exp(-t) + std::exp(-2 * t); }},
  };
  for (const T &c : tabela) {
    std::unique_ptr<BLCDIN> b(c.cria());
    FONTE f(1);
    VAROUT *u = f.liga(1, b.get(), 1, 0.0);
    b->inic(); // zero state at zero input
    u->v = 1.0;
    std::vector<VAROUT *> st;
    for (int i = 1; i <= b->nout(); ++i)
      if (b->out(i)->e(TV_DIF))
        st.push_back(b->out(i));
    auto deriv = [&](const std::vector<double> &x) {
      std::vector<double> d(x.size());
      for (size_t i = 0; i < x.size(); ++i)
        st[i]->v = x[i];
      for (size_t i = 0; i < x.size(); ++i)
        d[i] = b->res(st[i]);
      return d;
    };
    std::vector<double> x(st.size());
    for (size_t i = 0; i < st.size(); ++i)
      x[i] = st[i]->v;
    const double dt = 1e-3;
    for (int k = 1; k <= 2000; ++k) {
      auto k1 = deriv(x);
      std::vector<double> t(x.size());
      for (size_t i = 0; i < x.size(); ++i)
        t[i] = x[i] + dt / 2 * k1[i];
      auto k2 = deriv(t);
      for (size_t i = 0; i < x.size(); ++i)
        t[i] = x[i] + dt / 2 * k2[i];
      auto k3 = deriv(t);
      for (size_t i = 0; i < x.size(); ++i)
        t[i] = x[i] + dt * k3[i];
      auto k4 = deriv(t);
      for (size_t i = 0; i < x.size(); ++i)
        x[i] += dt / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
      if (k % 500)
        continue;
      for (size_t i = 0; i < x.size(); ++i)
        st[i]->v = x[i];
      // The plain outputs follow the states through their rows' value in method 1 form.
      double y = st[0]->v;
      if (b->out(1)->e(TV_DIF) == false) {
        b->setintegr(1, 0.1);
        dP l(1);
        b->dp(&l, b->out(1));
        y = b->out(1)->v;
        b->setintegr(0, 0.0);
      }
      EXPECT_NEAR(y, c.y(k * dt), 1e-9) << c.nome << " t=" << k * dt;
    }
  }
}

TEST(Dinamicos, RegimePermanente)
{
  FONTE f(1);
  LEADLAG ll("ll", 2, 1, 1, 1);
  f.liga(1, &ll, 1, 1.0);
  ll.inic();
  EXPECT_DOUBLE_EQ(ll.out("z")->v, -1.0);
  EXPECT_DOUBLE_EQ(ll.out("y")->v, 1.0);

  WASHOUT w("w", 2, 0.5, 1.5);
  FONTE g(1);
  g.liga(1, &w, 1, 3.0);
  w.inic();
  EXPECT_DOUBLE_EQ(w.out("z")->v, 12.0);
  EXPECT_DOUBLE_EQ(w.out("y")->v, 0.0);
  EXPECT_DOUBLE_EQ(w.res(w.out("z")), 0.0);

  BLC2ORD o("o", 2, 1, 1, 4);
  FONTE k(1);
  k.liga(1, &o, 1, 1.0);
  o.inic();
  EXPECT_DOUBLE_EQ(o.out("y")->v, 0.5);
  EXPECT_DOUBLE_EQ(o.out("x")->v, 0.0);
  EXPECT_DOUBLE_EQ(o.res(o.out(1)), 0.0);
  EXPECT_DOUBLE_EQ(o.res(o.out(2)), 0.0);
}

TEST(Dinamicos, DerivdTrapezoidal)
{
  const double K = 2, h = 0.1, r = 3;
  DERIVD d("d", K);
  FONTE f(1);
  VAROUT *u = f.liga(1, &d, 1, 0.0);
  d.out(1)->v = K * r; // started on a ramp
  d.setintegr(1, h);
  for (int k = 1; k <= 5; ++k) {
    d.atualizahist();
    u->v += r * h;
    static_cast<VARMDL *>(d.out(1))->recalc(0, 1);
    EXPECT_NEAR(d.out(1)->v, K * r, 1e-9);
  }
  // A single jump then alternates ±2·K·Δ/h.
  d.out(1)->v = 0.0;
  d.atualizahist();
  u->v += 1.0;
  for (int k = 0; k < 4; ++k) {
    static_cast<VARMDL *>(d.out(1))->recalc(0, 1);
    EXPECT_NEAR(d.out(1)->v, (k % 2 ? -1 : 1) * 2 * K / h, 1e-9);
    d.atualizahist();
  }
  // Method 0 holds the output at 0.
  d.setintegr(0, 0);
  static_cast<VARMDL *>(d.out(1))->recalc(0, 1);
  EXPECT_EQ(d.out(1)->v, 0.0);
}

TEST(Dinamicos, IntegradorLimitado)
{
  INTEGRD b("b", 1.0);
  FONTE f(1);
  VAROUT *u = f.liga(1, &b, 1, 1.0);
  b.setlmin("-2");
  b.setlmax("3");
  EXPECT_EQ(b.setlimites(1), 0);
  b.setintegr(1, 0.1);
  VAROUT *y = b.out(1);

  // At Lmax pushed outward: zero residual, held; pulled back: integrates.
  y->v = 3.0;
  b.atualizahist();
  EXPECT_EQ(b.res(y), 0.0);
  EXPECT_EQ(y->v, 3.0);
  u->v = -1.0;
  EXPECT_DOUBLE_EQ(b.res(y), b.b * -1.0 + b.c - 3.0);
  EXPECT_TRUE(b.ativo());
  y->v = 2.9;
  EXPECT_FALSE(b.ativo());
  y->v = -2.0;
  EXPECT_TRUE(b.ativo());
  // At a limit the input's term goes only while the input pushes outward, the residual's own test;
  // in method 0 the row left empty then holds the state.
  dP l(1);
  y->v = 3.5; // pulled back inside by u = -1
  b.dp(&l, y);
  EXPECT_EQ(y->v, 3.0);
  ASSERT_EQ(l.mdl.n, 2);
  EXPECT_EQ(l.coef(y), -1.0);
  EXPECT_DOUBLE_EQ(l.coef(u), b.b);
  l.limpa();
  u->v = 1.0; // pushed outward
  b.dp(&l, y);
  ASSERT_EQ(l.mdl.n, 1);
  EXPECT_EQ(l.coef(y), -1.0);
  b.setintegr(0, 0.0);
  l.limpa();
  y->v = -2.5; // below Lmin, pulled back inside by u = 1
  EXPECT_EQ(b.dp(&l, y), 1.0);
  EXPECT_EQ(y->v, -2.0);
  ASSERT_EQ(l.mdl.n, 1);
  EXPECT_EQ(l.coef(u), 1.0);
  double cu, diag;
  bool usa;
  ASSERT_TRUE(b.linhaparcial(y, cu, diag, usa));
  EXPECT_TRUE(usa);
  l.limpa();
  u->v = -1.0; // pushed outward
  EXPECT_EQ(b.dp(&l, y), 0.0);
  ASSERT_EQ(l.mdl.n, 1);
  EXPECT_EQ(l.coef(y), 1.0);
  ASSERT_TRUE(b.linhaparcial(y, cu, diag, usa));
  EXPECT_FALSE(usa);
  EXPECT_EQ(b.res(y), 0.0);

  // New limits pull the output inside only while the limits are on.
  EXPECT_EQ(b.setlimites(0), 0);
  y->v = 5.0;
  b.setlmax("4");
  EXPECT_EQ(y->v, 5.0);
  b.setlimites(1);
  b.setlmax("4.5");
  EXPECT_EQ(y->v, 4.5);

  // Method 0 with K = 0: the row is +1 on the state, the residual 0.
  INTEGRD z("z", 0.0);
  FONTE g(1);
  g.liga(1, &z, 1, 2.0);
  dP lz(1);
  EXPECT_EQ(z.dp(&lz, z.out(1)), 0.0);
  ASSERT_EQ(lz.mdl.n, 1);
  EXPECT_EQ(lz.coef(z.out(1)), 1.0);
}

TEST(Dinamicos, Parametros)
{
  MODEL m("m", nullptr);
  PARM *kp = m.addparm(new PARM("Kp", 2.0, 1), 0);
  LAG *lag = new LAG("lag", 1, 1, 1);
  m.addblc(lag, 0);
  lag->setintegr(1, 0.1);

  EXPECT_DOUBLE_EQ(lag->setk("Kp * 3"), 6.0);
  EXPECT_STREQ(lag->exprparm(1), "Kp*3");
  EXPECT_EQ(lag->exprparm(2), nullptr);
  EXPECT_DOUBLE_EQ(lag->b, 6.0 * 0.1 / (0.1 + 2.0));
  EXPECT_DOUBLE_EQ(lag->setk(nullptr), 6.0);
  EXPECT_EQ(lag->sett("0"), 1e-6);
  EXPECT_EQ(lag->nomeparm(4), nullptr);
  EXPECT_STREQ(lag->nomeparm(3), "P");
  EXPECT_EQ(lag->maxparm(), 3);

  // A change of the parameter reaches the block and its coefficients.
  EXPECT_TRUE(lag->depende(kp));
  kp->setval(1.0);
  EXPECT_DOUBLE_EQ(lag->K.v, 3.0);
  EXPECT_DOUBLE_EQ(lag->b, 3.0 * 0.1 / (0.1 + 2e-6));

  // A failing expression changes nothing.
  std::string e = erro([&] { lag->setp("Nada"); });
  EXPECT_NE(e.find("[DAZe-SOLVER]"), std::string::npos) << e;
  EXPECT_DOUBLE_EQ(lag->P.v, 1.0);

  DERIVD d("d", 1.5);
  EXPECT_STREQ(d.nomeparm(7), "K");
  EXPECT_EQ(d.valparm(9), 1.5);
  d.setparm(3, "4");
  EXPECT_EQ(d.K.v, 4.0);
  EXPECT_EQ(d.maxparm(), 1);

  // The limits of INTEGRD do not touch the coefficients; K refreshes the history.
  INTEGRD in("in", 1.0);
  FONTE g(1);
  g.liga(1, &in, 1, 2.0);
  in.setintegr(1, 0.2);
  in.out(1)->v = 1.0;
  in.setk("3");
  EXPECT_DOUBLE_EQ(in.b, 0.3);
  EXPECT_DOUBLE_EQ(in.c, 0.3 * 2.0 + 1.0);
  in.setlmin("-1");
  EXPECT_EQ(in.Lmax.v, 1.7976931348623157e308);
}

// Zero divisors are refused and leave the block as it was.
TEST(Dinamicos, DivisoresNulos)
{
  EXPECT_EQ(erro([] { LAG("lag", 1, 0, 1); })
                .rfind("Divisor nulo no bloco LAG: T = 0 [DAZe-BLC]\n"
                       "Bloco [LAG]: lag\n",
                       0),
            0u);
  BLC2ORD o("o", 1, 1, 1, 1);
  EXPECT_NE(erro([&] { o.seta("0"); }).find("A = 0"), std::string::npos);
  EXPECT_EQ(o.A.v, 1.0);
  EXPECT_EQ(o.exprparm(2), nullptr);
  EXPECT_DOUBLE_EQ(o.axy, -1.0);

  DERIVD d("d", 1);
  EXPECT_NE(erro([&] { d.setintegr(1, 0.0); }).find("h = 0"), std::string::npos);
  EXPECT_EQ(d.metodo, 0);

  LAG lag("lag", 1, 1, 1);
  lag.setintegr(1, 0.1);
  EXPECT_NE(erro([&] { lag.sett("-0.05"); }).find("P*h + 2*T = 0"), std::string::npos);
  EXPECT_EQ(lag.T.v, 1.0);
  lag.setp("0");
  EXPECT_NE(erro([&] { lag.inic(); }).find("P = 0"), std::string::npos);

  LEADLAG ll("ll", 1, 1, 1, 1);
  ll.setp2("0");
  EXPECT_NE(erro([&] { ll.inic(); }).find("P2 = 0"), std::string::npos);
  EXPECT_EQ(ll.sett2("0"), 1e-6);
}

TEST(Dinamicos, PortasEClasses)
{
  WASHOUT w("w", 1, 1, 1);
  EXPECT_STREQ(w.classe(), "WASHOUT");
  ASSERT_EQ(w.nout(), 2);
  EXPECT_STREQ(w.out(1)->name(), "y");
  EXPECT_FALSE(w.out(1)->e(TV_MDL));
  EXPECT_STREQ(w.out(2)->name(), "z");
  EXPECT_TRUE(w.out(2)->e(TV_DIF));
  BLC2ORD o("o", 1, 1, 1, 1);
  EXPECT_TRUE(o.out("y")->e(TV_DIF));
  EXPECT_TRUE(o.out("x")->e(TV_DIF));
  EXPECT_EQ(o.addvardif("mais"), nullptr);
  INTEGRD i("i", 1);
  EXPECT_STREQ(i.inp(1)->name(), "u");
  EXPECT_EQ(i.limon, 0);
}
