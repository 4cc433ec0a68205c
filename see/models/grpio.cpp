#include "see/models/grpio.h"

BLCOUT::BLCOUT(const char *nome, int maxinp) : BLC(nome, 0, maxinp) {}

BLCOUT::~BLCOUT() = default;

BLCINP::BLCINP(const char *nome, int maxout) : BLC(nome, maxout, 0) {}

BLCINP::~BLCINP() = default;

VAROUT *BLCINP::addout(const char *nome)
{
  if (maxout() != -1 && nout() >= maxout())
    return nullptr;
  return anexaout(new VARNET(nome ? nome : " ", this));
}
