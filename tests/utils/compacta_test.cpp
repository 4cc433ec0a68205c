// Compression of texts kept in memory: every text comes back to the byte, the model library
// shrinks to a fraction, and what compacta did not write is refused.
#include "utils/compacta.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

TEST(Compacta, VoltaIgual)
{
  std::string aleatorio;
  std::mt19937 g(7);
  for (int i = 0; i < 5000; ++i)
    aleatorio.push_back((char)(g() & 0xff));
  std::string longo;
  for (int i = 0; i < 2000; ++i)
    longo += "<BLC id=\"G" + std::to_string(i % 37) + "\" k=\"1.5\"/>";
  const std::string casos[] = {
      "",
      "a",
      "abc",                      // shorter than any match
      "abcdabcd",                 // a match ending the text
      std::string(1000, 'x'),     // one match overlapping what it writes
      "xyzw" + std::string(3, '\0') + "xyzw",
      aleatorio,                  // nothing to match
      aleatorio + aleatorio,      // one match of 5,000 bytes
      longo,
  };
  for (const std::string &t : casos) {
    std::string z = compacta(t), volta = "lixo";
    ASSERT_TRUE(descompacta(z, volta)) << t.size();
    EXPECT_EQ(volta, t);
  }
  EXPECT_LT(compacta(longo).size() * 10, longo.size());
}

TEST(Compacta, BibliotecaDeModelos)
{
  std::ifstream f(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml", std::ios::binary);
  ASSERT_TRUE(f);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string t = ss.str();
  const std::string z = compacta(t);
  std::string volta;
  ASSERT_TRUE(descompacta(z, volta));
  EXPECT_EQ(volta, t);
  EXPECT_LT(z.size() * 3, t.size());
}

TEST(Compacta, RecusaOQueNaoEscreveu)
{
  const std::string z = compacta("abcdabcdabcdabcd-abcd");
  std::string out;
  ASSERT_TRUE(descompacta(z, out));
  // Cut anywhere, with a byte more, a length too large, or a distance before the start.
  for (size_t n = 0; n < z.size(); ++n)
    EXPECT_FALSE(descompacta(z.substr(0, n), out)) << n;
  EXPECT_FALSE(descompacta(z + "x", out));
  EXPECT_TRUE(out.empty());
  std::string maior = z;
  maior[0] = (char)(maior[0] + 1);
  EXPECT_FALSE(descompacta(maior, out));
  // Length 8: literals "ab", then a match of 4 at distance 3 (before the first byte).
  const std::string longe = std::string("\x08\x02" "ab" "\x00\x03", 6);
  EXPECT_FALSE(descompacta(longe, out));
  // Length 6: literals "abcd", then a match of 4 where 2 bytes are left.
  EXPECT_FALSE(descompacta(std::string("\x06\x04" "abcd" "\x00\x04", 8), out));
  EXPECT_FALSE(descompacta(std::string(20, '\xff'), out));
}
