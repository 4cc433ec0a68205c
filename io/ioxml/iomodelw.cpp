#include "io/ioxml/iomodelw.h"

#include "io/ioxml/iomodel.h"
#include "see/models/blcs.h"

#include <cmath>
#include <cstdio>

namespace
{

std::string formata(const char *fmt, double v)
{
  char b[40];
  std::snprintf(b, sizeof b, fmt, v);
  return b;
}

} // namespace

std::string textovalor(double v)
{
  return std::fabs(v) < 1e-8 ? "0" : formata("%.12g", v);
}

std::string textoponto(double v)
{
  return formata("%.10g", v);
}

std::string textoexato(double v)
{
  return formata("%.17g", v);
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
