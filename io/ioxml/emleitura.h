// Library elements this thread is reading through a reference. An element that refers to itself,
// directly or through others, finds itself on the stack and is not read again.
#ifndef IO_IOXML_EMLEITURA_H
#define IO_IOXML_EMLEITURA_H

#include <pugixml.hpp>

#include <vector>

inline thread_local std::vector<pugi::xml_node_struct *> emleitura;

// Keeps the element on the stack while it is being read.
class Leitura
{
public:
  explicit Leitura(pugi::xml_node e) { emleitura.push_back(e.internal_object()); }
  ~Leitura() { emleitura.pop_back(); }
  Leitura(const Leitura &) = delete;
  Leitura &operator=(const Leitura &) = delete;
};

inline bool lendo(pugi::xml_node e)
{
  for (pugi::xml_node_struct *x : emleitura)
    if (x == e.internal_object())
      return true;
  return false;
}

#endif
