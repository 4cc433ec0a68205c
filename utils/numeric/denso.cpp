// Dense LU with partial pivoting in the manner of LINPACK's DGEFA/DGESL/ZGEFA/ZGEDI. The
// factorisation never stops early: a pivot whose size is below 1e-12 leaves its column as it is
// and is recorded in info, which the callers treat as "singular". Size is |x| for reals and
// |re| + |im| for complex numbers; the first of equal candidates is the pivot.
#include "utils/numeric/denso.h"

#include <cmath>
#include <memory>

namespace {
// The limit is absolute, not scaled to the matrix: a column whose candidates are all near 1e-13
// counts as having no pivot, even if every other entry is just as small.
const double LIMIAR = 1e-12;

inline double tam(double x) { return std::fabs(x); }
inline double tam(const complex &x) { return std::fabs(x.real()) + std::fabs(x.imag()); }
} // namespace

int idamax(int k, const double *x)
{
  // An empty range also gives 0, so the result does not prove that x has an element.
  if (k <= 1)
    return 0;
  int m = 0;
  double v = tam(x[0]);
  for (int i = 1; i < k; ++i)
    if (tam(x[i]) > v) {
      v = tam(x[i]);
      m = i;
    }
  return m;
}

int izamax(int k, const complex *x)
{
  if (k <= 1)
    return 0;
  int m = 0;
  double v = tam(x[0]);
  for (int i = 1; i < k; ++i)
    if (tam(x[i]) > v) {
      v = tam(x[i]);
      m = i;
    }
  return m;
}

void dscal(int k, double t, double *x)
{
  for (int i = 0; i < k; ++i)
    x[i] *= t;
}

void zscal(int k, complex t, complex *x)
{
  for (int i = 0; i < k; ++i)
    x[i] *= t;
}

void daxpy(int k, double t, const double *x, double *y)
{
  // The solvers call this with k = 0 at the ends of their loops, and a zero factor leaves y
  // untouched.
  if (k <= 0 || t == 0.0)
    return;
  for (int i = 0; i < k; ++i)
    y[i] += t * x[i];
}

void zaxpy(int k, complex t, const complex *x, complex *y)
{
  if (k <= 0 || t == complex(0.0, 0.0))
    return;
  for (int i = 0; i < k; ++i)
    y[i] += t * x[i];
}

void zswap(int k, complex *x, complex *y)
{
  for (int i = 0; i < k; ++i)
    std::swap(x[i], y[i]);
}

namespace {
// Below the diagonal each column keeps the negated multipliers, so elimination and solution both
// add. Example with rows (2, 1) and (4, 3): row 1 is the pivot, column 0 becomes (4, 2) and then
// (4, -0.5); column 1 becomes (3, 1) and then (3, 1 + 3 * -0.5) = (3, -0.5).
template <class T, int (*IAMAX)(int, const T *), void (*SCAL)(int, T, T *),
          void (*AXPY)(int, T, const T *, T *)>
void gefa(T *a, int lda, int n, int *ipvt, int &info)
{
  info = 0;
  for (int k = 0; k < n - 1; ++k) {
    T *colk = a + (size_t)k * lda;
    // IAMAX counts from the diagonal, so k is added back to get a row of the whole matrix.
    int l = IAMAX(n - k, colk + k) + k;
    ipvt[k] = l;
    // The row is recorded in ipvt but not interchanged, so the factors are usable only when info
    // ends at 0.
    if (tam(colk[l]) < LIMIAR) {
      info = k + 1;
      continue;
    }
    if (l != k)
      std::swap(colk[l], colk[k]);
    T t = T(-1.0) / colk[k];
    SCAL(n - k - 1, t, colk + k + 1);
    for (int j = k + 1; j < n; ++j) {
      T *colj = a + (size_t)j * lda;
      t = colj[l];
      // Only the columns to the right are interchanged; multipliers of earlier columns stay where
      // they were stored. The solution must therefore interleave its interchanges with the
      // elimination, in the same order.
      if (l != k) {
        colj[l] = colj[k];
        colj[k] = t;
      }
      AXPY(n - k - 1, t, colk + k + 1, colj + k + 1);
    }
  }
  // The last column has nothing to eliminate but its pivot is still tested; for n = 1 this is the
  // only test.
  if (n > 0) {
    ipvt[n - 1] = n - 1;
    if (tam(a[(size_t)(n - 1) * lda + (n - 1)]) < LIMIAR)
      info = n;
  }
}
} // namespace

void dgefa(double *a, int lda, int n, int *pivots, int &info)
{
  gefa<double, idamax, dscal, daxpy>(a, lda, n, pivots, info);
}

void zgefa(complex *a, int lda, int n, int *pivots, int &info)
{
  gefa<complex, izamax, zscal, zaxpy>(a, lda, n, pivots, info);
}

// Needs factors with info = 0, since the back substitution divides by each diagonal element. b is
// overwritten by the solution.
void dgesl(const double *a, int lda, int n, const int *ipvt, double *b)
{
  for (int k = 0; k < n - 1; ++k) {
    int l = ipvt[k];
    double t = b[l];
    if (l != k) {
      b[l] = b[k];
      b[k] = t;
    }
    daxpy(n - k - 1, t, a + (size_t)k * lda + k + 1, b + k + 1);
  }
  for (int k = n - 1; k >= 0; --k) {
    const double *colk = a + (size_t)k * lda;
    b[k] /= colk[k];
    // Once b[k] is known, its share is taken out of the k rows above it.
    daxpy(k, -b[k], colk, b);
  }
}

// Forms inverse(U) in place, then multiplies it by inverse(L) from the right. work needs room for
// n elements, and the factors are lost.
void zgedi(complex *a, int lda, int n, const int *ipvt, complex *work)
{
  // inverse of U
  for (int k = 0; k < n; ++k) {
    complex *colk = a + (size_t)k * lda;
    colk[k] = complex(1.0, 0.0) / colk[k];
    complex t = -colk[k];
    zscal(k, t, colk);
    for (int j = k + 1; j < n; ++j) {
      complex *colj = a + (size_t)j * lda;
      t = colj[k];
      // Cleared first, because the update reaches row k too and must leave just the new product
      // there.
      colj[k] = complex(0.0, 0.0);
      zaxpy(k + 1, t, colk, colj);
    }
  }
  // times the inverse of L
  for (int k = n - 2; k >= 0; --k) {
    complex *colk = a + (size_t)k * lda;
    for (int i = k + 1; i < n; ++i) {
      // The multipliers are saved because their places are about to collect elements of the
      // inverse.
      work[i] = colk[i];
      colk[i] = complex(0.0, 0.0);
    }
    for (int j = k + 1; j < n; ++j)
      zaxpy(n, work[j], a + (size_t)j * lda, colk);
    // Row interchanges of the factorisation become column interchanges here, undone from last to
    // first.
    int l = ipvt[k];
    if (l != k)
      zswap(n, colk, a + (size_t)l * lda);
  }
}

template <>
bool Mat<double>::resolve(Vet<double> &b) const
{
  if (r_ != c_ || r_ != b.N())
    return false;
  int n = r_;
  std::vector<double> copia(v_);
  std::vector<int> piv(n > 0 ? n : 1);
  // The solution is worked out on a copy, so b changes only after the factorisation has succeeded.
  std::vector<double> x(b.dados(), b.dados() + n);
  int info = 0;
  dgefa(copia.data(), n, n, piv.data(), info);
  if (info != 0)
    return false;
  dgesl(copia.data(), n, n, piv.data(), x.data());
  std::copy(x.begin(), x.end(), b.dados());
  return true;
}

template <>
bool Mat<complex>::inversa()
{
  if (r_ != c_)
    return false;
  int n = r_;
  std::vector<int> piv(n > 0 ? n : 1);
  int info = 0;
  zgefa(v_.data(), n, n, piv.data(), info);
  if (info != 0)
    return false;
  std::vector<complex> work(n > 0 ? n : 1);
  zgedi(v_.data(), n, n, piv.data(), work.data());
  return true;
}

namespace {
const complex UM(1.0, 0.0);
// A turns a phasor by +120 degrees; A2 is both its square and its conjugate.
const complex A(-0.5, 0.8660254037844386);
const complex A2(-0.5, -0.8660254037844386);
const complex TERCO(0.3333333333333333, 0.0);
const complex AT(-0.16666666666666666, 0.28867513459481287);
const complex A2T(-0.16666666666666666, -0.28867513459481287);
// Both are symmetric, so storage order reads the same as row order.
const complex T_[9] = {UM, UM, UM, UM, A2, A, UM, A, A2};
// Row 2 of T_ times column 2 of this gives 1/3 + A2 * AT + A * A2T = 1/3 + 1/3 + 1/3 = 1.
const complex TINV_[9] = {TERCO, TERCO, TERCO, TERCO, AT, A2T, TERCO, A2T, AT};
} // namespace

// Static initialisers in other source files must not read these two: the order between files is
// not defined.
const Mat<complex> matrizT(3, 3, T_);
const Mat<complex> matrizTinv(3, 3, TINV_);
