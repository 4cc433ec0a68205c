// ListaCurta: a 1-based list of pointers in one word, for the models' short lists (a block's
// inputs and outputs, an output's readers, a group's parts). Most blocks have one output and most
// outputs one reader: the word holds a single non-null item in place, or, with its low bit set,
// the address of a block holding the count, the capacity and the items (a null item is always
// kept there). An empty list holds nothing. Growth past one follows List's, made even; slots
// beyond n hold null.
#ifndef SEE_MODELS_LISTACURTA_H
#define SEE_MODELS_LISTACURTA_H

#include "utils/list.h"
#include "utils/verifica.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class ListaCurta
{
  static_assert(std::is_pointer_v<T>, "ListaCurta holds pointers (to objects at even addresses)");

public:
  ListaCurta() = default;
  ListaCurta(const ListaCurta &outra)
  {
    if (outra.fora()) {
      const Bloco *b = outra.bloco();
      Bloco *c = novobloco(b->cap);
      std::copy(b->itens(), b->itens() + b->n, c->itens());
      c->n = b->n;
      poe(c);
    } else
      w_ = outra.w_;
  }
  ListaCurta &operator=(const ListaCurta &outra)
  {
    if (this != &outra) {
      ListaCurta copia(outra);
      swap(copia);
    }
    return *this;
  }
  ListaCurta(ListaCurta &&outra) noexcept { swap(outra); }
  ListaCurta &operator=(ListaCurta &&outra) noexcept
  {
    swap(outra);
    return *this;
  }
  ~ListaCurta()
  {
    if (fora())
      ::operator delete(bloco());
  }

  void swap(ListaCurta &outra) noexcept { std::swap(w_, outra.w_); }

  int n() const { return fora() ? bloco()->n : (w_ != nullptr); }
  // One in place, empty or not.
  int capacidade() const { return fora() ? bloco()->cap : 1; }

  T *begin() { return fora() ? bloco()->itens() : &w_; }
  const T *begin() const { return fora() ? bloco()->itens() : &w_; }
  T *end() { return begin() + n(); }
  const T *end() const { return begin() + n(); }

  T &operator[](int i)
  {
    VERIFICA(1 <= i && i <= n());
    return begin()[i - 1];
  }
  const T &operator[](int i) const
  {
    VERIFICA(1 <= i && i <= n());
    return begin()[i - 1];
  }

  const T &add(const T &item)
  {
    VERIFICA((reinterpret_cast<uintptr_t>(item) & 1) == 0);
    if (!fora()) {
      if (w_ == nullptr && item != nullptr) {
        w_ = item;
        return w_;
      }
      realoca(w_ ? crescida(1) : 1, true);
    }
    Bloco *b = bloco();
    if (b->n == b->cap) {
      realoca(crescida(b->cap));
      b = bloco();
    }
    T *v = b->itens();
    v[b->n] = item;
    return v[b->n++];
  }

  int IndexOf(const T &item) const
  {
    const T *p = std::find(begin(), end(), item);
    return p == end() ? 0 : (int)(p - begin()) + 1;
  }
  int find(const T &item) const { return IndexOf(item); }

  bool remove(const T &item) { return removepos(IndexOf(item)); }

  bool removepos(int pos)
  {
    if (pos < 1 || pos > n())
      return false;
    if (!fora()) {
      w_ = nullptr;
      return true;
    }
    Bloco *b = bloco();
    T *v = b->itens();
    std::move(v + pos, v + b->n, v + pos - 1);
    --b->n;
    v[b->n] = T();
    return true;
  }

  void insert(int pos, const T &item)
  {
    VERIFICA((reinterpret_cast<uintptr_t>(item) & 1) == 0);
    const int k = n();
    if (pos < 1 || pos > k) {
      add(item);
      return;
    }
    if (!fora() || k == bloco()->cap)
      realoca(std::max(k + 1, 2));
    Bloco *b = bloco();
    T *v = b->itens();
    std::move_backward(v + pos - 1, v + b->n, v + b->n + 1);
    v[pos - 1] = item;
    ++b->n;
  }

  // Fewer than n items keep the first ones.
  void setcapacidade(int cap)
  {
    VERIFICA(cap >= 0);
    if (fora()) {
      Bloco *b = bloco();
      if (cap < b->n) {
        std::fill(b->itens() + cap, b->itens() + b->n, T());
        b->n = cap;
      }
    } else if (cap == 0)
      w_ = nullptr;
    realoca(cap);
  }

  // Empties the list; storage and capacity stay.
  void clear()
  {
    if (fora()) {
      Bloco *b = bloco();
      std::fill(b->itens(), b->itens() + b->n, T());
      b->n = 0;
    } else
      w_ = nullptr;
  }

private:
  struct Bloco {
    int n;
    int cap;
    T *itens() { return reinterpret_cast<T *>(this + 1); }
    const T *itens() const { return reinterpret_cast<const T *>(this + 1); }
  };
  static_assert(sizeof(Bloco) % alignof(T) == 0);

  bool fora() const { return (reinterpret_cast<uintptr_t>(w_) & 1) != 0; }
  Bloco *bloco() const { return reinterpret_cast<Bloco *>(reinterpret_cast<uintptr_t>(w_) & ~uintptr_t(1)); }
  void poe(Bloco *b) { w_ = reinterpret_cast<T>(reinterpret_cast<uintptr_t>(b) | 1); }
  static Bloco *novobloco(int cap)
  {
    auto *b = static_cast<Bloco *>(::operator new(sizeof(Bloco) + sizeof(T) * (size_t)cap));
    b->n = 0;
    b->cap = cap;
    std::fill(b->itens(), b->itens() + cap, T());
    return b;
  }

  // List's growth, made even: a block of an odd number of items leaves a word of its allocator
  // step unused.
  static int crescida(int cap) { return (ItensLista<List<T>, T>::crescida(cap) + 1) & ~1; }

  // To capacity cap (at least n): in place when it is at most one, the item, if any, is not null
  // and no block is asked for.
  void realoca(int cap, bool embloco = false)
  {
    const int k = n();
    if (!embloco && cap <= 1 && (k == 0 || begin()[0] != nullptr)) {
      if (fora()) {
        T item = k ? begin()[0] : nullptr;
        ::operator delete(bloco());
        w_ = item;
      }
      return;
    }
    cap = std::max(cap, 1);
    if (fora() && bloco()->cap == cap)
      return;
    Bloco *b = novobloco(cap);
    std::copy(begin(), begin() + k, b->itens());
    b->n = k;
    if (fora())
      ::operator delete(bloco());
    poe(b);
  }

  T w_ = nullptr;
};

static_assert(sizeof(ListaCurta<int *>) == sizeof(void *));

#endif
