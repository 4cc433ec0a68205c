/*
 * Joins a text and a number into names, and searches a table of use counts for a name that is
 * free.
 */
#include "io/import/importlog.h"

std::string montanome(const std::string &src, const char *sep, unsigned n)
{
  std::string r = src;
  if (sep && n != 0) {
    r += sep;
    r += std::to_string(n);
  }
  return r;
}

std::string nomesubest(const std::unordered_map<std::string, int> &usados, const std::string &nome,
                       unsigned numero)
{
  auto livre = [&](const std::string &n) {
    auto it = usados.find(n);
    return it == usados.end() || it->second <= 0;
  };
  if (livre(nome))
    return nome;
  // Number 0 adds no suffix: a taken "BUS" stays "BUS" here, and the loop tries "BUS_2" first.
  const std::string base = montanome(nome, "_#", numero);
  std::string r = base;
  for (unsigned k = 2; !livre(r); ++k)
    r = montanome(base, "_", k);
  return r;
}
