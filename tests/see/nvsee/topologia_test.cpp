/*
 * Builds small networks and checks how buses and islands are derived from them, kept across
 * changes, and used by control-centre devices, device inputs and frequency inputs. A change drops
 * see.topologia() to 0 and a completed montatopologia brings it back to 1. That call returns true
 * when it rebuilt the network and false when it was locked, had nothing to rebuild or only
 * refreshed the supervision. The tests steer the coupling and feeder steps through topo, the
 * service object installed by the base fixture.
 */
#include "rede.h"

#include <set>

namespace
{

// Three substations of two buses each: the closed breaker joins nodes 1 and 2, and the transformer
// leads to node 3. L12 ties S1 to S2, so a build gives one island of 4 buses and one of 2. S2 sits
// in a nested area, so the build has to reach below the first level of areas. Only S1 has a
// generator.
struct Topologia : ComTopo {
  SEE see{"teste"};
  AREA *a1 = see.area()->addarea(new AREA(1, "A1"));
  AREA *a2 = see.area()->addarea(new AREA(2, "A2"));
  AREA *a21 = a2->addarea(new AREA(21, "A21"));
  SE s1 = novase(a1, 1, true);
  SE s2 = novase(a21, 2);
  SE s3 = novase(a2, 3);
  LT *l12 = a1->addlt(new LT("L12", 0, 1), s1.s, 1, s2.s, 1);
};

TEST_F(Topologia, NovoSistemaSemIlhas)
{
  SEE vazio("v");
  EXPECT_EQ(vazio.topologia(), 0);
  // The first build counts as a rebuild even when it finds no bus at all.
  EXPECT_TRUE(vazio.montatopologia(1));
  EXPECT_EQ(vazio.maxilha(), 0);
  EXPECT_EQ(vazio.topologia(), 1);
}

TEST_F(Topologia, MontaRedeESegundaVezSoAtualiza)
{
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_TRUE(see.montatopologia(1));
  EXPECT_EQ(see.topologia(), 1);
  consistente(see);
  ASSERT_EQ(see.maxilha(), 2);
  EXPECT_EQ(see.ilha(1)->maxbarra(), 4); // S1 and S2 joined by the line
  EXPECT_EQ(see.ilha(2)->maxbarra(), 2);
  EXPECT_EQ(see.ilha(1)->maxgerador(), 1);
  EXPECT_EQ(s1.b1->ilha(), s2.b2->ilha());
  EXPECT_NE(s1.b1->ilha(), s3.b1->ilha());
  EXPECT_EQ(s1.s->topologia(), 1u);
  EXPECT_EQ(see.area()->montada(), 1u);

  // Addresses are kept, because the second call must leave the very same objects in place and not
  // equal copies.
  std::vector<ILHA *> antes = {see.ilha(1), see.ilha(2)};
  std::vector<BARRA *> barras = {s1.s->barra(1), s1.s->barra(2), s3.s->barra(1)};
  EXPECT_FALSE(see.montatopologia(1));
  ASSERT_EQ(see.maxilha(), 2);
  EXPECT_EQ(see.ilha(1), antes[0]);
  EXPECT_EQ(see.ilha(2), antes[1]);
  EXPECT_EQ(s1.s->barra(1), barras[0]);
  EXPECT_EQ(s3.s->barra(1), barras[2]);
  EXPECT_EQ(see.topologia(), 1);
}

TEST_F(Topologia, ManobraRefazSoSuaSubestacaoELevaTensoes)
{
  see.montatopologia(1);
  std::set<BARRA *> velhas1 = {s1.s->barra(1), s1.s->barra(2)};
  std::set<BARRA *> velhas3 = {s3.s->barra(1), s3.s->barra(2)};
  BARRA *b2 = s2.b2->barra();
  // Nodes 1 and 2 of S2 still share this bus; the voltage set here must survive the split below.
  b2->state()->tensao(1) = tens(0.97, -12 * GRAUS, POLAR);

  // Opening the breaker marks S2 and the system out of date but leaves S1 valid, which is why the
  // buses of S1 and S3 keep their addresses.
  s2.dj->state()->abre(0, 0);
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_EQ(s2.s->topologia(), 0u);
  EXPECT_EQ(s1.s->topologia(), 1u);
  EXPECT_TRUE(see.montatopologia(1));
  consistente(see);

  EXPECT_EQ((std::set<BARRA *>{s1.s->barra(1), s1.s->barra(2)}), velhas1);
  EXPECT_EQ((std::set<BARRA *>{s3.s->barra(1), s3.s->barra(2)}), velhas3);
  // With the breaker open, nodes 1, 2 and 3 are a bus each.
  EXPECT_EQ(s2.s->maxbarra(), 3);
  EXPECT_NE(s2.b1->barra(), s2.b2->barra());
  complex v = s2.b2->barra()->state()->tensao(1);
  EXPECT_NEAR(std::abs(v), 0.97, 1e-12);
  EXPECT_NEAR(std::arg(v), -12 * GRAUS, 1e-12);
  // S2's node 1 stays with S1 through the line; busbar 2 and the transformer side form an island.
  ASSERT_EQ(see.maxilha(), 3);
  // S1's two buses plus node 1 of S2 make 3; the other two islands have 2 buses each.
  EXPECT_EQ(see.ilha(1)->maxbarra(), 3);
  EXPECT_EQ(s2.b1->ilha(), s1.b1->ilha());
  EXPECT_NE(s2.b2->ilha(), s1.b1->ilha());
}

TEST_F(Topologia, IlhasOrdenadasPorTamanho)
{
  SEE s("o");
  cadeia(s.area(), 1, 7);
  cadeia(s.area(), 2, 2);
  cadeia(s.area(), 3, 7);
  s.montatopologia(1);
  // Sizes 7, 2, 7 come out as 7, 7, 2; which of the equal islands leads is not checked.
  ASSERT_EQ(s.maxilha(), 3);
  EXPECT_EQ(s.ilha(1)->maxbarra(), 7);
  EXPECT_EQ(s.ilha(2)->maxbarra(), 7);
  EXPECT_EQ(s.ilha(3)->maxbarra(), 2);
  consistente(s);
}

TEST_F(Topologia, FusaoMantemAMaior)
{
  // The larger island survives whichever argument it is, and on a tie the first one does: 3 and 5
  // keep b, 4 and 4 keep a.
  struct Caso {
    int na, nb;
    bool sobreviveA;
  } casos[] = {{3, 5, false}, {5, 3, true}, {4, 4, true}};
  for (const Caso &c : casos) {
    SEE s("f");
    ILHA *a = s.newilha();
    ILHA *b = s.newilha();
    std::vector<std::unique_ptr<BARRA>> barras;
    for (int k = 0; k < c.na + c.nb; ++k) {
      barras.emplace_back(new BARRA(k + 1, nullptr, 1));
      (k < c.na ? a : b)->addbarra(barras.back().get(), 1);
    }
    ILHA *alvo = c.sobreviveA ? a : b;
    ILHA *x = a, *y = b;
    // Both arguments are references and come back naming the survivor, so a caller never goes on
    // with the island that was merged away.
    s.fundeilhas(x, y);
    EXPECT_EQ(x, alvo);
    EXPECT_EQ(y, alvo);
    ASSERT_EQ(s.maxilha(), 1);
    EXPECT_EQ(s.ilha(1), alvo);
    EXPECT_EQ(alvo->maxbarra(), c.na + c.nb);
    for (auto &b : barras)
      EXPECT_EQ(b->ilha(), alvo);
  }
}

TEST_F(Topologia, TravaContaOsDetentores)
{
  // Two holders need two releases: after the first one the build still refuses and returns false.
  see.travatopologia();
  see.travatopologia();
  EXPECT_FALSE(see.montatopologia(1));
  EXPECT_EQ(see.maxilha(), 0);
  EXPECT_EQ(see.topologia(), 0);
  see.liberatopologia();
  EXPECT_FALSE(see.montatopologia(1));
  EXPECT_EQ(see.topologia(), 0);
  see.liberatopologia();
  EXPECT_TRUE(see.montatopologia(1));
  EXPECT_EQ(see.topologia(), 1);
}

TEST_F(Topologia, PassoDeAlimentadoresSoNoModo2)
{
  SHUNT *al = s3.s->addshunt(new Alimentador, 3);
  ASSERT_EQ(s3.s->maxalimtdr(), 1);
  see.montatopologia(1);
  EXPECT_TRUE(topo.alimtdr.empty());
  // The topology is already valid here, so the feeder step depends on the mode and not on a
  // rebuild.
  see.montatopologia(2);
  ASSERT_EQ(topo.alimtdr.size(), 1u);
  EXPECT_EQ(topo.alimtdr[0].first, al);
  // The recorder stores mask * 10 + modo, so 640 is a mask of 64 with modo 0.
  EXPECT_EQ(topo.alimtdr[0].second, 640);
  EXPECT_EQ(s3.s->delshunt(al), 1);
  EXPECT_EQ(s3.s->maxalimtdr(), 0);
}

// Two coupled lines: the islands at their ends merge only when both have generation.
TEST_F(Topologia, AcoplamentoFundeSoIlhasComGeracao)
{
  for (bool gerador : {true, false}) {
    SEE s("m");
    SE x = novase(s.area(), 1, true), y = novase(s.area(), 2, gerador);
    // Each line starts and ends in its own substation, so nothing but the coupling can join the
    // two islands.
    LT *la = s.area()->addlt(new LT("LA", 0, 1), x.s, 1, x.s, 3);
    LT *lb = s.area()->addlt(new LT("LB", 0, 1), y.s, 1, y.s, 3);
    int marca = 0;
    // The address of a local integer stands for the group; topo uses it as a lookup key and does
    // not read through it.
    MUTUA *m = reinterpret_cast<MUTUA *>(&marca);
    topo.mutuas[m] = {la, lb};
    la->mutuas.add(m);
    int montagens = 0;
    topo.monta = [&](MUTUA *) { ++montagens; };
    s.montatopologia(1);
    EXPECT_EQ(montagens, 1);
    EXPECT_EQ(s.maxilha(), gerador ? 1 : 2) << gerador;
    consistente(s);
    // marca is destroyed before s, so the lines must drop the pointer first; topo outlives this
    // pass and must forget it too.
    la->mutuas.clear();
    topo.mutuas.clear();
  }
}

// A coupling group that adds couplings while it is built marks the tree out of date again: the
// build stops after the coupling pass and leaves the topology invalid; the next one completes.
TEST_F(Topologia, GrupoQueInvalidaDeixaTopologiaInvalida)
{
  COSEE *co = a1->addcosee(new COSEE(9, "CO"));
  int marca = 0;
  MUTUA *m = reinterpret_cast<MUTUA *>(&marca);
  // Both ends of the coupling are the same line, so it joins no islands and only triggers the
  // group's build.
  topo.mutuas[m] = {l12, l12};
  l12->mutuas.add(m);
  int vezes = 0;
  topo.monta = [&](MUTUA *) {
    // Only the first build invalidates; doing it each time would keep the topology from ever
    // becoming valid.
    if (vezes++ == 0)
      a2->invalidatopologia();
  };
  EXPECT_TRUE(see.montatopologia(1));
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_EQ(see.area()->montada(), 0u);
  EXPECT_EQ(co->estado(), 0u);
  consistente(see);
  EXPECT_TRUE(see.montatopologia(1));
  EXPECT_EQ(see.topologia(), 1);
  EXPECT_EQ(co->estado(), 1u);
  // l12 belongs to the fixture and outlives marca, so the pointer is removed before the test ends.
  l12->mutuas.clear();
}

TEST_F(Topologia, ErroNumPassoChegaComoExcecaoEDeixaIlhasConsistentes)
{
  int marca = 0;
  MUTUA *m = reinterpret_cast<MUTUA *>(&marca);
  topo.mutuas[m] = {l12, l12};
  l12->mutuas.add(m);
  topo.monta = [](MUTUA *) { throw EXCEPTION("Modelo imcompativel de Mutua de Linha de Transmissao"); };
  EXPECT_THROW(see.montatopologia(1), EXCEPTION);
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_EQ(see.area()->montada(), 0u);
  consistente(see);
  // Both islands are there despite the exception; only the valid flags are withheld, so the next
  // call builds again.
  EXPECT_EQ(see.maxilha(), 2);
  // Without a callback the group's build does nothing, and the repeated call can complete.
  topo.monta = nullptr;
  EXPECT_TRUE(see.montatopologia(1));
  EXPECT_EQ(see.topologia(), 1);
  l12->mutuas.clear();
}

// ---- Control-centre devices and device inputs ----

struct Centro : Topologia {
  COSEE *co = a2->addcosee(new COSEE(5, "CO"));
  Medidor m1{"M1", "MEDIDOR", s1.b1}; // island of S1 and S2
  Medidor m2{"M2", "MEDIDOR", s2.b2}; // same island
  Medidor m3{"M3", "MEDIDOR", s3.b1}; // the other island
  // Its point is in the island of S1, but a meter of this type gives no island, so inputs reading
  // it count as having none.
  Medidor st{"ST", "STAT", s1.b1};

  // Inputs keep the order given: ilha(k) answers for the k-th one, while ilha(0) asks for the
  // island of the device as a whole.
  CCO *novocco(const char *nome, char modo, std::vector<iMODEL *> entradas)
  {
    CCO *c = co->addcco(new CCO(nome));
    c->setmodo(modo);
    MODEL *m = new MODEL("CCO#teste", nullptr);
    for (iMODEL *e : entradas)
      m->addblc(e, 0);
    c->setmodel(m);
    return c;
  }
};

TEST_F(Centro, ModoSArquivaNaIlhaUnicaERefrescaRearquiva)
{
  // The input from m3 is switched off, so its other island does not count and the two active ones
  // agree.
  CCO *c = novocco("C1", 'S', {entrada(&m1), entrada(&m2), entrada(&m3, false)});
  EXPECT_TRUE(see.montatopologia(1));
  ILHA *i = s1.b1->ilha();
  ASSERT_EQ(i->maxcco(), 1);
  EXPECT_EQ(i->cco(1), c);
  EXPECT_EQ(c->energizado(), 1);
  EXPECT_EQ(co->estado(), 1u);

  // A change of supervision leads to a refresh, which files the device again, once.
  c->setmodo('S');
  co->invalidatopologia();
  EXPECT_EQ(see.topologia(), 0);
  // Invalidating the centre alone leads to a refresh: the call returns false and the island object
  // stays, yet the topology is valid again.
  EXPECT_FALSE(see.montatopologia(1));
  EXPECT_EQ(s1.b1->ilha(), i);
  EXPECT_EQ(i->maxcco(), 1);
  EXPECT_EQ(see.topologia(), 1);
}

TEST_F(Centro, ModoSComIlhasDiferentesNaoArquivaNemEnergiza)
{
  // Two active inputs in different islands leave mode 'S' without a single answer, so the device
  // is filed nowhere.
  CCO *c = novocco("C1", 'S', {entrada(&m1), entrada(&m3)});
  see.montatopologia(1);
  EXPECT_EQ(c->ilha(0), nullptr);
  EXPECT_EQ(c->energizado(), 0);
  for (int i = 1; i <= see.maxilha(); ++i)
    EXPECT_EQ(see.ilha(i)->maxcco(), 0);
}

TEST_F(Centro, ModoNArquivaUmaVezPorIlha)
{
  // m1 and m2 share an island, so four inputs give two filings: one there and one in the island of
  // m3.
  CCO *c = novocco("C1", 'N', {entrada(&m1), entrada(&m3), entrada(&m2), entrada(&st)});
  see.montatopologia(1);
  EXPECT_EQ(c->ilha(4), nullptr); // a STAT meter gives no island
  ASSERT_EQ(s1.b1->ilha()->maxcco(), 1);
  ASSERT_EQ(s3.b1->ilha()->maxcco(), 1);
  EXPECT_EQ(c->energizado(), 1);
}

TEST_F(Centro, CentrosQueSeAlimentamNaoRecursamParaSempre)
{
  // Each centre needs the other as its source, so the inputs are made without a device and
  // connected once both centres exist.
  iMODEL *ea = entrada(nullptr);
  iMODEL *eb = entrada(nullptr);
  CCO *a = novocco("A", 'S', {ea});
  CCO *b = novocco("B", 'S', {eb, entrada(&m1)});
  ea->setdevice(b, 0);
  eb->setdevice(a, 0);
  ASSERT_EQ(ea->medidor(), b);
  see.montatopologia(1);
  // Neither centre gets an island, although b also reads m1: the loop leaves its answer open.
  EXPECT_EQ(a->ilha(0), nullptr);
  EXPECT_EQ(b->ilha(0), nullptr);
}

TEST_F(Centro, CentroApagadoSaiDasIlhas)
{
  CCO *c = novocco("C1", 'N', {entrada(&m1), entrada(&m3)});
  see.montatopologia(1);
  ILHA *i1 = s1.b1->ilha(), *i3 = s3.b1->ilha();
  ASSERT_EQ(i1->maxcco() + i3->maxcco(), 2);
  EXPECT_TRUE(co->delcco(c));
  // Both islands held the deleted device, so both must drop it at once; no rebuild is due
  // afterwards.
  EXPECT_EQ(i1->maxcco(), 0);
  EXPECT_EQ(i3->maxcco(), 0);
  EXPECT_FALSE(see.montatopologia(1));
}

// Inputs of a device model are on only while their meter lies in the device's island; an input
// switched off stays locked until the next build, and a frozen lock is overruled by the build.
TEST_F(Centro, EntradasChaveadasPorIlha)
{
  // The generator's island is that of S1 and S2. An input starting off with a meter there must be
  // switched on, and one starting on with a meter elsewhere must be switched off.
  iMODEL *mesma = entrada(&m1, false);
  iMODEL *outra = entrada(&m3);
  iMODEL *estat = entrada(&st);
  iMODEL *solta = entrada(nullptr);
  iMODEL *congelada = entrada(&m2, false);
  congelada->settrava(2);
  MODEL *m = new MODEL("GERADOR#teste", nullptr);
  m->addblc(new Saida, 0);
  for (iMODEL *e : {mesma, outra, estat, solta, congelada})
    m->addblc(e, 0);
  s1.ger->setmodel(m);
  see.montatopologia(1);
  struct Caso {
    iMODEL *e;
    int ativo, trava;
  } casos[] = {{mesma, 1, 0}, {outra, 0, 1}, {estat, 0, 1}, {solta, 0, 1}, {congelada, 1, 0}};
  for (const Caso &c : casos) {
    EXPECT_EQ(c.e->ativo(), c.ativo) << c.e->name();
    EXPECT_EQ(c.e->trava(), c.trava) << c.e->name();
    // Output 2 mirrors the switch: 1 when on, -1 when off.
    EXPECT_EQ(c.e->out(2)->val(), c.ativo ? 1.0 : -1.0) << c.e->name();
  }
  // The build left this input locked, so switching it on by hand has no effect.
  outra->liga();
  EXPECT_EQ(outra->ativo(), 0);

  // Fed by an energised centre of the same island: the refresh switches it on.
  CCO *c = novocco("C1", 'S', {entrada(&m2)});
  outra->setdevice(c, 0);
  co->invalidatopologia();
  EXPECT_FALSE(see.montatopologia(1));
  EXPECT_EQ(outra->ativo(), 1);
  EXPECT_EQ(outra->trava(), 0);
  // The same centre seen from a device of another island.
  MODEL *m3m = new MODEL("CARGA#teste", nullptr);
  m3m->addblc(new Saida, 0);
  // It starts switched on, but the load is in the island of S3 and the centre in that of S1, so
  // the refresh turns it off and locks it.
  iMODEL *longe = entrada(c);
  m3m->addblc(longe, 0);
  s3.carga->setmodel(m3m);
  co->invalidatopologia();
  see.montatopologia(1);
  EXPECT_EQ(longe->ativo(), 0);
  EXPECT_EQ(longe->trava(), 1);
}

// A frequency input of kind 'S' reads the island of its node's bus; 'B' keeps the bus's own.
TEST_F(Topologia, FrequenciaDaIlha)
{
  see.montatopologia(1);
  ILHA *i1 = s1.b1->ilha(), *i3 = s3.b1->ilha();
  ASSERT_NE(i1, i3);
  // Different values, both away from 1.0, show which island each input reads.
  i1->frequencia = 1.02;
  i3->frequencia = 0.98;
  iFREQ f1("F1", 'S', 1), f3("F3", 'S', 1), fb("FB", 'B', 1);
  f1.setno(s2.s->buscano(2));
  f3.setno(s3.s->buscano(1));
  fb.setno(s2.s->buscano(2));
  for (iFREQ *f : {&f1, &f3, &fb})
    f->inic();
  EXPECT_EQ(f1.out(1)->val(), 1.02);
  EXPECT_EQ(f3.out(1)->val(), 0.98);
  EXPECT_EQ(fb.out(1)->val(), 1.0);
  i1->frequencia = 1.01;
  // The output holds the value taken by the last inic, so a new island frequency shows only after
  // calling it again.
  f1.inic();
  EXPECT_EQ(f1.out(1)->val(), 1.01);
}

TEST_F(Topologia, RegistraAlternaParidade)
{
  Medidor med{"M", "MEDIDOR", s1.b1};
  see.montatopologia(1);
  s1.b1->ilha()->adddevice(&med);
  see.registra();
  see.registra();
  // One filed meter gives one record per call, with the parity going 1, then 0.
  EXPECT_EQ(topo.registros, (std::vector<int>{1, 0}));
  // The meter is local while the island belongs to the fixture's system, so it is taken off the
  // lists before it is destroyed.
  ILHA::esquece(&med);
  EXPECT_EQ(s1.b1->ilha()->maxmedidor(), 0);
}

} // namespace
