// The generator-protection example (UG-1 with one relay of each of 16 functions) as the current
// network of a protection-study test, its topology built and the simulation time 0.
#ifndef TESTS_NUCLEO_FERRAMENTAS_QUELVAR_PROTECAO_H
#define TESTS_NUCLEO_FERRAMENTAS_QUELVAR_PROTECAO_H

#include "Nucleo/Usee.h"
#include "tests/Nucleo/rede.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "utils/global.h"

#include <QString>

#include <gtest/gtest.h>

class CasoProtecao : public ::testing::Test, protected RedeAtual
{
protected:
  void SetUp() override
  {
    if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0)
      GTEST_SKIP() << "model library missing";
    openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
    ASSERT_EQ(loadsee(VZ_SOURCE_DIR "/examples/protecao-gerador.fdx", see.get(), "KAVEL"), 0);
    see->montatopologia(1);
    temposimulacao = 0;
    for (SHUNT *g : Geradores())
      if (QString(g->name()) == "UG-1")
        ug = g;
    ASSERT_NE(ug, nullptr);
  }
  void TearDown() override { temposimulacao = 0; }

  SHUNT *ug = nullptr;
};

#endif
