/*
 * Exercises the dense vector and matrix types: solving in place, refusal of singular or mismatched
 * systems, pivot choice, complex inversion, the symmetrical component matrices and resizing.
 * Element access through the types counts from 1, while the plain C arrays and dgefa's pivots
 * count from 0. Results are compared with solutions chosen beforehand or multiplied back against
 * the original matrix.
 */
#include "utils/numeric/denso.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// The list must hold at least n * n values, since the iterator is not compared with its end.
Mat<double> matriz(int n, std::initializer_list<double> porlinha)
{
  Mat<double> m(n, n);
  auto it = porlinha.begin();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      m(i, j) = *it++;
  return m;
}
} // namespace

TEST(Denso, ResolveCasosConferidosAMao)
{
  // 3x3: solution (1, 2, 3)
  Mat<double> a = matriz(3, {2, 1, -1, -3, -1, 2, -2, 1, 2});
  Vet<double> b(3);
  b[1] = 2 * 1 + 1 * 2 - 1 * 3;
  b[2] = -3 * 1 - 1 * 2 + 2 * 3;
  b[3] = -2 * 1 + 1 * 2 + 2 * 3;
  // resolve writes the solution over b but must leave the matrix as it was, which this copy lets
  // the loop below check.
  Mat<double> antes = a;
  ASSERT_TRUE(a.resolve(b));
  EXPECT_NEAR(b[1], 1, 1e-12);
  EXPECT_NEAR(b[2], 2, 1e-12);
  EXPECT_NEAR(b[3], 3, 1e-12);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(a(i, j), antes(i, j));

  // 4x4 needing row exchanges: solution (1, -1, 2, 0.5)
  Mat<double> m = matriz(4, {0, 2, 1, 4, 1, 1, 0, 2, 3, 0, 2, -2, 2, 5, 1, 0});
  double x[4] = {1, -1, 2, 0.5};
  // The sums below rely on starting from zero; row 1 gives 0 - 2 + 2 + 2 = 2.
  Vet<double> c(4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      c[i] += m(i, j) * x[j - 1];
  ASSERT_TRUE(m.resolve(c));
  for (int i = 1; i <= 4; ++i)
    EXPECT_NEAR(c[i], x[i - 1], 1e-12);
}

TEST(Denso, SingularETamanhoErrado)
{
  // The two values lie on either side of the pivot limit. A refused system must also leave its
  // right-hand side untouched.
  struct Caso {
    double valor;
    bool resolve;
  } casos[] = {{5e-13, false}, {2e-12, true}};
  for (auto c : casos) {
    Mat<double> a(1, 1, c.valor);
    Vet<double> b(1, 4.0);
    EXPECT_EQ(a.resolve(b), c.resolve) << c.valor;
    if (!c.resolve) {
      EXPECT_EQ(b[1], 4.0);
    }
  }
  Mat<double> a(3, 3, 1.0);
  Vet<double> b(2, 7.0);
  EXPECT_FALSE(a.resolve(b));
  EXPECT_EQ(b[1], 7.0);
  EXPECT_EQ(b[2], 7.0);

  // Row 1 is half of row 2, so elimination leaves 2 - 0.5 * 4 = 0 as the second pivot.
  Mat<double> dup = matriz(2, {1, 2, 2, 4});
  Vet<double> d(2, 1.0);
  EXPECT_FALSE(dup.resolve(d));

  Mat<complex> z(1, 1, complex(1e-13, 1e-13));
  EXPECT_FALSE(z.inversa());
  Mat<complex> nq(2, 3);
  EXPECT_FALSE(nq.inversa());
}

TEST(Denso, PivoEscolheOPrimeiroDosIguais)
{
  double a[4] = {2, -2, 1, 3}; // column-major: column 1 is (2, -2)
  int piv[2], info;
  dgefa(a, 2, 2, piv, info);
  EXPECT_EQ(info, 0);
  // Both entries of column 1 have magnitude 2, and the tie keeps the upper row, index 0.
  EXPECT_EQ(piv[0], 0);
}

TEST(Denso, InversaComplexa)
{
  // A permutation that is its own inverse; its zero diagonal forces an exchange, and with only 0
  // and 1 involved the comparison can be exact.
  Mat<complex> p(2, 2);
  p(1, 2) = p(2, 1) = 1.0;
  Mat<complex> q = p;
  ASSERT_TRUE(q.inversa());
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      EXPECT_EQ(q(i, j), p(i, j));

  Mat<complex> a(3, 3);
  complex v[3][3] = {{{1, 1}, {2, 0}, {0, -1}}, {{0, 2}, {1, 0}, {3, 1}}, {{2, 0}, {0, 1}, {1, -2}}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      a(i, j) = v[i - 1][j - 1];
  Mat<complex> inv = a;
  ASSERT_TRUE(inv.inversa());
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      complex s = 0;
      for (int k = 1; k <= 3; ++k)
        s += a(i, k) * inv(k, j);
      EXPECT_NEAR(std::abs(s - (i == j ? 1.0 : 0.0)), 0.0, 1e-12);
    }
}

TEST(Denso, ComponentesSimetricas)
{
  const complex a(-0.5, std::sqrt(3.0) / 2), a2 = std::conj(a);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      complex s = 0;
      for (int k = 1; k <= 3; ++k)
        s += matrizT(i, k) * matrizTinv(k, j);
      EXPECT_NEAR(std::abs(s - (i == j ? 1.0 : 0.0)), 0.0, 1e-15);
    }
  // A balanced set in positive order, so only the second component remains, with value 1.
  complex fases[3] = {1.0, a2, a};
  complex seq[3];
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k)
      seq[i - 1] += matrizTinv(i, k) * fases[k - 1];
  EXPECT_NEAR(std::abs(seq[0]), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(seq[1] - 1.0), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(seq[2]), 0.0, 1e-15);
}

TEST(Denso, Redimensiona)
{
  Vet<double> v(3, 2.5);
  // Asking for the present size keeps the values; a different size starts again from zeros.
  v.redimensiona(3);
  EXPECT_EQ(v[3], 2.5);
  v.redimensiona(4);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(v.N(), 4);
  Mat<double> m(2, 2, 1.5);
  m.redimensiona(2, 2);
  EXPECT_EQ(m(2, 2), 1.5);
  m.redimensiona(3, 2);
  EXPECT_EQ(m(3, 2), 0.0);
}
