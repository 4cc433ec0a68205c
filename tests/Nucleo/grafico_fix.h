// A chart of the layer shown at 800 × 500 and laid out, for tests that need its pixels.
#ifndef TESTS_NUCLEO_GRAFICO_FIX_H
#define TESTS_NUCLEO_GRAFICO_FIX_H

#include "Nucleo/Plataforma/TGrafico.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

struct GraficoMostrado : testing::Test
{
  GraficoMostrado()
  {
    g.resize(800, 500);
    g.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&g));
    QCoreApplication::processEvents();
  }
  TGrafico g;
};

#endif
