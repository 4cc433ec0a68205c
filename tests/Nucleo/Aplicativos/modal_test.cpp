// The reading of an analysis's profiling timers that the studies' performance reports use.
#include "Nucleo/Aplicativos/Umodal.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

TEST(TempoCronometro, LeSemMudarOCronometro)
{
  APPS::timer t;
  EXPECT_EQ(TempoCronometro(t, 3), 0.0);
  t.inicia(3);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const double rodando = TempoCronometro(t, 3);
  EXPECT_GE(rodando, 2000.0) << "microseconds, the running part included";
  EXPECT_GE(TempoCronometro(t, 3), rodando);
  t.para(3);
  const double parado = TempoCronometro(t, 3);
  EXPECT_EQ(TempoCronometro(t, 3), parado);
  EXPECT_EQ(TempoCronometro(t, 3), static_cast<double>(t.total(3)));
}
