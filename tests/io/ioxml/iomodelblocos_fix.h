// Helpers of the block element tests: a model read from its children, and a block's ports in one
// line ("outputs|inputs", an unknown's order after a colon).
#ifndef TESTS_IO_IOXML_IOMODELBLOCOS_FIX_H
#define TESTS_IO_IOXML_IOMODELBLOCOS_FIX_H

#include "iomodel_fix.h"

#include <memory>
#include <string>

namespace fix
{

inline std::unique_ptr<MODEL> modelo(const std::string &filhos)
{
  return std::unique_ptr<MODEL>(le(("<MODEL id='M'>" + filhos + "</MODEL>").c_str()));
}

// The error text of reading a model with these children.
inline std::string erromodelo(const std::string &filhos)
{
  return erro([&] { modelo(filhos); });
}

inline std::string portas(BLC *b)
{
  std::string s;
  for (int i = 1; i <= b->nout(); ++i) {
    if (i > 1)
      s += ',';
    s += b->out(i)->name();
    if (b->out(i)->e(TV_MDL))
      s += ':' + std::to_string(static_cast<VARMDL *>(b->out(i))->ordem);
  }
  s += '|';
  for (int i = 1; i <= b->ninp(); ++i) {
    if (i > 1)
      s += ',';
    s += b->inp(i)->name();
  }
  return s;
}

// The ports of the only block of a model read from one element.
inline std::string portas(const std::string &elemento)
{
  std::unique_ptr<MODEL> m = modelo(elemento);
  if (!m || m->maxblc() != 1)
    return "(sem bloco)";
  return portas(m->blc(1));
}

inline VAROUT *fonte(BLC *b, int i)
{
  return b->inp(i)->ptrcnx;
}

} // namespace fix

#endif
