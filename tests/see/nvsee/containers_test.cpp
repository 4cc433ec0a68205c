/*
 * Exercises the tree of areas, substations, lines, companies and operation centres: adding,
 * moving, merging, searching and deleting. Many tests set up a network, start or clear the
 * recorder, perform an operation and compare the reported messages in their exact order. Others
 * build the topology first and then watch its marks, since a structural change must reset them
 * while a null or refused one must not. Companies refer to devices and substations without owning
 * them, so ownership and removal are checked apart.
 */
#include "rede.h"

#include "see/data/data.h"
#include "see/nvdistr.h"
#include "see/view/canvas.h"

namespace
{

struct Containers : ComTopo {
  // Installs the global recorder, which this member's name hides, hence the scope operator.
  // Changes made before this call are not recorded by it.
  void grava() { notificaalteracao = ::grava; }
  // Keeps the messages about devices and containers, in the order they came, so that the lists
  // compared below do not depend on reports about other kinds of object.
  std::vector<std::string> msgs() const
  {
    std::vector<std::string> r;
    for (const Relato &x : relatos())
      if (x.tipo == "DEVICE" || x.tipo == "CONTAINER")
        r.push_back(x.msg);
    return r;
  }
};

TEST_F(Containers, NomesERelatosDeAlteracao)
{
  // A null name becomes the default text and the description is empty. Setting the same name, id
  // or description again counts as no change and reports nothing; real changes report once each.
  AREA a(1, nullptr);
  EXPECT_STREQ(a.name(), "Sem Identificacao");
  EXPECT_STREQ(a.dscr(), "");
  grava();
  a.setname("Sem Identificacao");
  a.setid(1);
  a.setdscr("");
  EXPECT_TRUE(relatos().empty());
  a.setname("Norte");
  a.setid(2);
  ASSERT_EQ(relatos().size(), 2u);
  EXPECT_EQ(relatos()[0].msg, "ALTERADO NOME DE ID. DE CONTAINER");
  EXPECT_EQ(relatos()[0].obj, &a);
  EXPECT_EQ(relatos()[1].msg, "ALTERADO NO. DE ID. DE CONTAINER");
}

// Names and descriptions of every length around the 15 characters held in place.
TEST_F(Containers, NomesDeQualquerTamanho)
{
  const std::string base = "0123456789abcdefghijklmnopqrstuvwxyz";
  SUBEST s(1, "");
  // The sizes go up and down across the limit, as in 36, 14, 36, 1, so text moves between the
  // place held inside the object and outside it in both directions. With 0 both texts are empty,
  // since a substring may start at the very end.
  for (size_t n : {0, 15, 16, 36, 14, 36, 1}) {
    const std::string t = base.substr(0, n), d = base.substr(36 - n);
    s.setname(t.c_str());
    s.setdscr(d.c_str());
    grava();
    relatos().clear();
    // The text given is the object's own, so the setter must not release or overwrite it before
    // reading it. An equal value must also report nothing.
    s.setname(s.name());
    s.setdscr(s.dscr());
    EXPECT_TRUE(relatos().empty()) << n;
    EXPECT_EQ(s.name(), t);
    EXPECT_EQ(s.dscr(), d);
  }
}

// A container's canvas and attribute data are made at their first request, once each, as the
// container's own.
TEST_F(Containers, DesenhoEDadosFeitosNoPrimeiroPedido)
{
  AREA a(1, "A");
  SUBEST *s = a.addsubest(new SUBEST(2, "S"));
  // Both are taken as CONTAINER pointers because the canvas owner is compared as an untyped
  // address, which matches when it comes from that same base.
  for (CONTAINER *c : {static_cast<CONTAINER *>(&a), static_cast<CONTAINER *>(s)}) {
    CANVAS *cv = c->canvas();
    ASSERT_NE(cv, nullptr) << c->name();
    EXPECT_EQ(c->canvas(), cv);
    EXPECT_EQ(cv->owner(), static_cast<void *>(c));
    EXPECT_STREQ(cv->tipo(), "CONTAINER");
    // The canvas already has its measurement layer when first handed out.
    EXPECT_NE(cv->layer(LAYER_MEDICAO), nullptr);
    DATA *d = c->data();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(c->data(), d);
    EXPECT_EQ(d->container(), c);
    EXPECT_STREQ(d->type(), "CONTAINER");
  }
}

TEST_F(Containers, AdicaoNulaNaoMudaNada)
{
  SEE see("s");
  AREA *r = see.area();
  SUBEST *s = r->addsubest(new SUBEST(1, "S"));
  EMPRESA *e = see.addempresa(new EMPRESA(1, "E"));
  grava();
  // The topology is built before the null calls so that the mark still being 1 afterwards shows
  // that none of them invalidated it. The recorder is on already, so the build itself must report
  // nothing either.
  see.montatopologia(1);
  EXPECT_EQ(r->addarea(nullptr), nullptr);
  EXPECT_EQ(r->addsubest(nullptr), nullptr);
  EXPECT_EQ(r->addcosee(nullptr), nullptr);
  EXPECT_EQ(r->addlt(nullptr, s, 1, s, 2), nullptr);
  EXPECT_EQ(see.addempresa(nullptr), nullptr);
  EXPECT_EQ(s->addserie(nullptr, 1, 2), nullptr);
  EXPECT_EQ(s->addshunt(nullptr, 1), nullptr);
  EXPECT_EQ(s->addmodulo(nullptr), nullptr);
  EXPECT_EQ(e->adddevice(nullptr), nullptr);
  EXPECT_EQ(e->addcontainer(nullptr, nullptr), nullptr);
  EXPECT_EQ(r->adddevice(nullptr), nullptr);
  EXPECT_TRUE(relatos().empty());
  EXPECT_EQ(see.topologia(), 1);
  EXPECT_EQ(r->maxsubest(), 1);
  EXPECT_EQ(see.maxempresa(), 1);

  // Neither object is in the tree. Removing or moving them must answer false and leave them alone,
  // as they live on the stack; moving a substation to the area it is already in is refused as
  // well.
  AREA fora(9, "F");
  SUBEST solta(2, "X");
  EXPECT_FALSE(r->delarea(&fora));
  EXPECT_FALSE(r->delsubest(&solta));
  EXPECT_FALSE(r->movesubest(s, r));
  EXPECT_FALSE(r->movesubest(&solta, &fora));
  EXPECT_TRUE(relatos().empty());
}

TEST_F(Containers, AdicoesRemocoesEMovimentosRelatados)
{
  SEE see("s");
  grava();
  AREA *a = see.area()->addarea(new AREA(1, "A"));
  AREA *b = see.area()->addarea(new AREA(2, "B"));
  SUBEST *s = a->addsubest(new SUBEST(1, "S"));
  see.montatopologia(1);
  relatos().clear();
  // A move is reported as an addition to the new area followed by the move itself, with no removal
  // message, and it clears the built marks.
  EXPECT_TRUE(a->movesubest(s, b));
  EXPECT_EQ(s->parent(), b);
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_EQ(see.area()->montada(), 0u);
  EXPECT_EQ(msgs(), (std::vector<std::string>{"ADICIONADO SUBESTACAO A AREA", "MOVIDA SUBESTACAO PARA AREA"}));
  EXPECT_EQ(relatos()[1].op, 3);
  EXPECT_EQ(relatos()[1].obj, s);

  relatos().clear();
  SERIE *t = s->addserie(new TRANSF("T", 0, 1, 1, 1), 1, 2);
  EXPECT_TRUE(s->moveserie(t, 2, 3, 0));
  EXPECT_EQ(t->no02()->id(), 3);
  EXPECT_EQ(s->delserie(t), 1);
  EXPECT_EQ(msgs(), (std::vector<std::string>{"ADICIONADO SERIE A SUBESTACAO", "MOVIDO SERIE PARA SUBESTACAO",
                                              "REMOVIDO SERIE DA SUBESTACAO"}));
  // The device reports are taken apart to check their operation codes: 1 for adding, 3 for moving,
  // 2 for removing. The series element was removed above, so its address is compared and nothing
  // is read through it.
  std::vector<Relato> dev;
  for (const Relato &x : relatos())
    if (x.tipo == "DEVICE")
      dev.push_back(x);
  ASSERT_EQ(dev.size(), 3u);
  EXPECT_EQ(dev[0].obj, static_cast<DEVICE *>(t));
  EXPECT_EQ(dev[0].op, 1);
  EXPECT_EQ(dev[1].op, 3);
  EXPECT_EQ(dev[2].op, 2);
}

// Deleting an area: operation centres, then lines (each leaving both ends), then substations.
TEST_F(Containers, ApagarAreaNaOrdem)
{
  SEE see("s");
  AREA *a = see.area()->addarea(new AREA(1, "A"));
  SUBEST *s1 = a->addsubest(new SUBEST(1, "S1"));
  SUBEST *s2 = a->addsubest(new SUBEST(2, "S2"));
  a->addcosee(new COSEE(1, "CO"));
  a->addlt(new LT("L", 0, 1), s1, 1, s2, 1);
  grava();
  EXPECT_TRUE(see.area()->delarea(a));
  // The area's own removal is reported first and its contents follow. L has an end in each
  // substation, which gives two disconnections before the line itself goes; the substations come
  // last because the line needs them until then.
  EXPECT_EQ(msgs(), (std::vector<std::string>{"REMOVIDA SUB-AREA DA AREA", "REMOVIDO COSEE DA AREA",
                                              "DESCONECTADA LT DE SUBESTACAO", "DESCONECTADA LT DE SUBESTACAO",
                                              "REMOVIDA LT DA AREA", "REMOVIDA SUBESTACAO DA AREA",
                                              "REMOVIDA SUBESTACAO DA AREA"}));
}

TEST_F(Containers, LinhasParalelasNumeradasENomeadas)
{
  SEE see("s");
  SUBEST *s1 = see.area()->addsubest(new SUBEST(1, "ALFA"));
  AREA *sub = see.area()->addarea(new AREA(1, "A"));
  SUBEST *s2 = sub->addsubest(new SUBEST(2, "BETA"));
  // The second argument is the circuit number, and 0 asks for the next free one. L2 runs from s2
  // to s1 but is still parallel to L1, so it gets 2.
  LT *l1 = see.area()->addlt(new LT("L1", 1, 1), s1, 10, s2, 20);
  LT *l2 = see.area()->addlt(new LT("L2", 0, 1), s2, 20, s1, 10);
  LT *l3 = sub->addlt(new LT("", 1, 1), s1, 10, s2, 20);
  EXPECT_EQ(l1->cir(), 1);
  EXPECT_EQ(l2->cir(), 2);
  // The sub-area's tree does not hold L1 and L2.
  EXPECT_EQ(l3->cir(), 1);
  // Seen from the root, circuits 1 and 2 are taken, so this one gets 3. Its empty name is filled
  // in from the two substations and the circuit.
  LT *l4 = see.area()->addlt(new LT("", 0, 1), s1, 10, s2, 20);
  EXPECT_EQ(l4->cir(), 3);
  EXPECT_STREQ(l4->name(), "ALFA - BETA (3)");
  EXPECT_EQ(s1->maxlt(), 4);
  // Circuit 2 already exists between these nodes. The call throws before the line is taken over,
  // so the test keeps ownership and the substation still counts four lines.
  std::unique_ptr<LT> recusada(new LT("L5", 2, 1));
  EXPECT_THROW(see.area()->addlt(recusada.get(), s1, 10, s2, 20), EXCEPTION);
  EXPECT_EQ(recusada->container(), nullptr);
  EXPECT_EQ(s1->maxlt(), 4);
  // Ends may be given in either order. Circuit 0 asks for no particular one and gives L1, though
  // other lines join the same nodes.
  EXPECT_EQ(see.area()->buscalt(s2, 20, s1, 10, 2), l2);
  EXPECT_EQ(see.area()->buscalt(s1, 10, s2, 20, 0), l1);
  EXPECT_EQ(see.area()->buscaltnome("ALFA - BETA (3)"), l4);
  EXPECT_EQ(s1->buscalt("L2"), l2);
}

TEST_F(Containers, BuscasProprioAntesDasSubareas)
{
  SEE see("s");
  AREA *r = see.area();
  AREA *a = r->addarea(new AREA(1, "X"));
  AREA *b = r->addarea(new AREA(2, "B"));
  AREA *aa = a->addarea(new AREA(3, "Y"));
  // Two areas are named X, one directly under the root and one under B. The search must find the
  // nearer one by name, while the id 4 reaches the other.
  AREA *bb = b->addarea(new AREA(4, "X"));
  (void)bb;
  AREA *fundo = aa->addarea(new AREA(5, "Z"));
  EXPECT_EQ(r->buscaarea("X"), a);
  EXPECT_EQ(r->buscaarea("Z"), fundo);
  EXPECT_EQ(r->buscaarea(""), nullptr); // never the root itself
  EXPECT_EQ(r->buscaarea("x"), nullptr);
  EXPECT_EQ(r->buscaareaid(4), bb);

  // This substation lies two levels down under X, the next one a single level down under B. X
  // comes first in the list and is searched to its bottom, so the deeper one wins until the root
  // has an S of its own.
  SUBEST *emb = aa->addsubest(new SUBEST(7, "S"));
  SUBEST *emr = b->addsubest(new SUBEST(8, "S"));
  EXPECT_EQ(r->buscasubest("S"), emb); // depth first, in list order
  SUBEST *propria = r->addsubest(new SUBEST(9, "S"));
  EXPECT_EQ(r->buscasubest("S"), propria);
  EXPECT_EQ(b->buscasubestid(8), emr);
  BARMTO *bm = emr->addbarmto(new BARMTO(44, "B", 1, 1));
  EXPECT_EQ(r->buscabarmtoid(44), bm);

  // The centre hangs from the inner X, so the root's searches must go down through B. A name held
  // by a CCO does not answer a search for a SCADA.
  COSEE *co = bb->addcosee(new COSEE(1, "CO"));
  CCO *c = co->addcco(new CCO("CC"));
  SCADA *u = co->addscada(new SCADA("U"));
  EXPECT_EQ(r->buscacco("CC"), c);
  EXPECT_EQ(r->buscascada("U"), u);
  EXPECT_EQ(r->buscascada("CC"), nullptr);
}

TEST_F(Containers, SubestacaoMarcadaEAlimentadores)
{
  SEE see("s");
  SE x = novase(see.area(), 1);
  EXPECT_EQ(x.s->topologia(), 0u);
  see.montatopologia(1);
  EXPECT_EQ(x.s->topologia(), 1u);
  EXPECT_EQ(x.s->buscalogico("DJ"), x.dj);
  EXPECT_EQ(x.s->buscadevice("TR"), x.tr);
  EXPECT_EQ(x.s->buscadevice("TR", "CARGA"), nullptr);
  // Adding a series element clears the marks of the substation and of the system. It also brings
  // in node 4, so the new node below is numbered 5.
  x.s->addserie(new TRANSF("T2", 0, 1, 1, 1), 3, 4);
  EXPECT_EQ(x.s->topologia(), 0u);
  EXPECT_EQ(see.topologia(), 0);
  int n = x.s->newno();
  EXPECT_EQ(n, 5);
}

TEST_F(Containers, ModuloGuardaNosDasChaves)
{
  SEE see("s");
  SUBEST *s = see.area()->addsubest(new SUBEST(1, "S"));
  LOGICO *a = s->addlogico(new SECCND("A", 0, 1, 1), 1, 2);
  LOGICO *b = s->addlogico(new SECCND("B", 0, 1, 1), 2, 3);
  CARGA *c = static_cast<CARGA *>(s->addshunt(new CARGA("C", 0, 1), 3));
  MODULO *m = s->addmodulo(new MODULO(1, "M"));
  // A load is no switch: it is handed back but not listed, so a non-null answer does not mean the
  // module took it.
  EXPECT_EQ(m->addlogico(c), c);
  EXPECT_EQ(m->maxdevice(), 0);
  m->addlogico(a);
  m->addlogico(b);
  // A joins 1 and 2, B joins 2 and 3; the shared node 2 is kept once.
  EXPECT_EQ(m->maxno(), 3);
  EXPECT_EQ(m->maxbaydevice(), 3); // A, B, then the load at node 3
  EXPECT_EQ(m->baydevice(3), c);
  // Node 1 goes with A, while node 2 stays because B still uses it. It then takes the first
  // position, as the index is a place in the list and not an id.
  EXPECT_TRUE(m->dellogico(a));
  EXPECT_EQ(m->maxno(), 2);
  EXPECT_EQ(m->no(1)->id(), 2);
  EXPECT_TRUE(s->dellogico(b)); // leaves the bay first
  EXPECT_EQ(m->maxno(), 0);
}

TEST_F(Containers, EmpresaMoveDispositivosENaoApaga)
{
  SEE see("s");
  SE x = novase(see.area(), 1);
  EMPRESA *e1 = see.addempresa(new EMPRESA(1, "E1"));
  EMPRESA *e2 = see.addempresa(new EMPRESA(2, "E2"));
  e1->adddevice(x.tr);
  grava();
  // Adding a device to the company that already has it does nothing and reports nothing.
  e1->adddevice(x.tr);
  EXPECT_TRUE(relatos().empty());
  e2->adddevice(x.tr);
  EXPECT_EQ(x.tr->owner(), e2);
  EXPECT_EQ(e1->maxdevice(), 0);
  // The device leaves the old company before it joins the new one, and the owner changes twice:
  // first on leaving, then on joining.
  EXPECT_EQ(msgs(), (std::vector<std::string>{"REMOVIDO DEVICE DA EMPRESA", "ALTERADO PROPRIETARIO DE CONTAINER",
                                              "ADICIONADO DEVICE A EMPRESA", "ALTERADO PROPRIETARIO DE CONTAINER"}));

  REGIAO *r = e2->addregiao(new REGIAO(1, "R"));
  e2->addcontainer(x.s, r);
  EXPECT_EQ(e2->regiaode(x.s), r);
  // As with modules, getting the argument back does not prove that it was listed: the removal that
  // follows answers false.
  EXPECT_EQ(r->addcontainer(see.area()), see.area());
  EXPECT_FALSE(r->delcontainer(see.area()));
  // Passing to another company also takes the substation out of its old region.
  e1->addcontainer(x.s, nullptr);
  EXPECT_EQ(e2->regiaode(x.s), nullptr);
  EXPECT_EQ(x.s->owner(), e1);

  EXPECT_EQ(see.buscaempresa("E2"), e2);
  EXPECT_EQ(see.buscaempresaid(1), e1);
  // Deleting a company clears the owner of its devices but deletes none of them: the substation
  // still has its five.
  EXPECT_TRUE(see.delempresa(e2));
  EXPECT_EQ(x.tr->owner(), nullptr);
  EXPECT_EQ(x.s->maxdevice(), 5);
  // A device deleted with its owner in place leaves the company's list.
  e1->adddevice(x.carga);
  EXPECT_EQ(x.s->delshunt(x.carga), 1);
  EXPECT_EQ(e1->maxdevice(), 0);
}

TEST_F(Containers, ElementoInternoDaChaveSegueSuaEmpresa)
{
  SEE see("s");
  SE x = novase(see.area(), 1);
  EMPRESA *e1 = see.addempresa(new EMPRESA(1, "E1"));
  EMPRESA *e2 = see.addempresa(new EMPRESA(2, "E2"));
  LOGICO *dj = x.s->addlogico(new DISJNT("DJ3", 0, 1, 3), 1, 3);
  e1->adddevice(dj);
  // The contact resistance creates the internal element after the switch has an owner, so it must
  // take that owner at creation and follow it later.
  dj->setrcont(1e-6);
  ASSERT_NE(dj->interno(), nullptr);
  EXPECT_EQ(dj->interno()->owner(), e1);
  e2->adddevice(dj);
  EXPECT_EQ(dj->interno()->owner(), e2);
  // The emptied company can go; the element no longer names it.
  EXPECT_TRUE(see.delempresa(e1));
  EXPECT_EQ(dj->interno()->owner(), e2);
  EXPECT_TRUE(see.delempresa(e2));
  EXPECT_EQ(dj->interno()->owner(), nullptr);
}

TEST_F(Containers, CentroDeOperacaoRefrescaSemInvalidarArea)
{
  SEE see("s");
  AREA *a = see.area()->addarea(new AREA(1, "A"));
  COSEE *co = a->addcosee(new COSEE(1, "CO"));
  see.montatopologia(1);
  grava();
  CCO *c = co->addcco(new CCO("C"));
  // A change in an operation centre clears the system's mark and the centre's own, but not the
  // area's. The next build therefore answers false: it refreshes and does not rebuild the network.
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_EQ(see.area()->montada(), 1u);
  EXPECT_EQ(co->estado(), 0u);
  EXPECT_FALSE(see.montatopologia(1));
  EXPECT_EQ(co->estado(), 1u);

  Generico naoexport("X", "MEDIDOR");
  EXPECT_EQ(c->addmedidor(&naoexport, nullptr), nullptr);
  EXPECT_EQ(c->maxmedidor(), 0);
  // Has the type EXPORT in the group MEDIDOR, which the CCO accepts; the device tried before it is
  // answered with null and stays with the test.
  struct Export : DEVICE {
    Export() : DEVICE("E") { settype("EXPORT"); setgroup("MEDIDOR"); }
  };
  c->addmedidor(new Export, "V");
  EXPECT_EQ(c->maxmedidor(), 1);
  relatos().clear();
  EXPECT_TRUE(co->delcco(c));
  // The CCO's removal is reported before that of the meter it held.
  EXPECT_EQ(msgs(), (std::vector<std::string>{"REMOVIDO CCO DE COSEE", "REMOVIDO MEDIDOR DO CCO"}));
  EXPECT_FALSE(co->delscada(nullptr));
}

// Modules and feeders live in a part made with the first of either: a substation without them
// answers none, removes nothing and merges both ways, before and after that part exists.
TEST_F(Containers, ModulosEAlimentadoresFeitosComOPrimeiro)
{
  SEE see("s");
  SUBEST *s = see.area()->addsubest(new SUBEST(1, "S"));
  EXPECT_EQ(s->maxmodulo(), 0);
  EXPECT_EQ(s->maxalimtdr(), 0);
  MODULO solto(9, "SOLTO");
  s->delmodulo(&solto); // not its own: nothing happens
  CARGA *c = static_cast<CARGA *>(s->addshunt(new CARGA("C", 0, 1), 1));
  EXPECT_EQ(s->maxalimtdr(), 0); // a load is no feeder
  EXPECT_EQ(s->delshunt(c), 1);
  // One without them merged into one without them, then into one with them, and one with them
  // into one without.
  SUBEST *y = see.area()->addsubest(new SUBEST(2, "Y"));
  // Each substation merged here uses a node number of its own, since a merge is refused when both
  // sides have the same node.
  y->addshunt(new CARGA("CY", 0, 1), 2);
  EXPECT_TRUE(s->fundesubest(y));
  EXPECT_EQ(s->maxmodulo(), 0);
  EXPECT_EQ(s->maxalimtdr(), 0);
  SUBEST *z = see.area()->addsubest(new SUBEST(3, "Z"));
  ALIMTDR *al = static_cast<ALIMTDR *>(z->addshunt(new ALIMTDR("AL", 0, 1), 3));
  MODULO *m = z->addmodulo(new MODULO(1, "M"));
  ASSERT_EQ(z->maxalimtdr(), 1);
  EXPECT_EQ(z->alimtdr(1), al);
  ASSERT_EQ(z->maxmodulo(), 1);
  EXPECT_EQ(z->modulo(1), m);
  // The feeder and the module are moved, not copied: the same pointers must be found in the
  // receiving substation.
  EXPECT_TRUE(s->fundesubest(z));
  ASSERT_EQ(s->maxalimtdr(), 1);
  EXPECT_EQ(s->alimtdr(1), al);
  ASSERT_EQ(s->maxmodulo(), 1);
  EXPECT_EQ(s->modulo(1), m);
  SUBEST *w = see.area()->addsubest(new SUBEST(4, "W"));
  w->addshunt(new CARGA("CW", 0, 1), 4);
  // Merging in a substation without modules or feeders must not lose those already there.
  EXPECT_TRUE(s->fundesubest(w));
  EXPECT_EQ(s->maxalimtdr(), 1);
  EXPECT_EQ(s->maxmodulo(), 1);
  EXPECT_EQ(s->delshunt(al), 1);
  EXPECT_EQ(s->maxalimtdr(), 0);
  s->delmodulo(m);
  EXPECT_EQ(s->maxmodulo(), 0);
  see.montatopologia(1);
  consistente(see);
}

TEST_F(Containers, FundirSubestacoes)
{
  SEE see("s");
  SE x = novase(see.area(), 1);
  SUBEST *y = see.area()->addsubest(new SUBEST(2, "Y"));
  y->addserie(new TRANSF("TY", 0, 1, 1, 1), 10, 11);
  LT *l = see.area()->addlt(new LT("L", 0, 1), x.s, 1, y, 11);
  SUBEST *colide = see.area()->addsubest(new SUBEST(3, "Z"));
  // Its node 1 also exists in the first substation. The merge is refused and all three substations
  // stay.
  colide->addserie(new TRANSF("TZ", 0, 1, 1, 1), 1, 12);
  EXPECT_FALSE(x.s->fundesubest(colide));
  EXPECT_EQ(see.area()->maxsubest(), 3);
  EXPECT_TRUE(x.s->fundesubest(y));
  EXPECT_EQ(see.area()->maxsubest(), 2);
  // The far end of L now names the surviving substation. Both ends lie in it, so the line is
  // counted twice, once for each end.
  EXPECT_EQ(l->subest02(), x.s);
  EXPECT_EQ(x.s->maxlt(), 2);
  EXPECT_NE(x.s->buscadevice("TY"), nullptr);
  see.montatopologia(1);
  consistente(see);
  // L still joins nodes 1 and 11 after the merge, so both sides must fall into one island.
  EXPECT_EQ(x.b1->ilha(), x.s->buscano(11)->barra()->ilha());
}

} // namespace
