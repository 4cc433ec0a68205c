/*
 * Strips blanks from expression texts and evaluates them with a solver built per call.
 */
#include "see/models/avalia.h"

std::string textoexpr(const char *texto)
{
  std::string s;
  // Null yields an empty text.
  if (!texto)
    return s;
  for (const char *p = texto; *p; ++p)
    if (*p != ' ')
      s += *p;
  return s;
}

double avaliaexpr(GRP *grp, const char *texto)
{
  GRPSOLVER s(grp, texto);
  return s.valor();
}
