/*
 * Pins down the helpers that search, trim and convert text and read fixed-column fields, using
 * literal inputs. One table of cases feeds the integer, real and text readers, so each row fixes
 * what they must make of the same columns. Columns and positions count from 1. The locale test
 * changes process-wide state and puts it back at its end.
 */
#include "utils/numeric/texto.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

TEST(Texto, BuscaETrims)
{
  EXPECT_EQ(strachar("ABC", "C"), 3);
  // 0 means not found, as positions start at 1; an empty search text counts as not found too.
  EXPECT_EQ(strachar("ABC", ""), 0);
  EXPECT_EQ(strachar("ABC", "Z"), 0);

  char t[] = " \t x y \r\n";
  EXPECT_STREQ(strtrim(t), "x y");
  char b[] = "    ";
  EXPECT_STREQ(strtrim(b), "");
  char z[] = "0012";
  EXPECT_STREQ(strltrim(z, "0"), "12");
  EXPECT_EQ(strtrim((char *)nullptr), nullptr);
  std::string s = "  AB  ";
  EXPECT_EQ(strtrim(s), "AB");

  // Only the ASCII letters change case; the bytes of ç and ã stay as they are.
  char u[] = "ação x1";
  EXPECT_STREQ(strupper(u), "AçãO X1");
}

TEST(Texto, LeitoresDeCampos)
{
  struct {
    const char *linha;
    int col, larg, dec;
    int inteiro;
    double real;
    const char *texto0;
  } casos[] = {
      {"  42  7", 1, 4, 0, 42, 42.0, "  42"},
      {"  42  7", 10, 4, 0, 0, 0.0, ""},       // beyond the line
      {"  4\n2  7", 1, 4, 0, 4, 4.0, "  4"},   // line feed ends the field
      {"  105", 1, 5, 1, 105, 10.5, "  105"},  // implied decimal
      {" 10.5", 1, 5, 1, 10, 10.5, " 10.5"},   // explicit point wins
      {"12345", 1, 5, 2, 12345, 123.45, "12345"},
      {"12345", 1, 5, 0, 12345, 12345.0, "12345"},
      {"   -7\r", 1, 6, 0, -7, -7.0, "   -7"}, // trailing CR is not part of the line
      {"1.5E2 ", 1, 6, 3, 1, 150.0, "1.5E2 "},
      {"  ", 1, 2, 0, 0, 0.0, "  "},
  };
  for (auto &c : casos) {
    SCOPED_TRACE(c.linha);
    EXPECT_EQ(lecampoint(c.linha, c.col, c.larg), c.inteiro);
    // No row expects -1, so a blank field or one beyond the line must still store 0.
    int v = -1;
    lecampoint2(c.linha, v, c.col, c.larg);
    EXPECT_EQ(v, c.inteiro);
    EXPECT_DOUBLE_EQ(lecamporeal(c.linha, c.col, c.larg, c.dec), c.real);
    EXPECT_EQ(lecampo(c.linha, c.col, c.larg, 0), c.texto0);
  }
  // The last argument sets the blank handling: 0 keeps blanks, 1 drops them all, 2 trims both
  // ends.
  EXPECT_EQ(lecampo("A B C", 1, 5, 1), "ABC");
  EXPECT_EQ(lecampo("  AB  ", 1, 6, 2), "AB");
  EXPECT_EQ(lecampo("  AB  ", 1, 6, 0), "  AB  ");
  EXPECT_EQ(lecampo("ABCDEF", 3, 2, 0), "CD");
  // Too large for an int, so the result stops at the largest one.
  EXPECT_EQ(lecampoint("99999999999", 1, 11), 2147483647);
}

TEST(Texto, NumerosIgnoramOLocale)
{
  const char *locais[] = {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "fr_FR.UTF-8"};
  const char *achado = nullptr;
  for (const char *l : locais)
    if (std::setlocale(LC_NUMERIC, l)) {
      achado = l;
      break;
    }
  if (!achado)
    GTEST_SKIP() << "no locale with ',' as decimal mark installed";
  EXPECT_DOUBLE_EQ(lecamporeal(" 10.5", 1, 5, 1), 10.5);
  // The comma ends the number even while the locale uses it as decimal mark.
  EXPECT_DOUBLE_EQ(lecamporeal("1,5", 1, 3, 0), 1.0);
  EXPECT_DOUBLE_EQ(lereal("-2.25e1"), -22.5);
  std::setlocale(LC_NUMERIC, "C");
}

TEST(Texto, Substituicao)
{
  EXPECT_EQ(strsubst("[DEV] em [DEV]", "[DEV]", "G1"), "G1 em G1");
  // Matches are taken left to right without overlap: the first two letters become b, the third
  // stays.
  EXPECT_EQ(strsubst("aaa", "aa", "b"), "ba");
  EXPECT_EQ(strsubst(nullptr, "a", "b"), "");
  EXPECT_EQ(strsubst("abc", nullptr, "b"), "abc");
}

TEST(Texto, ConversaoParaUtf8)
{
  EXPECT_EQ(paraUtf8("ação"), "ação");
  EXPECT_EQ(paraUtf8("a\xe7\xe3o"), "ação");       // Windows-1252
  EXPECT_EQ(paraUtf8("\x80 5"), "\xe2\x82\xac 5"); // euro sign
  EXPECT_EQ(paraUtf8("\xc3"), "\xc3\x83");          // truncated sequence is not UTF-8
  std::string l = "DBAR\r\n";
  semfimlinha(l);
  EXPECT_EQ(l, "DBAR");
}
