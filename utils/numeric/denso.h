// Small dense 1-based vectors and matrices, their LU solution (LINPACK-style partial pivoting) and
// the symmetrical-component transform. Built for orders of one to a few tens.
#ifndef UTILS_NUMERIC_DENSO_H
#define UTILS_NUMERIC_DENSO_H

#include <complex>
#include <vector>

typedef std::complex<double> complex;

// Dense vector, elements 1..N(); element access is unchecked.
template <class T>
class Vet {
public:
  Vet() = default;
  explicit Vet(int n, const T &valor = T()) : v_(n > 0 ? n : 0, valor) {}

  int N() const { return (int)v_.size(); }

  T &operator[](int i) { return v_[i - 1]; }
  const T &operator[](int i) const { return v_[i - 1]; }
  T &operator()(int i) { return v_[i - 1]; }
  const T &operator()(int i) const { return v_[i - 1]; }

  // Another size drops the elements and makes n zero ones; the same size keeps the contents.
  void redimensiona(int n)
  {
    if (n < 0)
      n = 0;
    if (n != N()) {
      std::vector<T>().swap(v_);
      v_.resize(n);
    }
  }
  void zera() { std::fill(v_.begin(), v_.end(), T()); }
  void fill(const T &valor) { std::fill(v_.begin(), v_.end(), valor); }

  T *dados() { return v_.data(); }
  const T *dados() const { return v_.data(); }

private:
  std::vector<T> v_;
};

// Dense matrix stored column by column: element (i, j) at (j - 1) * rows + (i - 1).
template <class T>
class Mat {
public:
  Mat() = default;
  Mat(int rows, int cols, const T &valor = T()) : r_(rows), c_(cols), v_(tamanho(rows, cols), valor) {}
  // rows x cols values copied in storage order (column by column).
  Mat(int rows, int cols, const T *valores) : r_(rows), c_(cols), v_(valores, valores + tamanho(rows, cols)) {}

  int rows() const { return r_; }
  int cols() const { return c_; }

  T &operator()(int i, int j) { return v_[(size_t)(j - 1) * r_ + (i - 1)]; }
  const T &operator()(int i, int j) const { return v_[(size_t)(j - 1) * r_ + (i - 1)]; }

  void fill(const T &valor) { std::fill(v_.begin(), v_.end(), valor); }
  void zera() { fill(T()); }

  // Another size drops the elements and makes zero ones; the same size keeps the contents.
  void redimensiona(int rows, int cols)
  {
    if (rows != r_ || cols != c_) {
      r_ = rows;
      c_ = cols;
      std::vector<T>().swap(v_);
      v_.resize(tamanho(rows, cols));
    }
  }

  T *dados() { return v_.data(); }
  const T *dados() const { return v_.data(); }

  // Solves A x = b (x left in b); A is not changed. False, with b unchanged, when A is not square,
  // its order differs from b's size, or A is singular. Only for Mat<double>.
  bool resolve(Vet<double> &b) const;
  // Replaces the matrix by its inverse. False when not square (unchanged) or singular (then partly
  // factorised: rebuild it before further use). Only for Mat<complex>.
  bool inversa();

private:
  static size_t tamanho(int rows, int cols) { return rows > 0 && cols > 0 ? (size_t)rows * cols : 0; }

  int r_ = 0, c_ = 0;
  std::vector<T> v_;
};

template <>
bool Mat<double>::resolve(Vet<double> &b) const;
template <>
bool Mat<complex>::inversa();

// Raw LINPACK-style routines: column-major arrays with leading dimension lda, 0-based inside.
// info is 0 on success, else the (1-based) last column whose pivot fell below 1e-12.
void dgefa(double *a, int lda, int n, int *pivots, int &info);
void dgesl(const double *a, int lda, int n, const int *pivots, double *b);
void zgefa(complex *a, int lda, int n, int *pivots, int &info);
void zgedi(complex *a, int lda, int n, const int *pivots, complex *work);

int idamax(int k, const double *x);
int izamax(int k, const complex *x);
void dscal(int k, double t, double *x);
void zscal(int k, complex t, complex *x);
void daxpy(int k, double t, const double *x, double *y);
void zaxpy(int k, complex t, const complex *x, complex *y);
void zswap(int k, complex *x, complex *y);

// Symmetrical components: matrizT maps (zero, positive, negative) to phases (a, b, c);
// matrizTinv the reverse. Read-only after static initialisation.
extern const Mat<complex> matrizT;
extern const Mat<complex> matrizTinv;

#endif
