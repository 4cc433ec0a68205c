/*
 * Implements 1-based vectors as a value array plus a parallel flag array, both one longer than the
 * vector because index 0 is unused. Insertion through elem sets the flag and raises the counter,
 * so the counter must match the flags after any resize, clear or copy. Reads depend on unstored
 * positions holding 0. Dimension, index and allocation errors go to erromat.
 */
#include "utils/numeric/vetor.h"

#include "utils/numeric/erromat.h"
#include "utils/verifica.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <new>
#include <ostream>

template <class T> Vetor<T>::Vetor(unsigned nlin, unsigned ncol, int tipo)
{
  if (nlin != 1 && ncol != 1)
    erromat(ERRVET, 308);
  nlin_ = nlin;
  ncol_ = ncol;
  n_ = std::max(nlin, ncol);
  try {
    v_.assign(n_ + 1, T());
    tem_.assign(n_ + 1, tipo == 2 ? 1 : 0);
  } catch (const std::bad_alloc &) {
    erromat(ERRVET, 100);
  }
  // The fill for tipo 2 also flagged the unused index 0; clearing it keeps the flags in step with
  // the count n_.
  tem_[0] = 0;
  cnt_ = tipo == 2 ? n_ : 0;
}

template <class T> Vetor<T>::Vetor(const Vetor &v)
{
  if (v.nulo())
    erromat(ERRVET, 300);
  try {
    v_ = v.v_;
    tem_ = v.tem_;
  } catch (const std::bad_alloc &) {
    erromat(ERRVET, 100);
  }
  nlin_ = v.nlin_;
  ncol_ = v.ncol_;
  n_ = v.n_;
  cnt_ = v.cnt_;
}

template <class T>
Vetor<T>::Vetor(Vetor &&v) noexcept
    : nlin_(v.nlin_), ncol_(v.ncol_), n_(v.n_), cnt_(v.cnt_), v_(std::move(v.v_)), tem_(std::move(v.tem_))
{
  // With both dimensions 0 the source becomes a null vector, which the copy operations refuse with
  // error 300 or 301.
  v.nlin_ = v.ncol_ = v.n_ = v.cnt_ = 0;
  v.v_.clear();
  v.tem_.clear();
}

template <class T> Vetor<T> &Vetor<T>::operator=(Vetor &&v) noexcept
{
  if (this != &v) {
    nlin_ = v.nlin_;
    ncol_ = v.ncol_;
    n_ = v.n_;
    cnt_ = v.cnt_;
    v_ = std::move(v.v_);
    tem_ = std::move(v.tem_);
    v.nlin_ = v.ncol_ = v.n_ = v.cnt_ = 0;
    v.v_.clear();
    v.tem_.clear();
  }
  return *this;
}

template <class T> T *Vetor<T>::busca(unsigned i)
{
  if (i > n_)
    erromat(ERRVET, 320);
  return i && tem_[i] ? &v_[i] : nullptr;
}

template <class T> T &Vetor<T>::valor(unsigned i)
{
  T *p = busca(i);
  if (p)
    return *p;
  // Reset on each miss, since a caller may have written through the reference returned earlier.
  zero_ = T();
  return zero_;
}

template <class T> T Vetor<T>::valor(unsigned i) const
{
  if (i > n_)
    erromat(ERRVET, 320);
  // No flag test is needed, as an unstored position already holds 0.
  return i ? v_[i] : T();
}

template <class T> T &Vetor<T>::elem(unsigned i)
{
  zero_ = T();
  if (i > n_)
    erromat(ERRVET, 320);
  VERIFICA(i >= 1);
  if (!tem_[i]) {
    tem_[i] = 1;
    v_[i] = T();
    ++cnt_;
  }
  return v_[i];
}

template <class T> void Vetor<T>::limpa()
{
  std::fill(v_.begin(), v_.end(), T());
  std::fill(tem_.begin(), tem_.end(), 0);
  cnt_ = 0;
}

template <class T> void Vetor<T>::zera()
{
  std::fill(v_.begin(), v_.end(), T());
}

template <class T> void Vetor<T>::redimensiona(unsigned nlin, unsigned ncol, int preenche, int modo)
{
  zero_ = T();
  if (nlin != 1 && ncol != 1)
    erromat(ERRVET, 308);
  unsigned n = std::max(nlin, ncol);
  if (modo == 2) {
    limpa();
  } else {
    // Must run before the resize, while the tail flags still exist: with 2 and 5 stored, shrinking
    // from 5 to 3 lowers the count from 2 to 1.
    for (unsigned i = n + 1; i <= n_; ++i)
      if (tem_[i])
        --cnt_;
  }
  // Shrinking drops the tail; growing adds unstored zeros.
  v_.resize(n + 1, T());
  tem_.resize(n + 1, 0);
  nlin_ = nlin;
  ncol_ = ncol;
  n_ = n;
  if (preenche == 2) {
    for (unsigned i = 1; i <= n; ++i)
      tem_[i] = 1;
    cnt_ = n;
  }
}

template <class T> void Vetor<T>::copia(const Vetor &v)
{
  if (v.nulo())
    erromat(ERRVET, 301);
  if (this == &v)
    return;
  try {
    v_ = v.v_;
    tem_ = v.tem_;
  } catch (const std::bad_alloc &) {
    limpa();
    erromat(ERRVET, 120);
  }
  nlin_ = v.nlin_;
  ncol_ = v.ncol_;
  n_ = v.n_;
  cnt_ = v.cnt_;
  zero_ = T();
}

// The member bodies are visible only here, so another element type needs its own line.
template class Vetor<double>;
template class Vetor<complex>;

std::ostream &cVetor::matlab(std::ostream &os, const char *nome) const
{
  if (!nome)
    nome = "Vet";
  // The classic locale guarantees a '.' decimal point and no digit grouping.
  std::locale antigo = os.imbue(std::locale::classic());
  std::ios_base::fmtflags flags = os.flags();
  os.unsetf(std::ios_base::floatfield);
  os.precision(16);
  os << nome << " = [ ..." << '\n';
  for (unsigned i = 1; i <= n_; ++i) {
    const complex &z = v_[i];
    os << std::setw(25) << "(" << z.real();
    // The sign is written apart from the magnitude: 3-2i gives (3-j*2), and a zero imaginary part
    // is left out.
    if (z.imag() > 0)
      os << "+j*" << z.imag();
    else if (z.imag() < 0)
      os << "-j*" << -z.imag();
    os << ")"
       << ";" << '\n';
  }
  os << "];" << '\n' << '\n';
  os.flags(flags);
  os.imbue(antigo);
  return os;
}
