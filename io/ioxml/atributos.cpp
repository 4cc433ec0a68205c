/*
 * Turns texts into upper-case copies, codes and flags by exact matching, with a fixed or
 * caller-given value when nothing matches.
 */
#include "io/ioxml/atributos.h"

#include "utils/numeric/texto.h"

std::string strupcopia(std::string_view texto)
{
  std::string s(texto);
  return strupper(s);
}

int nfases(std::string_view texto, bool allow2)
{
  long long v = lenumero(texto);
  if (v == 1 || v == 3)
    return (int)v;
  if (v == 2 && allow2)
    return 2;
  return 1;
}

int codcmp(std::string_view texto)
{
  // The position is the code returned, so the order must stay: "ext" gives 0, "a" 4 and "ckn" 17.
  static const char *const tabela[] = {"ext", "+",  "-",  "0",  "a",  "b",   "c",   "n",  "n-",
                                       "ab",  "bc", "ca", "ba", "cb", "ac", "akn", "bkn", "ckn"};
  for (int i = 0; i < (int)(sizeof tabela / sizeof *tabela); ++i)
    if (texto == tabela[i])
      return i;
  return 1;
}

bool simnao(std::string_view texto, bool padrao)
{
  // Longer texts are not decoded by their first letter: "Sim" gives the default, as an empty text
  // does.
  if (texto.size() != 1)
    return padrao;
  switch (texto[0]) {
  case 'S': case 'Y': case 'V': case '1': case 's': case 'y': case 'v':
    return true;
  case 'N': case 'F': case '0': case 'n': case 'f':
    return false;
  default:
    return padrao;
  }
}
