#pragma once

#include <typeinfo>
#include <unordered_map>

// b as a T, or null when its dynamic class is not one. What a dynamic_cast answers depends on the
// object's dynamic class alone, and a failed cast walks the whole class hierarchy comparing names:
// the answers are kept per class and per thread (models are built and assembled on several threads
// at once), the last class asked answered first.
template <class T, class B> T *como(B *b)
{
  if (!b)
    return nullptr;
  thread_local const std::type_info *ultima = nullptr;
  thread_local bool resposta = false;
  thread_local std::unordered_map<const std::type_info *, bool> visto;
  const std::type_info *t = &typeid(*b);
  if (t != ultima) {
    auto [it, novo] = visto.try_emplace(t, false);
    if (novo)
      it->second = dynamic_cast<T *>(b) != nullptr;
    ultima = t;
    resposta = it->second;
  }
  return resposta ? static_cast<T *>(b) : nullptr;
}
