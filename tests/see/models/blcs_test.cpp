#include "see/models/blcs.h"

#include "fakes.h"
#include "see/models/models.h"
#include "see/models/trocas.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

// a -> b: "y" of a feeds "y" input of b.
struct Cadeia {
  BLCT a{"a", "u", "y"};
  BLCT b{"b", "y", "z"};
  Cadeia() { liga(a.out(1), b.inp(1)); }
};

} // namespace

TEST(Stamps, RecomputaConformeOCarimbo)
{
  struct Caso {
    bool recalcula;
    int s1, s2;
    int esperado;
  } casos[] = {{false, 7, 7, 1}, {false, 7, 8, 2}, {false, 0, 0, 2}, {true, 7, 7, 2}};
  for (const Caso &c : casos) {
    BLCT a("a");
    recalculamodelos = c.recalcula;
    a.out(1)->calc(c.s1);
    a.out(1)->calc(c.s2);
    recalculamodelos = false;
    EXPECT_EQ(a.ncalc, c.esperado) << c.recalcula << " " << c.s1 << " " << c.s2;
  }
}

TEST(Stamps, VariavelDeModeloRecomputaACadeiaInteira)
{
  MODEL m("m", nullptr);
  PARM *k = m.addparm(new PARM("u", 3.0, 1), 0);
  BLCT *a = new BLCT("a", "u", "y");
  BLCT *b = new BLCT("b", "y", "z");
  b->K = 2.0;
  m.addblc(a, 1);
  m.addblc(b, 1);
  VARALG *z = b->setvaralg(0, 1);
  ASSERT_TRUE(z);
  EXPECT_EQ(a->inp(1)->ptrcnx, k);
  a->out(1)->calc(5);                     // the pass of stamp 5 is done...
  EXPECT_DOUBLE_EQ(z->recalc(5, 1), 6.0); // ...yet the unknown pulls its chain with stamp 0
  EXPECT_EQ(a->ncalc, 2);
  EXPECT_DOUBLE_EQ(z->recalc(5, 1), 0.0);
  EXPECT_EQ(a->ncalc, 3);
  int antes = b->ncalc;
  EXPECT_DOUBLE_EQ(z->calc(0), 6.0); // an unknown never evaluates on request
  EXPECT_EQ(b->ncalc, antes);
}

TEST(Conexoes, EntradaJaLigadaRecusaEMantemAPrimeira)
{
  Cadeia c;
  BLCT outro("x", "u", "w");
  std::string e = erro([&] { liga(outro.out(1), c.b.inp(1)); });
  EXPECT_EQ(e, "Tentativa de ligacao em conexao de entrada ja ligada [DAZe-BLC]:\n"
               "Variavel [VAROUT]: w\nBloco [BLCT]: x\n");
  EXPECT_EQ(c.b.inp(1)->ptrcnx, c.a.out(1));
  EXPECT_EQ(outro.out(1)->fanout.n(), 0);
}

TEST(Conexoes, SoAtravessaGrupoPelaPorta)
{
  MODEL pai("pai", nullptr);
  MODEL *filho = new MODEL("filho", nullptr);
  BLCT *dentro = new BLCT("d", "x", "z");
  filho->addblc(dentro, 0);
  pai.addblc(filho, 0);
  BLCT *fora = new BLCT("f", "u", "x");
  pai.addblc(fora, 0);
  std::string e = erro([&] { liga(dentro->inp(1), fora->out(1)); });
  EXPECT_EQ(e.rfind("Tentativa de ligacao entre modelos distintos [DAZe-BLC]:: \n"
                    "Variavel [VARINP]: x\nBloco [BLCT]: d\nModelo [USERS]: filho\n",
                    0),
            0u)
      << e;
  EXPECT_EQ(dentro->inp(1)->ptrcnx, nullptr);
  EXPECT_EQ(fora->out(1)->fanout.n(), 0);

  // Through the sub-group's port, created after the inner block, both sides connect.
  filho->addgrpinp("x");
  EXPECT_EQ(dentro->inp(1)->ptrcnx, filho->grpinp("x"));
  liga(fora->out(1), filho->inp("x"));
  fora->out(1)->v = 4.0;
  EXPECT_DOUBLE_EQ(filho->grpinp("x")->val(), 4.0);
}

TEST(Conexoes, ModeloExternoEComunicacaoAceitamQualquerLado)
{
  MODEL m1("m1", nullptr), m2("m2", nullptr);
  BLCT *a = new BLCT("a"), *b = new BLCT("b");
  m1.addblc(a, 0);
  m2.addblc(b, 0);
  b->cls = "iMODEL";
  liga(a->out(1), b->inp(1));
  EXPECT_EQ(b->inp(1)->ptrcnx, a->out(1));

  struct COMM : MODEL {
    COMM() : MODEL("c", nullptr) {}
    const char *classe() const override { return "COMM"; }
  } comm;
  BLCT *c = new BLCT("c");
  comm.addblc(c, 0);
  liga(c->out(1), a->inp(1));
  EXPECT_EQ(a->inp(1)->ptrcnx, c->out(1));
}

TEST(Conexoes, ApagarSaidaDesligaOsLeitores)
{
  BLCT a("a");
  BLCT b("b", "y", "z"), c("c", "y", "w");
  liga(a.out(1), b.inp(1));
  liga(a.out(1), c.inp(1));
  EXPECT_FALSE(a.delout("Y")); // names are case-sensitive
  EXPECT_TRUE(a.delout("y"));
  EXPECT_EQ(b.inp(1)->ptrcnx, nullptr);
  EXPECT_EQ(c.inp(1)->ptrcnx, nullptr);
  EXPECT_EQ(a.nout(), 0);
  EXPECT_EQ(a.out("y"), nullptr);
  EXPECT_EQ(b.inp("Y"), nullptr);

  // Deleting a reader leaves the source's fan-out without it.
  BLCT d("d");
  liga(d.out(1), b.inp(1));
  EXPECT_TRUE(b.delinp(1));
  EXPECT_EQ(d.out(1)->fanout.n(), 0);
}

TEST(Blocos, LimitesDePortas)
{
  BLCT a("a");
  EXPECT_EQ(a.addinp("v"), nullptr);
  EXPECT_EQ(a.ninp(), 1);
  MODEL m("m", nullptr);
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(m.addinp("x"));
  EXPECT_EQ(m.addout(nullptr)->name(), std::string(" "));
}

// The inputs' array through the list's forms: none, one held in place, several in a block, and
// back down by deletions (first, middle, last).
TEST(Blocos, ArranjoDasEntradasComoInp)
{
  MODEL m("m", nullptr);
  auto confere = [&m](const char *quando) {
    VARINP *const *e = m.inps();
    for (int i = 1; i <= m.ninp(); ++i)
      EXPECT_EQ(e[i - 1], m.inp(i)) << quando << ", input " << i;
  };
  confere("none");
  VARINP *a = m.addinp("a");
  confere("one");
  EXPECT_EQ(m.inps()[0], a);
  m.addinp("b");
  m.addinp("c");
  m.addinp("d");
  confere("four");
  ASSERT_TRUE(m.delinp(1));
  confere("first deleted");
  ASSERT_TRUE(m.delinp(2));
  confere("middle deleted");
  EXPECT_EQ(m.inps()[1]->name(), std::string("d"));
  ASSERT_TRUE(m.delinp(2));
  confere("last deleted");
  ASSERT_EQ(m.ninp(), 1);
  EXPECT_EQ(m.inps()[0]->name(), std::string("b"));
}

TEST(Blocos, RenomearSaidaDeGrupoRenomeiaAPortaEViceVersa)
{
  MODEL m("m", nullptr);
  m.addgrpout("y");
  m.out("y")->setname("z");
  ASSERT_TRUE(m.grpout("z"));
  EXPECT_EQ(m.grpout("y"), nullptr);
  m.grpout("z")->setname("w");
  EXPECT_TRUE(m.out("w"));
  m.addgrpinp("u");
  m.grpinp("u")->setname("v");
  EXPECT_TRUE(m.inp("v"));
  m.inp("v")->setname("t");
  EXPECT_TRUE(m.grpinp("t"));
}

TEST(Blocos, SalvaERestaura)
{
  BLCT a("a");
  a.out(1)->v = 2.0;
  a.salva();
  a.out(1)->v = 5.0;
  a.restaura();
  EXPECT_DOUBLE_EQ(a.out(1)->v, 2.0);
  a.out(1)->v = 7.0;
  a.restaura();
  EXPECT_DOUBLE_EQ(a.out(1)->v, 2.0);
}

// A fitted model's lists go down to one item held in place and grow again, the readers kept in
// connection order and each still disconnected from both sides.
TEST(Blocos, LeitoresDeModeloAjustadoMantemOrdem)
{
  MODEL m("m", nullptr);
  BLCT *g = new BLCT("g");
  m.addblc(g, 0);
  BLCT *r[4];
  for (int i = 0; i < 4; ++i) {
    r[i] = new BLCT(("r" + std::to_string(i)).c_str(), "y", ("z" + std::to_string(i)).c_str());
    m.addblc(r[i], 0);
    if (i < 3)
      liga(g->out(1), r[i]->inp(1));
  }
  VAROUT *y = g->out(1);
  auto leitores = [&] {
    std::string s;
    for (VARINP *x : y->fanout)
      s += x->partof->name();
    return s;
  };
  EXPECT_TRUE(m.delblc(r[1]));
  m.ajusta();
  EXPECT_EQ(leitores(), "r0r2");
  EXPECT_EQ(y->fanout.capacidade(), 2);
  EXPECT_TRUE(m.delblc(r[0]));
  m.ajusta();
  EXPECT_EQ(leitores(), "r2");
  EXPECT_EQ(y->fanout.capacidade(), 1);
  liga(y, r[3]->inp(1));
  EXPECT_EQ(leitores(), "r2r3");
  y->desliga(r[2]->inp(1), 1);
  EXPECT_EQ(leitores(), "r3");
  EXPECT_EQ(r[2]->inp(1)->ptrcnx, nullptr);
  EXPECT_EQ(r[3]->inp(1)->ptrcnx, y);
  ASSERT_EQ(m.maxblc(), 3);
  EXPECT_STREQ(m.blc(1)->name(), "g");
  EXPECT_STREQ(m.blc(3)->name(), "r3");
}

TEST(Blocos, SetvaralgMantemLeitoresEOrdem)
{
  MODEL m("m", nullptr);
  BLCT *g = new BLCT("g");
  m.addblc(g, 0);
  BLCT *r1 = new BLCT("r1", "y", "a"), *r2 = new BLCT("r2", "y", "b");
  m.addblc(r1, 0);
  m.addblc(r2, 0);
  liga(g->out(1), r1->inp(1));
  liga(g->out(1), r2->inp(1));
  g->out(1)->v = 1.5;
  VARALG *y = g->setvaralg(3, 1);
  ASSERT_TRUE(y);
  EXPECT_EQ(g->out(1), y);
  EXPECT_DOUBLE_EQ(y->v, 1.5);
  ASSERT_EQ(y->fanout.n(), 2);
  EXPECT_EQ(y->fanout[1], r1->inp(1));
  EXPECT_EQ(y->fanout[2], r2->inp(1));
  EXPECT_EQ(r2->inp(1)->ptrcnx, y);
  EXPECT_EQ(m.posvar(y, 0), 1);
  EXPECT_EQ(g->setvaralg(0, 1), nullptr);
  // The unknown switches kind and stays registered once.
  VARDIF *x = g->setvardif();
  ASSERT_TRUE(x);
  EXPECT_EQ(m.nvars(), 1);
  EXPECT_EQ(m.var(1), x);
  EXPECT_EQ(x->fanout.n(), 2);
  EXPECT_TRUE(g->voltavaralg());
  EXPECT_EQ(m.nvars(), 1);
}

// Each swap of an unknown's kind is logged with the connections' version around it: the swaps
// since a version are found while nothing else bound or unbound in between and the log still
// holds them all.
TEST(Blocos, TrocasAnotadasAteOutraLigacao)
{
  MODEL m("m", nullptr);
  BLCT *g = new BLCT("g");
  m.addblc(g, 0);
  BLCT *r = new BLCT("r", "y", "a");
  m.addblc(r, 0);
  liga(g->out(1), r->inp(1));
  std::vector<const BLC *> raizes;
  const unsigned long v0 = BLC::versaoligacoes;
  EXPECT_TRUE(trocasdesde(v0, raizes));
  EXPECT_TRUE(raizes.empty());
  // A new output that is not a swap moves the readers all the same.
  ASSERT_TRUE(g->setvaralg(3, 1));
  EXPECT_FALSE(trocasdesde(v0, raizes));
  const unsigned long v1 = BLC::versaoligacoes;
  ASSERT_TRUE(g->setvardif());
  ASSERT_TRUE(g->voltavaralg());
  EXPECT_TRUE(trocasdesde(v1, raizes));
  EXPECT_EQ(raizes, (std::vector<const BLC *>{&m, &m}));
  EXPECT_EQ(r->inp(1)->ptrcnx, g->out(1));
  const unsigned long v2 = BLC::versaoligacoes;
  r->inp(1)->desliga(1);
  liga(g->out(1), r->inp(1));
  ASSERT_TRUE(g->setvardif());
  EXPECT_FALSE(trocasdesde(v1, raizes));
  EXPECT_FALSE(trocasdesde(v2, raizes));
  EXPECT_TRUE(raizes.empty());
  // Only the last swaps are kept.
  const unsigned long v3 = BLC::versaoligacoes;
  unsigned long v4 = 0;
  for (int i = 0; i < 2000; ++i) {
    if (i == 1990)
      v4 = BLC::versaoligacoes;
    VAROUT *o = i % 2 ? static_cast<VAROUT *>(g->setvardif()) : g->voltavaralg();
    ASSERT_TRUE(o);
  }
  EXPECT_FALSE(trocasdesde(v3, raizes));
  EXPECT_TRUE(trocasdesde(v4, raizes));
  EXPECT_EQ(raizes.size(), 10u);
}

TEST(Parametros, ExpressaoSegueDependencias)
{
  MODEL m("m", nullptr);
  MODEL *sub = new MODEL("s", nullptr);
  m.addblc(sub, 0);
  PARM *K = m.addparm(new PARM("K", 1.0, 1), 0);
  PARM *D = m.addparm(new PARM("D", 0.0, 1), 0);
  PARM *S = sub->addparm(new PARM("S", 0.0, 1), 0);
  EXPECT_DOUBLE_EQ(D->setexpr("2 * K"), 2.0);
  EXPECT_STREQ(D->expr(), "2*K");
  S->setexpr("3*K");
  K->setval(5.0);
  EXPECT_DOUBLE_EQ(D->valor(), 10.0);
  EXPECT_DOUBLE_EQ(S->valor(), 15.0); // into the sub-groups too
  D->setval(1.0);
  EXPECT_DOUBLE_EQ(D->valor(), 10.0); // defined by its expression
  D->setexpr(nullptr);
  EXPECT_DOUBLE_EQ(D->valor(), 10.0);
  D->setval(1.0);
  EXPECT_DOUBLE_EQ(D->valor(), 1.0);

  REF *R = new REF("R", 1.0);
  m.addparm(R, 0);
  PARM *E = m.addparm(new PARM("E", 0.0, 1), 0);
  E->setexpr("R*2");
  R->setval(4.0);
  EXPECT_DOUBLE_EQ(E->valor(), 2.0); // a reference's setval never propagates
}

TEST(Parametros, LaçoAlgebricoELiberaOsContadores)
{
  MODEL m("m", nullptr);
  PARM *P = m.addparm(new PARM("P", 1.0, 1), 0);
  PARM *Q = m.addparm(new PARM("Q", 1.0, 1), 0);
  P->setexpr("Q*2");
  std::string e = erro([&] { Q->setexpr("P*2"); });
  EXPECT_EQ(e.rfind("Loop Algebrico no calculo de parametros [DAZe-BLC]: \nVariavel [PARM]: ", 0), 0u) << e;
  EXPECT_EQ(P->guarda(), 0);
  EXPECT_EQ(Q->guarda(), 0);
  // Once the loop is broken a propagation goes through without a false loop.
  Q->setexpr(nullptr);
  Q->setval(3.0);
  EXPECT_DOUBLE_EQ(P->valor(), 6.0);
}

// Rows --------------------------------------------------------------------------------------

TEST(Linhas, AritmeticaEDivisaoPorZero)
{
  BLCT a("a"), b("b");
  VARALG x("x", 0, &a), y("y", 0, &b);
  dP l;
  l.add(&x, 2.0);
  l.add(&y, 3.0);
  l.add(&x, 1.0);
  ASSERT_EQ(l.mdl.n, 2);
  EXPECT_DOUBLE_EQ(l.coef(&x), 3.0);
  l.soma(&l, 0.0);
  EXPECT_DOUBLE_EQ(l.coef(&x), 3.0);
  std::string e = erro([&] { l.divide(0.0); });
  EXPECT_EQ(e, "Divisao por zero no calculo de derivadas");
  EXPECT_DOUBLE_EQ(l.coef(&y), 3.0);
  l.divide(2.0);
  EXPECT_DOUBLE_EQ(l.coef(&y), 1.5);

  dP q;
  q.add(&y, 1.0);
  VARALG z("z", 0, &a);
  q.add(&z, 4.0);
  l.acumula(&q); // y stays in q, z moves
  EXPECT_DOUBLE_EQ(l.coef(&y), 2.5);
  EXPECT_DOUBLE_EQ(l.coef(&z), 4.0);
  ASSERT_EQ(q.mdl.n, 1);
  EXPECT_EQ(q.mdl[1]->var, &y);
  l.escala(0.0);
  EXPECT_EQ(l.mdl.n, 0);
}

TEST(Linhas, LinhasGrandesSomamComoAsPequenas)
{
  BLCT a("a");
  std::vector<std::unique_ptr<VARALG>> vs;
  for (int i = 0; i < 200; ++i)
    vs.emplace_back(new VARALG(("v" + std::to_string(i)).c_str(), 0, &a));
  dP l, q;
  for (int i = 0; i < 200; ++i)
    l.add(vs[i].get(), 1.0);
  for (int i = 199; i >= 0; i -= 2)
    q.add(vs[i].get(), 2.0);
  l.soma(&q, 0.5);
  l.delref(); // a removal must not leave the index stale
  for (int i = 0; i < 200; ++i)
    l.add(vs[i].get(), 1.0);
  ASSERT_EQ(l.mdl.n, 200);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(l.mdl[i + 1]->var, vs[i].get());
    EXPECT_DOUBLE_EQ(l.mdl[i + 1]->coef, i % 2 ? 3.0 : 2.0) << i;
  }
}

TEST(Linhas, ConversoesDeFormaDaTensao)
{
  struct Caso {
    int formalinha, formabloco;
    double u1, u2;
    int saida;
    double p1, p2;
  } casos[] = {
      {1, 2, 2.0, 0.0, 1, 1.0, 0.0},  // magnitude into rectangular
      {1, 2, 2.0, 0.0, 2, 0.0, 0.5},  // angle into rectangular
      {2, 1, 0.0, 2.0, 1, 0.0, -2.0}, // real part into polar: (cos 90°, -Im)
      {2, 1, 0.0, 2.0, 2, 1.0, 0.0},  // imaginary part into polar: (sin 90°, Re)
      {1, 1, 3.0, 4.0, 2, 0.0, 1.0},
  };
  for (const Caso &c : casos) {
    TENS t("V", c.formabloco, 1);
    t.out(1)->v = c.u1;
    t.out(2)->v = c.u2;
    dP l(c.formalinha);
    l.addnet(new dFdX(t.out(c.saida), 1.0, 0));
    ASSERT_EQ(l.net.n, 2);
    EXPECT_NEAR(l.net[1]->coef, c.p1, 1e-15);
    EXPECT_NEAR(l.net[2]->coef, c.p2, 1e-15);
    EXPECT_EQ(l.net[1]->var, t.out(1));
    EXPECT_EQ(l.net[2]->cmp, 1);
  }
}

TEST(Linhas, AddtensTrocaRepresentacao)
{
  TENS t("V", 1, 3);
  t.modelobarra = 1;
  dP l;
  l.addtens(&t, 0.0, 0.0, 2);
  EXPECT_EQ(l.net.n, 0);
  l.addtens(&t, 1.0, 0.0, 2); // phase b on a positive-sequence network
  ASSERT_EQ(l.net.n, 2);
  EXPECT_EQ(l.net[1]->cmp, 1);
  EXPECT_DOUBLE_EQ(l.net[1]->coef, -0.5);
  EXPECT_DOUBLE_EQ(l.net[2]->coef, 0.8660254037844386);

  t.modelobarra = 2; // phase c on a sequence network: a², a, 1 on components 1, 2, 3
  dP s;
  s.addtens(&t, 1.0, 0.0, 3);
  ASSERT_EQ(s.net.n, 6);
  EXPECT_DOUBLE_EQ(s.net[1]->coef, -0.5);
  EXPECT_DOUBLE_EQ(s.net[2]->coef, -0.8660254037844386);
  EXPECT_DOUBLE_EQ(s.net[4]->coef, 0.8660254037844386);
  EXPECT_DOUBLE_EQ(s.net[5]->coef, 1.0);
  EXPECT_EQ(s.net[5]->cmp, 3);

  TENS p("P", 1, 1);
  p.modelobarra = 3;
  EXPECT_NE(erro([&] { l.addtens(&p, 1.0, 0.0, 1); }), "(nenhum erro)");
}

TEST(Linhas, ParesPorBarraEComponente)
{
  TENS t1("V1", 1, 1), t2("V2", 1, 1);
  BARRA *b = reinterpret_cast<BARRA *>(&t1); // any distinct identity stands for a bus
  dP l;
  l.addpar(&t1, 1.0, 2.0, 1);
  l.addpar(&t2, 1.0, 1.0, 1); // two unbound blocks read the same bus
  ASSERT_EQ(l.net.n, 2);
  EXPECT_DOUBLE_EQ(l.net[2]->coef, 3.0);
  t2.bar = b;
  l.addpar(&t2, 1.0, 1.0, 1);
  ASSERT_EQ(l.net.n, 4);
  dFdX probe(t2.out(2), 0.0, 1);
  EXPECT_EQ(l.pos(&probe), 3);
  dP q(&l);
  q.soma(&l, 2.0);
  EXPECT_EQ(q.forma, 1);
  EXPECT_DOUBLE_EQ(q.net[2]->coef, 6.0);
}

TEST(Linhas, FiltrosDaLinhaDeUmaIncognita)
{
  MODEL m("m", nullptr), outro("o", nullptr);
  TENS *t = new TENS("V", 1, 1);
  m.addblc(t, 0);
  m.addparm(new REF("R", 1.0), 0);
  BLCT *fonte = new BLCT("f", "R", "x");
  BLCT *g = new BLCT("g", "x", "y");
  m.addblc(fonte, 1);
  m.addblc(g, 1);
  VARDIF *dif = new VARDIF("d", 0, g);
  BLCT *h = new BLCT("h");
  outro.addblc(h, 0);
  VARALG *estranho = h->setvaralg(0, 1);
  VARALG *y = g->setvaralg(0, 1);

  // g's row: R (through f), network pair, a differential, an algebraic of another model, itself.
  auto monta = [&](dP &l) {
    l.add(m.findref("R"), 1.0);
    l.addpar(t, 1.0, 1.0, 1);
    l.add(dif, 1.0);
    l.add(estranho, 1.0);
    l.add(y, -1.0);
  };
  dP l0;
  monta(l0);
  l0.dono = y;
  l0.filtramodelo(nullptr);
  EXPECT_EQ(l0.mdl.n, 3); // only the other model's term goes
  EXPECT_EQ(l0.net.n, 2); // network terms stay
  dP l31;
  monta(l31);
  l31.dono = y;
  l31.delnet();
  l31.delref();
  l31.filtramodelo(nullptr);
  l31.deldif();
  l31.delalg();
  EXPECT_EQ(l31.mdl.n + l31.net.n, 0);

  // linhadp through the block: its row has R (via f) and -1 on y.
  dP l;
  y->linhadp(&l, 1, 0);
  EXPECT_EQ(l.dono, y);
  EXPECT_DOUBLE_EQ(l.coef(m.findref("R")), 1.0);
  EXPECT_DOUBLE_EQ(l.coef(y), -1.0);
  l.limpa();
  y->linhadp(&l, 1, 2);
  EXPECT_EQ(l.mdl.n, 1);
  delete dif;
}
