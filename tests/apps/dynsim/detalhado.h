// The IEEE 118-bus test case with detailed machines, exciters and governors, solved and with its
// dynamic data active, for the simulations' tests.
#ifndef TESTS_APPS_DYNSIM_DETALHADO_H
#define TESTS_APPS_DYNSIM_DETALHADO_H

#include "bench/gerador.h"
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"
#include "see/nvsee.h"

#include <gtest/gtest.h>

inline void preparadetalhado(SEE &see, const gerador::CASO &c)
{
  ANAREDE a;
  a.importa5(c.arquivo);
  a.converte(&see, 1, 1);
  EXPECT_GT(gerador::detalha(see), 10);
  gerador::resolve(see);
  see.ativadata("DYNAMIC");
}

#endif
