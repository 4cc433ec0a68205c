// List: the engine's growable 1-based array. Items are copied in and out by value; for pointer
// instances the list holds the pointers only and never deletes what they point to.
//
// Growth (add on a full list): +4 while the capacity is at most 8, +16 while at most 64, then a
// quarter of the capacity. Slots beyond n always hold zero (a value-initialised item). A list of
// capacity zero holds no storage at all: most lists of the models stay empty, and allocating for
// each of them was a large part of building a model.
#ifndef UTILS_LIST_H
#define UTILS_LIST_H

#include "utils/verifica.h"

#include <algorithm>
#include <memory>
#include <utility>

// The item operations of a 1-based list over D's storage: D has n, begin(), capacidade(),
// grow() and realoca(int).
template <class D, class T>
class ItensLista
{
public:
  T &operator[](int Index)
  {
    [[maybe_unused]] const int n = d().n;
    VERIFICA(1 <= Index && Index <= n);
    return d().begin()[Index - 1];
  }
  const T &operator[](int Index) const
  {
    [[maybe_unused]] const int n = d().n;
    VERIFICA(1 <= Index && Index <= n);
    return d().begin()[Index - 1];
  }

  const T &add(const T &item)
  {
    if (d().n == d().capacidade())
      d().grow();
    T *v = d().begin();
    v[d().n] = item;
    ++d().n;
    return v[d().n - 1];
  }

  int IndexOf(const T &item) const
  {
    const T *v = d().begin();
    for (int i = 0; i < d().n; ++i)
      if (v[i] == item)
        return i + 1;
    return 0;
  }
  int find(const T &item) const { return IndexOf(item); }

  bool remove(const T &item) { return removepos(IndexOf(item)); }

  bool removepos(int pos)
  {
    int &n = d().n;
    if (pos < 1 || pos > n)
      return false;
    T *v = d().begin();
    std::move(v + pos, v + n, v + pos - 1);
    --n;
    v[n] = T();
    return true;
  }

  void insert(int pos, const T &item)
  {
    int &n = d().n;
    if (pos < 1 || pos > n) {
      add(item);
      return;
    }
    if (n == d().capacidade())
      setcapacidade(n + 1);
    T *v = d().begin();
    std::move_backward(v + pos - 1, v + n, v + n + 1);
    v[pos - 1] = item;
    ++n;
  }

  void setcapacidade(int Size)
  {
    VERIFICA(Size >= 0);
    if (Size < d().n)
      d().n = Size;
    d().realoca(Size);
  }

  // Empties the list; storage and capacity stay.
  void clear()
  {
    if (d().n > 0)
      std::fill(d().begin(), d().begin() + d().n, T());
    d().n = 0;
  }

  T *end() { return d().begin() + d().n; }
  const T *end() const { return d().begin() + d().n; }

  // List's growth from capacity cap.
  static int crescida(int cap) { return cap + (cap <= 8 ? 4 : (cap <= 64 ? 16 : cap / 4)); }

private:
  D &d() { return static_cast<D &>(*this); }
  const D &d() const { return static_cast<const D &>(*this); }
};

template <class T>
class List : public ItensLista<List<T>, T> {
  friend class ItensLista<List<T>, T>;

public:
  int n = 0;

  explicit List(int capacidade = 0) : cap_(0)
  {
    VERIFICA(capacidade >= 0);
    cap_ = capacidade;
    if (cap_ > 0)
      itens_.reset(new T[cap_]());
  }

  List(const List &outra) : n(outra.n), cap_(outra.cap_)
  {
    if (cap_ > 0) {
      itens_.reset(new T[cap_]());
      std::copy(outra.itens_.get(), outra.itens_.get() + n, itens_.get());
    }
  }

  List &operator=(const List &outra)
  {
    if (this != &outra) {
      List copia(outra);
      swap(copia);
    }
    return *this;
  }

  List(List &&outra) noexcept : List(0) { swap(outra); }
  List &operator=(List &&outra) noexcept
  {
    swap(outra);
    return *this;
  }

  ~List() = default;

  void swap(List &outra) noexcept
  {
    std::swap(n, outra.n);
    std::swap(cap_, outra.cap_);
    std::swap(itens_, outra.itens_);
  }

  int capacidade() const { return cap_; }

  void grow() { this->realoca(this->crescida(cap_)); }

  T *begin() { return itens_.get(); }
  const T *begin() const { return itens_.get(); }

private:
  void realoca(int novacap)
  {
    std::unique_ptr<T[]> novos(novacap > 0 ? new T[novacap]() : nullptr);
    if (n > 0 && novos)
      std::move(itens_.get(), itens_.get() + n, novos.get());
    itens_ = std::move(novos);
    cap_ = novacap;
  }

  int cap_;
  std::unique_ptr<T[]> itens_;
};

#endif
