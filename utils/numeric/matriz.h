// Sparse 1-based matrices (real and complex) with in-place LU and partial (Gauss-Jordan)
// elimination.
//
// Every stored element lies in one row list and one column list, each sorted by index; diagonal
// elements are also reachable from their index. Row, column and diagonal heads (and the tail of
// every row and column, which makes ordered appends O(1)) are kept in arrays, so any head is found
// at once. Elements live in a per-matrix pool of fixed blocks and name one another by their slot
// in it (32 bits, slot 0 meaning none); a walk steps through the matrix (proxlin, or varrecol for a
// column). Deleting elements recycles them through a free list, limpa returns the whole pool at
// once, and a matrix reassembled on the same pattern (zera, or the linear system's reinicia)
// allocates nothing, fill-in included.
//
// An element holds its column, the next element of its row and its value (16 bytes for a real
// one). Its row and the next element of its column (the links) lie in blocks of their own beside
// the pool's, made from the rows (the column lists sorted by row) by the first operation that
// walks a column and kept while the structure changes; a factorisation on a new structure, which
// reads the rows alone, drops them, and so does limpa. The column heads and tails go with them.
// Without them elements are inserted and deleted along their rows alone.
//
// A factorisation on a new structure moves the elements, fill-in included, into row order in
// place (the pool's slots taken in order), so that the row sweeps of later factorisations and
// solutions run through memory in order, each row's elements in consecutive slots until the
// structure next changes (elements are not to be held across fatora). A factorisation on a
// structure that already holds its fill-in (the same pattern assembled again after zera or the
// linear system's reinicia) runs row by row with a dense work row instead of walking columns; it
// performs the same operations in the same order, so the factors are identical.
//
// Element addresses stay valid while geracao() keeps its value: it changes whenever an element
// may have been freed or moved (never by inserting, nor by the links' rebuilding), and it travels
// with the storage on a transfer.
//
// The cursor element, moved by busca/valor/elem/remove/inicio/proximo/copia/redimensiona, lets a
// walk with inicio/proximo and near-sequential seeks continue where the last access stopped. A
// seek that finds its element along the row leaves the links as they are.
#ifndef UTILS_NUMERIC_MATRIZ_H
#define UTILS_NUMERIC_MATRIZ_H

#include "utils/numeric/vetor.h"

#include <algorithm>
#include <iosfwd>
#include <memory>
#include <vector>

template <class T> struct CelMat {
  unsigned col;
  unsigned proxlin; // slot of the next element of the same row (larger column); 0 none
  T val;
};

// An element's row and the next element of its column (larger row; 0 none), kept apart.
struct LigCel {
  unsigned lin, proxcol;
};

// Pool of matrix elements: blocks of BLOCO slots that are never moved, addressed by slot (block by
// shift, place by mask), and a free list threaded through proxlin. Slot 0 is never handed out.
template <class C> class ReservaCel
{
public:
  static constexpr unsigned BITS = 12;
  static constexpr unsigned BLOCO = 1u << BITS;
  C &operator[](unsigned i) const { return blocos_[i >> BITS][i & (BLOCO - 1)]; }
  C *em(unsigned i) const { return i ? &(*this)[i] : nullptr; }
  unsigned novo(); // throws std::bad_alloc
  void devolve(unsigned i)
  {
    (*this)[i].proxlin = livres_;
    livres_ = i;
  }
  size_t nblocos() const { return blocos_.size(); }
  // Every element becomes free again; the blocks stay.
  void esvazia()
  {
    usados_ = 1;
    livres_ = 0;
  }
  // Slots the blocks hold (slot 0 included).
  size_t vagas() const { return blocos_.size() * (size_t)BLOCO; }
  size_t capacidade() const { return blocos_.empty() ? 0 : vagas() - 1; }
  // Rearranging in place: the caller names in destino(i) (an unsigned&, 0 for a free slot) a
  // distinct slot among 1..n for each element in use; arruma moves every element there, leaving
  // each destino on its own slot, releases the blocks past slot n and hands out slot n + 1 next,
  // nothing being free.
  template <class D> void arruma(unsigned n, D destino);
  // Every slot not in use gets a null proxlin (the free list is dropped): arruma's free slots when
  // destino is proxlin.
  void limpalivres();
  // f on every slot handed out so far (those in use and the free ones), in slot order.
  template <class F> void varre(F f) const { varre(f, 0, 1); }
  // The same over part parte of partes of the blocks in use, whole blocks each: the parts share no
  // slot (and so may run on different threads at once), and together are varre's walk.
  template <class F> void varre(F f, size_t parte, size_t partes) const
  {
    const size_t nb = blocosusados();
    for (size_t b = parte * nb / partes, ate = (parte + 1) * nb / partes; b < ate; ++b) {
      const size_t ini = b == 0 ? 1 : 0, fim = std::min<size_t>(BLOCO, usados_ - b * BLOCO);
      C *c = blocos_[b].get();
      for (size_t k = ini; k < fim; ++k)
        f(c[k]);
    }
  }
  // Blocks holding a slot handed out so far.
  size_t blocosusados() const { return std::min(blocos_.size(), (usados_ + BLOCO - 1) / BLOCO); }

private:
  std::vector<std::unique_ptr<C[]>> blocos_;
  size_t usados_ = 1; // slots handed out at least once, slot 0 included
  unsigned livres_ = 0;
};

template <class T> class Matriz
{
public:
  typedef CelMat<T> Cel;

  // Null matrix without headers.
  Matriz() = default;
  // ncol 0 means a square matrix.
  explicit Matriz(unsigned nlin, unsigned ncol = 0);
  // Error 300 when m is null.
  Matriz(const Matriz &m);
  // Takes over m's storage and leaves m null (a null m gives a null matrix).
  Matriz(Matriz &&m) noexcept;
  Matriz &operator=(const Matriz &m)
  {
    copia(m);
    return *this;
  }
  Matriz &operator=(Matriz &&m) noexcept;
  ~Matriz() = default;

  unsigned nlin() const { return nlin_; }
  unsigned ncol() const { return ncol_; }
  bool nula() const { return nlin_ == 0 && ncol_ == 0; }
  unsigned nelem() const { return cnt_; }

  // Assignment (error 301 when m is null); stored zeros are copied.
  void copia(const Matriz &m);
  // Takes over m's storage; m is left null. Error 300 when m is null.
  void transfere(Matriz &m);

  // The stored element (lin, col), or null. Errors 322 (an index 0), 320 (lin beyond the rows),
  // 321 (col beyond the columns).
  Cel *busca(unsigned lin, unsigned col);
  // Read access: never inserts; an absent element reads as a zero that is not part of the matrix.
  T &valor(unsigned lin, unsigned col);
  // Write access: inserts (lin, col) with value 0 when absent; the cursor is left on it.
  T &elem(unsigned lin, unsigned col);
  // Deletes (lin, col) when stored; the cursor becomes its predecessor in the row (or none).
  void remove(unsigned lin, unsigned col);

  void limpa();
  void zera();
  // Part parte of partes of zera, by whole blocks of the element pool: the parts may run on
  // different threads at once, and all of them zero what zera does.
  void zera(unsigned parte, unsigned partes);
  // Blocks of the element pool in use (the parts zera splits).
  size_t blocos() const { return reserva_.blocosusados(); }
  // modo 2 deletes every element; modo 1 keeps the elements that fit.
  void redimensiona(unsigned nlin, unsigned ncol, int modo);

  // Cursor: tipo 1 first element of row k, 2 first of column k, 0 diagonal element k (error 323
  // beyond the matrix). Error 303 on a null matrix. 1 when an element was found.
  int inicio(int tipo, unsigned k);
  // Next element along the row (returns its column), column (its row) or diagonal (its index);
  // 0 at the end or when the next diagonal position is empty.
  unsigned proximo(int tipo);
  unsigned linatual() const { return cur_ ? curlin_ : 0; }
  unsigned colatual() const { return cur_ ? cel(cur_).col : 0; }
  T &valatual();

  // Block l1..l2 x c1..c2 renumbered from 1, without stored zeros. Errors 302, 344, 345.
  Matriz submatriz(unsigned l1, unsigned l2, unsigned c1, unsigned c2);
  // Exchange rows l1 and l2 over columns c1..c2 (0: 1 and ncol) and columns c1 and c2 over rows
  // l1..l2 (0: 1 and nlin). Errors 340, 344, 345.
  void trocalinhas(unsigned l1, unsigned l2, unsigned c1 = 0, unsigned c2 = 0);
  void trocacolunas(unsigned c1, unsigned c2, unsigned l1 = 0, unsigned l2 = 0);

  // In-place LU in the natural diagonal order, no pivoting. Afterwards (k, k) holds 1/u_kk, (i, j)
  // with i < j holds u_ij and (i, j) with i > j holds -l_ij. Returns the number of fill-in
  // elements created. Errors 308, 420, 400 (no diagonal element), 410 (zero pivot), 130, 270.
  int fatora();
  // Gauss-Jordan elimination of pivots pri..ult (ult 0: pri). flags 1: structure only (with 2);
  // flags 2: pivot rows and columns removed (square matrices). graus (optional): one counter per
  // row, updated as the minimum-degree ordering expects. Returns the fill-in count.
  int elimina(unsigned pri, unsigned ult = 0, int flags = 2, int *graus = nullptr);
  // x := U^-1 L^-1 x with the factors fatora left (x 1-based, n = nlin()): forward by rows, each
  // x_i gathering its terms in increasing column (the order of a sweep by columns), then backward.
  // Every diagonal element must stand.
  void substitui(T *x) const;

  // Direct walks of the element lists (they do not move the cursor). A row is walked with
  // primlin/proxlin; varrecol calls f(row, element) down column j (rebuilding the links when a
  // factorisation dropped them, so not while another thread reads the matrix).
  Cel *primlin(unsigned i) const { return i >= 1 && i <= nlin_ ? em(plin_[i]) : nullptr; }
  Cel *diagonal(unsigned k) const { return k >= 1 && k <= nlin_ && k <= ncol_ ? em(pdiag_[k]) : nullptr; }
  Cel *proxlin(const Cel *e) const { return em(e->proxlin); }
  template <class F> void varrecol(unsigned j, F f) const
  {
    if (j < 1 || j > ncol_)
      return;
    liga();
    for (unsigned q = pcol_[j]; q; q = lig(q).proxcol)
      f(lig(q).lin, cel(q));
  }
  // An element by its slot, which stays while geracao() keeps its value: vaga is elem's write
  // access (the element inserted when absent) answering the slot, valorem the value at a slot.
  unsigned vaga(unsigned lin, unsigned col);
  T &valorem(unsigned slot) { return cel(slot).val; }

  // Whether the lists, heads, tails, diagonal and count agree (O(elements + dimensions)).
  bool integra() const;

  // Elements the pool holds (in use or free).
  size_t capacidade() const { return reserva_.capacidade(); }
  // Whether the rows and column links are held now (see above); liga makes them when they are not.
  bool ligada() const { return ligada_; }
  void liga() const;
  // Process-unique stamp of the element addresses (see above).
  unsigned long long geracao() const { return geracao_; }

protected:
  Cel &cel(unsigned i) const { return reserva_[i]; }
  Cel *em(unsigned i) const { return reserva_.em(i); }
  LigCel &lig(unsigned i) const { return ligs_[i >> ReservaCel<Cel>::BITS][i & (ReservaCel<Cel>::BLOCO - 1)]; }
  void blocoslig() const; // link blocks for every block of the pool
  void soltalig() const;
  // Row i's element in column col, along the row only (0: none).
  unsigned nalinha(unsigned i, unsigned col) const;
  void poecursor(unsigned q, unsigned lin)
  {
    cur_ = q;
    curlin_ = lin;
  }
  unsigned novo(int codigo, unsigned lin, unsigned col);
  void liberta(unsigned c)
  {
    reserva_.devolve(c);
    contigua_ = false;
    novageracao();
  }
  void novageracao() { geracao_ = numerogeracao(); }
  static unsigned long long numerogeracao();
  void cabecalhos(unsigned nlin, unsigned ncol);
  unsigned insere(unsigned lin, unsigned col, const T &val, int codigo);
  Cel *acha(unsigned lin, unsigned col, bool exato);
  unsigned predlin(unsigned lin, unsigned col) const;
  unsigned predcol(unsigned lin, unsigned col) const;
  void apendice(unsigned c, unsigned lin); // appends slot c at the end of row lin and its column (ordered rebuilds)
  void reconstroi(const Matriz &m, int codigo);
  // f(element) for slots a..z in order (a > z: none), a row of a contiguous structure: a pointer
  // stepping through each block of the pool instead of a block look-up per slot.
  template <class F> void trecho(unsigned a, unsigned z, F f) const
  {
    while (a <= z) {
      const unsigned ate = std::min(z, a | (ReservaCel<Cel>::BLOCO - 1));
      for (Cel *c = &cel(a), *fim = c + (ate - a) + 1; c != fim; ++c)
        f(*c);
      a = ate + 1;
    }
  }
  void refatora();
  void compacta();

  unsigned nlin_ = 0, ncol_ = 0, cnt_ = 0;
  bool temcab_ = false;
  std::vector<unsigned> plin_, pcol_, pdiag_; // heads (slots), 1-based
  std::vector<unsigned> ulin_, ucol_;         // tails (slots), 1-based (the columns' while ligada_)
  unsigned lcur_ = 1, ccur_ = 1, dcur_ = 1;   // header cursors
  unsigned cur_ = 0;                          // the cursor element's slot
  unsigned curlin_ = 0;                       // and its row
  T zero_ = T();
  ReservaCel<Cel> reserva_;
  // The links, one block for each of the pool's while ligada_ (none when dropped).
  mutable std::vector<std::unique_ptr<LigCel[]>> ligs_;
  mutable bool ligada_ = false;
  // The structure holds every fill-in position of its factorisation: set by a successful fatora,
  // cleared by any change of structure.
  bool fechada_ = false;
  // Each row's elements lie in consecutive slots, in order: set by compacta, cleared whenever an
  // element is made or freed.
  bool contigua_ = false;
  std::vector<T> trab_; // zeros between uses
  unsigned long long geracao_ = numerogeracao();

  struct Piv {
    unsigned t; // element of the pivot row
    unsigned p; // last element of t's column above the row being reduced (0: before the first)
  };
  std::vector<Piv> piv_;
};

class rMatriz : public Matriz<double>
{
public:
  using Matriz<double>::Matriz;
  rMatriz() = default;
  rMatriz(const Matriz<double> &m) : Matriz<double>(m) {}
  rMatriz(Matriz<double> &&m) noexcept : Matriz<double>(std::move(m)) {}

  rMatriz submatriz(unsigned l1, unsigned l2, unsigned c1, unsigned c2)
  {
    return rMatriz(Matriz<double>::submatriz(l1, l2, c1, c2));
  }

  // Eigen-analysis (utils/numeric/autoval.cpp). Null or non-square matrices: code 0.
  void balanceia();
  void hessenberg();
  cVetor autovalores();
  cVetor autovetordir(complex lambda);
  cVetor autovetoresq(complex lambda);
  rVetor participacao(complex lambda);

  // MATLAB triplet statements and the sparse() call; a null name means "Mat".
  std::ostream &matlab(std::ostream &os, const char *nome = nullptr) const;
};

class cMatriz : public Matriz<complex>
{
public:
  using Matriz<complex>::Matriz;
  cMatriz() = default;
  cMatriz(const Matriz<complex> &m) : Matriz<complex>(m) {}
  cMatriz(Matriz<complex> &&m) noexcept : Matriz<complex>(std::move(m)) {}

  cMatriz submatriz(unsigned l1, unsigned l2, unsigned c1, unsigned c2)
  {
    return cMatriz(Matriz<complex>::submatriz(l1, l2, c1, c2));
  }
};

extern template class Matriz<double>;
extern template class Matriz<complex>;

#endif
