#include "io/ioxml/iomodelblc.h"
#include "see/models/models.h"

#include "utils/numeric/excecao.h"
#include "utils/numeric/texto.h"

#include <climits>
#include <cstring>
#include <string>

const char *atrib(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_string("");
}

int ordemtexto(const char *texto)
{
  constexpr long long LIM = INT_MAX / 2;
  long long v = lenumero(texto ? texto : "");
  return (int)(v > LIM ? LIM : v < -LIM ? -LIM : v);
}

bool ordemstt(const char *texto, int *ordem)
{
  if (std::strcmp(texto, "NO") == 0)
    return false;
  *ordem = ordemtexto(texto);
  return true;
}

void aplicastt(BLC *b, int i, const char *stt)
{
  int ordem;
  if (ordemstt(stt, &ordem))
    b->setvaralg(ordem, i);
}

void renomeia(VARS *v, const char *texto)
{
  if (!*texto)
    return;
  // Only a group's own inputs and outputs and its ports carry a name twice; every other variable
  // is renamed alone, as its class's setname would after failing to find a group.
  if (v->e(TV_GRPINP | TV_GRPOUT) || !v->partof || ehgrupo(v->partof))
    v->setname(texto);
  else
    v->VARS::setname(texto);
}

const char *textofilho(pugi::xml_node n)
{
  return n.child_value();
}

int atribint(pugi::xml_node e, const char *nome)
{
  long long v = lenumero(atrib(e, nome));
  return (int)(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

double atribreal(pugi::xml_node e, const char *nome)
{
  return lereal(atrib(e, nome));
}

void divisornulo(const BLC *b, const char *qual)
{
  std::string s = "Divisor nulo no bloco ";
  s += b->classe();
  s += ": ";
  s += qual;
  s += " [DAZe-BLC]\n";
  BLC::descreve(b, &s);
  throw EXCEPTION(s);
}
