// Transformer pi model: parameters, the positive-sequence pi with off-nominal tap, the nine
// three-phase connections checked in sequence components, phase shift, neutral outputs, the
// values refused, and the compact positive-sequence form against the full one.
#include "grpbuilt_rede.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace
{

using C = complex;
const C a = alfa;

// Checks the two parts separately, each within tol; a tolerance of 0.0 asks for equal values.
void perto(C x, C y, double tol, const std::string &onde = "")
{
  EXPECT_NEAR(x.real(), y.real(), tol) << onde;
  EXPECT_NEAR(x.imag(), y.imag(), tol) << onde;
}

// Builds a circulant matrix from its three distinct entries. i % 3 + 1 is the next phase, with 3
// wrapping to 1, so m goes to (1,2), (2,3), (3,1) and n to the mirrored positions.
Mat<C> circ(C s, C m, C n)
{
  Mat<C> r(3, 3);
  for (int i = 1; i <= 3; ++i) {
    r(i, i) = s;
    r(i, i % 3 + 1) = m; // ab, bc, ca
    r(i % 3 + 1, i) = n; // ba, cb, ac
  }
  return r;
}

// Reads the three entries of one block from the derived parameters, whose names are the entry
// letter, then G or B, then the suffix: "ser" gives "sGser" and "sBser", then the same for m and
// n.
Mat<C> circ(MODEL *m, const std::string &suf)
{
  auto e = [&](const char *x) { return par(m, std::string(x) + "G" + suf, std::string(x) + "B" + suf); };
  return circ(e("s"), e("m"), e("n"));
}

// The products are added into r, so this relies on a new Mat<C> starting at zero.
Mat<C> operator*(const Mat<C> &x, const Mat<C> &y)
{
  Mat<C> r(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k)
        r(i, j) += x(i, k) * y(k, j);
  return r;
}

// With a zero matrix first and f = -1 this is a plain change of sign, which is how blocos forms
// the mutual blocks.
Mat<C> soma(const Mat<C> &x, const Mat<C> &y, double f = 1.0)
{
  Mat<C> r(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      r(i, j) = x(i, j) + f * y(i, j);
  return r;
}

Mat<C> transposta(const Mat<C> &x)
{
  Mat<C> r(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      r(i, j) = x(j, i);
  return r;
}

// The four blocks of the transformer: I1 = Y11·V1 + Y12·V2, I2 = Y21·V1 + Y22·V2.
struct Blocos {
  Mat<C> Y11, Y12, Y21, Y22;
};
// Rebuilds the full matrices from the series and shunt entries: each diagonal block is its shunt
// plus the series matrix, each mutual block minus the series matrix. Connections 3 to 6 shift the
// phase, so their series matrix is not symmetric and side 2 must use the transpose, which
// exchanges m and n; with the same matrix on both sides the shift would have the same sign in both
// directions.
Blocos blocos(TRANSFpi *m)
{
  Mat<C> s = circ(m, "ser"), s2 = m->codigo() >= 3 && m->codigo() <= 6 ? transposta(s) : s;
  return {soma(circ(m, "sh1"), s), soma(Mat<C>(3, 3), s, -1.0), soma(Mat<C>(3, 3), s2, -1.0),
          soma(circ(m, "sh2"), s2)};
}

// Sequence form (zero, positive, negative on the diagonal).
Mat<C> seq(const Mat<C> &x)
{
  // For a circulant matrix the result is diagonal: the zero sequence is s + m + n, the positive s
  // + alfa2·m + alfa·n, and the negative has alfa and alfa2 exchanged.
  return matrizTinv * x * matrizT;
}

std::unique_ptr<TRANSFpi> transf(int codigo, double R, double X, double t, double defas, C zn1 = 0.0,
                                 C zn2 = 0.0)
{
  // Makes a three-phase model with all its data. The shift is set only for connections 3 to 6 and
  // the neutral impedances only for 0, 3 and 4, since the others have no such parameters; there
  // the arguments are ignored. Connections 3 and 4 have one grounded neutral and use zn1 alone.
  auto m = std::make_unique<TRANSFpi>(3, codigo);
  m->setvalor("R", R, nullptr);
  m->setvalor("X", X, nullptr);
  m->setvalor("tap", t, nullptr);
  if (codigo >= 3 && codigo <= 6)
    m->setvalor("Defas", defas, nullptr);
  if (codigo == 3 || codigo == 4) {
    m->setvalor("Rntr", zn1.real(), nullptr);
    m->setvalor("Xntr", zn1.imag(), nullptr);
  } else if (codigo == 0) {
    m->setvalor("Rntr1", zn1.real(), nullptr);
    m->setvalor("Xntr1", zn1.imag(), nullptr);
    m->setvalor("Rntr2", zn2.real(), nullptr);
    m->setvalor("Xntr2", zn2.imag(), nullptr);
  }
  return m;
}

TEST(TransfPi, ParametrosPorConexao)
{
  struct Caso {
    int model, codigo;
    std::vector<std::string> dados;
    std::vector<std::string> portas;
  } casos[] = {
      {1, 0, {"R", "X", "tap"}, {}},
      {3, 0, {"R", "X", "tap", "Rntr1", "Xntr1", "Rntr2", "Xntr2"}, {"Vntr1", "Intr1", "Vntr2", "Intr2"}},
      {3, 1, {"R", "X", "tap"}, {}},
      {3, 2, {"R", "X", "tap"}, {}},
      {3, 3, {"R", "X", "tap", "Rntr", "Xntr", "Defas"}, {"Vntr", "Intr"}},
      {3, 4, {"R", "X", "tap", "Rntr", "Xntr", "Defas"}, {"Vntr", "Intr"}},
      {3, 5, {"R", "X", "tap", "Defas"}, {}},
      {3, 6, {"R", "X", "tap", "Defas"}, {}},
      {3, 7, {"R", "X", "tap"}, {}},
      {3, 8, {"R", "X", "tap"}, {}},
  };
  for (const Caso &c : casos) {
    TRANSFpi m(c.model, c.codigo);
    std::string id = m.name();
    EXPECT_EQ(id, idtransf(c.model, c.codigo));
    // Positive sequence derives a G and a B for the series branch and the two shunts, 6 in all.
    // Three-phase has three circulant entries for each of those, 3 * 6 = 18.
    int nd = (int)c.dados.size(), nderiv = c.model == 1 ? 6 : 18;
    // Fatal on a mismatch, because the loops below index the parameters by these counts.
    ASSERT_EQ(m.maxparm(), nd + nderiv) << id;
    for (int i = 1; i <= nd; ++i) {
      EXPECT_EQ(m.parm(i)->name(), c.dados[i - 1]) << id;
      EXPECT_EQ(m.parm(i)->lista, 1);
    }
    EXPECT_STREQ(m.parm("tap")->unid(), " ");
    EXPECT_STREQ(m.parm("X")->unid(), "%");
    for (int i = nd + 1; i <= m.maxparm(); ++i)
      EXPECT_EQ(m.parm(i)->lista, 0) << id << " " << m.parm(i)->name();
    EXPECT_EQ(m.ngrpout(), (int)c.portas.size()) << id;
    for (size_t i = 0; i < c.portas.size(); ++i)
      EXPECT_STREQ(m.grpout((int)i + 1)->name(), c.portas[i].c_str()) << id;
    if (c.codigo >= 3 && c.codigo <= 6) {
      EXPECT_EQ(m.valor("Defas"), -30.0);
      EXPECT_STREQ(m.parm("Defas")->unid(), "graus");
    }
    auto *s = static_cast<oSERIE *>(m.saida);
    // The flag tells the output block that the series matrix is transposed on side 2, so it is set
    // only for three-phase models with a phase shift.
    EXPECT_EQ(s->flag(), c.codigo >= 3 && c.codigo <= 6 && c.model == 3 ? 1 : 0) << id;
    EXPECT_EQ(s->tipo(), 1);
    EXPECT_EQ(s->modo(), 1);
    // The current inputs stay unconnected: the pi is described by admittances alone.
    EXPECT_EQ(m.saida->inp(c.model == 1 ? "I1re" : "I1are")->ptrcnx, nullptr);
    if (c.model == 3) {
      // Each entry feeds its three circulant positions.
      EXPECT_EQ(m.saida->inp("Gserca")->ptrcnx, m.parm("mGser"));
      EXPECT_EQ(m.saida->inp("Bsercb")->ptrcnx, m.parm("nBser"));
      EXPECT_EQ(m.saida->inp("B1bb")->ptrcnx, m.parm("sBsh1"));
      EXPECT_EQ(m.saida->inp("G2ba")->ptrcnx, m.parm("nGsh2"));
    } else {
      EXPECT_EQ(m.saida->inp("G2")->ptrcnx, m.parm("G2"));
    }
  }
  // A connection without a phase shift does not gain the parameter when it is set; the call
  // returns nullptr and the name stays unknown.
  TRANSFpi t(3, 1);
  EXPECT_EQ(t.setvalor("Defas", 30.0, nullptr), nullptr);
  EXPECT_EQ(t.parm("Defas"), nullptr);
}

TEST(TransfPi, SequenciaPositivaComTap)
{
  TRANSFpi n(1, 0);
  EXPECT_STREQ(n.name(), "TRANSF#pi");
  // The defaults are R = 0, X = 0.1 and tap 1, so the series admittance is 1 / j0.1 = -j10 and
  // both shunts vanish.
  perto(par(&n, "Gser", "Bser"), C(0.0, -10.0), 1e-12);
  for (const char *g : {"G1", "B1", "G2", "B2"})
    EXPECT_NEAR(n.valor(g), 0.0, 1e-15) << g;

  n.setvalor("R", 0.01, nullptr);
  n.setvalor("tap", 1.05, nullptr);
  // With y = 1 / (0.01 + j0.1) = 0.990099 - j9.900990 and t = 1.05, the series branch is y/t. The
  // shunts make up the difference to the terminal admittances: y/t² - y/t on side 1 and y - y/t on
  // side 2. They have opposite signs and are zero at nominal tap.
  perto(par(&n, "Gser", "Bser"), C(0.942951, -9.429514), 1e-6);
  perto(par(&n, "G1", "B1"), C(-0.044902, 0.449024), 1e-6);
  perto(par(&n, "G2", "B2"), C(0.047148, -0.471476), 1e-6);
  // Set from outside, a derived value is recomputed at once.
  n.setvalor("Gser", 5.0, nullptr);
  EXPECT_NEAR(n.valor("Gser"), 0.942951, 1e-6);

  // Zero impedance is accepted here, and the admittance becomes the finite 1e9 + j1e9, which still
  // goes through the tap like any other.
  n.setvalor("R", 0.0, nullptr);
  n.setvalor("X", 0.0, nullptr);
  perto(par(&n, "Gser", "Bser"), C(1e9, 1e9) / 1.05, 1e-3);

  // On its device: the current into terminal 1 is (y/t²)·V1 − (y/t)·V2.
  RedeB r(1);
  auto *m = new TRANSFpi(1, 0);
  r.transf->setmodel(m);
  m->setvalor("R", 0.01, nullptr);
  m->setvalor("tap", 0.95, nullptr);
  // The tap acts on side 1: terminal 1 sees y/t², terminal 2 sees y, and the mutual term is y/t in
  // both directions because there is no phase shift.
  C y = 1.0 / C(0.01, 0.1), V1 = r.barra(1)->state()->tensao(1), V2 = r.barra(2)->state()->tensao(1);
  perto(C(r.transf->state()->corrente(1, 1)), y / (0.95 * 0.95) * V1 - y / 0.95 * V2, 1e-9);
  perto(C(r.transf->state()->corrente(2, 1)), -y / 0.95 * V1 + y * V2, 1e-9);
}

TEST(TransfPi, ValoresRecusados)
{
  Avisos av;
  TRANSFpi m(1, 0);
  m.setvalor("tap", 1.1, nullptr);
  C ys = par(&m, "Gser", "Bser");
  for (double t : {0.0, -1.0}) {
    // A tap of zero would divide by zero in y/t. Both values are refused with a null return and
    // one warning each, and the derived admittances stay exactly as they were.
    EXPECT_EQ(m.setvalor("tap", t, nullptr), nullptr);
    EXPECT_EQ(m.valor("tap"), 1.1);
  }
  perto(par(&m, "Gser", "Bser"), ys, 0.0);
  EXPECT_EQ(Avisos::lista(),
            (std::vector<std::string>{"1 DEVICE VALOR INVALIDO PARA O PARAMETRO \"tap\": 0.000000",
                                      "1 DEVICE VALOR INVALIDO PARA O PARAMETRO \"tap\": -1.000000"}));

  // Phase shifts: the nearest integer, halves away from zero, must be ±30, ±90 or ±150.
  auto d = std::make_unique<TRANSFpi>(3, 3);
  // 29.5 rounds to 30 and is taken, 29.4999 rounds to 29 and is not; 30.5 goes to 31, and -150.4
  // to -150. NaN must be refused as well.
  struct Caso {
    double v;
    bool aceito;
  } casos[] = {{29.5, true}, {30.5, false},  {29.4999, false}, {-29.5, true},        {45.0, false},
               {90.0, true}, {-150.4, true}, {150.5, false},   {std::nan(""), false}};
  for (const Caso &c : casos) {
    Avisos::lista().clear();
    double antes = d->valor("Defas");
    // A copy taken before the set, to show that a refused angle leaves the series matrix alone.
    Mat<C> s = circ(d.get(), "ser");
    d->setvalor("Defas", c.v, nullptr);
    if (c.aceito) {
      // The angle is kept as given, not rounded: after 29.5, "Defas" reads 29.5.
      EXPECT_EQ(d->valor("Defas"), c.v);
      EXPECT_TRUE(Avisos::lista().empty());
    } else {
      EXPECT_EQ(d->valor("Defas"), antes) << c.v;
      // Fatal, since the checks after the loop read the first entry of this list.
      ASSERT_EQ(Avisos::lista().size(), 1u) << c.v;
      // The first row is enough: it holds s, m and n, and the other rows repeat them.
      for (int i = 1; i <= 3; ++i)
        perto(circ(d.get(), "ser")(1, i), s(1, i), 0.0);
    }
  }
  // NaN is the last case, so its warning is the one still in the list.
  EXPECT_EQ(Avisos::lista()[0], "1 DEVICE VALOR INVALIDO PARA DEFASAGEM ANGULAR DE TRANSFORMADOR: nan");
  Avisos::lista().clear();
  d->setvalor("Defas", 45.0, nullptr);
  EXPECT_EQ(Avisos::lista()[0], "1 DEVICE VALOR INVALIDO PARA DEFASAGEM ANGULAR DE TRANSFORMADOR: 45.000000");

  // Neutral impedances that cancel the series impedance (infinite neutral current).
  auto g = std::make_unique<TRANSFpi>(3, 3);
  // With R = 0 and X = 0.1 the zero-sequence impedance Z + 3·Zn is j0.1 - j0.1 = 0, so the new
  // "Xntr" is refused and the old 0.0 stays. The next set shows the other way to reach zero: with
  // no neutral impedance, X = 0 alone would do it, so that is refused too.
  g->setvalor("R", 0.0, nullptr);
  g->setvalor("Xntr", -0.1 / 3, nullptr);
  EXPECT_EQ(g->valor("Xntr"), 0.0);
  g->setvalor("X", 0.0, nullptr);
  EXPECT_EQ(g->valor("X"), 0.1);
  auto y = std::make_unique<TRANSFpi>(3, 0);
  // With both sides grounded the two neutral impedances are in the same path, so either can cancel
  // the series impedance; the following 0.05 leaves a nonzero sum and is accepted.
  y->setvalor("Xntr2", -0.1 / 3, nullptr);
  EXPECT_EQ(y->valor("Xntr2"), 0.0);
  y->setvalor("Xntr1", 0.05, nullptr);
  EXPECT_EQ(y->valor("Xntr1"), 0.05);
  // Without grounded windings zero impedance is accepted.
  auto dd = std::make_unique<TRANSFpi>(3, 2);
  dd->setvalor("R", 0.0, nullptr);
  dd->setvalor("X", 0.0, nullptr);
  EXPECT_EQ(dd->valor("X"), 0.0);
  // No zero-sequence current passes here, so s + m + n = 0 while the positive sequence gives y.
  // That makes s = 2y/3 and m = n = -y/3, hence the factor.
  perto(par(dd.get(), "sGser", "sBser"), 2.0 * C(1e9, 1e9) / 3.0, 1e-3);
}

// The zero-sequence path of each connection.
void seqzero(int codigo, C y, double t, C zn1, C zn2, C *y0ser, C *Y11z, C *Y22z)
{
  *y0ser = *Y11z = *Y22z = 0.0;
  // The neutral carries three times the zero-sequence current, so its impedance counts three
  // times. In connection 0 the path runs through both neutrals, and the one on side 1 is referred
  // to side 2 by 1/t². In 3 and 4 only the grounded side has a path, with no transfer to the other
  // side. For the remaining connections all three results stay zero.
  if (codigo == 0) {
    C y0 = 1.0 / (1.0 / y + 3.0 * zn2 + 3.0 * zn1 / (t * t));
    *y0ser = y0 / t;
    *Y11z = y0 / (t * t);
    *Y22z = y0;
  } else if (codigo == 3) {
    *Y11z = 1.0 / (t * t / y + 3.0 * zn1);
  } else if (codigo == 4) {
    *Y22z = 1.0 / (1.0 / y + 3.0 * zn1);
  }
}

// Checks each connection against its textbook form in sequence components, over all the accepted
// shifts, two taps, and neutrals with and without impedance.
TEST(TransfPi, ConexoesEmComponentesDeSequencia)
{
  const double R = 0.01, X = 0.12;
  const C y = 1.0 / C(R, X);
  for (int codigo = 0; codigo <= 8; ++codigo) {
    bool defas = codigo >= 3 && codigo <= 6;
    // The connections without a phase shift run once, with a delta of 0 that transf does not set
    // and that makes e equal to 1 below.
    for (int delta : defas ? std::vector<int>{-30, 30, 90, -90, 150, -150} : std::vector<int>{0})
      for (double t : {1.0, 1.07})
        for (C zn : {C(0.0), C(0.02, 0.05)}) {
          // The second neutral gets half the impedance of the first, so exchanging the two would
          // show in the zero sequence of connection 0.
          C zn2 = zn * 0.5;
          auto m = transf(codigo, R, X, t, delta, zn, zn2);
          std::string onde = std::string(m->name()) + " d " + std::to_string(delta) + " t " +
                             std::to_string(t) + " zn " + std::to_string(zn.imag());
          Blocos b = blocos(m.get());
          Mat<C> s11 = seq(b.Y11), s12 = seq(b.Y12), s21 = seq(b.Y21), s22 = seq(b.Y22);
          // Diagonal in sequence components.
          for (const Mat<C> *x : {&s11, &s12, &s21, &s22})
            for (int i = 1; i <= 3; ++i)
              for (int j = 1; j <= 3; ++j)
                if (i != j)
                  perto((*x)(i, j), 0.0, 2e-6, onde + " off-diagonal");
          // With side 2 open, I2 = 0 gives V2 = -Y21·V1 / Y22, which is V1·e/t in the positive
          // sequence: delta is the angle by which side 2 leads side 1. In the negative sequence e
          // and 1/e change places.
          C e = std::polar(1.0, delta * 3.14159265358979323846 / 180.0);
          // Positive (2) and negative (3) sequence; the small susceptance comes on top.
          perto(s11(2, 2), y / (t * t), 2e-6, onde + " pos 11");
          perto(s22(2, 2), y, 2e-6, onde + " pos 22");
          // The mutual terms are held to 1e-9 and the diagonal ones to only 2e-6, because the
          // small susceptance of 1e-6 is added to the terminal blocks and not between them.
          perto(s12(2, 2), -(y / t) / e, 1e-9, onde + " pos 12");
          perto(s21(2, 2), -(y / t) * e, 1e-9, onde + " pos 21");
          perto(s12(3, 3), -(y / t) * e, 1e-9, onde + " neg 12");
          perto(s21(3, 3), -(y / t) / e, 1e-9, onde + " neg 21");
          C y0ser, Y11z, Y22z;
          seqzero(codigo, y, t, zn, zn2, &y0ser, &Y11z, &Y22z);
          perto(s11(1, 1), Y11z, 2e-6, onde + " zero 11");
          perto(s22(1, 1), Y22z, 2e-6, onde + " zero 22");
          perto(s12(1, 1), -y0ser, 1e-9, onde + " zero 12");
          perto(s21(1, 1), -y0ser, 1e-9, onde + " zero 21");
        }
  }
}

TEST(TransfPi, SusceptanciaPequenaDoLadoAberto)
{
  // Entry (s, m, n) on each side for the connections with a delta, by shift; '-' none.
  struct Caso {
    // e1 and e2 name the entry of the side 1 and side 2 blocks that receives the small
    // susceptance. A grounded side has its own zero-sequence path and gets none: side 1 in
    // connection 3, side 2 in connection 4, both in connection 0.
    int codigo, delta;
    char e1, e2;
  } casos[] = {
      {3, -30, '-', 's'},  {3, 30, '-', 's'},  {3, 90, '-', 'n'},  {3, -90, '-', 'm'},  {3, 150, '-', 's'},
      {3, -150, '-', 's'}, {4, -30, 's', '-'}, {4, 90, 'm', '-'},  {4, -90, 'n', '-'},  {4, 150, 'm', '-'},
      {4, -150, 'n', '-'}, {5, 90, 's', 'n'},  {5, -90, 's', 'm'}, {5, 150, 's', 's'},  {6, 30, 's', 's'},
      {6, 90, 'm', 'n'},   {6, -90, 'n', 'm'}, {6, 150, 'm', 'n'}, {6, -150, 'n', 'm'}, {1, 0, 's', 's'},
      {2, 0, 's', 's'},    {7, 0, 's', 's'},   {8, 0, 's', 's'},   {0, 0, '-', '-'},
  };
  const C eps(0.0, 1e-6);
  for (const Caso &c : casos) {
    auto m = transf(c.codigo, 0.01, 0.1, 1.04, c.delta);
    std::string onde = std::string(m->name()) + " " + std::to_string(c.delta);
    C y = 1.0 / C(0.01, 0.1), y0ser, Y11z, Y22z;
    // Without neutral impedances, so that what remains after subtracting this ideal path is the
    // small susceptance alone.
    seqzero(c.codigo, y, 1.04, 0.0, 0.0, &y0ser, &Y11z, &Y22z);
    Blocos b = blocos(m.get());
    Mat<C> s11 = seq(b.Y11), s22 = seq(b.Y22);
    // What a j·1e-6 on entry e adds to the zero and positive sequences.
    auto peso = [](char e) { return e == 's' ? C(1.0) : e == 'm' ? C(alfa2) : C(alfa); };
    C z1 = c.e1 == '-' ? C(0.0) : eps, z2 = c.e2 == '-' ? C(0.0) : eps;
    C p1 = c.e1 == '-' ? C(0.0) : eps * peso(c.e1), p2 = c.e2 == '-' ? C(0.0) : eps * peso(c.e2);
    perto(s11(1, 1) - Y11z, z1, 1e-12, onde + " zero 1");
    perto(s22(1, 1) - Y22z, z2, 1e-12, onde + " zero 2");
    // The tolerance is a million times smaller than the susceptance, so one placed on the wrong
    // entry or the wrong side fails.
    perto(s11(2, 2) - y / (1.04 * 1.04), p1, 1e-12, onde + " pos 1");
    perto(s22(2, 2) - y, p2, 1e-12, onde + " pos 2");
  }
}

// Grounded star to delta with no resistance and nominal tap, checked entry by entry against the
// classic matrices YI, YII and YIII.
TEST(TransfPi, YgDTextoClassico)
{
  auto m = transf(3, 0.0, 0.1, 1.0, -30.0);
  C y = C(0.0, -10.0), r3 = std::sqrt(3.0);
  perto(par(m.get(), "sGser", "sBser"), y / r3, 1e-12);
  perto(par(m.get(), "mGser", "mBser"), -y / r3, 1e-12);
  perto(par(m.get(), "nGser", "nBser"), 0.0, 1e-12);
  // The shunts are what the terminal blocks need beyond the series matrix. On side 1, Y11 is y on
  // the diagonal, so s is y - y/√3 and m is 0 + y/√3.
  perto(par(m.get(), "sGsh1", "sBsh1"), y * (r3 - 1.0) / r3, 1e-12);
  perto(par(m.get(), "mGsh1", "mBsh1"), y / r3, 1e-12);
  // On side 2 the terminal block has 2y/3 and -y/3, and the series matrix is transposed, so its m
  // and n trade places: s is 2y/3 - y/√3, m is -y/3 - 0 and n is -y/3 + y/√3. The small
  // susceptance sits on s for this shift.
  perto(par(m.get(), "sGsh2", "sBsh2"), y * (2.0 - r3) / 3.0 + C(0.0, 1e-6), 1e-12);
  perto(par(m.get(), "mGsh2", "mBsh2"), -y / 3.0, 1e-12);
  perto(par(m.get(), "nGsh2", "nBsh2"), y * (r3 - 1.0) / 3.0, 1e-12);
  Blocos b = blocos(m.get());
  const double YII[3][3] = {{2, -1, -1}, {-1, 2, -1}, {-1, -1, 2}};
  const double YIII[3][3] = {{1, -1, 0}, {0, 1, -1}, {-1, 0, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      perto(b.Y11(i, j), i == j ? y : 0.0, 1e-12, "YI");
      perto(b.Y22(i, j), y / 3.0 * YII[i - 1][j - 1] + (i == j ? C(0.0, 1e-6) : 0.0), 1e-12, "YII");
      perto(b.Y12(i, j), -y / r3 * YIII[i - 1][j - 1], 1e-12, "YIII");
      perto(b.Y21(i, j), -y / r3 * YIII[j - 1][i - 1], 1e-12, "YIII transposed");
    }
  // ±30 give the same diagonal with m and n exchanged; the shift survives other sets.
  auto p = transf(3, 0.0, 0.1, 1.0, 30.0);
  perto(par(p.get(), "sGser", "sBser"), par(m.get(), "sGser", "sBser"), 1e-12);
  perto(par(p.get(), "mGser", "mBser"), par(m.get(), "nGser", "nBser"), 1e-12);
  perto(par(p.get(), "nGser", "nBser"), par(m.get(), "mGser", "mBser"), 1e-12);
  auto q = transf(4, 0.0, 0.1, 1.0, 90.0);
  C n90 = par(q.get(), "nGser", "nBser");
  // Sets each value to what it already is, which makes the model compute its admittances again.
  // They must come out the same with the 90 degrees kept and not fall back to the default of -30.
  for (const char *x : {"tap", "R", "X", "Rntr", "Xntr"})
    q->setvalor(x, q->valor(x), nullptr);
  perto(par(q.get(), "nGser", "nBser"), n90, 0.0);
  EXPECT_EQ(q->valor("Defas"), 90.0);
}

TEST(TransfPi, NoDispositivoENeutro)
{
  RedeB r(3);
  // Unbalanced voltages at both buses.
  r.barra(1)->state()->tensao(2) *= 0.9;
  // Balanced voltages have no zero sequence, and the neutral currents checked below would then be
  // zero whatever the model did.
  r.barra(2)->state()->tensao(3) *= 1.1;
  // The zero-sequence voltage of a bus, read from the state at each call.
  auto V0 = [&](int b) {
    STATEbar *st = r.barra(b)->state();
    return (C(st->tensao(1)) + C(st->tensao(2)) + C(st->tensao(3))) / 3.0;
  };
  // The three connections with a grounded neutral, installed one after another on the same device;
  // each setmodel must leave the state set up for the new one.
  for (int codigo : {3, 4, 0}) {
    auto *m = new TRANSFpi(3, codigo);
    r.transf->setmodel(m);
    EXPECT_EQ(m->statinic(), 0);
    EXPECT_EQ(r.transf->state()->transposta(), codigo == 0 ? 0 : 1);
    const char *suf = codigo == 0 ? "1" : "";
    std::string intr = std::string("Intr") + suf, vntr = std::string("Vntr") + suf;
    // Terminal of the neutral under test: connection 4 is grounded on side 2, connection 3 on side
    // 1, and for connection 0 the neutral of side 1 is taken.
    int term = codigo == 4 ? 2 : 1;
    // A new winding solidly grounded: 3·|V0|/|Z| and no neutral voltage.
    EXPECT_NEAR(m->findout(intr.c_str())->calc(0), 30.0 * std::abs(V0(term)), 1e-9) << codigo;
    EXPECT_NEAR(m->findout(vntr.c_str())->calc(0), 0.0, 1e-12);
    std::string rn = std::string("Rntr") + suf, xn = std::string("Xntr") + suf;
    m->setvalor("R", 0.01, nullptr);
    m->setvalor(rn.c_str(), 0.1, nullptr);
    m->setvalor(xn.c_str(), 0.2, nullptr);
    // For these data Z + 3·Zn is 0.31 + j0.7, of magnitude 0.766. The neutral voltage is then |Zn|
    // = 0.224 times the current.
    C Zn(0.1, 0.2), Z(0.01, 0.1);
    double I = 3.0 * std::abs(V0(term)) / std::abs(Z + 3.0 * Zn);
    EXPECT_NEAR(m->findout(intr.c_str())->calc(0), I, 1e-9) << codigo;
    EXPECT_NEAR(m->findout(vntr.c_str())->calc(0), std::abs(Zn) * I, 1e-9);
    if (codigo == 0) {
      EXPECT_NEAR(m->findout("Intr2")->calc(0), 3.0 * std::abs(V0(2)) / std::abs(Z), 1e-9);
    }

    // The device's currents follow the blocks.
    Blocos b = blocos(m);
    // Done after the neutral impedance is set, with unbalanced voltages, so all three sequences
    // take part and a wrong transposition on side 2 would show in I2.
    for (int k = 1; k <= 3; ++k) {
      C I1 = 0.0, I2 = 0.0;
      for (int j = 1; j <= 3; ++j) {
        C V1 = r.barra(1)->state()->tensao(j), V2 = r.barra(2)->state()->tensao(j);
        I1 += b.Y11(k, j) * V1 + b.Y12(k, j) * V2;
        I2 += b.Y21(k, j) * V1 + b.Y22(k, j) * V2;
      }
      perto(C(r.transf->state()->corrente(1, k)), I1, 1e-9, "I1");
      perto(C(r.transf->state()->corrente(2, k)), I2, 1e-9, "I2");
    }
  }
}

// A positive-sequence transformer kept compact and one made full at construction, given the same
// sets (refused ones included), save and restore, hold the same values and write the same state to
// the bit, whenever the compact one is made full on the way; made full, it has the same parameters
// and inputs.
TEST(TransfPi, CompactoEComoOCompleto)
{
  using Passo = PassoValor;
  // Covers the branches of setvalor: refused taps, a set on the derived "Gser", and "Defas", which
  // this form lacks. R and X at zero pass through the limiting admittance, and the last X must
  // bring the model back to ordinary values.
  const std::vector<Passo> passos = {{"R", 0.01},     {"X", 0.12}, {"tap", 0.0}, {"tap", 1.05}, {"Gser", 7.0},
                                     {"Defas", 30.0}, {"R", 0.0},  {"X", 0.0},   {"tap", -1.0}, {"X", 0.2}};
  // The three data and the six derived values, written out here so that the compact model need not
  // be asked for its parameters.
  const char *const nomes[] = {"R", "X", "tap", "Gser", "Bser", "G1", "B1", "G2", "B2"};
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  Avisos av;
  // Ten steps give eleven runs: from 0, where the model is made full before the first step, to 10,
  // which lies past the last one.
  for (size_t quando = 0; quando <= passos.size(); ++quando) {
    SCOPED_TRACE("completo antes do passo " + std::to_string(quando));
    RedeB ra(1), rb(1);
    auto *a = new TRANSFpi(1, 0), *b = new TRANSFpi(1, 0);
    b->estrutura();
    EXPECT_TRUE(a->compacto());
    EXPECT_FALSE(b->compacto());
    // Asking for names the model lacks must give the same answer in both forms and must not make
    // the compact one full, which is checked right after the loop.
    for (const char *n : {"Rntr", "CCapl", "Nada"}) {
      EXPECT_EQ(a->parm(n), b->parm(n));
      EXPECT_EQ(a->findparm(n), b->findparm(n));
      EXPECT_EQ(a->carregavalor(n, 1.0), b->carregavalor(n, 1.0));
    }
    EXPECT_TRUE(a->compacto());
    ra.transf->setmodel(a);
    rb.transf->setmodel(b);
    // Besides the values, compares the current and the admittance at both terminals, since the
    // compact form has to write the same state as the full one.
    auto iguais = [&](const char *onde) {
      SCOPED_TRACE(onde);
      for (const char *n : nomes)
        EXPECT_EQ(bits(a->valor(n)), bits(b->valor(n))) << n;
      for (int t = 1; t <= 2; ++t) {
        EXPECT_EQ(C(ra.transf->state()->corrente(t, 1)), C(rb.transf->state()->corrente(t, 1)));
        EXPECT_EQ(C(ra.transf->state()->admt(t, 1, 1)), C(rb.transf->state()->admt(t, 1, 1)));
      }
    };
    AplicaPassos(a, b, passos, quando, iguais);
    a->salva();
    b->salva();
    // The 0.05 must be undone by restaura in both forms, including its effect on the derived
    // values.
    a->setvalor("R", 0.05, nullptr);
    b->setvalor("R", 0.05, nullptr);
    a->restaura();
    b->restaura();
    iguais("restaura");
    // Kept for the end, because comparing the structures makes the compact model full; a fatal
    // failure in the helper ends the test here.
    ASSERT_NO_FATAL_FAILURE(MesmaEstrutura(a, b));
  }
  // Three-phase transformers are full from the start.
  EXPECT_FALSE(TRANSFpi(3, 0).compacto());
}

} // namespace
