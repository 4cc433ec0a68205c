/*
 * Holds the installed service pointer and falls back to a shared neutral instance.
 */
#include "see/servsee.h"

static SERVSEE *atual = nullptr;

void setservsee(SERVSEE *serv)
{
  atual = serv;
}

SERVSEE *servsee()
{
  static SERVSEE neutro;
  return atual ? atual : &neutro;
}
