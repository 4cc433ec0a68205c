#include "io/import/importlog.h"

#include <gtest/gtest.h>

TEST(Montanome, SeparadorENumero)
{
  EXPECT_EQ(montanome("BARRA", "_", 7), "BARRA_7");
  EXPECT_EQ(montanome("BARRA", nullptr, 7), "BARRA");
  EXPECT_EQ(montanome("BARRA", "_", 0), "BARRA");
}
