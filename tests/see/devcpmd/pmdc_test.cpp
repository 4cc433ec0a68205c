// The protection-and-metering holder of a substation and the remote units: bindings and their
// release, filing in islands, and the wires of communication models traced to their ends.
#include "pmd.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace pmd;

struct Relatos {
  static std::vector<std::string> &lista()
  {
    static std::vector<std::string> l;
    return l;
  }
  static void grava(int, const char *, void *, const char *msg) { lista().push_back(msg); }
  Relatos()
  {
    lista().clear();
    notificaalteracao = grava;
  }
  ~Relatos() { notificaalteracao = nullptr; }
};

// A meter that reports its destruction.
struct Vigiado : MW {
  bool *morto;
  Vigiado(const char *nome, bool *m) : MW(nome), morto(m) {}
  ~Vigiado() override { *morto = true; }
};

struct Holder : ::testing::Test {
  SEE see{"t"};
  SE a = novase(see.area(), 1, 1);
};

TEST_F(Holder, AdicaoERemocao)
{
  Relatos rel;
  bool morto = false;
  auto *m = new Vigiado("M", &morto);
  EXPECT_EQ(a.s->addmedidordevice(m, a.carga, 1), m);
  EXPECT_EQ(m->container(), a.s);
  EXPECT_EQ(a.s->addmedidordevice(m, a.carga, 1), nullptr) << "listed once";
  EXPECT_EQ(a.s->maxmedidor(), 1);
  EXPECT_EQ(a.s->addmedidorno(nullptr, 1), nullptr);
  EXPECT_EQ(rel.lista().size(), 3u) << "reported for any argument";
  EXPECT_EQ(rel.lista()[0], "ADICIONADO MEDIDOR A SUBESTACAO");

  auto *u = new RTU("U");
  a.s->addrtu(u);
  a.s->addrtu(u);
  EXPECT_EQ(a.s->maxrtu(), 2) << "a unit is not checked for repeats";
  // Deleting it takes every listing with it, so nothing is left to delete twice.
  EXPECT_TRUE(a.s->delrtu(u));
  EXPECT_EQ(a.s->maxrtu(), 0);
  u = a.s->addrtu(new RTU("U2"));

  // The substation's finder looks at the meters, relays and units before its devices.
  auto *c = new CARGA("C", 0, 1);
  a.s->addshunt(c, 2);
  auto *mc = new MW("C");
  a.s->addmedidorno(mc, 1);
  EXPECT_EQ(a.s->buscadevice("C"), mc);
  EXPECT_EQ(a.s->buscadevice("U2"), u);
  EXPECT_EQ(a.s->buscamedidor("X"), nullptr);

  // A meter that is not listed is still released and keeps living.
  auto *solto = new MW("S");
  a.s->PROTeMEDC::ligamedidordevice(solto, a.carga, 1);
  auto *cco = new CCO("CCO");
  MODEL *mc2 = new MODEL("CCO#x", nullptr);
  auto *e = new iMODEL("E", nullptr, 0);
  mc2->addblc(e, 0);
  cco->setmodel(mc2);
  e->setdevice(solto, 0);
  ASSERT_TRUE(e->var()->ptrcnx);
  solto->setcontainer(a.s);
  EXPECT_TRUE(a.s->delmedidor(solto));
  EXPECT_EQ(solto->container(), nullptr);
  EXPECT_EQ(e->var()->ptrcnx, nullptr);
  EXPECT_STREQ(e->nomedevice(), "NO DEVICE");
  delete solto;
  delete cco;

  EXPECT_FALSE(a.s->delmedidor(nullptr));
  EXPECT_TRUE(a.s->delmedidor(m));
  EXPECT_TRUE(morto);
  EXPECT_EQ(a.s->maxmedidor(), 1);
}

TEST_F(Holder, LiberaOQueSaiDaSubestacao)
{
  Biblioteca lib;
  BARMTO *b9 = a.s->addbarmto(new BARMTO(9, "B9", 138.0, 1));
  auto *v = new VOLT("V", 1, 0);
  auto *p = new MW("P");
  auto *r = new RL50("R");
  a.s->addmedidorno(v, 9);
  a.s->addmedidordevice(p, a.carga, 1);
  a.s->addrele(r, a.dj);
  a.s->ligareleno(r, 9, 1);
  a.s->ligareledevice(r, a.carga, 1, 1);
  see.montatopologia(0);
  ASSERT_EQ(see.topologia(), 1);

  // Nothing reads node 3: nothing changes and the topology stays valid.
  a.s->PROTeMEDC::liberadevice(a.s->buscano(3));
  EXPECT_EQ(see.topologia(), 1);
  EXPECT_TRUE(v->medeno(b9));

  a.s->delshunt(a.carga);
  EXPECT_EQ(p->model()->entradas[1]->fonte(), nullptr);
  EXPECT_TRUE(r->medeno(b9));
  EXPECT_EQ(see.topologia(), 0);
  see.montatopologia(0);
  a.s->delbarmto(b9);
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_EQ(v->model()->entradas[1]->fonte(), nullptr);
  EXPECT_EQ(r->maxentrada(), 2);
  EXPECT_EQ(r->model()->entradas[1]->fonte(), nullptr);
  EXPECT_EQ(r->model()->entradas[2]->fonte(), nullptr);
  EXPECT_EQ(a.s->maxmedidor(), 2) << "meters and relays stay, unbound";
  EXPECT_EQ(a.s->maxrele(), 1);
  see.montatopologia(0);
  EXPECT_EQ(p->maxilha(), 0);
  EXPECT_EQ(v->valor(UNID_PU), 0.0);
  EXPECT_TRUE(r->mede(a.dj)) << "the breaker stays";
}

TEST_F(Holder, LigacoesDeRele)
{
  Biblioteca lib;
  RELE *r = new RL59("R"), *f = new RL81u("F"), *q = new RL32("Q");
  a.s->addrele(r, a.carga); // not a breaker: ignored
  a.s->addrele(f, nullptr);
  a.s->addrele(q, nullptr);
  EXPECT_EQ(a.s->addrele(r, nullptr), nullptr);
  EXPECT_EQ(static_cast<oRELE *>(r->model()->saida)->disjnt(), nullptr);
  EXPECT_EQ(a.s->ligareleno(r, 1, 2), nullptr) << "no second voltage input";
  EXPECT_EQ(a.s->ligareleno(r, 1, 5), nullptr);
  EXPECT_EQ(a.s->ligareleno(r, 99, 1), nullptr) << "no such node";
  EXPECT_EQ(a.s->ligareleno(f, 2, 3), f);
  EXPECT_TRUE(f->medeno(a.b2));
  EXPECT_EQ(a.s->ligareledevice(q, a.tr, 2, 0), q);
  EXPECT_TRUE(q->mede(a.tr));
  EXPECT_EQ(a.s->ligareledevice(q, a.tr, 2, 1), nullptr) << "no current or voltage block";
  // Without a current block the voltage block takes the node at that terminal of the device.
  EXPECT_EQ(a.s->ligareledevice(r, a.tr, 2, 1), r);
  EXPECT_TRUE(r->medeno(a.s->buscano(3)));
  EXPECT_EQ(a.s->ligareledevice(r, a.tr, 1, 1), r);
  EXPECT_TRUE(r->mede(a.b2));
  see.montatopologia(0);
  EXPECT_EQ(r->ilha(), static_cast<NO *>(a.b2)->barra()->ilha());
  EXPECT_TRUE(a.s->delrele(r));
  EXPECT_EQ(a.s->maxrele(), 2);
}

// Remote units: wiring refusals, release of what they feed, and a meter's value traced through
// two units.
struct Unidades : Holder {
  MW *med = new MW("P");
  RTU *u1 = new RTU("U1"), *u2 = new RTU("U2");
  COMM *c1, *c2;
  Unidades()
  {
    a.s->addmedidordevice(med, a.ger, 1);
    a.s->addrtu(u1);
    a.s->addrtu(u2);
    c1 = static_cast<COMM *>(u1->model());
    c2 = static_cast<COMM *>(u2->model());
    // U1 passes its input channel "in" to its output channel "out".
    c1->addgrpinp("in");
    c1->addgrpout("out");
    liga(static_cast<VARINP *>(c1->grpout("out")), static_cast<VAROUT *>(c1->grpinp("in")));
    c2->addgrpinp("x");
    c2->addgrpout("y");
  }
};

TEST_F(Unidades, OrigemAtravesDeDuasUnidades)
{
  EXPECT_STREQ(c1->classe(), "COMM");
  EXPECT_STREQ(c1->name(), "RTU");
  ASSERT_TRUE(u1->ligamedidor(c1->inp("in"), med));
  EXPECT_FALSE(u1->ligamedidor(c1->inp("in"), med)) << "already connected";
  EXPECT_FALSE(u1->ligamedidor(c2->inp("x"), med)) << "not this unit's";
  EXPECT_EQ(u1->origemsaida(c1->out("out")), med);
  EXPECT_EQ(u1->origemmedidor("out"), med);
  EXPECT_STREQ(u1->nomeorigem(c1->out("out")), "in");
  EXPECT_EQ(u1->origem(c1->inp("in")), med);

  // U2's output channel "y" carries U1's input channel "in".
  EXPECT_EQ(u1->ligartu(c1->inp("in"), u2, c2->out("y")), 0);
  EXPECT_EQ(u1->ligartu(c1->inp("in"), u2, c2->out("y")), 1) << "the port is fed already";
  EXPECT_EQ(u2->origemsaida(c2->out("y")), med);
  EXPECT_EQ(u2->origemporta(c2->out("y")), u1);
  EXPECT_EQ(u1->maxdestinoporta(c1->inp("in")), 2);
  EXPECT_EQ(u1->destinoporta(c1->inp("in"), 2), u2);
  EXPECT_STREQ(u1->nomedestino(c1->inp("in"), 2), "y");

  // A device model input reading U2's channel finds the meter through the units.
  Biblioteca lib;
  auto *g = new RL00("G");
  a.s->addrele(g, nullptr);
  auto *e = static_cast<iMODEL *>(g->model()->addblc(new iMODEL("E", nullptr, 0), 0));
  ASSERT_TRUE(u2->ligaentrada(c2->out("y"), g, "E"));
  EXPECT_EQ(e->var()->ptrcnx, c2->out("y"));
  EXPECT_EQ(e->medidor(), med);
  EXPECT_EQ(medidorentrada(g, e), med);
  EXPECT_EQ(u2->maxdestino(c2->out("y")), 1);
  EXPECT_EQ(u2->destino(c2->out("y"), 1), g);
  EXPECT_EQ(destinodevice(u2, c2->out("y"), 1), g);
  EXPECT_EQ(maxdestinodevice(u1, c2->out("y")), 0) << "another device's variable";
  EXPECT_FALSE(u2->ligaentrada(c2->out("y"), med, "MEDD")) << "a meter takes no unit";

  // Deleting a unit takes its wires down: the input reading it is released.
  a.s->delrtu(u2);
  EXPECT_EQ(e->var()->ptrcnx, nullptr);
  EXPECT_STREQ(e->nomedevice(), "NO DEVICE");
  EXPECT_EQ(u1->maxdestinoporta(c1->inp("in")), 1);
  a.s->delmedidor(med);
  EXPECT_EQ(c1->inp("in")->ptrcnx, nullptr);
  EXPECT_EQ(u1->origemsaida(c1->out("out")), nullptr);
}

TEST_F(Unidades, LigacoesRecusadas)
{
  // A device's model output and input, and the port links.
  auto *cco = new CCO("CCO");
  MODEL *m = new MODEL("CCO#x", nullptr);
  m->addgrpout("s");
  m->addgrpinp("i");
  m->addparm(new PARM("K", 1.0, 0), 0);
  cco->setmodel(m);
  EXPECT_FALSE(u1->ligavar(c1->inp("in"), cco, c2->out("y"))) << "no output of that name";
  VARINP outra("s", nullptr);
  VAROUT saida("s", nullptr);
  EXPECT_TRUE(u1->ligavar(c1->inp("in"), cco, &saida));
  EXPECT_EQ(c1->inp("in")->ptrcnx, m->out("s"));
  EXPECT_FALSE(u1->ligadevice(c1->inp("in"), cco)) << "connected already";
  u1->desligainp(c1->inp("in"));
  EXPECT_EQ(c1->inp("in")->ptrcnx, nullptr);
  EXPECT_TRUE(u1->ligadevice(c1->inp("in"), cco));
  VARINP i("i", nullptr);
  EXPECT_TRUE(u1->ligaparm(c1->out("out"), cco, &i));
  EXPECT_FALSE(u1->ligaparm(c1->out("out"), cco, &i)) << "that input is fed";
  EXPECT_EQ(u1->ligaporta(c1->out("out"), cco, &i), 1) << "the unit's port is fed inside";
  EXPECT_EQ(u2->ligaporta(c2->out("y"), cco, &i), 0);
  EXPECT_EQ(u2->ligaporta(c2->out("y"), cco, &i), 1);
  EXPECT_EQ(u2->origemsaida(c2->out("y")), cco) << "ends at the first variable outside a unit";

  // Taking down the links of an output: a plain input is disconnected on both sides.
  ASSERT_EQ(u1->maxdestino(c1->out("out")), 1);
  u1->desligaout(c1->out("out"), 1);
  EXPECT_EQ(m->inp("i")->ptrcnx, nullptr);
  u2->desligaporta(c2->inp("x"), 0);
  u2->desligasaida(c2->out("y"));
  EXPECT_EQ(c2->grpout("y")->ptrcnx, nullptr);
  EXPECT_EQ(u2->nomeorigem(c2->out("y")), nullptr);
  delete cco;
}

TEST_F(Holder, ArquivamentoNasIlhasEDestruicao)
{
  auto *v = new VOLT("V", 1, 0);
  a.s->addmedidorno(v, 3);
  see.montatopologia(0);
  ILHA *I = static_cast<NO *>(a.b1)->barra()->ilha();
  ASSERT_EQ(I->maxmedidor(), 1);
  EXPECT_EQ(I->medidor(1), v);
  // Deleting the substation deletes its meters first; the island forgets them.
  bool morto = false;
  a.s->addmedidordevice(new Vigiado("W", &morto), a.ger, 1);
  see.montatopologia(0);
  see.area()->delsubest(a.s);
  EXPECT_TRUE(morto);
}

} // namespace

namespace
{

// Merging substations moves the meters, relays and units with their container; a meter of a line
// added by the substation at the line's second end reads that end.
TEST_F(Holder, FusaoETerminalDeLinha)
{
  SE b;
  b.s = see.area()->addsubest(new SUBEST(2, "SE2"));
  b.s->addbarmto(new BARMTO(11, "B11", 138.0, 1));
  auto *lt = see.area()->addlt(new LT("L", 1, 1), a.s, 2, b.s, 11);
  ASSERT_TRUE(lt);
  auto *i = new AMPR("I", 1, 0);
  b.s->addmedidordevice(i, lt, 1);
  EXPECT_EQ(static_cast<INPDEVC *>(i->model()->entradas[1])->terminal(), 2);
  auto *u = b.s->addrtu(new RTU("U"));
  ASSERT_TRUE(a.s->fundesubest(b.s));
  EXPECT_EQ(i->container(), a.s);
  EXPECT_EQ(u->container(), a.s);
  EXPECT_EQ(a.s->buscamedidor("I"), i);
  EXPECT_EQ(a.s->buscartu("U"), u);
}

// The holder's lists are made with its first meter, relay or unit: a holder without them reads
// and finds none, releases nothing, and merges either way.
TEST_F(Holder, ListasFeitasNaPrimeiraAdicao)
{
  SE b, c;
  b.s = see.area()->addsubest(new SUBEST(2, "SE2"));
  b.s->addbarmto(new BARMTO(21, "B21", 138.0, 1));
  c.s = see.area()->addsubest(new SUBEST(3, "SE3"));
  c.s->addbarmto(new BARMTO(31, "B31", 138.0, 1));
  EXPECT_EQ(b.s->maxmedidor() + b.s->maxrele() + b.s->maxrtu(), 0);
  EXPECT_EQ(b.s->buscamedidor("M"), nullptr);
  EXPECT_EQ(b.s->buscarele("R"), nullptr);
  EXPECT_EQ(b.s->buscartu("U"), nullptr);
  b.s->PROTeMEDC::liberadevice(a.carga);
  b.s->PROTeMEDC::passotopologia();

  auto *u = a.s->addrtu(new RTU("U"));
  auto *v = new VOLT("V", 1, 0);
  a.s->addmedidorno(v, 1);
  ASSERT_TRUE(a.s->fundesubest(b.s)) << "a holder without lists into one with them";
  EXPECT_EQ(a.s->maxrtu(), 1);
  EXPECT_EQ(a.s->maxmedidor(), 1);
  ASSERT_TRUE(c.s->fundesubest(a.s)) << "a holder with lists into one without them";
  EXPECT_EQ(c.s->buscartu("U"), u);
  EXPECT_EQ(c.s->buscamedidor("V"), v);
  EXPECT_EQ(v->container(), c.s);
  EXPECT_EQ(c.s->maxmedidor() + c.s->maxrele() + c.s->maxrtu(), 2);
}

TEST(Scada, UnidadeDeSupervisao)
{
  struct Unid : UNIDCOMM {
    bool *morta;
    explicit Unid(bool *m) : morta(m) {}
    ~Unid() override { *morta = true; }
  };
  bool morta = false;
  {
    SCADA s("S");
    EXPECT_STREQ(s.group(), "SCADA");
    EXPECT_STREQ(s.type(), "SCADA");
    EXPECT_STREQ(s.model()->name(), "RTU");
    EXPECT_STREQ(s.model()->classe(), "COMM");
    ASSERT_TRUE(s.icomscada());
    EXPECT_EQ(s.icomscada()->scada(), &s);
    EXPECT_EQ(s.icomscada()->maxunid(), 0);
    s.icomscada()->addunid(new Unid(&morta));
  }
  EXPECT_TRUE(morta);
}

// An export meter reads a named variable of a control-centre device's model and imposes values
// on its parameters.
TEST(Export, VariavelEImposicao)
{
  CCO c("C");
  MODEL *m = new MODEL("CCO#x", nullptr);
  m->addparm(new PARM("K", 2.0, 0), 0);
  m->addparm(new PARM("Z", 3.0, 0), 0);
  c.setmodel(m);
  PROTeMEDC h(nullptr);
  auto *e = new EXPORT("E", nullptr);
  EXPECT_STREQ(e->model()->out(1)->name(), "export");
  EXPECT_STREQ(e->unidd(), "PU");
  h.addmedidordevice(e, &c, 0);
  EXPECT_FALSE(e->impoe(1.0)) << "no parameter \"export\"";
  e->setvariavel("K");
  EXPECT_STREQ(e->model()->out(1)->name(), "K");
  auto *in = static_cast<iMODEL *>(e->model()->entradas[1]);
  EXPECT_STREQ(in->var()->name(), "K");
  EXPECT_EQ(in->var()->ptrcnx, m->parm("K"));
  EXPECT_TRUE(e->impoe(5.0));
  EXPECT_EQ(m->parm("K")->valor(), 5.0);
  EXPECT_EQ(m->parm("Z")->valor(), 3.0);
  EXPECT_EQ(e->base(), 1.0);
  EXPECT_TRUE(e->mede(&c));
  EXPECT_TRUE(h.delmedidor(e));
}

} // namespace
