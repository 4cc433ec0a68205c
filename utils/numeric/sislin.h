// Sparse linear system A x = b: the caller assembles A (or moves a matrix in), fills b, factorises
// once and solves as often as b changes. x is dense (every index stored); b is sparse.
#ifndef UTILS_NUMERIC_SISLIN_H
#define UTILS_NUMERIC_SISLIN_H

#include "utils/numeric/matriz.h"

template <class T> struct TiposEsparsos;
template <> struct TiposEsparsos<double> {
  typedef rMatriz Mat;
  typedef rVetor Vet;
};
template <> struct TiposEsparsos<complex> {
  typedef cMatriz Mat;
  typedef cVetor Vet;
};

template <class T> class SisLin
{
public:
  typename TiposEsparsos<T>::Mat A;
  typename TiposEsparsos<T>::Vet x;
  typename TiposEsparsos<T>::Vet b;

  // Order 0, every member null.
  SisLin() = default;
  // A n x n without elements, x n x 1 dense zeros, b n x 1 empty.
  explicit SisLin(unsigned n);
  SisLin(const SisLin &) = delete;
  SisLin &operator=(const SisLin &) = delete;
  ~SisLin();

  unsigned ordem() const { return n_; }
  // 1 once factorised.
  int estado() const { return estado_; }
  // Fill-in elements of the last factorisation.
  int nfill() const { return nfill_; }

  // A takes over M's storage (M left null). Errors 100 (M null), 120 (M not n x n).
  void setmatriz(Matriz<T> &M);
  // M takes over A's storage, factors included (A left null). Errors 100, 120.
  void getmatriz(Matriz<T> &M);
  // Errors 210 (A holds no element), 120 (A not n x n), 220 (already factorised), and those of
  // Matriz::fatora (400, 410), after which A must be assembled again.
  void fatora();
  // x := A^-1 b with the stored factors. Errors 205 (b holds no element), 200 (not factorised).
  void resolve();
  // Zeroes A and b keeping their structure, fill-in included: the next assembly on the same
  // pattern and its factorisation allocate nothing.
  void reinicia();
  // New order; modo 2 clears A and b, modo 1 keeps what fits. x becomes n dense zeros.
  void redimensiona(unsigned n, int modo);

private:
  unsigned n_ = 0;
  int estado_ = 0;
  int nfill_ = 0;
};

class rSisLin : public SisLin<double>
{
public:
  using SisLin<double>::SisLin;
};

class cSisLin : public SisLin<complex>
{
public:
  using SisLin<complex>::SisLin;
};

extern template class SisLin<double>;
extern template class SisLin<complex>;

#endif
