// ListaCurta: List's interface for the models' short lists (a block's inputs and outputs, an
// output's readers, a group's parts). A list of capacity one holds its item in place of the
// pointer to its storage: most blocks have one output, most outputs one reader, and an item of
// its own in the allocator costs four times its size. Growth past one follows List's.
#ifndef SEE_MODELS_LISTACURTA_H
#define SEE_MODELS_LISTACURTA_H

#include "utils/list.h"

#include <algorithm>
#include <type_traits>
#include <utility>

template <class T>
class ListaCurta : public ItensLista<ListaCurta<T>, T>
{
  friend class ItensLista<ListaCurta<T>, T>;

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

  // The first item in place; then as List grows.
  void grow() { realoca(cap_ == 0 ? 1 : this->crescida(cap_)); }

  T *begin() { return cap_ > 1 ? u_.muitos : &u_.um; }
  const T *begin() const { return cap_ > 1 ? u_.muitos : &u_.um; }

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
