// ListaCurta: List's interface for the models' short lists (a block's inputs and outputs, an
// output's readers, a group's parts). A list of capacity one holds its item in place of the
// pointer to its storage: most blocks have one output, most outputs one reader, and an item of
// its own in the allocator costs four times its size. Growth past one follows List's.
#ifndef SEE_MODELS_LISTACURTA_H
#define SEE_MODELS_LISTACURTA_H

#include "utils/verifica.h"

#include <algorithm>
#include <type_traits>
#include <utility>

template <class T>
class ListaCurta
{
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void *),
                "ListaCurta holds pointers and small plain values");

public:
  int n = 0;

  ListaCurta() = default;
  ListaCurta(const ListaCurta &outra) : n(outra.n), cap_(outra.cap_)
  {
    if (cap_ > 1) {
      u_.muitos = new T[cap_]();
      std::copy(outra.u_.muitos, outra.u_.muitos + n, u_.muitos);
    } else
      u_.um = outra.u_.um;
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
    if (cap_ > 1)
      delete[] u_.muitos;
  }

  void swap(ListaCurta &outra) noexcept
  {
    std::swap(n, outra.n);
    std::swap(cap_, outra.cap_);
    std::swap(u_, outra.u_);
  }

  int capacidade() const { return cap_; }

  T &operator[](int Index)
  {
    VERIFICA(1 <= Index && Index <= n);
    return begin()[Index - 1];
  }
  const T &operator[](int Index) const
  {
    VERIFICA(1 <= Index && Index <= n);
    return begin()[Index - 1];
  }

  const T &add(const T &item)
  {
    if (n == cap_)
      grow();
    T *d = begin();
    d[n] = item;
    ++n;
    return d[n - 1];
  }

  int IndexOf(const T &item) const
  {
    const T *d = begin();
    for (int i = 0; i < n; ++i)
      if (d[i] == item)
        return i + 1;
    return 0;
  }
  int find(const T &item) const { return IndexOf(item); }

  bool remove(const T &item) { return removepos(IndexOf(item)); }

  bool removepos(int pos)
  {
    if (pos < 1 || pos > n)
      return false;
    T *d = begin();
    std::move(d + pos, d + n, d + pos - 1);
    --n;
    d[n] = T();
    return true;
  }

  void insert(int pos, const T &item)
  {
    if (pos < 1 || pos > n) {
      add(item);
      return;
    }
    if (n == cap_)
      setcapacidade(cap_ + 1);
    T *d = begin();
    std::move_backward(d + pos - 1, d + n, d + n + 1);
    d[pos - 1] = item;
    ++n;
  }

  void setcapacidade(int Size)
  {
    VERIFICA(Size >= 0);
    if (Size < n)
      n = Size;
    realoca(Size);
  }

  // The first item in place; then as List grows.
  void grow() { realoca(cap_ == 0 ? 1 : cap_ + (cap_ <= 8 ? 4 : (cap_ <= 64 ? 16 : cap_ / 4))); }

  // Empties the list; storage and capacity stay.
  void clear()
  {
    if (n > 0)
      std::fill(begin(), begin() + n, T());
    n = 0;
  }

  T *begin() { return cap_ > 1 ? u_.muitos : &u_.um; }
  T *end() { return begin() + n; }
  const T *begin() const { return cap_ > 1 ? u_.muitos : &u_.um; }
  const T *end() const { return begin() + n; }

private:
  void realoca(int novacap)
  {
    if (novacap == cap_)
      return;
    U novo;
    if (novacap > 1) {
      novo.muitos = new T[novacap]();
      std::copy(begin(), begin() + n, novo.muitos);
    } else
      novo.um = n > 0 ? *begin() : T();
    if (cap_ > 1)
      delete[] u_.muitos;
    u_ = novo;
    cap_ = novacap;
  }

  union U {
    T um;
    T *muitos;
    U() : um() {}
  };
  int cap_ = 0;
  U u_;
};

#endif
