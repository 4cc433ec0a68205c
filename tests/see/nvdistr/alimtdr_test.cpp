/*
 * Builds a small feeder, hangs it on a substation and checks how node changes, topology passes and
 * removals show up on both sides. With mode 1 the feeder keeps its own buses and islands; with
 * mode 2 its head bus and the island around it go into the substation's. Most tests assemble the
 * network first, run a topology pass and then read buses and islands, because a structural change
 * resets the built marks. The message recorder works through a global callback, so it must outlive
 * the calls it observes.
 */
#include "see/nvdistr.h"

#include "see/devcpmd.h"

#include "see/nvgrafo.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Records change messages while it is in scope. The callback is a plain function pointer and its
// lambda can capture nothing, so it finds the recorder through the static pointer; one recorder at
// a time is what this supports.
struct Relatos {
  std::vector<std::string> msgs;
  static Relatos *atual;
  Relatos()
  {
    atual = this;
    notificaalteracao = [](int, const char *, void *, const char *m) { atual->msgs.push_back(m); };
  }
  // Clears the callback so that later changes do not write into a destroyed vector. A callback
  // installed earlier is not put back.
  ~Relatos() { notificaalteracao = nullptr; }
  bool tem(const std::string &m) const
  {
    for (const std::string &x : msgs)
      if (x == m)
        return true;
    return false;
  }
};
Relatos *Relatos::atual = nullptr;

// A substation with busbar 7 (and a generator there when asked) and a feeder hung on it:
//   7 -DJA- 101 -R1- 102 -R2- 103 -DJB(open)- 104 -R3- 105
// DJA closed by default: buses {7,101}, {102}, {103}, {104}, {105}.
struct Rede : ::testing::Test {
  // The members below are initialised in this order and each uses an earlier one: the area comes
  // from see, the substation from the area, busbar 7 from the substation.
  SEE see{"t"};
  AREA *a = see.area();
  SUBEST *s = a->addsubest(new SUBEST(1, "SE1"));
  BARMTO *b7 = s->addbarmto(new BARMTO(7, "B7", 13.8, 1));
  ALIMTDR *al = new ALIMTDR("AL1", 0, 1);
  DISJNT *dja = nullptr, *djb = nullptr;
  RAMAL *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;

  // The feeder is hung before its network is added: hanging gives its root node the id 7, and DJA,
  // added between 7 and 101, then starts at that root. Adding a branch at 7 first would make the
  // hanging throw.
  void monta(bool geradorse = true, bool djafechado = true)
  {
    if (geradorse)
      s->addshunt(new GERADOR("G", 0, 1), 7);
    s->addshunt(al, 7);
    dja = static_cast<DISJNT *>(al->addlogico(new DISJNT("DJA", 0, djafechado ? 1 : 0, 1), 7, 101));
    r1 = static_cast<RAMAL *>(al->addserie(new RAMAL("R1", 0, 1), 101, 102));
    r2 = static_cast<RAMAL *>(al->addserie(new RAMAL("R2", 0, 1), 102, 103));
    djb = static_cast<DISJNT *>(al->addlogico(new DISJNT("DJB", 0, 0, 1), 103, 104));
    r3 = static_cast<RAMAL *>(al->addserie(new RAMAL("R3", 0, 1), 104, 105));
  }

  // A feeder never hung is the test's.
  ~Rede() override
  {
    // A feeder with no container belongs to nobody else and is deleted here. Tests that delete it
    // through the substation set al to null first, or this would read a freed object.
    if (al && !al->DEVICE::container())
      delete al;
  }

  // Needs an existing node; the bus is the one of the last topology pass.
  BARRA *barrano(int id) { return al->buscano(id)->barra(); }

  // Checks that the sequence number of a bus equals its 1-based position in the island, which has
  // to hold again after islands are merged.
  static void numerada(ILHA *i)
  {
    for (int k = 1; k <= i->maxbarra(); ++k)
      EXPECT_EQ(i->barra(k)->seq, k);
  }
};

TEST_F(Rede, NovoAlimentadorTemSoSeuBarramentoRaiz)
{
  ALIMTDR f("AL9", 0, 1);
  EXPECT_STREQ(f.type(), "ALIMTDR");
  EXPECT_STREQ(f.group(), "SHUNT");
  EXPECT_EQ(f.modo(), 2);
  EXPECT_EQ(f.estado(), 0);
  ASSERT_EQ(f.maxdevice(), 1);
  EXPECT_EQ(f.device(1), static_cast<DEVICE *>(f.barmto()));
  EXPECT_EQ(f.barmto()->id(), 0);
  EXPECT_STREQ(f.barmto()->DEVICE::name(), "AL9");
  EXPECT_EQ(f.grafo()->maxno(), 1);
  EXPECT_EQ(f.barmto()->DEVICE::container(), static_cast<CONTAINER *>(&f));

  // One data set and one set of user words, through either part.
  CONTAINER *c = &f;
  // A feeder is both a container and a device. The same object is seen through each base, to show
  // that data, user words and name are shared and not kept twice.
  DEVICE *d = &f;
  EXPECT_EQ(c->data(), d->data());
  *c->usr2() = 42;
  EXPECT_EQ(*d->usr2(), 42);

  f.setname("AL10");
  EXPECT_STREQ(c->name(), "AL10");
  EXPECT_STREQ(d->name(), "AL10");
}

TEST_F(Rede, RaizTomaIdDoNoDePenduraEAoMover)
{
  ALIMTDR *f = new ALIMTDR("AL2", 0, 1);
  Relatos r;
  // The root goes from id 0 to the id of the node it hangs on, and the move to 8 renames it again,
  // so 7 is no longer found in the feeder.
  s->addshunt(f, 7);
  EXPECT_EQ(f->barmto()->id(), 7);
  EXPECT_TRUE(r.tem("ALTERADO NO. DE ID. DE NO"));
  EXPECT_EQ(f->buscano(7), static_cast<NO *>(f->barmto()));
  ASSERT_EQ(s->maxalimtdr(), 1);
  EXPECT_TRUE(s->moveshunt(f, 8));
  EXPECT_EQ(f->barmto()->id(), 8);
  EXPECT_EQ(f->buscano(7), nullptr);
}

TEST_F(Rede, IdQueORamalJaUsaERecusadoSemAlterarNada)
{
  // The branch already gives the feeder a node 7, so the root cannot take that id. The refusal
  // must come before any change: no listing, no node, root still 0, and the feeder still owned by
  // the fixture.
  al->addserie(new RAMAL("R", 0, 1), 7, 8);
  EXPECT_THROW(s->addshunt(al, 7), EXCEPTION);
  EXPECT_EQ(s->maxalimtdr(), 0);
  EXPECT_EQ(al->no(), nullptr);
  EXPECT_EQ(al->barmto()->id(), 0);
  EXPECT_EQ(al->DEVICE::container(), nullptr);
}

TEST_F(Rede, ModoSeparadoTemBarrasEIlhasProprias)
{
  monta(true, false);
  // With both switches open no nodes are joined, hence six buses. R1 and R2 tie 101, 102 and 103
  // into an island of three, R3 ties 104 and 105 into one of two, and the root stays alone.
  al->passotopologia(64, 1);
  EXPECT_EQ(al->estado(), 1);
  // {7}, {101}, {102}, {103}, {104}, {105}: DJA and DJB open.
  ASSERT_EQ(al->maxbarra(), 6);
  ASSERT_EQ(al->maxilha(), 3);
  EXPECT_EQ(al->ilha(1)->maxbarra(), 3);
  EXPECT_EQ(al->ilha(2)->maxbarra(), 2);
  EXPECT_EQ(al->ilha(3)->maxbarra(), 1);
  for (int i = 1; i <= al->maxilha(); ++i) {
    // The parent is an untyped pointer, so the feeder is first converted to its dCONTAINER part:
    // with several bases, that part's address may differ from the feeder's own.
    EXPECT_EQ(al->ilha(i)->parent(), static_cast<void *>(static_cast<dCONTAINER *>(al)));
    numerada(al->ilha(i));
  }
  EXPECT_EQ(barrano(101)->ilha(), barrano(103)->ilha());
  EXPECT_EQ(al->barmto()->barra()->container(), static_cast<CONTAINER *>(al));
  EXPECT_EQ(al->barmto()->barra()->ilha(), al->ilha(3));
  EXPECT_EQ(b7->barra(), nullptr); // the substation was not built
  // Mode 0 follows the feeder's own; without bit 64 nothing happens.
  al->passotopologia(2, 1);
  EXPECT_EQ(al->maxilha(), 3);
}

TEST_F(Rede, ModoFundidoJuntaCabecaEIlhaASubestacao)
{
  monta();
  // True means a build took place. DJA is closed, so busbar 7, the feeder's root and node 101 end
  // up as one bus, which the substation holds.
  EXPECT_TRUE(see.montatopologia(2));
  BARRA *bse = b7->barra();
  ASSERT_NE(bse, nullptr);
  EXPECT_EQ(al->barmto()->barra(), bse);
  EXPECT_EQ(barrano(101), bse);
  EXPECT_EQ(bse->container(), static_cast<CONTAINER *>(s));
  EXPECT_EQ(r1->barra01(), bse);
  // The head bus left the feeder; {102}, {103}, {104}, {105} stay listed there.
  ASSERT_EQ(al->maxbarra(), 4);
  for (int i = 1; i <= al->maxbarra(); ++i)
    EXPECT_NE(al->barra(i), bse);
  // The head island went into the substation's; the part behind DJB keeps its own.
  ASSERT_EQ(see.maxilha(), 1);
  ILHA *I = see.ilha(1);
  EXPECT_EQ(bse->ilha(), I);
  EXPECT_EQ(barrano(102)->ilha(), I);
  EXPECT_EQ(barrano(103)->ilha(), I);
  ASSERT_EQ(I->maxbarra(), 3);
  EXPECT_EQ(I->barra(1), bse);
  numerada(I);
  ASSERT_EQ(al->maxilha(), 1);
  EXPECT_EQ(barrano(104)->ilha(), al->ilha(1));
  // R2 is reached from the generator at busbar 7 through DJA and R1; R3 lies behind the open DJB
  // and gets no supply.
  EXPECT_EQ(r2->energizado(), 1);
  EXPECT_EQ(r3->energizado(), 0);

  // The feeder's pass marks nothing outside it: the next build only refreshes.
  EXPECT_EQ(see.area()->montada(), 1u);
  EXPECT_EQ(s->topologia(), 1u);
  EXPECT_FALSE(see.montatopologia(2));
  EXPECT_EQ(b7->barra(), bse);
  EXPECT_EQ(al->barmto()->barra(), bse);
  ASSERT_EQ(I->maxbarra(), 3);
  EXPECT_EQ(bse->maxno(), 3); // 7, the feeder's head and 101
  numerada(I);
}

TEST_F(Rede, GeradorDoAlimentadorContaUmaVezNaIlhaDaSubestacao)
{
  // GF sits on node 101, which shares its bus with busbar 7, and GF2 on 102. The shared bus must
  // list GF once and the island must count two, also after a refresh and a rebuild.
  monta(false);
  al->addshunt(new GERADOR("GF", 0, 1), 101);
  al->addshunt(new GERADOR("GF2", 0, 1), 102);
  see.montatopologia(2);
  ASSERT_EQ(see.maxilha(), 1);
  EXPECT_EQ(see.ilha(1)->maxgerador(), 2);
  EXPECT_EQ(b7->barra()->conta("GERADOR"), 1);
  see.montatopologia(2);
  EXPECT_EQ(see.ilha(1)->maxgerador(), 2);
  // A full rebuild of the substation keeps the count too.
  s->invalidatopologia();
  EXPECT_TRUE(see.montatopologia(2));
  ASSERT_EQ(see.maxilha(), 1);
  EXPECT_EQ(see.ilha(1)->maxgerador(), 2);
  EXPECT_EQ(see.ilha(1)->maxbarra(), 3);
}

TEST_F(Rede, PassarAModoSeparadoDevolveACabecaAoAlimentador)
{
  monta();
  see.montatopologia(2);
  // After the change of mode the substation's bus is left with node 7 alone, and the feeder has
  // five buses again: the root with 101, then 102 to 105. They form two islands, split at DJB.
  al->setmodo(1);
  see.montatopologia(2);
  EXPECT_EQ(b7->barra()->maxno(), 1);
  EXPECT_EQ(b7->barra()->maxshunt(), 2); // generator and feeder
  EXPECT_EQ(al->barmto()->barra()->container(), static_cast<CONTAINER *>(al));
  EXPECT_EQ(al->maxbarra(), 5);
  EXPECT_EQ(see.ilha(1)->maxbarra(), 1);
  EXPECT_EQ(al->maxilha(), 2);
}

TEST_F(Rede, AlimentadorNaoPenduradoFicaSeparadoNoModoFundido)
{
  ALIMTDR f("AL3", 0, 1);
  f.addserie(new RAMAL("R", 0, 1), 4, 5);
  // Mode 2 is asked for, but there is no substation bus to merge into. The root stays a bus of its
  // own beside 4 and 5, which gives three buses and two islands.
  f.passotopologia(64, 2);
  EXPECT_EQ(f.estado(), 1);
  EXPECT_EQ(f.maxbarra(), 3);
  ASSERT_EQ(f.maxilha(), 2);
  EXPECT_EQ(f.ilha(1)->maxbarra(), 2);
}

TEST_F(Rede, AlteracaoNoAlimentadorMarcaSubestacao)
{
  monta();
  see.montatopologia(2);
  // One branch added inside the feeder clears the built marks all the way up: feeder, substation,
  // area and system.
  al->addserie(new RAMAL("R9", 0, 1), 105, 106);
  EXPECT_EQ(al->estado(), 0);
  EXPECT_EQ(s->topologia(), 0u);
  EXPECT_EQ(see.topologia(), 0);
  EXPECT_EQ(see.area()->montada(), 0u);
}

TEST_F(Rede, ApagarAlimentadorFundidoLimpaABarraDaSubestacao)
{
  monta();
  see.montatopologia(2);
  // The bus belongs to the substation and outlives the feeder. The root, node 101, the end of R1
  // and the feeder itself must leave it, so that one node and the generator remain.
  BARRA *bse = b7->barra();
  EXPECT_EQ(s->delshunt(al), 1);
  al = nullptr;
  EXPECT_EQ(bse->maxno(), 1);
  EXPECT_EQ(bse->maxserie(), 0);
  EXPECT_EQ(bse->maxshunt(), 1);
  EXPECT_EQ(see.ilha(1)->maxbarra(), 1);
  EXPECT_EQ(see.ilha(1)->maxgerador(), 1);
  EXPECT_EQ(s->maxalimtdr(), 0);
  EXPECT_TRUE(see.montatopologia(2));
  EXPECT_EQ(see.ilha(1)->maxbarra(), 1);
}

// Counts destructions, to tell a feeder deleted once from one deleted twice or not at all. The
// counter is static, so each test that uses it starts by setting it to zero.
struct Contado : ALIMTDR {
  static int apagados;
  Contado() : ALIMTDR("SUB", 0, 1) {}
  ~Contado() override { ++apagados; }
};
int Contado::apagados = 0;

TEST_F(Rede, AlimentadorDentroDeAlimentadorEApagadoUmaVez)
{
  monta();
  Contado::apagados = 0;
  Contado *sub = new Contado;
  Relatos r;
  // The inner feeder is listed twice, as a shunt device and as a container. Deleting the outer
  // feeder goes through both lists and must still destroy it once.
  EXPECT_EQ(al->addshunt(sub, 102), sub);
  EXPECT_TRUE(r.tem("ADICIONADO SHUNT A dCONTAINER"));
  ASSERT_EQ(al->maxcontainer(), 1);
  EXPECT_EQ(al->container(1), static_cast<CONTAINER *>(sub));
  EXPECT_EQ(sub->parent(), static_cast<CONTAINER *>(al));
  EXPECT_EQ(al->buscadevice("SUB", "ALIMTDR"), static_cast<DEVICE *>(sub));
  EXPECT_EQ(sub->barmto()->id(), 102);
  EXPECT_EQ(s->delshunt(al), 1);
  al = nullptr;
  EXPECT_EQ(Contado::apagados, 1);
}

TEST_F(Rede, AlimentadorTiradoDeAlimentadorSaiDosContainers)
{
  monta();
  Contado::apagados = 0;
  Contado *sub = new Contado;
  al->addshunt(sub, 102);
  // Removal from the outer feeder also takes it out of the list of containers and destroys it.
  EXPECT_EQ(al->delshunt(sub), 1);
  EXPECT_EQ(al->maxcontainer(), 0);
  EXPECT_EQ(Contado::apagados, 1);
}

TEST_F(Rede, OperacoesDaRedeDoAlimentador)
{
  monta();
  Relatos r;
  EXPECT_EQ(al->addserie(nullptr, 1, 2), nullptr);
  EXPECT_EQ(al->addshunt(nullptr, 1), nullptr);
  // The ids in use are 7 and 101 to 105; the new node gets 1, not the number after the highest,
  // and is already in the network.
  int n = al->newno();
  EXPECT_EQ(n, 1);
  EXPECT_NE(al->buscano(n), nullptr);
  EXPECT_EQ(al->buscadevice("R2", nullptr), static_cast<DEVICE *>(r2));
  EXPECT_EQ(al->buscadevice("R2", "RAMAL"), static_cast<DEVICE *>(r2));
  // RAMAL is accepted as a kind for R2, but its group SERIE is not. The root node answers to the
  // feeder's own name.
  EXPECT_EQ(al->buscadevice("R2", "SERIE"), nullptr);
  EXPECT_EQ(al->buscadevice("AL1", "BARMTO"), static_cast<DEVICE *>(al->barmto()));
  EXPECT_EQ(al->delserie(r2), 1);
  EXPECT_TRUE(r.tem("REMOVIDO SERIE DE dCONTAINER"));
  EXPECT_EQ(al->buscadevice("R2", nullptr), nullptr);
  // Node 103 joined R2 and DJB, so one branch is left.
  EXPECT_EQ(al->buscano(103)->maxramo(), 1);
}

TEST_F(Rede, MedidoresEReles)
{
  monta();
  see.montatopologia(2);
  Relatos r;
  // Meter and relay share the name X on purpose, so that the lookups below depend on the kind
  // alone.
  VOLT *v = new VOLT("X", 1, 0);
  RELE *rl = new RELE("X", 1, 1);
  EXPECT_EQ(al->addmedidorno(v, 103), v);
  EXPECT_TRUE(r.tem("ADICIONADO MEDIDOR A dCONTAINER"));
  // Adding a meter also invalidates the built topology, in the feeder and in the substation.
  EXPECT_EQ(al->estado(), 0);
  EXPECT_EQ(s->topologia(), 0u);
  EXPECT_EQ(al->addrele(rl, djb), rl);
  EXPECT_TRUE(r.tem("ADICIONADO RELE A dCONTAINER"));
  EXPECT_EQ(al->maxmedidor(), 1);
  EXPECT_EQ(al->maxrele(), 1);
  // With no kind the meter comes first; a kind picks its own.
  EXPECT_EQ(al->buscadevice("X", nullptr), static_cast<DEVICE *>(v));
  EXPECT_EQ(al->buscadevice("X", "MEDIDOR"), static_cast<DEVICE *>(v));
  EXPECT_EQ(al->buscadevice("X", "RELE"), static_cast<DEVICE *>(rl));
  EXPECT_EQ(al->buscadevice("X", "RTU"), nullptr);
  // Bit 2 files the meter in the island of its node.
  al->passotopologia(64 | 2, 1);
  EXPECT_EQ(barrano(103)->ilha()->maxmedidor(), 1);
  EXPECT_EQ(barrano(103)->ilha()->medidor(1), static_cast<DEVICE *>(v));
}

// The internal element of a three-phase switch joins and leaves the feeder's network.
TEST_F(Rede, ElementoInternoDeChaveNoAlimentador)
{
  monta();
  DISJNT *dj = static_cast<DISJNT *>(al->addlogico(new DISJNT("DJ3", 0, 1, MOD_PHASES), 105, 106));
  // Counted after DJ3 is in, so the difference is its internal element alone.
  int antes = al->maxdevice();
  dj->setinterno(1.0, 1.0, 1.0);
  ASSERT_NE(dj->interno(), nullptr);
  EXPECT_EQ(al->maxdevice(), antes + 1);
  EXPECT_EQ(dj->interno()->DEVICE::container(), static_cast<CONTAINER *>(al));
  dj->delinterno();
  EXPECT_EQ(al->maxdevice(), antes);
}

TEST_F(Rede, FusaoDeIlhasEBarrasDoContainer)
{
  dCONTAINER c("D");
  c.addserie(new RAMAL("R", 0, 1), 1, 2);
  c.addserie(new RAMAL("S", 0, 1), 3, 4);
  c.addserie(new RAMAL("T", 0, 1), 4, 5);
  c.passotopologia(64);
  ASSERT_EQ(c.maxilha(), 2);
  // Passed in reverse list order. Both variables name the surviving island afterwards, which is
  // why the second call finds nothing to merge.
  ILHA *i1 = c.ilha(2), *i2 = c.ilha(1);
  c.fundeilhas(i1, i2);
  EXPECT_EQ(i1, i2);
  ASSERT_EQ(c.maxilha(), 1);
  EXPECT_EQ(c.ilha(1), i1);
  EXPECT_EQ(i1->maxbarra(), 5);
  c.fundeilhas(i1, i2); // the same island: nothing
  EXPECT_EQ(c.maxilha(), 1);

  BARRA *b1 = c.buscano(1)->barra(), *b2 = c.buscano(2)->barra();
  // The first bus survives: b2 is redirected to it, node 2 points to it, and five buses become
  // four.
  EXPECT_EQ(c.fundebarras(b1, b2), b1);
  EXPECT_EQ(b2, b1);
  EXPECT_EQ(c.maxbarra(), 4);
  EXPECT_EQ(c.buscano(2)->barra(), b1);
  EXPECT_EQ(b1->maxno(), 2);
}

TEST(Ramal, NovoTemCondutorPadrao)
{
  RAMAL r("R", 0, 1);
  EXPECT_STREQ(r.type(), "RAMAL");
  EXPECT_STREQ(r.group(), "SERIE");
  ASSERT_NE(r.condutor(), nullptr);
  // A new branch has a conductor from the start, with placeholder texts and zero values, so its
  // fields can be read before a real cable is set.
  EXPECT_EQ(r.condutor()->nome, "NO CABLE");
  EXPECT_EQ(r.condutor()->tipo, "");
  EXPECT_EQ(r.condutor()->classe, "NO VALUE");
  for (double v : {r.condutor()->secc, r.condutor()->r1, r.condutor()->x1, r.condutor()->b1, r.condutor()->r0,
                   r.condutor()->x0, r.condutor()->b0, r.condutor()->imax, r.compr})
    EXPECT_EQ(v, 0.0);
  dSERIE d("D", 0, 1);
  EXPECT_STREQ(d.type(), "SERIE");
}

} // namespace
