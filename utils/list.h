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

template <class T>
class List {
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

  T &operator[](int Index)
  {
    VERIFICA(1 <= Index && Index <= n);
    return itens_[Index - 1];
  }
  const T &operator[](int Index) const
  {
    VERIFICA(1 <= Index && Index <= n);
    return itens_[Index - 1];
  }

  const T &add(const T &item)
  {
    if (n == cap_)
      grow();
    itens_[n] = item;
    ++n;
    return itens_[n - 1];
  }

  int IndexOf(const T &item) const
  {
    for (int i = 0; i < n; ++i)
      if (itens_[i] == item)
        return i + 1;
    return 0;
  }
  int find(const T &item) const { return IndexOf(item); }

  bool remove(const T &item) { return removepos(IndexOf(item)); }

  bool removepos(int pos)
  {
    if (pos < 1 || pos > n)
      return false;
    std::move(itens_.get() + pos, itens_.get() + n, itens_.get() + pos - 1);
    --n;
    itens_[n] = T();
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
    std::move_backward(itens_.get() + pos - 1, itens_.get() + n, itens_.get() + n + 1);
    itens_[pos - 1] = item;
    ++n;
  }

  void setcapacidade(int Size)
  {
    VERIFICA(Size >= 0);
    if (Size < n)
      n = Size;
    realoca(Size);
  }

  void grow()
  {
    int inc = cap_ <= 8 ? 4 : (cap_ <= 64 ? 16 : cap_ / 4);
    realoca(cap_ + inc);
  }

  // Empties the list; storage and capacity stay.
  void clear()
  {
    if (n > 0)
      std::fill(itens_.get(), itens_.get() + n, T());
    n = 0;
  }

  T *begin() { return itens_.get(); }
  T *end() { return itens_.get() + n; }
  const T *begin() const { return itens_.get(); }
  const T *end() const { return itens_.get() + n; }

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
