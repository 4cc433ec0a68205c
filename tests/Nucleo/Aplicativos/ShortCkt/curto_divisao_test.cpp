// Names of a line cut at a fault point and the parts of its coupled stretches.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt_divisao.h"

#include <gtest/gtest.h>

namespace {

TEST(CurtoDivisao, NomesDasLinhasEDaBarra)
{
  struct Caso
  {
    double dist;
    const char* l1;
    const char* l2;
    const char* barra;
  };
  // Both halves of a midpoint cut would read {50%}, so _I and _F tell them apart; at 0.3 the
  // percentages 30 and 70 already differ. The bus takes the first part's percentage.
  const Caso casos[] = {
      {0.5, "LT A {50%}_I", "LT A {50%}_F", "CC LT A {50%}"},
      {0.3, "LT A {30%}", "LT A {70%}", "CC LT A {30%}"},
      {0.01, "LT A {1%}", "LT A {99%}", "CC LT A {1%}"},
  };
  for (const auto& c : casos) {
    const auto n = curto::NomeiaDivisao(QStringLiteral("LT A"), c.dist);
    EXPECT_EQ(n.linha1, QString::fromUtf8(c.l1)) << c.dist;
    EXPECT_EQ(n.linha2, QString::fromUtf8(c.l2)) << c.dist;
    EXPECT_EQ(n.barra, QString::fromUtf8(c.barra)) << c.dist;
  }
  // Here the suffix sits inside the braces, after the number, not behind them as in the line
  // names.
  EXPECT_EQ(curto::NomeMutuaInicial(QStringLiteral("M"), 2), QStringLiteral("M {2_I}"));
  EXPECT_EQ(curto::NomeMutuaFinal(QStringLiteral("M"), 2), QStringLiteral("M {2_F}"));
}

TEST(CurtoDivisao, TrechoDeMutuaNasDuasMetades)
{
  struct Caso
  {
    double inicio, fim, dist;
    double inicial, final_;  // < 0: part absent
  };
  // Expected parts are shares of the stretch, not of the line: 0.2 to 0.6 cut at 0.4 gives (0.4 -
  // 0.2) / (0.6 - 0.2) = 0.5.
  const Caso casos[] = {
      {0.2, 0.6, 0.4, 0.5, 0.5},
      {0.2, 0.6, 0.1, -1, 1.0},
      {0.2, 0.6, 0.8, 1.0, -1},
      {0.2, 0.6, 0.6, 1.0, -1},   // ends exactly at the fault point
      {0.2, 0.6, 0.2, -1, 1.0},   // starts exactly at the fault point
      {0.0, 1.0, 0.3, 0.3, 0.7},
  };
  for (const auto& c : casos) {
    const auto p = curto::DivideTrecho(c.inicio, c.fim, c.dist);
    ASSERT_TRUE(p) << c.dist;
    // Presence is asserted first, so a missing part fails here instead of skipping its value check
    // below.
    ASSERT_EQ(p->inicial.has_value(), c.inicial >= 0) << c.dist;
    ASSERT_EQ(p->final_.has_value(), c.final_ >= 0) << c.dist;
    if (p->inicial) {
      EXPECT_NEAR(*p->inicial, c.inicial, 1e-12) << c.dist;
    }
    if (p->final_) {
      EXPECT_NEAR(*p->final_, c.final_, 1e-12) << c.dist;
    }
  }
  // An empty or reversed stretch gives no result, even with 0.5 between 0.2 and 0.7.
  EXPECT_FALSE(curto::DivideTrecho(0.6, 0.6, 0.5));
  EXPECT_FALSE(curto::DivideTrecho(0.7, 0.2, 0.5));
}

}  // namespace
