#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

// b as a T, or null when its dynamic class is not one. What a dynamic_cast answers depends on the
// object's dynamic class alone, and a failed cast walks the whole class hierarchy comparing names:
// the answers are kept per class and per thread (models are built and assembled on several threads
// at once), the last class asked answered first. The table is a fixed array, so a thread that meets
// a class for the first time late (a worker in a pass it took up late) allocates nothing; once it is
// full, further classes are answered by the cast each time.
template <class T, class B> T *como(B *b)
{
  if (!b)
    return nullptr;
  struct VISTO {
    const std::type_info *classe;
    bool sim;
  };
  static constexpr std::size_t N = 128; // a power of two
  thread_local const std::type_info *ultima = nullptr;
  thread_local bool resposta = false;
  thread_local VISTO visto[N] = {};
  const std::type_info *t = &typeid(*b);
  if (t != ultima) {
    std::size_t i = (reinterpret_cast<std::uintptr_t>(t) >> 3) & (N - 1);
    std::size_t k = 0;
    for (; k < N && visto[i].classe != t && visto[i].classe; ++k)
      i = (i + 1) & (N - 1);
    if (k == N) {
      resposta = dynamic_cast<T *>(b) != nullptr;
    } else {
      if (!visto[i].classe)
        visto[i] = {t, dynamic_cast<T *>(b) != nullptr};
      resposta = visto[i].sim;
    }
    ultima = t;
  }
  return resposta ? static_cast<T *>(b) : nullptr;
}
