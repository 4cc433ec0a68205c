#include "see/models/avalia.h"

#include "see/models/models.h"
#include "utils/numeric/excecao.h"

#include <cstdlib>
#include <cstring>

std::string textoexpr(const char *texto)
{
  std::string s;
  if (!texto)
    return s;
  for (const char *p = texto; *p; ++p)
    if (*p != ' ')
      s += *p;
  return s;
}

bool ocorre(const char *texto, const char *nome)
{
  if (!texto || !nome || !*nome)
    return false;
  const char *p = std::strstr(texto, nome);
  if (!p)
    return false;
  char c = p[std::strlen(nome)];
  return c == '\0' || std::strchr(")*+,-/", c) != nullptr;
}

static double fator(GRP *grp, const std::string &tok, const std::string &texto)
{
  if (tok.empty())
    return 0.0;
  char *fim = nullptr;
  double v = std::strtod(tok.c_str(), &fim);
  if (fim != tok.c_str())
    return v;
  if (!grp)
    return 0.0;
  PARM *p = grp->parm(tok.c_str());
  if (!p)
    p = grp->findparm(tok.c_str());
  if (p)
    return p->valor();
  std::string msg = "Falha ao avaliar simbolo em expressao [DAZe-SOLVER]:\nSimbolo: \"" + tok +
                    "\" Expressao: \"" + texto + "\"\n";
  MODEL::descreve(dynamic_cast<MODEL *>(grp), &msg);
  throw EXCEPTION(msg);
}

double avaliaexpr(GRP *grp, const char *texto)
{
  std::string t = textoexpr(texto);
  double v = 1.0;
  size_t ini = 0;
  if (t.empty())
    return 0.0;
  for (;;) {
    size_t fim = t.find('*', ini);
    v *= fator(grp, t.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini), t);
    if (fim == std::string::npos)
      return v;
    ini = fim + 1;
  }
}
