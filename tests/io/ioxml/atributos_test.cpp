/*
 * Runs the attribute-text helpers over tables of literal inputs, printing the failing text beside
 * each mismatch. The cases share no state, so new rows can go in anywhere except in the ordered
 * list of codes.
 */
#include "io/ioxml/atributos.h"

#include <gtest/gtest.h>

TEST(Atributos, Strupcopia)
{
  // Only ASCII letters are raised; the bytes of ç and ã pass through unchanged.
  EXPECT_EQ(strupcopia("abc ação 1"), "ABC AçãO 1");
  EXPECT_EQ(strupcopia(""), "");
}

TEST(Atributos, Nfases)
{
  struct {
    const char *t;
    bool allow2;
    // Unaccepted numbers fall back to 1, and 2 counts only when allow2 is set.
    int r;
  } casos[] = {{"3", false, 3},  {"03", false, 3}, {"3x", false, 3}, {"  3", false, 3},
               {"-3", false, 1}, {"4", false, 1},  {"0", false, 1},  {"abc", false, 1},
               {"", false, 1},   {"2", true, 2},   {"2", false, 1},  {"1", true, 1}};
  for (auto &c : casos)
    EXPECT_EQ(nfases(c.t, c.allow2), c.r) << '"' << c.t << '"';
}

TEST(Atributos, Codcmp)
{
  // The position is the expected code, so order matters; unknown texts share code 1 with "+".
  const char *ordem[] = {"ext", "+",  "-",  "0",  "a",  "b",  "c",   "n",   "n-",
                         "ab",  "bc", "ca", "ba", "cb", "ac", "akn", "bkn", "ckn"};
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(codcmp(ordem[i]), i) << ordem[i];
  for (const char *t : {"A", "AB", "ext ", ""})
    EXPECT_EQ(codcmp(t), 1) << '"' << t << '"';
}

TEST(Atributos, Simnao)
{
  for (const char *t : {"S", "Y", "V", "1", "s", "y", "v"}) {
    EXPECT_TRUE(simnao(t, false)) << t;
  }
  for (const char *t : {"N", "F", "0", "n", "f"}) {
    EXPECT_FALSE(simnao(t, true)) << t;
  }
  // Anything but a lone accepted character returns the second argument.
  for (const char *t : {"Sim", "Nao", "T", "true", "yes", " S", ""}) {
    EXPECT_TRUE(simnao(t, true)) << t;
    EXPECT_FALSE(simnao(t, false)) << t;
  }
}
