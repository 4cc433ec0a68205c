#include "io/import/importlog.h"

#include <gtest/gtest.h>

TEST(Montanome, SeparadorENumero)
{
  EXPECT_EQ(montanome("BARRA", "_", 7), "BARRA_7");
  EXPECT_EQ(montanome("BARRA", nullptr, 7), "BARRA");
  EXPECT_EQ(montanome("BARRA", "_", 0), "BARRA");
}

// A generated substation name never repeats one already counted, whatever the bus names are.
TEST(Nomesubest, UnicoContraTodosOsNomes)
{
  std::unordered_map<std::string, int> usados;
  auto novo = [&](const std::string &nome, unsigned numero) {
    std::string r = nomesubest(usados, nome, numero);
    EXPECT_EQ(usados.count(r) ? usados[r] : 0, 0) << r;
    ++usados[r];
    return r;
  };
  EXPECT_EQ(novo("UM_#7", 3), "UM_#7");
  EXPECT_EQ(novo("UM", 1), "UM");
  EXPECT_EQ(novo("UM", 7), "UM_#7_2");  // a bus named like the generated suffix
  EXPECT_EQ(novo("UM", 7), "UM_#7_3");  // a repeated bus card
  EXPECT_EQ(novo("UM", 9), "UM_#9");
  usados["DOIS"] = 0;                    // a substation merged away frees its name
  EXPECT_EQ(novo("DOIS", 2), "DOIS");
}
