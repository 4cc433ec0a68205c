/*
 * Checks the complex-valued types tens, corr, pot and admt, alone and inside Vet and Mat: zero
 * start values, rectangular and polar construction, memory layout and arithmetic between them. The
 * last test covers the rotation constants and the node count of each model number. Results that
 * may carry rounding are compared with a small tolerance, the others exactly.
 */
#include "utils/values/monofas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

TEST(Monofas, ValorNovoEZeroEmVetEMat)
{
  Vet<tens> v(3);
  Mat<admt> m(2, 2);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(v[i], complex(0, 0));
  EXPECT_EQ(m(2, 1), complex(0, 0));
  EXPECT_EQ(pot(), complex(0, 0));
}

TEST(Monofas, FormasRetangularEPolar)
{
  corr r(3.0, -4.0, RETANG);
  EXPECT_EQ(r.real(), 3.0);
  EXPECT_EQ(r.imag(), -4.0);

  tens p(2.0, 30 * GRAUS, POLAR);
  EXPECT_DOUBLE_EQ(p.real(), 2.0 * std::cos(30 * GRAUS));
  EXPECT_DOUBLE_EQ(p.imag(), 2.0 * std::sin(30 * GRAUS));
  EXPECT_NEAR(std::abs(p), 2.0, 1e-15);

  // The pattern is a regular expression matched against the dying process's error output, so the
  // bars of || are escaped.
  EXPECT_DEATH(tens(1, 2, 3), "_tip == RETANG \\|\\| _tip == POLAR");
  EXPECT_DEATH(tens(1, 2, 0), "_tip == RETANG \\|\\| _tip == POLAR");
}

// The phasor types share the layout of complex, so their vectors can be read as complex arrays.
TEST(Monofas, MesmoLeiauteQueComplex)
{
  static_assert(sizeof(pot) == 2 * sizeof(double));
  static_assert(sizeof(Vet<admt>) == sizeof(Vet<complex>));
  Vet<tens> v(2);
  v[1] = tens(1, 2);
  v[2] = tens(3, 4);
  const complex *c = reinterpret_cast<const complex *>(v.dados());
  // Vet counts from 1 and the raw array from 0: c[1] is v[2], and d[3] is its imaginary part.
  EXPECT_EQ(c[1], complex(3, 4));
  const double *d = reinterpret_cast<const double *>(v.dados());
  EXPECT_EQ(d[0], 1.0);
  EXPECT_EQ(d[1], 2.0);
  EXPECT_EQ(d[3], 4.0);
}

TEST(Monofas, OperacoesDosEstados)
{
  tens V(1, 1);
  corr I(2, -1);
  pot S = V * std::conj(I); // (1 + j)(2 + j) = 1 + 3j
  EXPECT_EQ(S, complex(1, 3));
  admt Y = I / V;           // (2 - j)/(1 + j) = 0.5 - 1.5j
  EXPECT_NEAR(Y.real(), 0.5, 1e-15);
  EXPECT_NEAR(Y.imag(), -1.5, 1e-15);
  EXPECT_EQ(V + I, complex(3, 0));
  EXPECT_EQ(V - I, complex(-1, 2));
  EXPECT_EQ(V * 2.0, complex(2, 2));
  static_assert(std::is_convertible_v<complex, tens>);
}

TEST(Monofas, OperadorAEConstantes)
{
  // The comparison is exact, so a constant computed with a slightly different radian factor would
  // fail here.
  EXPECT_EQ(alfa, complex(std::cos(120 * 0.017453292519943295), std::sin(120 * 0.017453292519943295)));
  EXPECT_EQ(alfa2, complex(std::cos(240 * 0.017453292519943295), std::sin(240 * 0.017453292519943295)));
  EXPECT_NEAR(std::abs(complex(1) + alfa + alfa2), 0, 1e-15);
  EXPECT_NEAR(std::abs(alfa * alfa - alfa2), 0, 1e-15);
  EXPECT_EQ(RAIZ3, 1.7320508075688772);
  EXPECT_EQ(UMTERCO, 0.3333333333333333);

  const int esperado[] = {0, 1, 3, 3};
  for (int m = 0; m <= 3; ++m)
    EXPECT_EQ(nodesmodelo(m), esperado[m]) << m;
  EXPECT_EQ(nodesmodelo(MOD_SEQPOS), 1);
  // Numbers outside 0 to 3 give 0 nodes.
  EXPECT_EQ(nodesmodelo(4), 0);
  EXPECT_EQ(nodesmodelo(-1), 0);
}
