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

template <class C> unsigned ReservaCel<C>::novo()
{
  if (livres_) {
    const unsigned c = livres_;
    livres_ = (*this)[c].proxlin;
    return c;
  }
  if (usados_ >= vagas()) {
    // Slots are 32-bit: past that the matrix cannot grow (as when memory runs out).
    if (vagas() + BLOCO > (size_t(1) << 32))
      throw std::bad_alloc();
    std::unique_ptr<C[]> bloco(new C[BLOCO]);
    blocos_.push_back(std::move(bloco));
  }
  return (unsigned)usados_++;
}

template <class C> void ReservaCel<C>::limpalivres()
{
  for (unsigned q = livres_; q;) {
    const unsigned s = (*this)[q].proxlin;
    (*this)[q].proxlin = 0;
    q = s;
  }
  livres_ = 0;
  for (size_t i = std::max<size_t>(usados_, 1); i < vagas(); ++i)
    (*this)[(unsigned)i].proxlin = 0;
}

template <class C> template <class D> void ReservaCel<C>::arruma(unsigned n, D destino)
{
  // Each chain of displaced elements is followed from an element out of place until it reaches a
  // slot nobody is in: a destino on its own slot marks an element in place, a null one a free slot.
  const size_t fim = vagas();
  for (size_t i = 1; i < fim; ++i) {
    unsigned &di = destino((unsigned)i);
    if (!di || di == i)
      continue;
    C em = (*this)[(unsigned)i];
    unsigned para = di;
    di = 0;
    for (;;) {
      C &d = (*this)[para];
      unsigned &dd = destino(para);
      const bool ocupado = dd != 0;
      const C seguinte = d;
      const unsigned depois = dd;
      d = em;
      dd = para;
      if (!ocupado)
        break;
      em = seguinte;
      para = depois;
    }
  }
  // Blocks past slot n hold nothing now.
  blocos_.resize(n > 0 ? (n >> BITS) + 1 : 0);
  usados_ = (size_t)n + 1;
  livres_ = 0;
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
    plin_.assign(nlin + 1, 0);
    ulin_.assign(nlin + 1, 0);
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 100, nlin, 0);
  }
  // The column heads and tails go with the links.
  try {
    if (ligada_) {
      pcol_.assign(ncol + 1, 0);
      ucol_.assign(ncol + 1, 0);
    } else {
      pcol_.clear();
      ucol_.clear();
    }
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 110, 0, ncol);
  }
  unsigned nd = std::min(nlin, ncol);
  try {
    pdiag_.assign(nd + 1, 0);
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 120, nd, nd);
  }
  temcab_ = true;
  lcur_ = ccur_ = dcur_ = 1;
  cur_ = 0;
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
      curlin_(m.curlin_), reserva_(std::move(m.reserva_)), ligs_(std::move(m.ligs_)), ligada_(m.ligada_), fechada_(m.fechada_), contigua_(m.contigua_), trab_(std::move(m.trab_)),
      geracao_(m.geracao_), piv_(std::move(m.piv_))
{
  m.novageracao();
  m.fechada_ = m.contigua_ = false;
  m.nlin_ = m.ncol_ = m.cnt_ = 0;
  m.temcab_ = false;
  m.cur_ = 0;
  m.lcur_ = m.ccur_ = m.dcur_ = 1;
  m.reserva_ = ReservaCel<Cel>();
  m.ligs_.clear();
  m.ligada_ = false;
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
    curlin_ = m.curlin_;
    reserva_ = std::move(m.reserva_);
    ligs_ = std::move(m.ligs_);
    ligada_ = m.ligada_;
    fechada_ = m.fechada_;
    contigua_ = m.contigua_;
    trab_ = std::move(m.trab_);
    piv_ = std::move(m.piv_);
    geracao_ = m.geracao_;
    m.novageracao();
    m.fechada_ = m.contigua_ = false;
    m.nlin_ = m.ncol_ = m.cnt_ = 0;
    m.temcab_ = false;
    m.cur_ = 0;
    m.lcur_ = m.ccur_ = m.dcur_ = 1;
    m.reserva_ = ReservaCel<Cel>();
    m.ligs_.clear();
    m.ligada_ = false;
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
    for (unsigned q = m.plin_[i]; q; q = m.cel(q).proxlin) {
      const Cel &e = m.cel(q);
      const unsigned ci = novo(codigo, i, e.col);
      Cel &c = cel(ci);
      c.col = e.col;
      c.val = e.val;
      apendice(ci, i);
    }
  lcur_ = ccur_ = dcur_ = 1;
  poecursor(nlin_ ? plin_[1] : 0, 1);
}

template <class T> unsigned Matriz<T>::novo(int codigo, unsigned lin, unsigned col)
{
  contigua_ = false;
  try {
    const unsigned q = reserva_.novo();
    if (ligada_ && ligs_.size() < reserva_.nblocos())
      blocoslig();
    return q;
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, codigo, lin, col);
  }
}

template <class T> void Matriz<T>::blocoslig() const
{
  while (ligs_.size() < reserva_.nblocos())
    ligs_.emplace_back(new LigCel[ReservaCel<Cel>::BLOCO]);
}

template <class T> void Matriz<T>::soltalig() const
{
  ligs_.clear();
  ligs_.shrink_to_fit();
  for (auto *v : {&pcol_, &ucol_}) {
    auto &u = const_cast<std::vector<unsigned> &>(*v);
    u.clear();
    u.shrink_to_fit();
  }
  ligada_ = false;
}

// The rows are the lists that always stand: every element's row comes from its row list, and the
// columns are appended to in row order, which sorts them by row.
template <class T> void Matriz<T>::liga() const
{
  if (ligada_)
    return;
  auto &pcol = const_cast<std::vector<unsigned> &>(pcol_);
  auto &ucol = const_cast<std::vector<unsigned> &>(ucol_);
  try {
    blocoslig();
    pcol.assign(ncol_ + 1, 0);
    ucol.assign(ncol_ + 1, 0);
  } catch (const std::bad_alloc &) {
    soltalig();
    erromat(ERRMAT, 130);
  }
  for (unsigned i = 1; i <= nlin_; ++i)
    for (unsigned q = plin_[i]; q; q = cel(q).proxlin) {
      const unsigned j = cel(q).col;
      LigCel &l = lig(q);
      l.lin = i;
      l.proxcol = 0;
      if (ucol[j])
        lig(ucol[j]).proxcol = q;
      else
        pcol[j] = q;
      ucol[j] = q;
    }
  ligada_ = true;
}

template <class T> unsigned Matriz<T>::nalinha(unsigned i, unsigned col) const
{
  unsigned q = plin_[i];
  while (q && cel(q).col < col)
    q = cel(q).proxlin;
  return q && cel(q).col == col ? q : 0;
}

template <class T> void Matriz<T>::apendice(unsigned ci, unsigned lin)
{
  fechada_ = false;
  Cel &c = cel(ci);
  c.proxlin = 0;
  if (ulin_[lin])
    cel(ulin_[lin]).proxlin = ci;
  else
    plin_[lin] = ci;
  ulin_[lin] = ci;
  if (ligada_) {
    LigCel &l = lig(ci);
    l.lin = lin;
    l.proxcol = 0;
    if (ucol_[c.col])
      lig(ucol_[c.col]).proxcol = ci;
    else
      pcol_[c.col] = ci;
    ucol_[c.col] = ci;
  }
  if (lin == c.col)
    pdiag_[lin] = ci;
  ++cnt_;
}

// ---------------------------------------------------------------------------------------------
// Seek, read, write, remove

template <class T> CelMat<T> *Matriz<T>::busca(unsigned lin, unsigned col)
{
  return acha(lin, col, true);
}

// exato: a miss leaves the cursor where the route ends (else, without the links, anywhere).
template <class T> CelMat<T> *Matriz<T>::acha(unsigned lin, unsigned col, bool exato)
{
  if (lin == 0 || col == 0)
    erromat(ERRMAT, 322);
  if (lin > nlin_)
    erromat(ERRMAT, 320, lin, 0);
  if (col > ncol_)
    erromat(ERRMAT, 321, 0, col);

  // Down column col from slot de (0: its head) to row lin. Without the links the element is looked
  // for along its row; only an exact miss there (the cursor's place then depending on the route)
  // needs them.
  auto pelacoluna = [&](unsigned de) -> Cel * {
    if (!ligada_) {
      if (const unsigned a = nalinha(lin, col)) {
        poecursor(a, lin);
        return &cel(a);
      }
      if (!exato) {
        poecursor(0, 0);
        return nullptr;
      }
      liga();
    }
    unsigned k = de ? de : pcol_[col];
    while (k && lig(k).lin < lin)
      k = lig(k).proxcol;
    poecursor(k, k ? lig(k).lin : 0);
    return k && lig(k).lin == lin ? &cel(k) : nullptr;
  };
  unsigned q = cur_;
  if (q) {
    const Cel &e = cel(q);
    if (curlin_ == lin && e.col == col)
      return &cel(q);
    if (curlin_ == lin && e.col < col) {
      while (q && cel(q).col < col)
        q = cel(q).proxlin;
      poecursor(q, lin);
      return q && cel(q).col == col ? &cel(q) : nullptr;
    }
    if (e.col == col && curlin_ < lin)
      return pelacoluna(q);
  }
  // From the headers, along the route whose header cursor is nearer.
  if (lcur_ == 0 || lcur_ > lin)
    lcur_ = 1;
  if (ccur_ == 0 || ccur_ > col)
    ccur_ = 1;
  if (col - ccur_ < lin - lcur_) {
    ccur_ = col;
    return pelacoluna(0);
  }
  lcur_ = lin;
  q = plin_[lin];
  while (q && cel(q).col < col)
    q = cel(q).proxlin;
  poecursor(q, lin);
  return q && cel(q).col == col ? &cel(q) : nullptr;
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
  return cel(vaga(lin, col)).val;
}

template <class T> unsigned Matriz<T>::vaga(unsigned lin, unsigned col)
{
  zero_ = T();
  // A found element is the cursor's; a new one takes it.
  if (!acha(lin, col, false))
    poecursor(insere(lin, col, T(), 210), lin);
  return cur_;
}

// Last element of row lin with a column below col (0: none).
template <class T> unsigned Matriz<T>::predlin(unsigned lin, unsigned col) const
{
  const unsigned u = ulin_[lin];
  if (!u || cel(u).col < col)
    return u;
  unsigned p = 0;
  for (unsigned q = plin_[lin]; q && cel(q).col < col; q = cel(q).proxlin)
    p = q;
  return p;
}

template <class T> unsigned Matriz<T>::predcol(unsigned lin, unsigned col) const
{
  const unsigned u = ucol_[col];
  if (!u || lig(u).lin < lin)
    return u;
  unsigned p = 0;
  for (unsigned q = pcol_[col]; q && lig(q).lin < lin; q = lig(q).proxcol)
    p = q;
  return p;
}

// Links a new element (lin, col), known to be absent: into its row, and into its column while the
// links are held.
template <class T> unsigned Matriz<T>::insere(unsigned lin, unsigned col, const T &val, int codigo)
{
  if (!ligada_) {
    const unsigned ci = novo(codigo, lin, col);
    Cel &c = cel(ci);
    fechada_ = false;
    c.col = col;
    c.val = val;
    const unsigned p = predlin(lin, col);
    c.proxlin = p ? cel(p).proxlin : plin_[lin];
    (p ? cel(p).proxlin : plin_[lin]) = ci;
    if (!c.proxlin)
      ulin_[lin] = ci;
    if (lin == col)
      pdiag_[lin] = ci;
    ++cnt_;
    return ci;
  }
  const unsigned ci = novo(codigo, lin, col);
  Cel &c = cel(ci);
  LigCel &l = lig(ci);
  fechada_ = false;
  l.lin = lin;
  c.col = col;
  c.val = val;
  unsigned p = predlin(lin, col);
  if (p) {
    c.proxlin = cel(p).proxlin;
    cel(p).proxlin = ci;
  } else {
    c.proxlin = plin_[lin];
    plin_[lin] = ci;
  }
  if (!c.proxlin)
    ulin_[lin] = ci;
  p = predcol(lin, col);
  if (p) {
    l.proxcol = lig(p).proxcol;
    lig(p).proxcol = ci;
  } else {
    l.proxcol = pcol_[col];
    pcol_[col] = ci;
  }
  if (!l.proxcol)
    ucol_[col] = ci;
  if (lin == col)
    pdiag_[lin] = ci;
  ++cnt_;
  return ci;
}

template <class T> void Matriz<T>::remove(unsigned lin, unsigned col)
{
  if (lin == 0 || col == 0 || lin > nlin_ || col > ncol_)
    return;
  unsigned pl = 0, q = plin_[lin];
  while (q && cel(q).col < col) {
    pl = q;
    q = cel(q).proxlin;
  }
  if (!q || cel(q).col != col)
    return;
  const Cel &e = cel(q);
  if (pl)
    cel(pl).proxlin = e.proxlin;
  else
    plin_[lin] = e.proxlin;
  if (ulin_[lin] == q)
    ulin_[lin] = pl;
  if (ligada_) {
    const unsigned pc = predcol(lin, col);
    if (pc)
      lig(pc).proxcol = lig(q).proxcol;
    else
      pcol_[col] = lig(q).proxcol;
    if (ucol_[col] == q)
      ucol_[col] = pc;
  }
  if (lin == col)
    pdiag_[lin] = 0;
  liberta(q);
  --cnt_;
  poecursor(pl, lin);
  fechada_ = false;
}

template <class T> void Matriz<T>::limpa()
{
  reserva_.esvazia();
  soltalig();
  novageracao();
  fechada_ = contigua_ = false;
  std::fill(plin_.begin(), plin_.end(), 0);
  std::fill(ulin_.begin(), ulin_.end(), 0);
  std::fill(pcol_.begin(), pcol_.end(), 0);
  std::fill(ucol_.begin(), ucol_.end(), 0);
  std::fill(pdiag_.begin(), pdiag_.end(), 0);
  lcur_ = ccur_ = dcur_ = 1;
  poecursor(0, 0);
  cnt_ = 0;
}

template <class T> void Matriz<T>::zera()
{
  // By slot, not by row list: the pool holds nothing but this matrix's elements (a free slot's
  // value is never read), and a sweep in memory order waits on no link.
  reserva_.varre([](Cel &c) { c.val = T(); });
}

template <class T> void Matriz<T>::zera(unsigned parte, unsigned partes)
{
  reserva_.varre([](Cel &c) { c.val = T(); }, parte, partes);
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
    liga();
    // Columns that stay lose their rows beyond nl (a suffix of each column list)...
    for (unsigned j = 1; j <= std::min(nc, ncol_); ++j) {
      unsigned p = 0, q = pcol_[j];
      while (q && lig(q).lin <= nl) {
        p = q;
        q = lig(q).proxcol;
      }
      if (q) {
        if (p)
          lig(p).proxcol = 0;
        else
          pcol_[j] = 0;
        ucol_[j] = p;
      }
    }
    // ...rows that stay lose their columns beyond nc, and the rows beyond nl go whole.
    for (unsigned i = 1; i <= nlin_; ++i) {
      unsigned p = 0, q = plin_[i];
      if (i <= nl) {
        while (q && cel(q).col <= nc) {
          p = q;
          q = cel(q).proxlin;
        }
        if (!q)
          continue;
        if (p)
          cel(p).proxlin = 0;
        else
          plin_[i] = 0;
        ulin_[i] = p;
      }
      while (q) {
        const unsigned s = cel(q).proxlin;
        liberta(q);
        --cnt_;
        q = s;
      }
    }
  }
  plin_.resize(nl + 1, 0);
  ulin_.resize(nl + 1, 0);
  if (ligada_) {
    pcol_.resize(nc + 1, 0);
    ucol_.resize(nc + 1, 0);
  }
  pdiag_.resize(std::min(nl, nc) + 1, 0);
  nlin_ = nl;
  ncol_ = nc;
  lcur_ = ccur_ = dcur_ = 1;
  poecursor(nl ? plin_[1] : 0, 1);
}

// ---------------------------------------------------------------------------------------------
// Cursor

template <class T> int Matriz<T>::inicio(int tipo, unsigned k)
{
  if (nula())
    erromat(ERRMAT, 303);
  cur_ = 0;
  if (tipo == 1) {
    if (k == 0 || k > nlin_)
      return 0;
    lcur_ = k;
    poecursor(plin_[k], k);
  } else if (tipo == 2) {
    if (k == 0 || k > ncol_)
      return 0;
    liga();
    ccur_ = k;
    poecursor(pcol_[k], pcol_[k] ? lig(pcol_[k]).lin : 0);
  } else if (tipo == 0) {
    if (k > nlin_)
      erromat(ERRMAT, 323, k, 0);
    if (k > ncol_)
      erromat(ERRMAT, 323, 0, k);
    if (k == 0)
      return 0;
    dcur_ = k;
    poecursor(pdiag_[k], k);
  }
  return cur_ ? 1 : 0;
}

template <class T> unsigned Matriz<T>::proximo(int tipo)
{
  if (tipo == 1) {
    if (!cur_)
      return 0;
    cur_ = cel(cur_).proxlin;
    return cur_ ? cel(cur_).col : 0;
  }
  if (tipo == 2) {
    if (!cur_)
      return 0;
    liga();
    const unsigned q = lig(cur_).proxcol;
    poecursor(q, q ? lig(q).lin : 0);
    return q ? curlin_ : 0;
  }
  if (tipo == 0) {
    unsigned nd = std::min(nlin_, ncol_);
    if (dcur_ == 0 || dcur_ >= nd) {
      cur_ = 0;
      return 0;
    }
    ++dcur_;
    poecursor(pdiag_[dcur_], dcur_);
    return cur_ ? dcur_ : 0;
  }
  return 0;
}

template <class T> T &Matriz<T>::valatual()
{
  if (cur_)
    return cel(cur_).val;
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
    for (unsigned q = plin_[i]; q && cel(q).col <= c2; q = cel(q).proxlin) {
      const Cel &e = cel(q);
      if (e.col < c1 || e.val == T())
        continue;
      const unsigned ci = r.novo(230, i - l1 + 1, e.col - c1 + 1);
      Cel &c = r.cel(ci);
      c.col = e.col - c1 + 1;
      c.val = e.val;
      r.apendice(ci, i - l1 + 1);
    }
  r.poecursor(r.nlin_ ? r.plin_[1] : 0, 1);
  cur_ = 0;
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
  Cel *a = em(plin_[l1]), *b = em(plin_[l2]);
  while (a && a->col < c1)
    a = proxlin(a);
  while (b && b->col < c1)
    b = proxlin(b);
  while ((a && a->col <= c2) || (b && b->col <= c2)) {
    unsigned ja = a && a->col <= c2 ? a->col : 0, jb = b && b->col <= c2 ? b->col : 0;
    if (ja && jb && ja == jb) {
      std::swap(a->val, b->val);
      a = proxlin(a);
      b = proxlin(b);
    } else if (ja && (!jb || ja < jb)) {
      mover.push_back({ja, l1});
      a = proxlin(a);
    } else {
      mover.push_back({jb, l2});
      b = proxlin(b);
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
  liga();
  unsigned a = pcol_[c1], b = pcol_[c2];
  while (a && lig(a).lin < l1)
    a = lig(a).proxcol;
  while (b && lig(b).lin < l1)
    b = lig(b).proxcol;
  while ((a && lig(a).lin <= l2) || (b && lig(b).lin <= l2)) {
    unsigned ia = a && lig(a).lin <= l2 ? lig(a).lin : 0, ib = b && lig(b).lin <= l2 ? lig(b).lin : 0;
    if (ia && ib && ia == ib) {
      std::swap(cel(a).val, cel(b).val);
      a = lig(a).proxcol;
      b = lig(b).proxcol;
    } else if (ia && (!ib || ia < ib)) {
      mover.push_back({ia, c1});
      a = lig(a).proxcol;
    } else {
      mover.push_back({ib, c2});
      b = lig(b).proxcol;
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
// Row by row (up-looking), along the rows alone. Row i is spread into a dense work row and its
// columns kept as a list in increasing order; each earlier pivot k of its lower part, in
// increasing k, scales w[k] and adds its upper row (the factors of row k, final by then) into the
// work row, a column not yet in the row joining the list as fill-in. Every element thus receives
// the products of the pivots above it in increasing order, as in a right-looking sweep pivot by
// pivot, and a fill-in element's first product is its value, as it would be created with it: the
// factors are the same to the bit. The row is then written back, fill-in linked into it, and its
// pivot inverted.

template <class T> int Matriz<T>::fatora()
{
  zero_ = T();
  if (nula())
    erromat(ERRMAT, 308);
  if (nlin_ != ncol_)
    erromat(ERRMAT, 420);
  cur_ = 0;
  if (fechada_) {
    fechada_ = false;
    refatora();
    fechada_ = true;
    return 0;
  }
  const unsigned n = nlin_;
  // Fill-in joins the rows alone; the links, when held, would be stale.
  soltalig();
  std::vector<unsigned> marca, prox;
  try {
    // The work row of later refactorisations, taken now so that they allocate nothing.
    trab_.assign(n + 1, T());
    marca.assign(n + 1, 0);
    prox.assign(n + 1, 0);
  } catch (const std::bad_alloc &) {
    erromat(ERRMAT, 130);
  }
  T *w = trab_.data();
  int nfill = 0;
  for (unsigned i = 1; i <= n; ++i) {
    // prox[0] is the list's head, prox[c] the column after c; marca[c] == i while c is in it.
    unsigned u = 0;
    for (unsigned q = plin_[i]; q; q = cel(q).proxlin) {
      const Cel &e = cel(q);
      w[e.col] = e.val;
      marca[e.col] = i;
      prox[u] = e.col;
      u = e.col;
    }
    prox[u] = 0;
    for (unsigned k = prox[0]; k && k < i; k = prox[k]) {
      const unsigned dk = pdiag_[k];
      const T m = -w[k] * cel(dk).val;
      w[k] = m;
      unsigned pos = k;
      for (unsigned t = cel(dk).proxlin; t; t = cel(t).proxlin) {
        const Cel &e = cel(t);
        const unsigned c = e.col;
        if (marca[c] == i) {
          w[c] += m * e.val;
        } else {
          marca[c] = i;
          w[c] = m * e.val;
          while (prox[pos] && prox[pos] < c)
            pos = prox[pos];
          prox[c] = prox[pos];
          prox[pos] = c;
        }
        pos = c;
      }
    }
    unsigned ant = 0, q = plin_[i];
    for (unsigned c = prox[0]; c; c = prox[c]) {
      if (q && cel(q).col == c) {
        cel(q).val = w[c];
        ant = q;
        q = cel(q).proxlin;
      } else {
        const unsigned cq = novo(270, i, c);
        Cel &f = cel(cq);
        f.col = c;
        f.val = w[c];
        f.proxlin = q;
        if (ant)
          cel(ant).proxlin = cq;
        else
          plin_[i] = cq;
        if (!q)
          ulin_[i] = cq;
        if (c == i)
          pdiag_[i] = cq;
        ++cnt_;
        ++nfill;
        ant = cq;
      }
      w[c] = T();
    }
    const unsigned dq = pdiag_[i];
    if (!dq)
      erromat(ERRMAT, 400, i, i);
    Cel &d = cel(dq);
    if (d.val == T())
      erromat(ERRMAT, 410, i, i);
    d.val = inverso(d.val);
  }
  // Later refactorisations and the substitutions sweep rows by slot, and need no links.
  if (!contigua_ && cnt_ > 0)
    compacta();
  fechada_ = true;
  return nfill;
}

// Moves every element, row by row, into the pool's first slots in place (a copy would hold the
// matrix twice at the load flow's peak), each element's proxlin naming its new slot meanwhile,
// then links the rows again in that order; blocks left empty are freed. Each row's elements then
// lie in consecutive slots.
template <class T> void Matriz<T>::compacta()
{
  reserva_.limpalivres();
  unsigned k = 0;
  for (unsigned i = 1; i <= nlin_; ++i) {
    const unsigned a = k + 1;
    for (unsigned q = plin_[i]; q;) {
      const unsigned s = cel(q).proxlin;
      cel(q).proxlin = ++k;
      q = s;
    }
    plin_[i] = k >= a ? a : 0;
    ulin_[i] = k >= a ? k : 0;
  }
  VERIFICA(k == cnt_);
  reserva_.arruma(k, [this](unsigned q) -> unsigned & { return cel(q).proxlin; });
  std::fill(pdiag_.begin(), pdiag_.end(), 0);
  for (unsigned i = 1; i <= nlin_; ++i)
    for (unsigned q = plin_[i], z = ulin_[i]; q && q <= z; ++q) {
      Cel &c = cel(q);
      c.proxlin = q < z ? q + 1 : 0;
      if (c.col == i)
        pdiag_[i] = q;
    }
  contigua_ = true;
  novageracao();
  cur_ = 0;
}

// Row i gathers the updates of every earlier pivot k of its lower part, in increasing k, so each
// element receives the same products in the same order as in the pivot-by-pivot sweep. Rows in
// consecutive slots are swept by slot, the lists' order, without following the links.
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
    const unsigned dq = pdiag_[i];
    if (!dq)
      erromat(ERRMAT, 400, i, i);
    if (contigua_) {
      // The row holds its diagonal, so a <= dq <= z.
      const unsigned a = plin_[i], z = ulin_[i];
      trecho(a, z, [w](const Cel &e) { w[e.col] = e.val; });
      trecho(a, dq - 1, [this, w](const Cel &l) {
        const unsigned k = l.col;
        const unsigned dk = pdiag_[k];
        const T m = -w[k] * cel(dk).val;
        w[k] = m;
        trecho(dk + 1, ulin_[k], [w, m](const Cel &c) { w[c.col] += m * c.val; });
      });
      trecho(a, z, [w](Cel &e) {
        e.val = w[e.col];
        w[e.col] = T();
      });
    } else {
      for (unsigned q = plin_[i]; q; q = cel(q).proxlin)
        w[cel(q).col] = cel(q).val;
      for (unsigned q = plin_[i]; q != dq; q = cel(q).proxlin) {
        const unsigned k = cel(q).col;
        const unsigned dk = pdiag_[k];
        const T m = -w[k] * cel(dk).val;
        w[k] = m;
        for (unsigned t = cel(dk).proxlin; t; t = cel(t).proxlin)
          w[cel(t).col] += m * cel(t).val;
      }
      for (unsigned q = plin_[i]; q; q = cel(q).proxlin) {
        Cel &e = cel(q);
        e.val = w[e.col];
        w[e.col] = T();
      }
    }
    Cel &d = cel(dq);
    if (d.val == T())
      erromat(ERRMAT, 410, i, i);
    d.val = inverso(d.val);
  }
}

template <class T> void Matriz<T>::substitui(T *x) const
{
  const unsigned n = nlin_;
  if (contigua_) {
    for (unsigned i = 1; i <= n; ++i) {
      // Left of the diagonal; an empty row (a == 0) has none.
      const unsigned a = plin_[i], fim = pdiag_[i] ? pdiag_[i] : (a ? ulin_[i] + 1 : 0);
      T s = x[i];
      if (a)
        trecho(a, fim - 1, [x, &s](const Cel &e) { s += e.val * x[e.col]; });
      x[i] = s;
    }
    for (unsigned k = n; k >= 1; --k) {
      const unsigned dq = pdiag_[k];
      T s = T();
      trecho(dq + 1, ulin_[k], [x, &s](const Cel &e) { s += e.val * x[e.col]; });
      x[k] = (x[k] - s) * cel(dq).val;
    }
    return;
  }
  for (unsigned i = 1; i <= n; ++i) {
    const unsigned dq = pdiag_[i];
    T s = x[i];
    for (unsigned q = plin_[i]; q != dq; q = cel(q).proxlin) {
      const Cel &e = cel(q);
      s += e.val * x[e.col];
    }
    x[i] = s;
  }
  for (unsigned k = n; k >= 1; --k) {
    const Cel &d = cel(pdiag_[k]);
    T s = T();
    for (unsigned q = d.proxlin; q; q = cel(q).proxlin) {
      const Cel &e = cel(q);
      s += e.val * x[e.col];
    }
    x[k] = (x[k] - s) * d.val;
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
  cur_ = 0;
  liga();
  const unsigned nd = std::min(nlin_, ncol_);
  int nfill = 0;
  for (unsigned i = pri; i <= ult; ++i) {
    if (i == 0 || i > nd)
      erromat(ERRMAT, 323, i > nlin_ ? i : 0, i > nlin_ ? 0 : i);
    const unsigned dq = pdiag_[i];
    if (!dq)
      erromat(ERRMAT, 400, i, i);
    Cel &d = cel(dq);
    T f = T(1);
    if (!estrutura) {
      if (d.val == T())
        erromat(ERRMAT, 410, i, i);
      f = inverso(d.val);
    }
    Piv *ed = nullptr;
    try {
      piv_.clear();
      for (unsigned t = plin_[i]; t; t = cel(t).proxlin)
        piv_.push_back({t, 0});
    } catch (const std::bad_alloc &) {
      erromat(ERRMAT, 130);
    }
    for (Piv &en : piv_) {
      if (!estrutura)
        cel(en.t).val *= f;
      if (en.t == dq)
        ed = &en;
    }

    unsigned eq = pcol_[i];
    while (eq) {
      Cel &e = cel(eq);
      if (lig(eq).lin == i) {
        ed->p = dq;
        if (remocao)
          for (Piv &en : piv_) {
            const unsigned t = en.t;
            if (t == dq)
              continue;
            const unsigned j = cel(t).col;
            unsigned q = en.p, nc = q ? lig(q).proxcol : pcol_[j];
            while (nc != t) {
              q = nc;
              nc = lig(nc).proxcol;
            }
            if (q)
              lig(q).proxcol = lig(t).proxcol;
            else
              pcol_[j] = lig(t).proxcol;
            if (ucol_[j] == t)
              ucol_[j] = q;
            en.p = q;
          }
        eq = lig(dq).proxcol;
        continue;
      }
      const unsigned il = lig(eq).lin;
      const T m = estrutura ? T() : T(-e.val);
      const unsigned seguinte = lig(eq).proxcol;
      unsigned ant = 0; // last element of row il left of the current column
      int criados = 0;
      for (Piv &en : piv_) {
        const Cel &t = cel(en.t);
        const unsigned j = t.col;
        unsigned nr = ant ? cel(ant).proxlin : plin_[il];
        while (nr && cel(nr).col < j) {
          ant = nr;
          nr = cel(nr).proxlin;
        }
        unsigned q = en.p, nc = q ? lig(q).proxcol : pcol_[j];
        while (nc && lig(nc).lin < il) {
          q = nc;
          nc = lig(nc).proxcol;
        }
        en.p = q;
        if (nc && lig(nc).lin == il) {
          if (nc == eq) {
            // The eliminated element leaves row il and column i.
            if (ant)
              cel(ant).proxlin = e.proxlin;
            else
              plin_[il] = e.proxlin;
            if (ulin_[il] == eq)
              ulin_[il] = ant;
            if (q)
              lig(q).proxcol = lig(eq).proxcol;
            else
              pcol_[i] = lig(eq).proxcol;
            if (ucol_[i] == eq)
              ucol_[i] = q;
            liberta(eq);
            --cnt_;
          } else {
            if (!estrutura)
              cel(nc).val += m * t.val;
            en.p = nc;
            ant = nc;
          }
          continue;
        }
        const unsigned cq = novo(270, il, j);
        Cel &c = cel(cq);
        lig(cq) = {il, nc};
        c.col = j;
        c.val = estrutura ? T() : T(m * t.val);
        if (q)
          lig(q).proxcol = cq;
        else
          pcol_[j] = cq;
        if (!nc)
          ucol_[j] = cq;
        c.proxlin = nr;
        if (ant)
          cel(ant).proxlin = cq;
        else
          plin_[il] = cq;
        if (!nr)
          ulin_[il] = cq;
        if (il == j)
          pdiag_[il] = cq;
        ++cnt_;
        ++nfill;
        ++criados;
        en.p = cq;
        ant = cq;
      }
      if (graus && graus[il - 1] != 0)
        graus[il - 1] += criados - 1;
      eq = seguinte;
    }
    if (graus)
      graus[i - 1] = 0;
    if (remocao) {
      for (Piv &en : piv_)
        if (en.t != dq) {
          liberta(en.t);
          --cnt_;
        }
      plin_[i] = ulin_[i] = dq;
      d.proxlin = 0;
    }
  }
  return nfill;
}

template <class T> bool Matriz<T>::integra() const
{
  if (!temcab_)
    return nlin_ == 0 && ncol_ == 0 && cnt_ == 0;
  if (plin_.size() != nlin_ + 1 || pdiag_.size() != std::min(nlin_, ncol_) + 1)
    return false;
  // Links, column heads and tails held for every block and column, or none.
  if (ligada_ ? ligs_.size() < reserva_.nblocos() || pcol_.size() != ncol_ + 1 || ucol_.size() != ncol_ + 1
              : !ligs_.empty() || !pcol_.empty() || !ucol_.empty())
    return false;
  size_t nl = 0, nc = 0;
  for (unsigned i = 1; i <= nlin_; ++i) {
    unsigned u = 0;
    for (unsigned q = plin_[i]; q; q = cel(q).proxlin) {
      const Cel &e = cel(q);
      if ((ligada_ && lig(q).lin != i) || e.col < 1 || e.col > ncol_ || (u && cel(u).col >= e.col))
        return false;
      if (i == e.col && pdiag_[i] != q)
        return false;
      // Consecutive slots, when the matrix says so.
      if (contigua_ && u && q != u + 1)
        return false;
      u = q;
      ++nl;
    }
    if (ulin_[i] != u)
      return false;
  }
  if (ligada_)
    for (unsigned j = 1; j <= ncol_; ++j) {
      unsigned u = 0;
      for (unsigned q = pcol_[j]; q; q = lig(q).proxcol) {
        const LigCel &l = lig(q);
        if (cel(q).col != j || l.lin < 1 || l.lin > nlin_ || (u && lig(u).lin >= l.lin))
          return false;
        u = q;
        ++nc;
      }
      if (ucol_[j] != u)
        return false;
    }
  for (unsigned k = 1; k < pdiag_.size(); ++k)
    if (pdiag_[k] && (cel(pdiag_[k]).col != k || (ligada_ && lig(pdiag_[k]).lin != k)))
      return false;
    else if (!pdiag_[k]) {
      for (unsigned q = plin_[k]; q; q = cel(q).proxlin)
        if (cel(q).col == k)
          return false;
    }
  return nl == cnt_ && (!ligada_ || nc == cnt_);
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
    for (const Cel *e = primlin(i); e; e = proxlin(e))
      os << std::setw(6) << i << std::setw(6) << e->col << std::setw(25) << e->val << ";" << '\n';
  os << "];" << '\n' << '\n';
  if (cnt_)
    os << nome << " = sparse(" << nome << "(:, 1), " << nome << "(:, 2), " << nome << "(:, 3), " << nlin_
       << ", " << ncol_ << ");" << '\n'
       << '\n';
  os.flags(flags);
  os.imbue(antigo);
  return os;
}
