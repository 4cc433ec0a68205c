#include "utils/numeric/matriz.h"

#include "utils/numeric/erromat.h"
#include "utils/verifica.h"

#include <algorithm>
#include <atomic>
#include <iomanip>
#include <locale>
#include <new>
#include <ostream>
#include <utility>

namespace
{
inline double inverso(double d)
{
  return 1.0 / d;
}
inline complex inverso(const complex &d)
{
  double h = 1.0 / (d.real() * d.real() + d.imag() * d.imag());
  return complex(d.real() * h, -d.imag() * h);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Element pool

template <class C> C *ReservaCel<C>::novo()
{
  if (livres_) {
    C *c = livres_;
    livres_ = c->proxcol;
    return c;
  }
  while (bloco_ < blocos_.size()) {
    if (usados_ < tam_[bloco_])
      return &blocos_[bloco_][usados_++];
    ++bloco_;
    usados_ = 0;
  }
  // Blocks grow from 256 to 65536 elements, so small matrices stay small.
  size_t tam = size_t(256) << std::min<size_t>(blocos_.size(), 8);
  blocos_.reserve(blocos_.size() + 1);
  tam_.reserve(tam_.size() + 1);
  blocos_.emplace_back(new C[tam]);
  tam_.push_back(tam);
  bloco_ = blocos_.size() - 1;
  usados_ = 1;
  return &blocos_[bloco_][0];
}

template <class C> C *ReservaCel<C>::vaga(size_t i)
{
  if (bvaga_ >= blocos_.size() || i < ivaga_)
    bvaga_ = ivaga_ = 0;
  while (i - ivaga_ >= tam_[bvaga_]) {
    ivaga_ += tam_[bvaga_];
    ++bvaga_;
  }
  return &blocos_[bvaga_][i - ivaga_];
}

template <class C> void ReservaCel<C>::limpavagas()
{
  for (size_t b = 0; b < blocos_.size(); ++b)
    for (size_t k = 0; k < tam_[b]; ++k)
      blocos_[b][k].proxcol = nullptr;
  livres_ = nullptr;
}

template <class C> void ReservaCel<C>::arruma(size_t n)
{
  // Each chain of displaced elements is followed from an element out of place until it reaches a
  // slot nobody is in: a proxcol on its own slot marks an element in place, a null one a free slot.
  const size_t cap = capacidade();
  for (size_t i = 0; i < cap; ++i) {
    C *a = vaga(i);
    if (!a->proxcol || a->proxcol == a)
      continue;
    C em = *a;
    a->proxcol = nullptr;
    for (;;) {
      C *destino = em.proxcol;
      const bool ocupado = destino->proxcol != nullptr;
      const C seguinte = *destino;
      *destino = em;
      destino->proxcol = destino;
      if (!ocupado)
        break;
      em = seguinte;
    }
  }
  // Blocks past slot n hold nothing now.
  size_t b = 0, base = 0;
  while (b < blocos_.size() && base + tam_[b] < n) {
    base += tam_[b];
    ++b;
  }
  if (b < blocos_.size()) {
    blocos_.resize(n > 0 ? b + 1 : 0);
    tam_.resize(blocos_.size());
  }
  bloco_ = n > 0 ? b : 0;
  usados_ = n > 0 ? n - base : 0;
  livres_ = nullptr;
  bvaga_ = ivaga_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Construction, copy and transfer

template <class T> unsigned long long Matriz<T>::numerogeracao()
{
  static std::atomic<unsigned long long> contador{0};
  return ++contador;
}

template <class T> Matriz<T>::Matriz(unsigned nlin, unsigned ncol)
{
  if (ncol == 0)
    ncol = nlin;
  cabecalhos(nlin, ncol);
  nlin_ = nlin;
  ncol_ = ncol;
}

// Header arrays for nlin x ncol, all empty.
template <class T> void Matriz<T>::cabecalhos(unsigned nlin, unsigned ncol)
{
  try {
    plin_.assign(nlin + 1, nullptr);
    ulin_.assign(nlin + 1, nullptr);
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 100, nlin, 0);
  }
  try {
    pcol_.assign(ncol + 1, nullptr);
    ucol_.assign(ncol + 1, nullptr);
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 110, 0, ncol);
  }
  unsigned nd = std::min(nlin, ncol);
  try {
    pdiag_.assign(nd + 1, nullptr);
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 120, nd, nd);
  }
  temcab_ = true;
  lcur_ = ccur_ = dcur_ = 1;
  cur_ = nullptr;
}

template <class T> Matriz<T>::Matriz(const Matriz &m)
{
  if (m.nula())
    erromat(ERRMAT, 300);
  cabecalhos(m.nlin_, m.ncol_);
  nlin_ = m.nlin_;
  ncol_ = m.ncol_;
  reconstroi(m, 220);
}

template <class T>
Matriz<T>::Matriz(Matriz &&m) noexcept
    : nlin_(m.nlin_), ncol_(m.ncol_), cnt_(m.cnt_), temcab_(m.temcab_), plin_(std::move(m.plin_)),
      pcol_(std::move(m.pcol_)), pdiag_(std::move(m.pdiag_)), ulin_(std::move(m.ulin_)),
      ucol_(std::move(m.ucol_)), lcur_(m.lcur_), ccur_(m.ccur_), dcur_(m.dcur_), cur_(m.cur_),
      reserva_(std::move(m.reserva_)), fechada_(m.fechada_), trab_(std::move(m.trab_)),
      piv_(std::move(m.piv_)), geracao_(m.geracao_)
{
  m.novageracao();
  m.fechada_ = false;
  m.nlin_ = m.ncol_ = m.cnt_ = 0;
  m.temcab_ = false;
  m.cur_ = nullptr;
  m.lcur_ = m.ccur_ = m.dcur_ = 1;
  m.reserva_ = ReservaCel<Cel>();
  m.plin_.clear();
  m.pcol_.clear();
  m.pdiag_.clear();
  m.ulin_.clear();
  m.ucol_.clear();
}

template <class T> Matriz<T> &Matriz<T>::operator=(Matriz &&m) noexcept
{
  if (this != &m) {
    nlin_ = m.nlin_;
    ncol_ = m.ncol_;
    cnt_ = m.cnt_;
    temcab_ = m.temcab_;
    plin_ = std::move(m.plin_);
    pcol_ = std::move(m.pcol_);
    pdiag_ = std::move(m.pdiag_);
    ulin_ = std::move(m.ulin_);
    ucol_ = std::move(m.ucol_);
    lcur_ = m.lcur_;
    ccur_ = m.ccur_;
    dcur_ = m.dcur_;
    cur_ = m.cur_;
    reserva_ = std::move(m.reserva_);
    fechada_ = m.fechada_;
    trab_ = std::move(m.trab_);
    piv_ = std::move(m.piv_);
    geracao_ = m.geracao_;
    m.novageracao();
    m.fechada_ = false;
    m.nlin_ = m.ncol_ = m.cnt_ = 0;
    m.temcab_ = false;
    m.cur_ = nullptr;
    m.lcur_ = m.ccur_ = m.dcur_ = 1;
    m.reserva_ = ReservaCel<Cel>();
    m.plin_.clear();
    m.pcol_.clear();
    m.pdiag_.clear();
    m.ulin_.clear();
    m.ucol_.clear();
    zero_ = T();
  }
  return *this;
}

template <class T> void Matriz<T>::transfere(Matriz &m)
{
  if (m.nula())
    erromat(ERRMAT, 300);
  if (this != &m)
    *this = std::move(m);
}

template <class T> void Matriz<T>::copia(const Matriz &m)
{
  if (m.nula())
    erromat(ERRMAT, 301);
  if (this == &m)
    return;
  redimensiona(m.nlin_, m.ncol_, 2);
  reconstroi(m, 220);
}

// Rebuilds m's elements, row by row, into this (empty) matrix of m's dimensions.
template <class T> void Matriz<T>::reconstroi(const Matriz &m, int codigo)
{
  for (unsigned i = 1; i <= m.nlin_; ++i)
    for (const Cel *e = m.plin_[i]; e; e = e->proxlin) {
      Cel *c = novo(codigo, e->lin, e->col);
      c->lin = e->lin;
      c->col = e->col;
      c->val = e->val;
      apendice(c);
    }
  lcur_ = ccur_ = dcur_ = 1;
  cur_ = nlin_ ? plin_[1] : nullptr;
}

template <class T> CelMat<T> *Matriz<T>::novo(int codigo, unsigned lin, unsigned col)
{
  try {
    return reserva_.novo();
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, codigo, lin, col);
  }
}

template <class T> void Matriz<T>::apendice(Cel *c)
{
  fechada_ = false;
  c->proxlin = c->proxcol = nullptr;
  if (ulin_[c->lin])
    ulin_[c->lin]->proxlin = c;
  else
    plin_[c->lin] = c;
  ulin_[c->lin] = c;
  if (ucol_[c->col])
    ucol_[c->col]->proxcol = c;
  else
    pcol_[c->col] = c;
  ucol_[c->col] = c;
  if (c->lin == c->col)
    pdiag_[c->lin] = c;
  ++cnt_;
}

// ---------------------------------------------------------------------------------------------
// Seek, read, write, remove

template <class T> CelMat<T> *Matriz<T>::busca(unsigned lin, unsigned col)
{
  if (lin == 0 || col == 0)
    erromat(ERRMAT, 322);
  if (lin > nlin_)
    erromat(ERRMAT, 320, lin, 0);
  if (col > ncol_)
    erromat(ERRMAT, 321, 0, col);

  Cel *e = cur_;
  if (e) {
    if (e->lin == lin && e->col == col)
      return e;
    if (e->lin == lin && e->col < col) {
      while (e && e->col < col)
        e = e->proxlin;
      cur_ = e;
      return e && e->col == col ? e : nullptr;
    }
    if (e->col == col && e->lin < lin) {
      while (e && e->lin < lin)
        e = e->proxcol;
      cur_ = e;
      return e && e->lin == lin ? e : nullptr;
    }
  }
  // From the headers, along the route whose header cursor is nearer.
  if (lcur_ == 0 || lcur_ > lin)
    lcur_ = 1;
  if (ccur_ == 0 || ccur_ > col)
    ccur_ = 1;
  if (col - ccur_ < lin - lcur_) {
    ccur_ = col;
    e = pcol_[col];
    while (e && e->lin < lin)
      e = e->proxcol;
    cur_ = e;
    return e && e->lin == lin ? e : nullptr;
  }
  lcur_ = lin;
  e = plin_[lin];
  while (e && e->col < col)
    e = e->proxlin;
  cur_ = e;
  return e && e->col == col ? e : nullptr;
}

template <class T> T &Matriz<T>::valor(unsigned lin, unsigned col)
{
  Cel *e = busca(lin, col);
  if (e)
    return e->val;
  zero_ = T();
  return zero_;
}

template <class T> T &Matriz<T>::elem(unsigned lin, unsigned col)
{
  zero_ = T();
  Cel *e = busca(lin, col);
  if (!e)
    e = insere(lin, col, T(), 210);
  cur_ = e;
  return e->val;
}

// Last element of row lin with a column below col (null: none).
template <class T> CelMat<T> *Matriz<T>::predlin(unsigned lin, unsigned col) const
{
  Cel *u = ulin_[lin];
  if (!u || u->col < col)
    return u;
  Cel *p = nullptr;
  for (Cel *e = plin_[lin]; e && e->col < col; e = e->proxlin)
    p = e;
  return p;
}

template <class T> CelMat<T> *Matriz<T>::predcol(unsigned lin, unsigned col) const
{
  Cel *u = ucol_[col];
  if (!u || u->lin < lin)
    return u;
  Cel *p = nullptr;
  for (Cel *e = pcol_[col]; e && e->lin < lin; e = e->proxcol)
    p = e;
  return p;
}

// Links a new element (lin, col), known to be absent.
template <class T> CelMat<T> *Matriz<T>::insere(unsigned lin, unsigned col, const T &val, int codigo)
{
  Cel *c = novo(codigo, lin, col);
  fechada_ = false;
  c->lin = lin;
  c->col = col;
  c->val = val;
  Cel *p = predlin(lin, col);
  if (p) {
    c->proxlin = p->proxlin;
    p->proxlin = c;
  } else {
    c->proxlin = plin_[lin];
    plin_[lin] = c;
  }
  if (!c->proxlin)
    ulin_[lin] = c;
  p = predcol(lin, col);
  if (p) {
    c->proxcol = p->proxcol;
    p->proxcol = c;
  } else {
    c->proxcol = pcol_[col];
    pcol_[col] = c;
  }
  if (!c->proxcol)
    ucol_[col] = c;
  if (lin == col)
    pdiag_[lin] = c;
  ++cnt_;
  return c;
}

template <class T> void Matriz<T>::remove(unsigned lin, unsigned col)
{
  if (lin == 0 || col == 0 || lin > nlin_ || col > ncol_)
    return;
  Cel *pl = nullptr, *e = plin_[lin];
  while (e && e->col < col) {
    pl = e;
    e = e->proxlin;
  }
  if (!e || e->col != col)
    return;
  Cel *pc = predcol(lin, col);
  if (pl)
    pl->proxlin = e->proxlin;
  else
    plin_[lin] = e->proxlin;
  if (ulin_[lin] == e)
    ulin_[lin] = pl;
  if (pc)
    pc->proxcol = e->proxcol;
  else
    pcol_[col] = e->proxcol;
  if (ucol_[col] == e)
    ucol_[col] = pc;
  if (lin == col)
    pdiag_[lin] = nullptr;
  liberta(e);
  --cnt_;
  cur_ = pl;
  fechada_ = false;
}

template <class T> void Matriz<T>::limpa()
{
  reserva_.esvazia();
  novageracao();
  fechada_ = false;
  std::fill(plin_.begin(), plin_.end(), nullptr);
  std::fill(ulin_.begin(), ulin_.end(), nullptr);
  std::fill(pcol_.begin(), pcol_.end(), nullptr);
  std::fill(ucol_.begin(), ucol_.end(), nullptr);
  std::fill(pdiag_.begin(), pdiag_.end(), nullptr);
  lcur_ = ccur_ = dcur_ = 1;
  cur_ = nullptr;
  cnt_ = 0;
}

template <class T> void Matriz<T>::zera()
{
  for (unsigned i = 1; i <= nlin_; ++i)
    for (Cel *e = plin_[i]; e; e = e->proxlin)
      e->val = T();
}

template <class T> void Matriz<T>::redimensiona(unsigned nl, unsigned nc, int modo)
{
  zero_ = T();
  if (modo == 2 || nl != nlin_ || nc != ncol_)
    fechada_ = false;
  if (!temcab_) {
    cabecalhos(0, 0);
  } else if (modo == 2) {
    limpa();
  } else if (nl < nlin_ || nc < ncol_) {
    // Columns that stay lose their rows beyond nl (a suffix of each column list)...
    for (unsigned j = 1; j <= std::min(nc, ncol_); ++j) {
      Cel *p = nullptr, *e = pcol_[j];
      while (e && e->lin <= nl) {
        p = e;
        e = e->proxcol;
      }
      if (e) {
        if (p)
          p->proxcol = nullptr;
        else
          pcol_[j] = nullptr;
        ucol_[j] = p;
      }
    }
    // ...rows that stay lose their columns beyond nc, and the rows beyond nl go whole.
    for (unsigned i = 1; i <= nlin_; ++i) {
      Cel *p = nullptr, *e = plin_[i];
      if (i <= nl) {
        while (e && e->col <= nc) {
          p = e;
          e = e->proxlin;
        }
        if (!e)
          continue;
        if (p)
          p->proxlin = nullptr;
        else
          plin_[i] = nullptr;
        ulin_[i] = p;
      }
      while (e) {
        Cel *s = e->proxlin;
        liberta(e);
        --cnt_;
        e = s;
      }
    }
  }
  plin_.resize(nl + 1, nullptr);
  ulin_.resize(nl + 1, nullptr);
  pcol_.resize(nc + 1, nullptr);
  ucol_.resize(nc + 1, nullptr);
  pdiag_.resize(std::min(nl, nc) + 1, nullptr);
  nlin_ = nl;
  ncol_ = nc;
  lcur_ = ccur_ = dcur_ = 1;
  cur_ = nl ? plin_[1] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Cursor

template <class T> int Matriz<T>::inicio(int tipo, unsigned k)
{
  if (nula())
    erromat(ERRMAT, 303);
  cur_ = nullptr;
  if (tipo == 1) {
    if (k == 0 || k > nlin_)
      return 0;
    lcur_ = k;
    cur_ = plin_[k];
  } else if (tipo == 2) {
    if (k == 0 || k > ncol_)
      return 0;
    ccur_ = k;
    cur_ = pcol_[k];
  } else if (tipo == 0) {
    if (k > nlin_)
      erromat(ERRMAT, 323, k, 0);
    if (k > ncol_)
      erromat(ERRMAT, 323, 0, k);
    if (k == 0)
      return 0;
    dcur_ = k;
    cur_ = pdiag_[k];
  }
  return cur_ ? 1 : 0;
}

template <class T> unsigned Matriz<T>::proximo(int tipo)
{
  if (tipo == 1) {
    if (!cur_)
      return 0;
    cur_ = cur_->proxlin;
    return cur_ ? cur_->col : 0;
  }
  if (tipo == 2) {
    if (!cur_)
      return 0;
    cur_ = cur_->proxcol;
    return cur_ ? cur_->lin : 0;
  }
  if (tipo == 0) {
    unsigned nd = std::min(nlin_, ncol_);
    if (dcur_ == 0 || dcur_ >= nd) {
      cur_ = nullptr;
      return 0;
    }
    ++dcur_;
    cur_ = pdiag_[dcur_];
    return cur_ ? dcur_ : 0;
  }
  return 0;
}

template <class T> T &Matriz<T>::valatual()
{
  if (cur_)
    return cur_->val;
  zero_ = T();
  return zero_;
}

// ---------------------------------------------------------------------------------------------
// Blocks and exchanges

template <class T> Matriz<T> Matriz<T>::submatriz(unsigned l1, unsigned l2, unsigned c1, unsigned c2)
{
  if (nula())
    erromat(ERRMAT, 302);
  if (l1 > nlin_)
    erromat(ERRMAT, 344, l1, 0);
  if (l2 > nlin_)
    erromat(ERRMAT, 344, l2, 0);
  if (c1 > ncol_)
    erromat(ERRMAT, 345, 0, c1);
  if (c2 > ncol_)
    erromat(ERRMAT, 345, 0, c2);
  VERIFICA(l1 >= 1 && c1 >= 1 && l2 + 1 >= l1 && c2 + 1 >= c1);
  unsigned nl = l2 + 1 - l1, nc = c2 + 1 - c1;
  // An empty block is a null matrix, returned as such.
  if (nl == 0 && nc == 0)
    return Matriz();
  Matriz r;
  r.cabecalhos(nl, nc);
  r.nlin_ = nl;
  r.ncol_ = nc;
  for (unsigned i = l1; i <= l2; ++i)
    for (const Cel *e = plin_[i]; e && e->col <= c2; e = e->proxlin) {
      if (e->col < c1 || e->val == T())
        continue;
      Cel *c = r.novo(230, i - l1 + 1, e->col - c1 + 1);
      c->lin = i - l1 + 1;
      c->col = e->col - c1 + 1;
      c->val = e->val;
      r.apendice(c);
    }
  r.cur_ = r.nlin_ ? r.plin_[1] : nullptr;
  cur_ = nullptr;
  return r;
}

template <class T> void Matriz<T>::trocalinhas(unsigned l1, unsigned l2, unsigned c1, unsigned c2)
{
  if (nula())
    erromat(ERRMAT, 340);
  if (c1 == 0)
    c1 = 1;
  if (c2 == 0)
    c2 = ncol_;
  if (l1 > nlin_)
    erromat(ERRMAT, 344, l1, 0);
  if (l2 > nlin_)
    erromat(ERRMAT, 344, l2, 0);
  VERIFICA(l1 >= 1 && l2 >= 1);
  if (l1 == l2)
    return;
  // Columns held by only one of the rows move with elem/remove after the walk.
  std::vector<std::pair<unsigned, unsigned>> mover; // (column, source row)
  Cel *a = plin_[l1], *b = plin_[l2];
  while (a && a->col < c1)
    a = a->proxlin;
  while (b && b->col < c1)
    b = b->proxlin;
  while ((a && a->col <= c2) || (b && b->col <= c2)) {
    unsigned ja = a && a->col <= c2 ? a->col : 0, jb = b && b->col <= c2 ? b->col : 0;
    if (ja && jb && ja == jb) {
      std::swap(a->val, b->val);
      a = a->proxlin;
      b = b->proxlin;
    } else if (ja && (!jb || ja < jb)) {
      mover.push_back({ja, l1});
      a = a->proxlin;
    } else {
      mover.push_back({jb, l2});
      b = b->proxlin;
    }
  }
  for (auto [j, de] : mover) {
    unsigned para = de == l1 ? l2 : l1;
    T v = busca(de, j)->val;
    elem(para, j) = v;
    remove(de, j);
  }
}

template <class T> void Matriz<T>::trocacolunas(unsigned c1, unsigned c2, unsigned l1, unsigned l2)
{
  if (nula())
    erromat(ERRMAT, 340);
  if (l1 == 0)
    l1 = 1;
  if (l2 == 0)
    l2 = nlin_;
  if (c1 > ncol_)
    erromat(ERRMAT, 345, 0, c1);
  if (c2 > ncol_)
    erromat(ERRMAT, 345, 0, c2);
  VERIFICA(c1 >= 1 && c2 >= 1);
  if (c1 == c2)
    return;
  std::vector<std::pair<unsigned, unsigned>> mover; // (row, source column)
  Cel *a = pcol_[c1], *b = pcol_[c2];
  while (a && a->lin < l1)
    a = a->proxcol;
  while (b && b->lin < l1)
    b = b->proxcol;
  while ((a && a->lin <= l2) || (b && b->lin <= l2)) {
    unsigned ia = a && a->lin <= l2 ? a->lin : 0, ib = b && b->lin <= l2 ? b->lin : 0;
    if (ia && ib && ia == ib) {
      std::swap(a->val, b->val);
      a = a->proxcol;
      b = b->proxcol;
    } else if (ia && (!ib || ia < ib)) {
      mover.push_back({ia, c1});
      a = a->proxcol;
    } else {
      mover.push_back({ib, c2});
      b = b->proxcol;
    }
  }
  for (auto [i, de] : mover) {
    unsigned para = de == c1 ? c2 : c1;
    T v = busca(i, de)->val;
    elem(i, para) = v;
    remove(i, de);
  }
}

// ---------------------------------------------------------------------------------------------
// LU factorisation
//
// Right-looking, pivot by pivot along the diagonal. For pivot k the entries of row k (columns
// k..n) form the pivot list, each with a position that moves down its column; the rows below the
// pivot that hold column k are taken top down, so every position only ever moves forward and each
// column below the pivot is walked once per pivot. A missing (i, j) is created right after the
// position in column j and after the insertion point in row i, which also only moves forward.

template <class T> int Matriz<T>::fatora()
{
  zero_ = T();
  if (nula())
    erromat(ERRMAT, 308);
  if (nlin_ != ncol_)
    erromat(ERRMAT, 420);
  cur_ = nullptr;
  if (fechada_) {
    fechada_ = false;
    refatora();
    fechada_ = true;
    return 0;
  }
  const unsigned n = nlin_;
  try {
    // The work row of later refactorisations, taken now so that they allocate nothing.
    trab_.assign(n + 1, T());
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 130);
  }
  int nfill = 0;
  for (unsigned k = 1; k <= n; ++k) {
    Cel *d = pdiag_[k];
    if (!d)
      erromat(ERRMAT, 400, k, k);
    if (d->val == T())
      erromat(ERRMAT, 410, d->lin, d->col);
    try {
      piv_.clear();
      for (Cel *t = d; t; t = t->proxlin)
        piv_.push_back({t, t});
    } catch (const std::bad_alloc &) {
      erromat(ERRMAT, 130);
    }
    const T r = inverso(d->val);
    Piv *const pb = piv_.data();
    Piv *const pe = pb + piv_.size();
    for (Cel *w = d->proxcol; w; w = w->proxcol) {
      const unsigned i = w->lin;
      const T m = -w->val * r;
      // The first entry is column k itself: its position reaches the element just above w.
      pb->p = w;
      w->val = m;
      Cel *ins = w; // last element of row i at or left of the current column
      for (Piv *en = pb + 1; en != pe; ++en) {
        const unsigned j = en->t->col;
        Cel *p = en->p;
        Cel *nx = p->proxcol;
        while (nx && nx->lin < i) {
          p = nx;
          nx = nx->proxcol;
        }
        if (nx && nx->lin == i) {
          nx->val += m * en->t->val;
          en->p = nx;
          ins = nx;
          continue;
        }
        // Fill-in (i, j).
        Cel *c = novo(270, i, j);
        c->lin = i;
        c->col = j;
        c->val = m * en->t->val;
        c->proxcol = nx;
        p->proxcol = c;
        if (!nx)
          ucol_[j] = c;
        Cel *nr = ins->proxlin;
        while (nr && nr->col < j) {
          ins = nr;
          nr = nr->proxlin;
        }
        c->proxlin = nr;
        ins->proxlin = c;
        if (!nr)
          ulin_[i] = c;
        if (i == j)
          pdiag_[i] = c;
        ++cnt_;
        ++nfill;
        en->p = c;
        ins = c;
      }
    }
    d->val = r;
  }
  // A matrix that fits in a processor cache gains nothing from the move.
  if (nfill > 0 && (size_t)cnt_ * sizeof(Cel) > (size_t(1) << 20))
    compacta();
  fechada_ = true;
  return nfill;
}

// Moves every element, row by row, into the pool's first slots in place (a copy would hold the
// matrix twice at the load flow's peak), then links them again in that order; blocks left empty
// are freed.
template <class T> void Matriz<T>::compacta()
{
  reserva_.limpavagas();
  size_t k = 0;
  for (unsigned i = 1; i <= nlin_; ++i)
    for (Cel *e = plin_[i]; e; e = e->proxlin)
      e->proxcol = reserva_.vaga(k++);
  VERIFICA(k == cnt_);
  reserva_.arruma(k);
  std::fill(plin_.begin(), plin_.end(), nullptr);
  std::fill(ulin_.begin(), ulin_.end(), nullptr);
  std::fill(pcol_.begin(), pcol_.end(), nullptr);
  std::fill(ucol_.begin(), ucol_.end(), nullptr);
  std::fill(pdiag_.begin(), pdiag_.end(), nullptr);
  cnt_ = 0;
  for (size_t q = 0; q < k; ++q)
    apendice(reserva_.vaga(q));
  VERIFICA(cnt_ == k);
  novageracao();
  cur_ = nullptr;
}

// Row i gathers the updates of every earlier pivot k of its lower part, in increasing k, so each
// element receives the same products in the same order as in the pivot-by-pivot sweep.
template <class T> void Matriz<T>::refatora()
{
  const unsigned n = nlin_;
  try {
    if (trab_.size() != n + 1)
      trab_.assign(n + 1, T());
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 130);
  }
  T *w = trab_.data();
  for (unsigned i = 1; i <= n; ++i) {
    Cel *d = pdiag_[i];
    if (!d)
      erromat(ERRMAT, 400, i, i);
    for (const Cel *e = plin_[i]; e; e = e->proxlin)
      w[e->col] = e->val;
    for (const Cel *e = plin_[i]; e != d; e = e->proxlin) {
      const unsigned k = e->col;
      const Cel *dk = pdiag_[k];
      const T m = -w[k] * dk->val;
      w[k] = m;
      for (const Cel *t = dk->proxlin; t; t = t->proxlin)
        w[t->col] += m * t->val;
    }
    for (Cel *e = plin_[i]; e; e = e->proxlin) {
      e->val = w[e->col];
      w[e->col] = T();
    }
    if (d->val == T())
      erromat(ERRMAT, 410, d->lin, d->col);
    d->val = inverso(d->val);
  }
}

// ---------------------------------------------------------------------------------------------
// Gauss-Jordan elimination over a range of pivots
//
// For pivot i the whole row i (left of the diagonal too) is the pivot list; column i is walked
// from its first element, rows above the pivot as well as below, and every row met receives row i
// times minus its column-i value, its (i', i) element being deleted. Positions in the pivot
// columns only move down, as the rows are met in order. With removal the pivot row's elements
// leave their columns when the walk reaches the pivot, and the row itself is cut to its diagonal
// at the end.

template <class T> int Matriz<T>::elimina(unsigned pri, unsigned ult, int flags, int *graus)
{
  zero_ = T();
  fechada_ = false;
  const bool remocao = (flags & 2) && nlin_ == ncol_;
  const bool estrutura = (flags & 1) && remocao;
  if (nula())
    erromat(ERRMAT, 308);
  if (ult == 0)
    ult = pri;
  if (ult < pri)
    std::swap(pri, ult);
  cur_ = nullptr;
  const unsigned nd = std::min(nlin_, ncol_);
  int nfill = 0;
  for (unsigned i = pri; i <= ult; ++i) {
    if (i == 0 || i > nd)
      erromat(ERRMAT, 323, i > nlin_ ? i : 0, i > nlin_ ? 0 : i);
    Cel *d = pdiag_[i];
    if (!d)
      erromat(ERRMAT, 400, i, i);
    T f = T(1);
    if (!estrutura) {
      if (d->val == T())
        erromat(ERRMAT, 410, i, i);
      f = inverso(d->val);
    }
    Piv *ed = nullptr;
    try {
      piv_.clear();
      for (Cel *t = plin_[i]; t; t = t->proxlin)
        piv_.push_back({t, nullptr});
    } catch (const std::bad_alloc &) {
      erromat(ERRMAT, 130);
    }
    for (Piv &en : piv_) {
      if (!estrutura)
        en.t->val *= f;
      if (en.t == d)
        ed = &en;
    }

    Cel *e = pcol_[i];
    while (e) {
      if (e->lin == i) {
        ed->p = d;
        if (remocao)
          for (Piv &en : piv_) {
            Cel *t = en.t;
            if (t == d)
              continue;
            const unsigned j = t->col;
            Cel *q = en.p, *nc = q ? q->proxcol : pcol_[j];
            while (nc != t) {
              q = nc;
              nc = nc->proxcol;
            }
            if (q)
              q->proxcol = t->proxcol;
            else
              pcol_[j] = t->proxcol;
            if (ucol_[j] == t)
              ucol_[j] = q;
            en.p = q;
          }
        e = d->proxcol;
        continue;
      }
      const unsigned il = e->lin;
      const T m = estrutura ? T() : T(-e->val);
      Cel *const seguinte = e->proxcol;
      Cel *ant = nullptr; // last element of row il left of the current column
      int criados = 0;
      for (Piv &en : piv_) {
        const unsigned j = en.t->col;
        Cel *nr = ant ? ant->proxlin : plin_[il];
        while (nr && nr->col < j) {
          ant = nr;
          nr = nr->proxlin;
        }
        Cel *q = en.p, *nc = q ? q->proxcol : pcol_[j];
        while (nc && nc->lin < il) {
          q = nc;
          nc = nc->proxcol;
        }
        en.p = q;
        if (nc && nc->lin == il) {
          if (nc == e) {
            // The eliminated element leaves row il and column i.
            if (ant)
              ant->proxlin = e->proxlin;
            else
              plin_[il] = e->proxlin;
            if (ulin_[il] == e)
              ulin_[il] = ant;
            if (q)
              q->proxcol = e->proxcol;
            else
              pcol_[i] = e->proxcol;
            if (ucol_[i] == e)
              ucol_[i] = q;
            liberta(e);
            --cnt_;
          } else {
            if (!estrutura)
              nc->val += m * en.t->val;
            en.p = nc;
            ant = nc;
          }
          continue;
        }
        Cel *c = novo(270, il, j);
        c->lin = il;
        c->col = j;
        c->val = estrutura ? T() : T(m * en.t->val);
        c->proxcol = nc;
        if (q)
          q->proxcol = c;
        else
          pcol_[j] = c;
        if (!nc)
          ucol_[j] = c;
        c->proxlin = nr;
        if (ant)
          ant->proxlin = c;
        else
          plin_[il] = c;
        if (!nr)
          ulin_[il] = c;
        if (il == j)
          pdiag_[il] = c;
        ++cnt_;
        ++nfill;
        ++criados;
        en.p = c;
        ant = c;
      }
      if (graus && graus[il - 1] != 0)
        graus[il - 1] += criados - 1;
      e = seguinte;
    }
    if (graus)
      graus[i - 1] = 0;
    if (remocao) {
      for (Piv &en : piv_)
        if (en.t != d) {
          liberta(en.t);
          --cnt_;
        }
      plin_[i] = ulin_[i] = d;
      d->proxlin = nullptr;
    }
  }
  return nfill;
}

template <class T> bool Matriz<T>::integra() const
{
  if (!temcab_)
    return nlin_ == 0 && ncol_ == 0 && cnt_ == 0;
  if (plin_.size() != nlin_ + 1 || pcol_.size() != ncol_ + 1 || pdiag_.size() != std::min(nlin_, ncol_) + 1)
    return false;
  size_t nl = 0, nc = 0;
  for (unsigned i = 1; i <= nlin_; ++i) {
    const Cel *u = nullptr;
    for (const Cel *e = plin_[i]; e; e = e->proxlin) {
      if (e->lin != i || e->col < 1 || e->col > ncol_ || (u && u->col >= e->col))
        return false;
      if (e->lin == e->col && pdiag_[i] != e)
        return false;
      u = e;
      ++nl;
    }
    if (ulin_[i] != u)
      return false;
  }
  for (unsigned j = 1; j <= ncol_; ++j) {
    const Cel *u = nullptr;
    for (const Cel *e = pcol_[j]; e; e = e->proxcol) {
      if (e->col != j || e->lin < 1 || e->lin > nlin_ || (u && u->lin >= e->lin))
        return false;
      u = e;
      ++nc;
    }
    if (ucol_[j] != u)
      return false;
  }
  for (unsigned k = 1; k < pdiag_.size(); ++k)
    if (pdiag_[k] && (pdiag_[k]->lin != k || pdiag_[k]->col != k))
      return false;
    else if (!pdiag_[k]) {
      for (const Cel *e = plin_[k]; e; e = e->proxlin)
        if (e->col == k)
          return false;
    }
  return nl == cnt_ && nc == cnt_;
}

template class Matriz<double>;
template class Matriz<complex>;

// ---------------------------------------------------------------------------------------------
// MATLAB text

std::ostream &rMatriz::matlab(std::ostream &os, const char *nome) const
{
  if (!nome)
    nome = "Mat";
  std::locale antigo = os.imbue(std::locale::classic());
  std::ios_base::fmtflags flags = os.flags();
  os.unsetf(std::ios_base::floatfield);
  os.unsetf(std::ios_base::adjustfield);
  os.precision(16);
  os << nome << " = [ ..." << '\n';
  for (unsigned i = 1; i <= nlin_; ++i)
    for (const Cel *e = plin_[i]; e; e = e->proxlin)
      os << std::setw(6) << e->lin << std::setw(6) << e->col << std::setw(25) << e->val << ";" << '\n';
  os << "];" << '\n' << '\n';
  if (cnt_)
    os << nome << " = sparse(" << nome << "(:, 1), " << nome << "(:, 2), " << nome << "(:, 3), " << nlin_
       << ", " << ncol_ << ");" << '\n'
       << '\n';
  os.flags(flags);
  os.imbue(antigo);
  return os;
}
