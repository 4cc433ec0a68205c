// The factors stay in A's elements (see Matriz::fatora and Matriz::substitui).
#include "utils/numeric/sislin.h"

#include "utils/numeric/erromat.h"
#include "utils/verifica.h"

#include <algorithm>

template <class T> SisLin<T>::SisLin(unsigned n) : n_(n)
{
  A = typename TiposEsparsos<T>::Mat(n, n);
  x = typename TiposEsparsos<T>::Vet(n, 1, 2);
  b = typename TiposEsparsos<T>::Vet(n, 1, 1);
}

template <class T> SisLin<T>::~SisLin()
{
  n_ = 0;
  estado_ = 0;
  nfill_ = 0;
}

template <class T> void SisLin<T>::setmatriz(Matriz<T> &M)
{
  if (M.nula())
    erromat(ERRSIS, 100);
  if (M.nlin() != n_ || M.ncol() != n_)
    erromat(ERRSIS, 120);
  // Factors held so far go with A's old storage, so resolve answers with error 200 until the next
  // fatora.
  estado_ = 0;
  A.transfere(M);
}

template <class T> void SisLin<T>::getmatriz(Matriz<T> &M)
{
  if (A.nula())
    erromat(ERRSIS, 100);
  if (A.nlin() != n_ || A.ncol() != n_)
    erromat(ERRSIS, 120);
  // A is left null and M carries the factors, if any, so nothing remains here to solve with.
  estado_ = 0;
  M.transfere(A);
}

template <class T> void SisLin<T>::fatora()
{
  if (A.nelem() == 0)
    erromat(ERRSIS, 210);
  if (A.nlin() != n_ || A.ncol() != n_)
    erromat(ERRSIS, 120);
  // The factors overwrite A's values, so a second pass would factorise the factors themselves.
  if (estado_ == 1)
    erromat(ERRSIS, 220);
  nfill_ = A.fatora();
  // Set only once A.fatora has returned; leaving by an exception keeps resolve refusing.
  estado_ = 1;
}

template <class T> void SisLin<T>::resolve()
{
  if (b.nelem() == 0)
    erromat(ERRSIS, 205);
  if (estado_ != 1)
    erromat(ERRSIS, 200);
  // x is dense of length n unless a caller restructured it, which the factors cannot survive.
  VERIFICA(x.N() == n_ && x.nelem() == n_ && b.N() == n_);
  T *xv = x.v_.data();
  const T *bv = b.v_.data();
  // Vectors are 1-based, hence the skipped index 0. Solving in x leaves b intact for another use.
  std::copy(bv + 1, bv + n_ + 1, xv + 1);

  A.substitui(xv);
}

template <class T> void SisLin<T>::reinicia()
{
  estado_ = 0;
  nfill_ = 0;
  A.zera();
  b.zera();
}

template <class T> void SisLin<T>::redimensiona(unsigned n, int modo)
{
  n_ = n;
  // Factors do not fit another order, so either modo demands a new fatora.
  estado_ = 0;
  if (modo == 2)
    nfill_ = 0;
  A.redimensiona(n, n, modo);
  x.redimensiona(n, 1, 2, 2);
  b.redimensiona(n, 1, 1, modo);
}

template class SisLin<double>;
template class SisLin<complex>;
