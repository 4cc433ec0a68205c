/*
 * Units are deleted from a detached list, so the interface is already empty.
 */
#include "see/comm/icomscada.h"

ICOMSCADA::~ICOMSCADA()
{
  limpa();
}

void ICOMSCADA::limpa()
{
  List<UNIDCOMM *> l;
  l.swap(unids_);
  for (UNIDCOMM *u : l)
    delete u;
}

UNIDCOMM *ICOMSCADA::addunid(UNIDCOMM *u)
{
  if (u)
    unids_.add(u);
  return u;
}
