// A parameter keeps whether anything depends on it between changes of its value; these cases
// change the dependants after the parameter was already set once and check that the next value
// still reaches (or no longer reaches) them.
#include "see/models/blcs.h"

#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

struct Grupo {
  MODEL m{"m", nullptr};
  PARM *K = m.addparm(new PARM("K", 1.0, 1), 0);
  PARM *D = m.addparm(new PARM("D", 0.0, 1), 0);
};

} // namespace

TEST(Propagacao, DependenteSurgidoDepoisDoPrimeiroValor)
{
  struct Caso {
    const char *nome;
    // Makes a dependant of K worth 3*K; returns how to read it.
    std::function<std::function<double()>(Grupo &)> cria;
  };
  const Caso casos[] = {
      {"expressao de outro parametro",
       [](Grupo &g) {
         g.D->setexpr("3*K");
         return std::function<double()>([&g] { return g.D->valor(); });
       }},
      {"expressao de parametro de bloco",
       [](Grupo &g) {
         GANHO *b = new GANHO("b");
         g.m.addblc(b, 0);
         g.K->setval(1.0); // the block alone is no dependant yet
         b->setk("3*K");
         return std::function<double()>([b] { return b->K(); });
       }},
      {"bloco acrescentado com a expressao",
       [](Grupo &g) {
         MODEL *s = new MODEL("s", &g.m);
         GANHO *b = new GANHO("b");
         s->addblc(b, 0);
         b->setk("3*K");
         g.m.addblc(s, 0);
         return std::function<double()>([b] { return b->K(); });
       }},
      {"subgrupo acrescentado depois",
       [](Grupo &g) {
         // Built under m but listed only at the end: until then m's walk cannot see it.
         MODEL *s = new MODEL("s", &g.m);
         PARM *S = s->addparm(new PARM("S", 0.0, 1), 0);
         S->setexpr("3*K");
         g.K->setval(1.0);
         g.m.addblc(s, 0);
         return std::function<double()>([S] { return S->valor(); });
       }},
      {"parametro acrescentado com a expressao",
       [](Grupo &g) {
         PARM *P = new PARM("P", 0.0, 1);
         try {
           P->setexpr("3*K"); // no K outside a group
         } catch (...) {
         }
         g.m.addparm(P, 0);
         return std::function<double()>([P] { return P->valor(); });
       }},
      {"outro parametro com expressao apagado",
       [](Grupo &g) {
         g.D->setexpr("3*K");
         PARM *E = g.m.addparm(new PARM("E", 0.0, 1), 0);
         E->setexpr("K");
         g.K->setval(1.0);
         g.m.delparm(E);
         return std::function<double()>([&g] { return g.D->valor(); });
       }},
      {"parametro renomeado para o nome lido",
       [](Grupo &g) {
         PARM *Z = g.m.addparm(new PARM("Z", 0.0, 1), 0);
         g.D->setexpr("3*Z");
         g.K->setval(1.0);
         Z->setname("Z0");
         g.K->setname("Z");
         return std::function<double()>([&g] { return g.D->valor(); });
       }},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    Grupo g;
    g.K->setval(2.0); // asked once with nothing depending on K
    std::function<double()> le = c.cria(g);
    g.K->setval(5.0);
    EXPECT_DOUBLE_EQ(le(), 15.0);
    g.K->setval(7.0);
    EXPECT_DOUBLE_EQ(le(), 21.0);
  }
}

TEST(Propagacao, DependenteDeDoisGruposAvaliadoOndeFoiAchado)
{
  // A parameter a second group lists too is evaluated in the group whose walk found it, where K
  // is seen.
  struct GRPL : MODEL {
    using MODEL::MODEL;
    void larga(PARM *p) { parms.remove(p); }
  };
  Grupo g;
  GRPL outro("o", nullptr);
  PARM *P = g.m.addparm(new PARM("P", 0.0, 1), 0);
  P->setexpr("3*K");
  outro.addparm(P, 0);
  ASSERT_EQ(P->grp, &outro);
  g.K->setval(5.0);
  EXPECT_DOUBLE_EQ(P->valor(), 15.0);
  g.K->setval(7.0);
  EXPECT_DOUBLE_EQ(P->valor(), 21.0);
  outro.larga(P);
}

TEST(Propagacao, DependenteRetirado)
{
  Grupo g;
  g.D->setexpr("3*K");
  GANHO *b = new GANHO("b");
  g.m.addblc(b, 0);
  b->setk("2*K");
  MODEL *s = new MODEL("s", &g.m);
  g.m.addblc(s, 0);
  PARM *S = s->addparm(new PARM("S", 0.0, 1), 0);
  S->setexpr("4*K");
  g.K->setval(2.0);
  EXPECT_DOUBLE_EQ(g.D->valor(), 6.0);
  EXPECT_DOUBLE_EQ(b->K(), 4.0);
  EXPECT_DOUBLE_EQ(S->valor(), 8.0);

  // Cleared expression: D keeps its last value; the others still follow.
  g.D->setexpr(nullptr);
  g.K->setval(3.0);
  EXPECT_DOUBLE_EQ(g.D->valor(), 6.0);
  EXPECT_DOUBLE_EQ(b->K(), 6.0);
  EXPECT_DOUBLE_EQ(S->valor(), 12.0);

  // Deleted block and sub-group: nothing is left to reach, and nothing stale is touched.
  ASSERT_TRUE(g.m.delblc(b));
  ASSERT_TRUE(g.m.delblc(s));
  g.K->setval(4.0);
  EXPECT_DOUBLE_EQ(g.K->valor(), 4.0);
  EXPECT_DOUBLE_EQ(g.D->valor(), 6.0);

  // A dependant set again afterwards is reached again.
  g.D->setexpr("K+1");
  g.K->setval(9.0);
  EXPECT_DOUBLE_EQ(g.D->valor(), 10.0);
}

TEST(Propagacao, LacoDetectadoComODependenteJaConhecido)
{
  Grupo g;
  PARM *Q = g.m.addparm(new PARM("Q", 1.0, 1), 0);
  g.D->setexpr("Q*2");
  Q->setval(2.0); // Q is known to have a dependant
  EXPECT_DOUBLE_EQ(g.D->valor(), 4.0);
  EXPECT_THROW(Q->setexpr("D*2"), EXCEPTION);
  EXPECT_EQ(Q->guarda(), 0);
  EXPECT_EQ(g.D->guarda(), 0);
}

TEST(Propagacao, ListaDeDependentesRefeitaAposMudanca)
{
  // K already propagates to D when a second dependant appears, and when K takes another name.
  Grupo g;
  g.D->setexpr("3*K");
  g.K->setval(2.0);
  g.K->setval(3.0); // the known dependants serve again
  EXPECT_DOUBLE_EQ(g.D->valor(), 9.0);
  MODEL *s = new MODEL("s", &g.m);
  PARM *S = s->addparm(new PARM("S", 0.0, 1), 0);
  S->setexpr("K+D");
  g.m.addblc(s, 0);
  g.K->setval(4.0);
  EXPECT_DOUBLE_EQ(g.D->valor(), 12.0);
  EXPECT_DOUBLE_EQ(S->valor(), 16.0);
  g.K->setname("K2");
  g.K->setval(5.0);
  EXPECT_DOUBLE_EQ(g.D->valor(), 12.0);
  EXPECT_DOUBLE_EQ(S->valor(), 16.0);
}
