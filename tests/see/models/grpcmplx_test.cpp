// Complex, polar, rotation and sequence blocks: values, residuals and derivative rows against
// finite differences, the domain rule of the divider and the refresh of sibling outputs.
#include "see/models/grpmath.h"

#include "fakes.h"
#include "see/models/models.h"
#include "utils/numeric/denso.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

const double PI = 3.141592653589793;
// Equals sqrt(3)/2, the sine of 120 degrees, so -0.5 ± j·S3 are the two other phases of a balanced
// set whose first phase is 1.
const double S3 = 0.8660254037844386;

// Returns a fixed text when f finishes normally, so a comparison with an expected message fails if
// nothing was thrown. Exceptions that are not an EXCEPTION pass through to the test.
std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

// Inputs fed by algebraic unknowns, whose rows are the unit term on themselves.
struct Fontes {
  // Owns the source blocks. x holds bare pointers to their unknowns in the same order, which the
  // tests use to change an input after the wiring or to look up its coefficient in a row.
  std::vector<std::unique_ptr<BLCT>> blcs;
  std::vector<VARALG *> x;
  explicit Fontes(const std::vector<double> &valores)
  {
    for (size_t i = 0; i < valores.size(); ++i) {
      blcs.emplace_back(new BLCT(("f" + std::to_string(i)).c_str(), "u", "x"));
      x.push_back(blcs.back()->setvaralg(0, 1));
      x.back()->v = valores[i];
    }
  }
  // Ports count from 1 and x from 0, so x[0] feeds input 1. The call inside needs the leading ::
  // because this member hides the free function of the same name.
  void liga(BLC *b)
  {
    for (size_t i = 0; i < x.size(); ++i)
      ::liga(x[i], b->inp((int)i + 1));
  }
};

typedef std::function<BLC *()> Fabrica;

// Each call allocates a new block and the caller takes ownership, so no state carries over from
// one evaluation to the next.
template <class T> Fabrica cria()
{
  return [] { return new T("b"); };
}

// Outputs of a fresh block at the inputs u, through inic.
std::vector<double> saidas(const Fabrica &novo, const std::vector<double> &u)
{
  Fontes f(u);
  std::unique_ptr<BLC> b(novo());
  f.liga(b.get());
  b->inic();
  std::vector<double> y;
  for (int k = 1; k <= b->nout(); ++k)
    y.push_back(b->out(k)->v);
  return y;
}

struct Caso {
  const char *nome;
  Fabrica novo;
  std::vector<double> u;
  std::vector<double> y; // expected outputs; empty when only the derivatives are checked
};

// Every output of the block at u: calc, res and dp of a plain output and of an algebraic unknown;
// each coefficient of the rows against a central difference of the outputs.
void confere(const Caso &k)
{
  SCOPED_TRACE(k.nome);
  std::vector<double> y0 = saidas(k.novo, k.u);
  // With an empty y the size is compared with itself and the check passes. Otherwise a wrong
  // length stops here, before y0 is indexed by k.y's positions.
  ASSERT_EQ(y0.size(), k.y.empty() ? y0.size() : k.y.size());
  for (size_t i = 0; i < k.y.size(); ++i)
    EXPECT_NEAR(y0[i], k.y[i], 1e-12) << "saida " << i + 1;
  int ns = (int)y0.size(), ne = (int)k.u.size();
  for (int s = 1; s <= ns; ++s) {
    SCOPED_TRACE("saida " + std::to_string(s));
    std::vector<double> dif(ne);
    for (int j = 0; j < ne; ++j) {
      // The step grows with the input, 4e-6 for an input of 3, and the added 1 keeps it from
      // vanishing for an input of 0.
      double h = 1e-6 * (1.0 + std::fabs(k.u[j]));
      std::vector<double> a = k.u, b = k.u;
      a[j] += h;
      b[j] -= h;
      dif[j] = (saidas(k.novo, a)[s - 1] - saidas(k.novo, b)[s - 1]) / (2 * h);
    }
    {
      Fontes f(k.u);
      std::unique_ptr<BLC> b(k.novo());
      f.liga(b.get());
      VAROUT *y = b->out(s);
      // 99 stands for a stale value that none of the cases produces, so the next checks fail
      // unless calc really stores its result.
      y->v = 99.0;
      EXPECT_DOUBLE_EQ(y->calc(0), y0[s - 1]);
      EXPECT_EQ(b->res(y), 0.0);
      for (int o = 1; o <= ns; ++o)
        b->out(o)->v = 99.0;
      dP l;
      // dp returns the computed value minus the one held before the call: for the first CMULT
      // case, output 1 gives -5 - 99 = -104. A repeated call then returns 0, since the value is
      // already current.
      EXPECT_DOUBLE_EQ(b->dp(&l, y), y0[s - 1] - 99.0);
      for (int o = 1; o <= ns; ++o)
        EXPECT_DOUBLE_EQ(b->out(o)->v, y0[o - 1]); // dp rewrites every output
      EXPECT_EQ(b->dp(&l, y), 0.0);
      // The row was already filled by the two calls above. It is emptied so that the coefficients
      // compared next come from a single dp.
      l.limpa();
      b->dp(&l, y);
      for (int j = 0; j < ne; ++j)
        EXPECT_NEAR(l.coef(f.x[j]), dif[j], 1e-6 * (1 + std::fabs(dif[j]))) << "entrada " << j + 1;
    }
    {
      Fontes f(k.u);
      std::unique_ptr<BLC> b(k.novo());
      f.liga(b.get());
      // As an unknown, the output keeps the value it was given, and res and dp both return the
      // computed value minus it: 10 - 1 = 9 for the imaginary part of the first CMULT case. The
      // row gains a -1 on the unknown itself.
      VARALG *y = b->setvaralg(0, s);
      y->v = 1.0;
      EXPECT_NEAR(b->res(y), y0[s - 1] - 1.0, 1e-12);
      dP l;
      EXPECT_NEAR(b->dp(&l, y), y0[s - 1] - 1.0, 1e-12);
      EXPECT_EQ(y->v, 1.0);
      EXPECT_EQ(l.coef(y), -1.0);
      for (int j = 0; j < ne; ++j)
        EXPECT_NEAR(l.coef(f.x[j]), dif[j], 1e-6 * (1 + std::fabs(dif[j])));
    }
  }
}

} // namespace

TEST(BlocosComplexos, ValoresEDerivadas)
{
  // By hand: (1+2j)(3+4j) = -5+10j, and (1+2j)/(3+4j) = (11+2j)/25 = 0.44+0.08j. Angles are in
  // radians. RET2POL inputs must stay clear of the negative real axis, where the angle jumps by
  // 2·pi and a central difference means nothing.
  const Caso casos[] = {
      {"CMULT", cria<CMULT>(), {1, 2, 3, 4}, {-5, 10}},
      {"CMULTneg", cria<CMULT>(), {-0.3, 1.7, 2.2, -0.9}, {}},
      {"CDIVS", cria<CDIVS>(), {1, 2, 3, 4}, {0.44, 0.08}},
      {"CDIVSneg", cria<CDIVS>(), {-0.3, 1.7, 0.2, -0.9}, {}},
      {"POL2RET", cria<POL2RET>(), {2, PI / 6}, {2 * S3, 1}},
      {"POL2RETneg", cria<POL2RET>(), {1.5, -2.5}, {}},
      {"RET2POL", cria<RET2POL>(), {3, 4}, {5, 0.9272952180016122}},
      {"RET2POLneg", cria<RET2POL>(), {-1, -0.2}, {}},
  };
  for (const Caso &k : casos)
    confere(k);
}

TEST(BlocosComplexos, RotacaoESequencia)
{
  // A quarter turn takes q + jd = 0.8 + 0.3j to -0.3 + 0.8j. The balanced phases leave only the
  // positive sequence, while three equal phases leave only the zero sequence, (1+1+1)/3 = 1.
  const Caso casos[] = {
      // DQ2CMPLX: re = q cos - d sin, im = d cos + q sin.
      {"DQ2CMPLX0", cria<DQ2CMPLX>(), {0.3, 0.8, 0}, {0.8, 0.3}},
      {"DQ2CMPLXpi2", cria<DQ2CMPLX>(), {0.3, 0.8, PI / 2}, {-0.3, 0.8}},
      {"DQ2CMPLX", cria<DQ2CMPLX>(), {0.3, -0.8, 1.1}, {}},
      {"CMPLX2DQ", cria<CMPLX2DQ>(), {-0.6, 0.4, -2.0}, {}},
      {"FAS2SEQbal", cria<FAS2SEQ>(), {1, 0, -0.5, -S3, -0.5, S3}, {1, 0, 0, 0, 0, 0}},
      {"FAS2SEQzer", cria<FAS2SEQ>(), {1, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 0}},
      {"FAS2SEQ", cria<FAS2SEQ>(), {0.9, 0.1, -0.4, -0.7, -0.6, 0.95}, {}},
      {"SEQ2FASpos", cria<SEQ2FAS>(), {1, 0, 0, 0, 0, 0}, {1, 0, -0.5, -S3, -0.5, S3}},
      {"SEQ2FAS", cria<SEQ2FAS>(), {0.9, 0.1, 0.05, -0.02, 0.01, 0.03}, {}},
  };
  for (const Caso &k : casos)
    confere(k);
}

TEST(BlocosComplexos, PortasDosBlocos)
{
  struct P {
    Fabrica novo;
    const char *cls, *nomes; // outputs, then inputs
    // True when the block refuses extra ports, in which case addinp and addout return null.
    bool limitado;
  } casos[] = {
      {cria<CMULT>(), "CMULT", "re im | Are Aim Bre Bim", true},
      {cria<CDIVS>(), "CDIVS", "re im | Are Aim Bre Bim", true},
      {cria<POL2RET>(), "POL2RET", "re im | mod ang", false},
      {cria<RET2POL>(), "RET2POL", "mod ang | re im", false},
      {cria<DQ2CMPLX>(), "DQ2CMPLX", "re im | d q delta", true},
      {cria<CMPLX2DQ>(), "CMPLX2DQ", "d q | re im delta", true},
      {cria<FAS2SEQ>(), "FAS2SEQ", "posre posim negre negim zerre zerim | Are Aim Bre Bim Cre Cim", false},
      {cria<SEQ2FAS>(), "SEQ2FAS", "Are Aim Bre Bim Cre Cim | posre posim negre negim zerre zerim", false},
  };
  for (const P &c : casos) {
    std::unique_ptr<BLC> b(c.novo());
    EXPECT_STREQ(b->classe(), c.cls);
    // Builds the same layout as nomes. The extra ports are requested only after this, so they
    // cannot enter the string.
    std::string s;
    for (int k = 1; k <= b->nout(); ++k)
      s += std::string(b->out(k)->name()) + " ";
    s += "|";
    for (int j = 1; j <= b->ninp(); ++j)
      s += std::string(" ") + b->inp(j)->name();
    EXPECT_EQ(s, c.nomes);
    EXPECT_EQ(b->addinp("x") == nullptr, c.limitado) << c.cls;
    EXPECT_EQ(b->addout("x") == nullptr, c.limitado) << c.cls;
  }
  // A null name is accepted and reads back as an empty string.
  std::unique_ptr<BLC> sem(new CMULT(nullptr));
  EXPECT_STREQ(sem->name(), "");
}

// The sequence blocks agree with the transformation matrices of the numeric library, and the
// rotation blocks with multiplication by e^(±j delta).
TEST(BlocosComplexos, ConferemComAsMatrizesDeTransformacao)
{
  typedef std::complex<double> cx;
  const cx fases[3] = {{0.93, -0.12}, {-0.41, -0.77}, {-0.58, 0.91}};
  std::vector<double> u;
  for (const cx &f : fases) {
    u.push_back(f.real());
    u.push_back(f.imag());
  }
  std::vector<double> seq = saidas(cria<FAS2SEQ>(), u);
  // matrizTinv gives (zero, positive, negative).
  const int ordem[3] = {2, 3, 1};
  for (int i = 0; i < 3; ++i) {
    cx esperado = 0.0;
    for (int j = 0; j < 3; ++j)
      esperado += matrizTinv(ordem[i], j + 1) * fases[j];
    EXPECT_NEAR(seq[2 * i], esperado.real(), 1e-15);
    EXPECT_NEAR(seq[2 * i + 1], esperado.imag(), 1e-15);
  }
  std::vector<double> volta = saidas(cria<SEQ2FAS>(), seq);
  const cx s[3] = {{seq[0], seq[1]}, {seq[2], seq[3]}, {seq[4], seq[5]}}; // pos, neg, zer
  for (int i = 0; i < 3; ++i) {
    // The columns of matrizT follow the same zero, positive, negative order, hence s[2], s[0],
    // s[1]. The block is fed with the output of FAS2SEQ, so it must also give back the original
    // phases.
    cx esperado = matrizT(i + 1, 1) * s[2] + matrizT(i + 1, 2) * s[0] + matrizT(i + 1, 3) * s[1];
    EXPECT_NEAR(volta[2 * i], esperado.real(), 1e-15);
    EXPECT_NEAR(volta[2 * i + 1], esperado.imag(), 1e-15);
    EXPECT_NEAR(volta[2 * i], u[2 * i], 1e-15);
    EXPECT_NEAR(volta[2 * i + 1], u[2 * i + 1], 1e-15);
  }

  const double d = 0.3, q = -1.2, delta = 2.4;
  std::vector<double> rc = saidas(cria<DQ2CMPLX>(), {d, q, delta});
  // The q axis is the real part and d the imaginary one. Swapping them would change the sign of
  // the d·sin term in re.
  cx z = cx(q, d) * std::polar(1.0, delta);
  EXPECT_NEAR(rc[0], z.real(), 1e-15);
  EXPECT_NEAR(rc[1], z.imag(), 1e-15);
  std::vector<double> dq = saidas(cria<CMPLX2DQ>(), {rc[0], rc[1], delta});
  EXPECT_NEAR(dq[0], d, 1e-15);
  EXPECT_NEAR(dq[1], q, 1e-15);

  // An angle of 4 rad lies beyond pi, so the return trip gives its principal value, 4 - 2·pi,
  // about -2.283.
  std::vector<double> pol = saidas(cria<RET2POL>(), saidas(cria<POL2RET>(), {2.0, 4.0}));
  EXPECT_NEAR(pol[0], 2.0, 1e-15);
  EXPECT_NEAR(pol[1], 4.0 - 2 * PI, 1e-15);
}

TEST(BlocosComplexos, DerivadaDaRotacaoPeloAngulo)
{
  // With d = 1, q = 0 and delta = 0, the slope of re by delta is -q·sin - d·cos = -1 and that of
  // im is q·cos - d·sin = 0.
  Fontes f({1.0, 0.0, 0.0});
  DQ2CMPLX b("b");
  f.liga(&b);
  dP l;
  b.dp(&l, b.out("re"));
  EXPECT_EQ(l.coef(f.x[2]), -1.0);
  l.limpa();
  b.dp(&l, b.out("im"));
  EXPECT_EQ(l.coef(f.x[2]), 0.0);
}

TEST(BlocosComplexos, PolarNaOrigemEAnguloPi)
{
  EXPECT_DOUBLE_EQ(saidas(cria<RET2POL>(), {-1, 0})[1], PI);
  // The angle has no derivative at the origin. Both outputs read 0 and their rows stay empty
  // instead of carrying a division by zero.
  Fontes f({0.0, 0.0});
  RET2POL b("b");
  f.liga(&b);
  for (int s = 1; s <= 2; ++s) {
    dP l;
    b.dp(&l, b.out(s));
    EXPECT_EQ(b.out(s)->v, 0.0);
    EXPECT_EQ(l.mdl.n, 0);
  }
  // For an unknown the row still holds its own -1, and the inputs add nothing.
  VARALG *a = b.setvaralg(0, 2);
  dP l;
  b.dp(&l, a);
  ASSERT_EQ(l.mdl.n, 1);
  EXPECT_EQ(l.coef(a), -1.0);
}

// Sequence rows hold only the inputs of non-zero weight; a zero weight keeps an infinite input
// of another part out of the output.
TEST(BlocosComplexos, PesosNulosNaoEntram)
{
  // The infinite input is Aim. Multiplying it by a zero weight would give NaN, yet zerre must be
  // (1+0+0)/3. The row has three entries although Bre and Cre are 0, because the weights do not
  // depend on the input values.
  Fontes f({1.0, INFINITY, 0.0, 0.0, 0.0, 0.0});
  FAS2SEQ b("b");
  f.liga(&b);
  dP l;
  b.dp(&l, b.out("zerre"));
  EXPECT_EQ(l.mdl.n, 3);
  EXPECT_EQ(l.coef(f.x[1]), 0.0);
  EXPECT_DOUBLE_EQ(b.out("zerre")->v, 1.0 / 3);
  EXPECT_TRUE(std::isinf(b.out("zerim")->v));
  l.limpa();
  b.dp(&l, b.out("posre"));
  EXPECT_DOUBLE_EQ(l.coef(f.x[2]), -0.5 / 3); // "posre" by "Bre" is c/3, by "Bim" -s/3
  EXPECT_DOUBLE_EQ(l.coef(f.x[3]), -S3 / 3);
}

TEST(BlocosComplexos, DivisorNulo)
{
  {
    Fontes f({1, 2, 0, 0});
    CDIVS b("b");
    f.liga(&b);
    // Marker values: a refused division must leave both outputs as they were, whichever of the
    // three operations below raised the error.
    b.out(1)->v = 7;
    b.out(2)->v = 8;
    const std::string msg = "Valor de variavel de entrada nulo [DAZe-MATH]:\nVariavel [VARINP]: Bre\n";
    for (auto op : std::vector<std::function<void()>>{[&] { b.inic(); },
                                                      [&] { b.out(1)->calc(0); },
                                                      [&] {
                                                        dP l;
                                                        b.dp(&l, b.out(2));
                                                      }})
      EXPECT_EQ(erro(op).rfind(msg, 0), 0u);
    EXPECT_EQ(b.out(1)->v, 7.0);
    EXPECT_EQ(b.out(2)->v, 8.0);
    // The guard was released: a valid divisor evaluates again.
    f.x[2]->v = 2.0;
    EXPECT_DOUBLE_EQ(b.out(1)->calc(0), 0.5);
    f.x[2]->v = 0.0;
    VARALG *a = b.setvaralg(0, 1);
    EXPECT_EQ(erro([&] { b.res(a); }).rfind(msg, 0), 0u);
  }
  {
    // Both squares underflow: the divisor is zero though Bre is not.
    Fontes f({1, 2, 1e-200, 1e-200});
    // 1e-200 squared is 1e-400, below the smallest double. The message expected here names Bim,
    // not Bre.
    CDIVS b("b");
    f.liga(&b);
    EXPECT_EQ(erro([&] { b.inic(); }).rfind("Valor de variavel de entrada nulo [DAZe-MATH]:\nVariavel [VARINP]: Bim\n", 0),
              0u);
  }
  // Unconnected inputs act as zeros: the divider refuses to start, while the multiplier below
  // replaces its old 3 with 0.
  CDIVS solto("s");
  EXPECT_NE(erro([&] { solto.inic(); }).find("Bre"), std::string::npos);
  CMULT m("m");
  m.out(1)->v = 3;
  m.inic();
  EXPECT_EQ(m.out(1)->v, 0.0);
  EXPECT_EQ(m.out(2)->v, 0.0);
}

TEST(BlocosComplexos, CalcAtualizaAsIrmasMasNaoAsIncognitas)
{
  Fontes f({0.9, 0.1, -0.4, -0.7, -0.6, 0.95});
  std::vector<double> y = saidas(cria<FAS2SEQ>(), {0.9, 0.1, -0.4, -0.7, -0.6, 0.95});
  FAS2SEQ b("b");
  f.liga(&b);
  // Asking for the last output alone must bring all six up to date.
  b.out("zerim")->calc(0);
  for (int k = 1; k <= 6; ++k)
    EXPECT_DOUBLE_EQ(b.out(k)->v, y[k - 1]);

  CMULT c("c");
  Fontes g({1, 2, 3, 4});
  g.liga(&c);
  // Computing re must not overwrite its sibling once that is an unknown: im keeps 0.5, and its
  // residual is 10 - 0.5 = 9.5.
  VARALG *im = c.setvaralg(0, 2);
  im->v = 0.5;
  EXPECT_DOUBLE_EQ(c.out(1)->calc(0), -5.0);
  dP l;
  c.dp(&l, c.out(1));
  EXPECT_EQ(im->v, 0.5);
  EXPECT_DOUBLE_EQ(c.res(im), 9.5);
}

TEST(BlocosComplexos, LacoAlgebrico)
{
  CMULT b("b");
  // Only three sources are needed, for inputs 2 to 4, because input 1 is fed by the block's own
  // output re. Evaluating either output therefore leads back to re, the variable named in the
  // message.
  Fontes f({1, 2, 3});
  ::liga(b.out(1), b.inp(1));
  for (int j = 2; j <= 4; ++j)
    ::liga(f.x[j - 2], b.inp(j));
  const std::string msg = "Loop Algebrico detectado [DAZe-MATH]:\nVariavel [VAROUT]: re\n";
  EXPECT_EQ(erro([&] { b.out(2)->calc(0); }).rfind(msg, 0), 0u);
  dP l;
  EXPECT_EQ(erro([&] { b.dp(&l, b.out(1)); }).rfind(msg, 0), 0u);
  // The nesting count must return to 0 even when the evaluation ends in an exception.
  EXPECT_EQ(b.aninhamento(), 0);
}

TEST(BlocosComplexosDeathTest, SaidaAlheiaEncerra)
{
  POL2RET b("b");
  // POL2RET accepts further outputs but has no equation for them, so asking for the residual of
  // one ends the process. The empty pattern matches whatever text is printed.
  VAROUT *extra = b.addout("extra");
  ASSERT_NE(extra, nullptr);
  EXPECT_DEATH(b.res(extra), "");
}
