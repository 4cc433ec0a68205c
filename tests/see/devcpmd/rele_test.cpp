// Protective relays assembled from the fixture library: every kind, component selection, the
// multifunction relay's names, action modes, islands and the exchange of a function.
#include "pmd.h"
#include "see/view/pict.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

using namespace pmd;

// GoogleTest builds a fresh fixture for each test, so lib is in place before any relay is
// constructed and is torn down last, after the destructor body has run.
struct Reles : ::testing::Test {
  Biblioteca lib;
  // The event hook is global, so it is cleared here to keep a handler from outliving its test. In
  // a derived fixture this runs after the derived members are gone, so events raised by their
  // teardown still reach the handler.
  ~Reles() override { notificaevento = nullptr; }
};

// Looks the group up by name on every call, so it gives the current group after an exchange, and
// null once the name has left the model.
GRP *sub(RELE *r, const char *nome)
{
  return r->model()->grp(nome);
}

TEST_F(Reles, TodosOsTiposSeMontam)
{
  struct Caso {
    // A factory rather than a ready relay, so each one is built inside the loop, with the library
    // open, and freed before the next.
    std::function<RELE *()> cria;
    const char *tipo;
    // Counts of the selectable components, not of the voltage and current groups present: RL25 has
    // both Fnc#TP and Fnc#TP2, yet its ntp is 0.
    int ntp, ntc;
    const char *monit; // null: none found with the fixture library
    // Order matters: the model numbers its groups from 1, so grp(i) is compared with subs[i - 1].
    std::vector<const char *> subs;
  } casos[] = {
      {[] { return new RL50("R"); }, "RL50", 1, 1, "Imod", {"Fnc#50", "Fnc#67", "Fnc#TC", "Fnc#TP"}},
      {[] { return new RL51("R"); }, "RL51", 1, 1, "Imod", {"Fnc#51", "Fnc#67", "Fnc#TC", "Fnc#TP"}},
      {[] { return new RL51V("R"); }, "RL51V", 1, 1, "Imod", {"Fnc#51V", "Fnc#TC", "Fnc#TP"}},
      {[] { return new RL51G("R"); }, "RL51G", 0, 0, "Imod", {"Fnc#TC", "Fnc#51"}},
      {[] { return new RL59("R"); }, "RL59", 1, 0, "Vmod", {"Fnc#59", "Fnc#TP"}},
      {[] { return new RL59G("R"); }, "RL59G", 0, 0, "Vmod", {"Fnc#TP", "Fnc#59"}},
      {[] { return new RL27("R"); }, "RL27", 1, 0, "Vmod", {"Fnc#27", "Fnc#TP"}},
      {[] { return new RL81u("R"); }, "RL81u", 0, 0, "f", {"Fnc#FR", "Fnc#81u"}},
      {[] { return new RL81o("R"); }, "RL81o", 0, 0, "f", {"Fnc#FR", "Fnc#81o"}},
      {[] { return new RL21("R"); }, "RL21", 1, 1, "Z", {"Fnc#21", "Fnc#67", "Fnc#TC", "Fnc#TP"}},
      {[] { return new RL25("R"); },
       "RL25",
       0,
       0,
       "Dist",
       {"Fnc#TP", "Fnc#TP2", "Fnc#FR", "Fnc#FR2", "Fnc#25"}},
      {[] { return new RL24("R"); }, "RL24", 1, 0, "V/f", {"Fnc#FR", "Fnc#24", "Fnc#TP"}},
      {[] { return new RL32("R"); }, "RL32", 0, 0, "P", {"Fnc#PQ", "Fnc#32"}},
      {[] { return new RL40("R"); }, "RL40", 0, 0, "Z", {"Fnc#TP", "Fnc#TC", "Fnc#40"}},
      {[] { return new RL46("R"); }, "RL46", 0, 0, "Imod", {"Fnc#TC", "Fnc#46"}},
      {[] { return new RL47("R"); }, "RL47", 0, 0, "Vmod", {"Fnc#TP", "Fnc#47"}},
      {[] { return new RL49("R"); }, "RL49", 0, 0, "Imod", {"Fnc#TC", "Fnc#49"}},
      {[] { return new RL87("R"); }, "RL87", 0, 2, "Idiff", {"Fnc#87", "Fnc#TC", "Fnc#TC2"}},
      {[] { return new RL78("R"); }, "RL78", 0, 0, "Z", {"Fnc#TP", "Fnc#TC", "Fnc#78"}},
      {[] { return new RL00("R"); }, "RL00", 1, 1, "Imod", {"Fnc#COMM", "Fnc#TC", "Fnc#TP"}},
      {[] { return new RL99("R"); },
       "RL99",
       2,
       2,
       nullptr,
       {"Fnc#FR", "Fnc#PQ", "Fnc#TC", "Fnc#TC2", "Fnc#TP", "Fnc#TP2"}},
  };
  for (const Caso &c : casos) {
    std::unique_ptr<RELE> r(c.cria());
    SCOPED_TRACE(c.tipo);
    EXPECT_STREQ(r->type(), c.tipo);
    EXPECT_STREQ(r->group(), "RELE");
    ASSERT_TRUE(r->model());
    EXPECT_STREQ(r->model()->name(), c.tipo);
    EXPECT_TRUE(dynamic_cast<oRELE *>(r->model()->saida));
    EXPECT_EQ(static_cast<oRELE *>(r->model()->saida)->device(), r.get());
    // Passing -1 reads the action mode without changing it; a new relay is in mode 1.
    EXPECT_EQ(r->modo(-1), 1);
    EXPECT_EQ(r->state()->condicao(), 1);
    ASSERT_EQ(r->tpcomp.N(), c.ntp);
    ASSERT_EQ(r->tccomp.N(), c.ntc);
    // A fatal check, because the loop below indexes subs by the model's own count and would run
    // past the end if the two differed.
    ASSERT_EQ(r->model()->maxgrp(), (int)c.subs.size());
    for (int i = 1; i <= r->model()->maxgrp(); ++i)
      EXPECT_STREQ(r->model()->grp(i)->name(), c.subs[i - 1]) << i;
    if (c.monit) {
      ASSERT_TRUE(r->variavel());
      EXPECT_STREQ(r->variavel()->name(), c.monit);
    } else {
      // With no monitored variable the relay must still answer valor(), with 0.
      EXPECT_EQ(r->variavel(), nullptr);
      EXPECT_EQ(r->valor(), 0.0);
    }
    // Every protective function is wired to the output block through "trip" and the glue.
    if (r->model()->findparm("tripk")) {
      auto *o = static_cast<oRELE *>(r->model()->saida);
      EXPECT_TRUE(o->inp("trip")->ptrcnx);
      EXPECT_TRUE(o->inp("tempz")->ptrcnx);
    }
  }
  // The two current components start with different codes, 1 and 0. Code 0 gives a model whose
  // CORR block has model3ph 3, but the group is still named by its position, Fnc#TC2, and its
  // outputs take the suffix 2, so they don't clash with those of the first.
  RL87 d("D");
  EXPECT_EQ(d.tccomp[1], 1u);
  EXPECT_EQ(d.tccomp[2], 0u);
  EXPECT_EQ(dynamic_cast<iCORR *>(sub(&d, "Fnc#TC2")->findblc("CORR"))->model3ph(), 3) << "Fnc#TCext";
  EXPECT_STREQ(sub(&d, "Fnc#TC2")->out(1)->name(), "Imod2");
  EXPECT_STREQ(sub(&d, "Fnc#TC2")->out(2)->name(), "Iang2");
  RL25 s("S");
  EXPECT_STREQ(sub(&s, "Fnc#TP2")->out(1)->name(), "Vmod2");
  EXPECT_STREQ(sub(&s, "Fnc#FR2")->out(1)->name(), "f2");
  EXPECT_STREQ(sub(&s, "Fnc#FR")->out(1)->name(), "f");
  RL51G g("G");
  EXPECT_EQ(sub(&g, "Fnc#51")->parm("pickup")->valor(), 0.1);
}

TEST_F(Reles, DesenhaNaCamadaDeProtecao)
{
  std::unique_ptr<RELE> r(new RL50("R"));
  EXPECT_EQ(r->setpict(new PICT("P", PICT_LIVRE))->layer(), 910);
}

TEST_F(Reles, MultifuncaoRenomeiaSaidas)
{
  RLMF r("M");
  EXPECT_STREQ(r.model()->name(), "RLMF#GRP");
  EXPECT_EQ(r.variavel(), nullptr);
  const char *ordem[] = {"Fnc#Disj", "Fnc#TP",  "Fnc#TP2", "Fnc#TC",  "Fnc#TC2",
                         "Fnc#FR",   "Fnc#FR2", "Fnc#PQ",  "Fnc#TLPR"};
  ASSERT_EQ(r.model()->maxgrp(), 9);
  for (int i = 1; i <= 9; ++i)
    EXPECT_STREQ(r.model()->grp(i)->name(), ordem[i - 1]);
  const char *tags[][2] = {{"Fnc#TP", "TP #1"},  {"Fnc#TP2", "TP #2"}, {"Fnc#TC", "TC #1"},
                           {"Fnc#TC2", "TC #2"}, {"Fnc#FR", "FR #1"},  {"Fnc#FR2", "FR #2"},
                           {"Fnc#PQ", "PQ"}};
  for (auto &t : tags)
    EXPECT_STREQ(sub(&r, t[0])->tag(), t[1]) << t[0];
  // Each quantity takes two consecutive outputs, magnitude then angle. For k = 3 ("pos"), out(7)
  // of the second voltage group is Vmodpos2 and out(8) is Vangpos2.
  static const char *const q[] = {"a",  "b",  "c",  "pos", "neg", "zer", "n",   "ni", "ab",
                                  "bc", "ca", "ba", "cb",  "ac",  "akn", "bkn", "ckn"};
  GRP *tp = sub(&r, "Fnc#TP"), *tp2 = sub(&r, "Fnc#TP2"), *tc2 = sub(&r, "Fnc#TC2");
  // The 14 voltage quantities make 28 outputs and the 17 current ones make 34. Both checks are
  // fatal because the loop dereferences outputs up to those numbers.
  ASSERT_EQ(tp2->nout(), 28);
  ASSERT_EQ(tc2->nout(), 34);
  for (int k = 0; k < 17; ++k) {
    // The last three names, akn, bkn and ckn, exist only for currents.
    if (k < 14) {
      EXPECT_EQ(std::string(tp2->out(2 * k + 1)->name()), std::string("Vmod") + q[k] + "2");
      EXPECT_EQ(std::string(tp2->out(2 * k + 2)->name()), std::string("Vang") + q[k] + "2");
      EXPECT_EQ(std::string(tp->out(2 * k + 1)->name()), std::string("Vmod") + q[k])
          << "the first keeps its names";
    }
    EXPECT_EQ(std::string(tc2->out(2 * k + 1)->name()), std::string("Imod") + q[k] + "2");
    EXPECT_EQ(std::string(tc2->out(2 * k + 2)->name()), std::string("Iang") + q[k] + "2");
  }
  EXPECT_STREQ(sub(&r, "Fnc#FR2")->out(1)->name(), "f2");

  // Functions join the relay's model one at a time and are wired by name.
  MODEL *f = newmodel("Fnc#50");
  // The return value is the relay's own model, not the function passed in, which becomes a group
  // inside it.
  EXPECT_EQ(r.setmodel(f), r.model());
  EXPECT_EQ(r.model()->grp("Fnc#50"), f);
  EXPECT_TRUE(static_cast<oRELE *>(r.model()->saida)->inp("trip")->ptrcnx);
}

TEST_F(Reles, SelecaoDeComponenteMantemParametrosLigacaoEVariavel)
{
  SEE see{"t"};
  SE a = novase(see.area(), 1, 1);
  auto *r = new RL50("R");
  a.s->addrele(r, a.dj);
  // The last argument is the relay's input number; the one before it picks the node in the
  // substation.
  ASSERT_EQ(a.s->ligareleno(r, 1, 1), r);
  ASSERT_EQ(a.s->ligareledevice(r, a.tr, 1, 1), r);
  GRP *tp = sub(r, "Fnc#TP");
  // A value and unit set by hand, so that the swap below can be seen to carry both over rather
  // than load the new model's own.
  tp->setvalor("tap", 2.5, "kV");
  // Imod belongs to the current group, which a voltage swap doesn't touch, so this very pointer
  // must survive it.
  VAROUT *monit = r->variavel();

  r->settpcomp(1, 1);
  EXPECT_EQ(sub(r, "Fnc#TP"), tp) << "the same code changes nothing";

  r->settpcomp(1, 4);
  GRP *novo = sub(r, "Fnc#TP");
  ASSERT_NE(novo, nullptr);
  EXPECT_EQ(r->tpcomp[1], 4u);
  EXPECT_EQ(dynamic_cast<iTENS *>(novo->findblc("TENS"))->model3ph(), 3) << "the phase-a model";
  EXPECT_EQ(novo->parm("tap")->valor(), 2.5);
  EXPECT_STREQ(novo->parm("tap")->unid(), "kV");
  EXPECT_EQ(novo->parm("so+"), nullptr) << "a parameter the new model lacks is skipped";
  EXPECT_STREQ(novo->out(1)->name(), "Vmod");
  EXPECT_TRUE(r->medeno(a.b1));
  EXPECT_EQ(r->variavel(), monit);
  EXPECT_STREQ(r->variavel()->name(), "Imod");
  EXPECT_TRUE(sub(r, "Fnc#67")->inp("Vang")->ptrcnx) << "the new outputs are wired by name";

  // The monitored variable of a voltage relay moves to the new model.
  auto *v = new RL59("V");
  a.s->addrele(v, nullptr);
  a.s->ligareleno(v, 2, 1);
  // Here the monitored Vmod sits in the group being replaced, so the relay has to pick the
  // variable again from the new model; otherwise it would still point into the old one.
  v->settpcomp(1, 5);
  ASSERT_TRUE(v->variavel());
  EXPECT_EQ(v->variavel()->partof, sub(v, "Fnc#TP"));
  see.montatopologia(0);
  EXPECT_NEAR(v->valor(), 1.0, 1e-12);

  r->settccomp(1, 17);
  EXPECT_TRUE(r->mede(a.tr));
  EXPECT_EQ(r->tccomp[1], 17u);
}

TEST_F(Reles, CodigoForaDaFaixaOuModeloAusente)
{
  RL50 r("R");
  GRP *tp = sub(&r, "Fnc#TP");
  // Codes 15, 18 and 99 are out of range, and the error names the plain group. Code 13 is in range
  // but its model isn't in the fixture library, so the error names that model, Fnc#TPcb.
  struct Caso {
    bool corrente;
    unsigned codigo;
    const char *nome;
  } casos[] = {{false, 15, "Fnc#TP"}, {true, 18, "Fnc#TC"}, {false, 13, "Fnc#TPcb"}, {false, 99, "Fnc#TP"}};
  for (const Caso &c : casos) {
    try {
      if (c.corrente)
        r.settccomp(1, c.codigo);
      else
        r.settpcomp(1, c.codigo);
      ADD_FAILURE() << c.codigo;
    } catch (const EXCEPTION &e) {
      EXPECT_NE(std::string(e.what()).find(c.nome), std::string::npos) << e.what();
    }
    // A refused selection must leave no trace: same group object, same codes, same monitored
    // variable. The next case relies on this, since all of them share one relay.
    EXPECT_EQ(sub(&r, "Fnc#TP"), tp);
    EXPECT_EQ(r.tpcomp[1], 1u);
    EXPECT_EQ(r.tccomp[1], 1u);
    EXPECT_STREQ(r.variavel()->name(), "Imod");
  }
  // Comes last because the cases above need the library open. With it closed, the constructor
  // itself throws, at the base model.
  closelibmodels();
  try {
    RL51 x("X");
    ADD_FAILURE();
  } catch (const EXCEPTION &e) {
    EXPECT_NE(std::string(e.what()).find("RELE#base"), std::string::npos) << e.what();
  }
}

// A relay whose function trips (or only picks up) on its settings alone, with a breaker.
struct Atuacao : Reles {
  SEE see{"t"};
  SE a = novase(see.area(), 1, 1);
  RL50 *r = new RL50("R");
  Atuacao()
  {
    a.s->addrele(r, a.dj);
    notificaevento = anota;
    // Cleared after the relay is installed, so the tests see only events that they cause.
    eventos().clear();
  }
  // A magnitude can't be negative, so a threshold of -1 is exceeded even with no current, while
  // 1e9 is out of reach. Thus (-1, 1e9) only picks up, (1e9, 1e9) rests and (-1, -1) trips.
  void ajusta(double pickup, double tripk)
  {
    sub(r, "Fnc#50")->setvalor("pickup", pickup, nullptr);
    sub(r, "Fnc#50")->setvalor("tripk", tripk, nullptr);
  }
  void atualiza()
  {
    // Blocks recompute when the stamp changes, so it must differ on every call. Being static, it
    // keeps rising from one test to the next and starts at 1.
    static int carimbo = 0;
    r->model()->atualiza(++carimbo, 0);
  }
};

TEST_F(Atuacao, ModosDeAcao)
{
  EXPECT_TRUE(r->mede(a.dj)) << "the breaker it trips";
  // An out-of-range mode is ignored and the current one is returned.
  EXPECT_EQ(r->modo(5), 1);
  EXPECT_EQ(r->modo(-1), 1);
  ajusta(-1.0, 1e9);
  atualiza();
  EXPECT_EQ(r->state()->condicao(), 2) << "picked up";
  ajusta(1e9, 1e9);
  atualiza();
  EXPECT_EQ(r->state()->condicao(), 1);

  // In mode 0 the relay still reaches condition 3 and reports that it would have operated, but
  // sends nothing to the breaker.
  EXPECT_EQ(r->modo(0), 0);
  ajusta(-1.0, -1.0);
  atualiza();
  EXPECT_EQ(r->state()->condicao(), 3);
  EXPECT_TRUE(a.dj->state()->fechado(0)) << "monitor mode leaves the breaker";
  ASSERT_FALSE(eventos().empty());
  EXPECT_EQ(eventos().back(), "TERIA OPERADO RELE DE PROTECAO (MONIT.)");

  // Takes the relay out of its tripped condition, so that the same settings trip it afresh in the
  // next mode.
  r->state()->recupera();
  EXPECT_EQ(r->modo(2), 2);
  atualiza();
  EXPECT_TRUE(a.dj->state()->fechado(0));
  EXPECT_EQ(eventos().back(), "ALARMOU RELE DE PROTECAO");

  r->state()->recupera();
  EXPECT_EQ(r->modo(1), 1);
  atualiza();
  EXPECT_FALSE(a.dj->state()->fechado(0));
  // Searched for in the whole log, as the operation need not be the last event once the breaker
  // opens.
  EXPECT_NE(std::find(eventos().begin(), eventos().end(), "OPEROU RELE DE PROTECAO"), eventos().end());
}

// An exchanged function is wired like the one it replaces, so the relay still operates.
TEST_F(Atuacao, TrocaDeFuncaoReligaORele)
{
  // A function the relay doesn't have gives false, while a replacement that can't be loaded
  // throws; both leave Fnc#50 in place.
  EXPECT_FALSE(r->trocafuncao("Fnc#99", "Fnc#50b"));
  EXPECT_THROW(r->trocafuncao("Fnc#50", "Fnc#50zz"), EXCEPTION);
  ASSERT_TRUE(sub(r, "Fnc#50"));
  ASSERT_TRUE(r->trocafuncao("Fnc#50", "Fnc#50b"));
  EXPECT_EQ(sub(r, "Fnc#50"), nullptr);
  GRP *f = sub(r, "Fnc#50b");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->inp("Imod")->ptrcnx);
  EXPECT_TRUE(f->inp("Block")->ptrcnx);
  EXPECT_STREQ(r->variavel()->name(), "Imod");
  // The new function needs its own settings, and ajusta can't supply them because it looks for
  // Fnc#50, which is gone.
  f->setvalor("pickup", -1.0, nullptr);
  f->setvalor("tripk", -1.0, nullptr);
  atualiza();
  EXPECT_EQ(r->state()->condicao(), 3);
  EXPECT_FALSE(a.dj->state()->fechado(0));
}

TEST_F(Reles, IlhasDasEntradas)
{
  SEE see{"t"};
  SE a = novase(see.area(), 1, 1, false), b = novase(see.area(), 2, 1, true);
  auto *r = new RL25("S");
  a.s->addrele(r, nullptr);
  EXPECT_EQ(r->energizado(), 1) << "unbound";
  // The qualified call bypasses RL25's override, which reports an unbound relay as energised, and
  // tests the base rule, which doesn't.
  EXPECT_EQ(r->RELE::energizado(), 0);
  EXPECT_EQ(r->ilha(), nullptr);
  // Inputs in islands A, B, B: B decides (it has generators); A and B alone: not energised.
  a.s->ligareleno(r, 1, 1);
  // This overload takes the node itself, so the input can be bound to another substation.
  b.s->PROTeMEDC::ligareleno(r, b.b1, 2);
  see.montatopologia(0);
  ILHA *A = static_cast<NO *>(a.b1)->barra()->ilha(), *B = static_cast<NO *>(b.b1)->barra()->ilha();
  ASSERT_TRUE(A && B && A != B);
  EXPECT_EQ(r->ilhaentrada(1), A);
  EXPECT_EQ(r->ilhaentrada(2), B);
  EXPECT_EQ(r->RELE::energizado(), 0);
  EXPECT_EQ(r->ilha(), A) << "node inputs do not replace the first island";
  // Rebinding input 3 is enough, with no new topology build: A, B, B gives 1, and A, B, A gives 0
  // because A has no generators.
  b.s->PROTeMEDC::ligareleno(r, b.b1, 3);
  EXPECT_EQ(r->RELE::energizado(), 1);
  b.s->PROTeMEDC::ligareleno(r, a.b1, 3);
  EXPECT_EQ(r->RELE::energizado(), 0);
  EXPECT_EQ(r->maxentrada(), 4);

  // A device input that lies elsewhere replaces the relay's island.
  auto *d = new RL50("D");
  a.s->addrele(d, nullptr);
  a.s->ligareleno(d, 1, 1);
  a.s->PROTeMEDC::ligareledevice(d, b.carga, 1, 1);
  see.montatopologia(0);
  EXPECT_EQ(d->ilha(), static_cast<NO *>(b.b1)->barra()->ilha());
  ILHA *I = d->ilha();
  bool listado = false;
  for (int k = 1; k <= I->maxrele(); ++k)
    listado |= I->rele(k) == d;
  EXPECT_TRUE(listado) << "filed by the topology build";
}

TEST_F(Reles, Registro)
{
  RL27 r("R");
  r.registra(1);
  r.registra(1);
  r.registra(0);
  EXPECT_EQ(r.amostras.n, 2);
  r.setregistro(1);
  EXPECT_EQ(r.amostras.capacidade(), 512);
  // Setting 2 drops the samples and releases their storage, where setting 1 had reserved room for
  // 512.
  r.setregistro(2);
  EXPECT_EQ(r.amostras.capacidade(), 0);
  EXPECT_EQ(r.amostras.n, 0);
}

} // namespace
