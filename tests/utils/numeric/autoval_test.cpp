// Eigenvalues, eigenvectors, participation factors, the random generator and the MATLAB dumps.
#include "utils/numeric/autoval.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The list must hold n x n values, row by row. Zeros are skipped because elem() creates the
// element it is asked for, and a stored zero would change nelem().
rMatriz densa(unsigned n, std::initializer_list<double> porlinha)
{
  rMatriz m(n);
  auto it = porlinha.begin();
  for (unsigned i = 1; i <= n; ++i)
    for (unsigned j = 1; j <= n; ++j, ++it)
      if (*it != 0)
        m.elem(i, j) = *it;
  return m;
}

// Sparse, unsymmetric, with complex modes: a damped chain of oscillators and some couplings.
rMatriz estado(unsigned n, unsigned semente)
{
  std::mt19937 g(semente);
  std::uniform_real_distribution<double> u(-1, 1);
  rMatriz a(n);
  for (unsigned i = 1; i <= n; ++i) {
    // The diagonal stays within -0.8..-0.2. The neighbours above lie in 1..3 and those below in
    // -3..-1; their opposite signs are what give complex pairs.
    a.elem(i, i) = -0.5 + 0.3 * u(g);
    if (i + 1 <= n)
      a.elem(i, i + 1) = 2 + u(g);
    if (i > 1)
      a.elem(i, i - 1) = -2 + u(g);
    unsigned j = 1 + g() % n;
    // Adds instead of assigning, since the random column may fall on an element already set.
    a.elem(i, j) += 0.5 * u(g);
  }
  return a;
}

// max |(A - lambda I) v| (transposed A for left vectors), relative to |A| |v|.
double residuo(rMatriz &a, const cVetor &v, complex lambda, bool esquerda)
{
  const unsigned n = a.nlin();
  // One slot more than n, so that indices run from 1 like the matrix's.
  std::vector<complex> r(n + 1);
  double norma = 0;
  for (unsigned i = 1; i <= n; ++i)
    for (const CelMat<double> *e = a.primlin(i); e; e = a.proxlin(e)) {
      // For a left vector each element of row i is spread over its column, which accumulates the
      // transposed product without building the transpose.
      if (esquerda)
        r[e->col] += e->val * v.valor(i);
      else
        r[i] += e->val * v.valor(e->col);
      norma = std::max(norma, std::fabs(e->val));
    }
  double pior = 0;
  for (unsigned i = 1; i <= n; ++i)
    pior = std::max(pior, std::abs(r[i] - lambda * v.valor(i)));
  // The divisor has no factor for v, so the bound suits vectors scaled to a largest element of 1,
  // as autovetordir returns them.
  return pior / (norma * n);
}

// Gives the message of the EXCEPTION thrown by f. The fixed text for "none thrown" makes a missing
// error fail the comparison; other exception types pass through.
std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhuma)";
}
} // namespace

TEST(Autovalores, CasosPequenosNaOrdemDeDeflacao)
{
  struct Caso {
    const char *nome;
    rMatriz m;
    // Expected values in the order the method finds them, or empty to check just the counts. The
    // first case has l^2 + 3l + 2 = 0, so -1 and -2.
    std::vector<complex> esp;
  } casos[] = {
      {"reais", densa(2, {0, 1, -2, -3}), {-1.0, -2.0}},
      {"par complexo", densa(2, {0, 1, -1, 0}), {complex(0, 1), complex(0, -1)}},
      {"escalar", densa(1, {5}), {5.0}},
      {"triangular", densa(3, {1, 2, 3, 0, 4, 5, 0, 0, 6}), {}},
  };
  for (Caso &c : casos) {
    cVetor w = c.m.autovalores();
    ASSERT_EQ(w.N(), c.m.nlin()) << c.nome;
    EXPECT_EQ(w.nelem(), c.m.nlin()) << c.nome;
    for (size_t k = 0; k < c.esp.size(); ++k)
      EXPECT_LT(std::abs(w.valor(k + 1) - c.esp[k]), 1e-14) << c.nome << " " << k + 1;
  }
  // The matrix itself is left as it was.
  rMatriz m = densa(3, {1, 2e4, 3, 1e-4, 4, 5, 7, 0, 6});
  rMatriz antes(m);
  cVetor w = m.autovalores();
  for (unsigned i = 1; i <= 3; ++i)
    for (unsigned j = 1; j <= 3; ++j)
      EXPECT_EQ(m.valor(i, j), antes.valor(i, j));
  // Equal values alone would miss zeros stored by the calculation; the element count shows that
  // none were added.
  EXPECT_EQ(m.nelem(), antes.nelem());
  // Sum and product of eigenvalues: trace and determinant.
  complex soma = 0, prod = 1;
  for (unsigned k = 1; k <= 3; ++k) {
    soma += w.valor(k);
    prod *= w.valor(k);
  }
  EXPECT_NEAR(soma.real(), 11, 1e-9);
  // 24 + 699988 - 84 = 699928. At that size the tolerance has to be relative, while the trace 1 +
  // 4 + 6 = 11 takes an absolute one.
  double det = 1 * (4 * 6 - 5 * 0) - 2e4 * (1e-4 * 6 - 5 * 7) + 3 * (1e-4 * 0 - 4 * 7);
  EXPECT_NEAR(prod.real(), det, 1e-7 * std::fabs(det));
}

TEST(Autovalores, TridiagonalConhecida)
{
  for (unsigned n : {2u, 10u, 60u}) {
    rMatriz m(n);
    for (unsigned i = 1; i <= n; ++i) {
      m.elem(i, i) = 2;
      if (i > 1)
        m.elem(i, i - 1) = -1;
      if (i < n)
        m.elem(i, i + 1) = -1;
    }
    cVetor w = m.autovalores();
    std::vector<double> obtidos, esperados;
    for (unsigned k = 1; k <= n; ++k) {
      EXPECT_LT(std::fabs(w.valor(k).imag()), 1e-12);
      obtidos.push_back(w.valor(k).real());
      // Closed form for 2 on the diagonal and -1 beside it: n = 2 gives 2 - 1 = 1 and 2 + 1 = 3.
      // The values rise with k, so only the computed ones need sorting.
      esperados.push_back(2 - 2 * std::cos(k * M_PI / (n + 1)));
    }
    std::sort(obtidos.begin(), obtidos.end());
    for (unsigned k = 0; k < n; ++k)
      EXPECT_NEAR(obtidos[k], esperados[k], 1e-12) << "n=" << n << " k=" << k + 1;
  }
}

TEST(Autovalores, HessenbergEBalanceamentoSaoSemelhancas)
{
  rMatriz a = estado(12, 4);
  a.elem(3, 3) = 0; // a stored zero must not disturb anything
  // The pair (12, 1) and (1, 12) starts with a ratio of 1e6, which balancing must bring below 1e5.
  a.elem(12, 1) = 1e3;
  a.elem(1, 12) = 1e-3;
  cVetor w = a.autovalores();

  // Balancing and reduction work in place, so each gets a copy and a stays as the reference for
  // the trace and the residuals.
  rMatriz b(a);
  b.balanceia();
  rMatriz h(b);
  h.hessenberg();
  EXPECT_TRUE(h.integra());
  double traco = 0, tracoh = 0;
  for (unsigned i = 1; i <= 12; ++i) {
    traco += a.valor(i, i);
    tracoh += h.valor(i, i);
    // Everything below the first subdiagonal must be exactly zero, not merely small.
    for (unsigned j = 1; j + 1 < i; ++j)
      EXPECT_EQ(h.valor(i, j), 0.0) << i << "," << j;
  }
  // Both steps are similarities, so the sum of the diagonal is kept apart from rounding.
  EXPECT_NEAR(tracoh, traco, 1e-12);
  // Balancing evens out the badly scaled pair.
  EXPECT_LT(std::fabs(b.valor(12, 1)) / std::fabs(b.valor(1, 12)), 1e5);

  // Every eigenvalue satisfies det(A - lambda I) = 0: its shifted matrix has a right eigenvector.
  for (unsigned k = 1; k <= 12; ++k) {
    complex l = w.valor(k);
    cVetor v = a.autovetordir(l);
    EXPECT_LT(residuo(a, v, l, false), 1e-10) << k;
  }
}

TEST(Autovetores, DireitoEsquerdoEParticipacao)
{
  // Fixes the generator's sequence, so whatever is drawn from it repeats on each run.
  semente(12345);
  rMatriz a = estado(20, 8);
  cVetor w = a.autovalores();
  for (unsigned k : {1u, 7u, 20u}) {
    complex l = w.valor(k);
    cVetor v = a.autovetordir(l);
    cVetor u = a.autovetoresq(l);
    EXPECT_LT(residuo(a, v, l, false), 1e-10) << k;
    EXPECT_LT(residuo(a, u, l, true), 1e-10) << k;
    // Scaled so that the element of largest magnitude is 1.
    double maior = 0;
    complex dele;
    for (unsigned i = 1; i <= 20; ++i)
      if (std::abs(v.valor(i)) > maior) {
        maior = std::abs(v.valor(i));
        dele = v.valor(i);
      }
    // Compares the complex value, not its magnitude: the scaling also fixes the phase, making the
    // largest element 1 + 0j.
    EXPECT_LT(std::abs(dele - 1.0), 1e-12);

    rVetor p = a.participacao(l);
    ASSERT_EQ(p.N(), 20u);
    double pmax = 0;
    for (unsigned i = 1; i <= 20; ++i) {
      EXPECT_GE(p.valor(i), 0.0);
      EXPECT_LE(p.valor(i), 1.0 + 1e-15);
      pmax = std::max(pmax, p.valor(i));
    }
    EXPECT_NEAR(pmax, 1.0, 1e-15);
    // |v_i w_i| / max: the same ratios, whatever the vectors' scaling.
    std::vector<double> r(21);
    double rmax = 0;
    for (unsigned i = 1; i <= 20; ++i)
      rmax = std::max(rmax, r[i] = std::abs(v.valor(i) * u.valor(i)));
    for (unsigned i = 1; i <= 20; ++i)
      EXPECT_NEAR(p.valor(i), r[i] / rmax, 1e-8) << k << " " << i;
  }
  // The original matrix is unchanged by all of it.
  EXPECT_TRUE(a.integra());
}

TEST(Autovetores, DiagonalComDeslocamentoProximo)
{
  rMatriz a = densa(2, {2, 0, 0, 3});
  // Each inverse iteration multiplies the components by 1/(2 - 3.0000001), about -1, and 1/(3 -
  // 3.0000001), about -1e7. The second dominates at once and the first fades below 1e-6.
  cVetor v = a.autovetordir(3.0000001);
  EXPECT_NEAR(v.valor(2).real(), 1.0, 1e-12);
  EXPECT_NEAR(v.valor(2).imag(), 0.0, 1e-12);
  EXPECT_LT(std::abs(v.valor(1)), 1e-6);
}

TEST(Autovetores, FalhasSaoErros)
{
  // Equidistant from two eigenvalues: the iterate flips forever instead of settling.
  semente(1);
  rMatriz a = densa(2, {1, 0, 0, 3});
  // The factors are 1/(1 - 2) = -1 and 1/(3 - 2) = 1: the first component changes sign at each
  // step while neither grows over the other.
  EXPECT_EQ(erro([&] { a.autovetordir(2.0); }), "Autovetor (Iteracao Inversa nao Convergiu)");
  EXPECT_EQ(erro([&] { a.participacao(2.0); }), "Autovetor (Iteracao Inversa nao Convergiu)");
  // A shift that is exactly an eigenvalue of a diagonal matrix zeroes a pivot.
  EXPECT_EQ(erro([&] { a.autovetordir(1.0); }), "Fatoracao LU (Elemento Diagonal Zero): [lin=1, col=1]");
  // A matrix with NaN never deflates: the QR budget runs out.
  rMatriz b = estado(5, 2);
  // NaN compares false with every number, so a test for a negligible subdiagonal element cannot
  // succeed.
  b.elem(3, 2) = std::nan("");
  EXPECT_EQ(erro([&] { b.autovalores(); }), "Autovalores (Limite de Iteracoes do Metodo QR Excedido)");
}

TEST(Aleatorio, QuinzeBitsERepetivel)
{
  semente(1);
  // The first values of the C standard's sample rand for seed 1: 1103515245 + 12345 = 1103527590,
  // and divided by 65536 that is 16838. Pinning them catches any change of the sequence.
  EXPECT_EQ(aleatorio(), 16838);
  EXPECT_EQ(aleatorio(), 5758);
  EXPECT_EQ(aleatorio(), 10113);
  semente(77);
  std::vector<int> a, b;
  for (int i = 0; i < 2000; ++i)
    a.push_back(aleatorio());
  semente(77);
  for (int i = 0; i < 2000; ++i)
    b.push_back(aleatorio());
  EXPECT_EQ(a, b);
  EXPECT_GE(*std::min_element(a.begin(), a.end()), 0);
  EXPECT_LE(*std::max_element(a.begin(), a.end()), 32767);
  // The bounds alone would also accept a generator stuck on small values; this shows that the
  // upper end is reached.
  EXPECT_GT(*std::max_element(a.begin(), a.end()), 32000);
}

TEST(Matlab, TextoExato)
{
  rMatriz id(2);
  id.elem(1, 1) = 1;
  id.elem(2, 2) = 1;
  std::ostringstream os;
  id.matlab(os, "A");
  EXPECT_EQ(os.str(), "A = [ ...\n"
                      "     1     1                        1;\n"
                      "     2     2                        1;\n"
                      "];\n"
                      "\n"
                      "A = sparse(A(:, 1), A(:, 2), A(:, 3), 2, 2);\n"
                      "\n");
  // The dump leaves the caller's stream at this precision.
  EXPECT_EQ(os.precision(), 16);

  rMatriz r(3, 12);
  r.elem(3, 12) = -0.1;
  r.elem(1, 2) = 2.5e-20;
  // A zero stored through elem() is listed in the dump, while positions never stored are left out.
  // Rows come out in order although they were filled out of order.
  r.elem(2, 2) = 0;
  r.elem(1, 1) = 123456789.125;
  std::ostringstream o2;
  o2 << std::fixed; // the dump writes in general notation whatever the stream's own setting
  r.matlab(o2);
  EXPECT_EQ(o2.str(), "Mat = [ ...\n"
                      "     1     1            123456789.125;\n"
                      "     1     2                  2.5e-20;\n"
                      "     2     2                        0;\n"
                      "     3    12                     -0.1;\n"
                      "];\n"
                      "\n"
                      "Mat = sparse(Mat(:, 1), Mat(:, 2), Mat(:, 3), 3, 12);\n"
                      "\n");

  rMatriz vazia(4);
  std::ostringstream o3;
  vazia.matlab(o3, "Z");
  // With no elements the sparse line is omitted as well, since there would be no columns to index.
  EXPECT_EQ(o3.str(), "Z = [ ...\n];\n\n");
}

TEST(Matlab, VetorComplexo)
{
  // Element 2 is left unset on purpose: a vector is written position by position, so the gap must
  // appear as (0).
  cVetor v(3, 1);
  v.elem(1) = complex(1, -2);
  v.elem(3) = complex(0.5, 0.25);
  std::ostringstream os;
  v.matlab(os);
  const std::string b24(24, ' ');
  EXPECT_EQ(os.str(), "Vet = [ ...\n" + b24 + "(1-j*2);\n" + b24 + "(0);\n" + b24 + "(0.5+j*0.25);\n];\n\n");
  std::ostringstream o2;
  cVetor u(1, 1);
  u.elem(1) = complex(1.0 / 3, 0);
  u.matlab(o2, "w");
  // A zero imaginary part is not written, and 1/3 shows the 16 significant digits.
  EXPECT_EQ(o2.str(), "w = [ ...\n" + b24 + "(0.3333333333333333);\n];\n\n");
}
