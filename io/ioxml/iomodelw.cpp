#include "io/ioxml/iomodelw.h"

#include "io/ioxml/iomodel.h"
#include "see/models/blcs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{

// The same text as printf's "%.<digitos>g" (to_chars with a precision is defined as printf in the
// C locale), without printf's cost.
std::string formata(double v, int digitos)
{
  char b[40];
  // A whole number of fewer digits than the precision is written as its digits alone; zero is
  // left to the general path for its sign.
  static const double limite[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  if (v != 0.0 && digitos < (int)std::size(limite) && std::fabs(v) < limite[digitos] && v == std::trunc(v)) {
    auto r = std::to_chars(b, b + sizeof b, (long long)v);
    return std::string(b, r.ptr);
  }
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, digitos);
  return std::string(b, r.ptr);
}

} // namespace

std::string textovalor(double v)
{
  return std::fabs(v) < 1e-8 ? "0" : formata(v, 12);
}

std::string textoponto(double v)
{
  return formata(v, 10);
}

std::string textoexato(double v)
{
  return formata(v, 17);
}

std::string textoint(long long v)
{
  char b[24];
  std::snprintf(b, sizeof b, "%lld", v);
  return b;
}

void escreveatrib(pugi::xml_node e, const char *nome, const char *texto)
{
  e.append_attribute(nome).set_value(texto ? texto : "");
}

void escreveatrib(pugi::xml_node e, const char *nome, const std::string &texto)
{
  e.append_attribute(nome).set_value(texto.c_str());
}

void escrevenome(pugi::xml_node e, const char *nome, const VARS *v)
{
  escreveatrib(e, nome, v->name());
}

void escreveparm(pugi::xml_node e, const char *nome, const char *expr, double v)
{
  if (expr)
    escreveatrib(e, nome, expr);
  else
    escreveatrib(e, nome, textoexato(v));
}

void escrevestt(pugi::xml_node e, const VAROUT *v)
{
  escreveatrib(e, "stt", textoordem(const_cast<VAROUT *>(v)));
}

pugi::xml_node escrevefilho(pugi::xml_node e, const char *nome, const char *texto)
{
  pugi::xml_node c = e.append_child(nome);
  if (texto && *texto)
    c.append_child(pugi::node_pcdata).set_value(texto);
  return c;
}
