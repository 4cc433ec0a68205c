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
