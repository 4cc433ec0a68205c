// The example case of examples/ (duas-areas.fdx) loaded through the engine as the current
// network, with its topology built, for the pictures of the windows that show a network.
#ifndef TESTS_NUCLEO_EXEMPLO_H
#define TESTS_NUCLEO_EXEMPLO_H

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "tests/Nucleo/rede.h"

#include <gtest/gtest.h>

struct CasoExemplo : RedeAtual
{
  bool carregado = false;
  CasoExemplo()
  {
    if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0)
      return;
    openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
    carregado = libgraphsaberta() && loadsee(VZ_SOURCE_DIR "/examples/duas-areas.fdx", see.get(), "KAVEL") == 0;
    if (carregado)
      see->montatopologia(1);
  }
};

#endif
