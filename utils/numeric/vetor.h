// Sparse 1-based vectors (real and complex): only the written elements are stored (a stored element
// may hold 0), read access never inserts, write access inserts.
//
// The elements live in a value array of the vector's length with a flag per index telling which are
// stored; unstored positions always hold 0. A sparse right-hand side and a dense solution thus share
// one layout, reads and writes cost O(1) whatever the order of the indices, and the linear system
// reaches the values without any search.
#ifndef UTILS_NUMERIC_VETOR_H
#define UTILS_NUMERIC_VETOR_H

#include "utils/numeric/denso.h"

#include <iosfwd>
#include <vector>

template <class T> class SisLin;
class rMatriz;

template <class T> class Vetor
{
public:
  // Null vector (0 x 0).
  Vetor() = default;
  // One of nlin, ncol must be 1 (error 308); tipo 2 stores every index with value 0, any other
  // tipo leaves the vector empty.
  Vetor(unsigned nlin, unsigned ncol, int tipo = 1);
  // Error 300 when v is null.
  Vetor(const Vetor &v);
  Vetor(Vetor &&v) noexcept;
  Vetor &operator=(const Vetor &v)
  {
    copia(v);
    return *this;
  }
  Vetor &operator=(Vetor &&v) noexcept;
  ~Vetor() = default;

  unsigned nlin() const { return nlin_; }
  unsigned ncol() const { return ncol_; }
  // Length: the larger dimension.
  unsigned N() const { return n_; }
  unsigned nelem() const { return cnt_; }
  bool nulo() const { return nlin_ == 0 && ncol_ == 0; }

  // Stored value of element i, or null. Error 320 when i exceeds the length.
  T *busca(unsigned i);
  // Read access: the stored value, or a reference to a zero that is not part of the vector.
  T &valor(unsigned i);
  T valor(unsigned i) const;
  // Write access: inserts element i with value 0 when absent (error 320 beyond the length).
  T &elem(unsigned i);
  // Whether element i is stored.
  bool guardado(unsigned i) const { return i >= 1 && i <= n_ && tem_[i]; }

  void limpa();
  void zera();
  // One of nlin, ncol must be 1 (error 308). modo 2 deletes every element, otherwise the elements
  // beyond the new length go; preenche 2 then stores every missing index with value 0.
  void redimensiona(unsigned nlin, unsigned ncol, int preenche, int modo);
  // Assignment: error 301 when v is null.
  void copia(const Vetor &v);

protected:
  template <class U> friend class SisLin;
  friend class rMatriz;

  unsigned nlin_ = 0, ncol_ = 0, n_ = 0, cnt_ = 0;
  std::vector<T> v_;               // 1..n_, index 0 unused
  std::vector<unsigned char> tem_; // 1 where stored
  T zero_ = T();
};

class rVetor : public Vetor<double>
{
public:
  using Vetor<double>::Vetor;
  rVetor() = default;
  rVetor(const Vetor<double> &v) : Vetor<double>(v) {}
  rVetor(Vetor<double> &&v) noexcept : Vetor<double>(std::move(v)) {}
};

class cVetor : public Vetor<complex>
{
public:
  using Vetor<complex>::Vetor;
  cVetor() = default;
  cVetor(const Vetor<complex> &v) : Vetor<complex>(v) {}
  cVetor(Vetor<complex> &&v) noexcept : Vetor<complex>(std::move(v)) {}

  // MATLAB column vector statement; a null name means "Vet".
  std::ostream &matlab(std::ostream &os, const char *nome = nullptr) const;
};

extern template class Vetor<double>;
extern template class Vetor<complex>;

#endif
