// Node-breaker graph and its reduction to buses.
#include "fakes.h"

#include "utils/numeric/excecao.h"

#include <numbers>

namespace
{

class Grafo : public ::testing::Test
{
protected:
  Servicos servicos;
  Sub se;
  GRAFO &g() { return *se.grafo; }
  // The node must exist, and the result holds until the next monta(), which deletes the buses.
  BARRA *barrade(int id) { return g().buscano(id)->barra(); }
};

TEST_F(Grafo, CadeiaDeChavesFormaUmaBarraEAbertaDivide)
{
  BARMTO *bm = se.addbarmto(new BARMTO(10, "BARRA A", 138.0, 3));
  se.addlogico(new SECCND("S1", 0, 1, 3), 10, 11);
  DISJNT *dj = static_cast<DISJNT *>(se.addlogico(new DISJNT("D1", 0, 1, 3), 11, 12));
  se.addlogico(new SECCND("S2", 0, 1, 3), 12, 13);
  // The line spans two graphs. It is declared after the other substation and so destroyed before
  // it.
  Sub outra;
  LT lt("LT1", 0, 3);
  g().conectalt(&lt, 13, 1);
  outra.grafo->conectalt(&lt, 1, 2);

  // The result counts the idle nodes removed. Here each node has a connection, so it is 0.
  EXPECT_EQ(se.monta(), 0);
  ASSERT_EQ(se.barras.size(), 1u);
  BARRA *b = se.barras[0];
  EXPECT_EQ(b->maxno(), 4);
  EXPECT_EQ(bm->barra(), b);
  EXPECT_EQ(lt.barra01(), b);
  // The bus covers nodes 10 to 13 and takes its number and name from the busbar section at 10.
  EXPECT_EQ(b->num(), 10);
  EXPECT_STREQ(b->name(), "BARRA A");
  EXPECT_EQ(b->maxserie(), 1);

  dj->state()->abre(0, 0);
  // Rebuilding deletes the bus that b points to, so the checks below read the buses again through
  // the nodes. The open breaker between 11 and 12 leaves the groups 10-11 and 12-13.
  se.monta();
  ASSERT_EQ(se.barras.size(), 2u);
  EXPECT_EQ(barrade(10), barrade(11));
  EXPECT_EQ(barrade(12), barrade(13));
  EXPECT_NE(barrade(11), barrade(12));
  EXPECT_EQ(lt.barra01(), barrade(13));
  // The line's far end lies in another graph and is not touched by this reduction.
  EXPECT_EQ(lt.barra02(), nullptr);

  // The line's end node, reached by no listed branch, becomes a bus with the line's phase model.
  outra.monta();
  ASSERT_EQ(outra.barras.size(), 1u);
  EXPECT_EQ(lt.barra02(), outra.barras[0]);
  EXPECT_EQ(outra.barras[0]->model3ph(), 3);
}

TEST_F(Grafo, NosOciososSomemEBarramentoIsoladoTemBarra)
{
  g().criano(5);
  g().criano(6);
  se.addbarmto(new BARMTO(7, "B7", 13.8, 1));
  // Nodes 5 and 6 have no connections and are removed, which gives 2. Node 7 has none either, but
  // as a busbar section it stays and gets a bus.
  EXPECT_EQ(se.monta(), 2);
  EXPECT_EQ(g().maxno(), 1);
  EXPECT_EQ(g().buscano(5), nullptr);
  ASSERT_EQ(se.barras.size(), 1u);
  EXPECT_EQ(se.barras[0]->num(), 7);
}

TEST_F(Grafo, ChaveAbertaEmParaleloComFechadaNaoSepara)
{
  se.addlogico(new DISJNT("A", 0, 0, 1), 1, 2);
  se.addlogico(new DISJNT("F", 0, 1, 1), 1, 2);
  se.addshunt(new CARGA("C", 0, 1), 2);
  se.monta();
  // The open switch comes first in the list, yet the closed one beside it still joins nodes 1 and
  // 2.
  ASSERT_EQ(se.barras.size(), 1u);
  EXPECT_EQ(se.barras[0]->maxno(), 2);
  EXPECT_EQ(se.barras[0]->maxshunt(), 1);
}

TEST_F(Grafo, ChaveComElementoInternoNaoUneExtremos)
{
  LOGICO *sw = se.addlogico(new DISJNT("D", 0, 1, 3), 1, 2);
  // The switch is closed, but with a contact resistance its internal element stands between the
  // nodes as a series device. Joining them would put both ends of that element on the same bus.
  sw->setrcont(0.01);
  ASSERT_NE(sw->interno(), nullptr);
  se.monta();
  EXPECT_EQ(se.barras.size(), 2u);
  EXPECT_NE(barrade(1), barrade(2));
  EXPECT_EQ(sw->interno()->barra01(), barrade(1));
  EXPECT_EQ(sw->interno()->barra02(), barrade(2));
}

TEST_F(Grafo, ChaveComAmbosExtremosNoMesmoNoDaUmaBarra)
{
  // The branch starts and ends at node 4, so even an open switch leaves one node and one bus.
  se.addlogico(new DISJNT("D", 0, 0, 1), 4, 4);
  se.monta();
  ASSERT_EQ(se.barras.size(), 1u);
  EXPECT_EQ(se.barras[0]->maxno(), 1);
}

TEST_F(Grafo, NumeracaoDeCircuitos)
{
  SERIE *t[3];
  for (auto &x : t)
    x = se.addserie(new TRANSF("T", 0, 1.0, 1.0, 1), 1, 2);
  EXPECT_EQ(t[0]->cir(), 0);
  EXPECT_EQ(t[1]->cir(), 1);
  EXPECT_EQ(t[2]->cir(), 2);
  // The node order in the search does not matter: 2-1 finds the branch added as 1-2.
  EXPECT_EQ(g().buscaramo(2, 1, 2), t[2]);
  EXPECT_EQ(g().buscaramo(1, 2, 0), t[0]);

  // A parallel circuit numbered 2 or more that is taken already comes from the data: refused.
  TRANSF dup("DUP", 2, 1.0, 1.0, 1);
  // The count is kept to show that a refused branch leaves no nodes behind and no terminal
  // connected.
  int nos = g().maxno();
  EXPECT_THROW(g().addramo(&dup, 1, 2), EXCEPTION);
  EXPECT_EQ(g().maxramo(), 3);
  EXPECT_EQ(g().maxno(), nos);
  EXPECT_EQ(dup.no01(), nullptr);

  CARGA *c1 = static_cast<CARGA *>(se.addshunt(new CARGA("C1", 0, 1), 3));
  CARGA *c2 = static_cast<CARGA *>(se.addshunt(new CARGA("C2", 0, 1), 3));
  EXPECT_EQ(c1->cir(), 0);
  // Shunts are numbered in the same way among those at one node, so the second at node 3 becomes
  // 1.
  EXPECT_EQ(c2->cir(), 1);
  EXPECT_EQ(g().buscagrnd(3, 1), c2);
}

// The connection and branch a search finds first are the ones listed first, before and after the
// graph numbers its lists again (as it does before a number would pass 32 bits).
TEST_F(Grafo, RenumeracaoMantemAOrdemDasListas)
{
  SHUNT *c[4];
  SERIE *t[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = se.addshunt(new CARGA("C", 0, 1), 3);
    t[i] = se.addserie(new TRANSF("T", 0, 1.0, 1.0, 1), 1, 2);
  }
  // Removal from the graph does not delete the device, which stays in the substation's list until
  // teardown.
  g().delgrnd(c[0]);
  g().delramo(t[0]);
  // Circuit 0 asks for the first one listed rather than for that number: c[1] was given circuit 1
  // while c[0] was still there.
  EXPECT_EQ(g().buscagrnd(3, 0), c[1]);
  EXPECT_EQ(g().buscaramo(1, 2, 0), t[1]);
  g().renumera();
  // Added after the renumbering, the new load has to go to the end of the order, behind c[1] and
  // c[2].
  c[3] = se.addshunt(new CARGA("C", 0, 1), 3);
  EXPECT_EQ(g().buscagrnd(3, 0), c[1]);
  EXPECT_EQ(g().buscaramo(2, 1, 0), t[1]);
  // With c[1] moved to node 4, c[2] becomes the first at node 3.
  g().movegrnd(c[1], 4);
  g().delramo(t[1]);
  EXPECT_EQ(g().buscagrnd(3, 0), c[2]);
  EXPECT_EQ(g().buscaramo(1, 2, 0), t[2]);
  g().renumera();
  g().delgrnd(c[2]);
  // c[2] is gone and c[1] was moved, so the load added last is the one left at node 3.
  EXPECT_EQ(g().buscagrnd(3, 0), c[3]);
  EXPECT_EQ(g().buscagrnd(4, 0), c[1]);
}

TEST_F(Grafo, CriaNoComMenorIdLivre)
{
  for (int id : {1, 2, 4})
    g().criano(id);
  // Id 0 asks for the lowest free id. With 1, 2 and 4 taken that is 3, and after it 5.
  EXPECT_EQ(g().criano(0)->id(), 3);
  EXPECT_EQ(g().criano(0)->id(), 5);
  // Asking for an id in use returns the existing node instead of making a second one.
  EXPECT_EQ(g().criano(2), g().buscano(2));
  g().delno(g().buscano(2));
  EXPECT_EQ(g().criano(0)->id(), 2);
}

// A small graph searches its node list, a larger one a map made when it grows: lookups, id
// changes, removals and the lowest free id answer the same on both sides of the change.
TEST_F(Grafo, IndiceDeNosPequenoEGrande)
{
  for (int n : {3, 15, 16, 40}) {
    Sub s;
    GRAFO &gr = *s.grafo;
    // Even ids from 2 to 2n leave the odd ones free, so the next two automatic ids are 1 and 3 for
    // every size.
    for (int k = 1; k <= n; ++k)
      gr.criano(2 * k);
    for (int k = 1; k <= n; ++k)
      ASSERT_EQ(gr.buscano(2 * k)->id(), 2 * k) << n;
    EXPECT_EQ(gr.buscano(3), nullptr) << n;
    EXPECT_EQ(gr.criano(0)->id(), 1) << n;
    EXPECT_EQ(gr.criano(0)->id(), 3) << n;

    NO *no = gr.buscano(4);
    // Id 6 exists even in the smallest graph, which holds 2, 4 and 6. The refused change must
    // leave the node findable under 4.
    EXPECT_THROW(no->setid(6), EXCEPTION) << n;
    EXPECT_EQ(gr.buscano(4), no) << n;
    // 1001 lies above every other id in use, 80 at most, so the change frees 4 without filling a
    // gap. As 1, 2 and 3 are taken, 4 is the next automatic id.
    no->setid(1001);
    EXPECT_EQ(gr.buscano(1001), no) << n;
    EXPECT_EQ(gr.buscano(4), nullptr) << n;
    EXPECT_EQ(gr.criano(0)->id(), 4) << n;
    gr.delno(gr.buscano(2));
    EXPECT_EQ(gr.buscano(2), nullptr) << n;
    EXPECT_EQ(gr.criano(0)->id(), 2) << n;

    // Every node is idle: the reduction removes them all and frees their ids.
    s.monta();
    EXPECT_EQ(gr.maxno(), 0) << n;
    EXPECT_EQ(gr.buscano(1001), nullptr) << n;
    EXPECT_EQ(gr.criano(0)->id(), 1) << n;
  }

  // A merge that takes a small graph past the change finds every node of both.
  Sub a, b;
  for (int id = 1; id <= 10; ++id) {
    a.grafo->criano(id);
    b.grafo->criano(100 + id);
  }
  // Ids 1 to 10 and 101 to 110 do not overlap, so the merge is accepted and gives 20 nodes.
  EXPECT_TRUE(a.grafo->funde(b.grafo.get()));
  EXPECT_EQ(a.grafo->maxno(), 20);
  for (int id = 1; id <= 10; ++id) {
    EXPECT_EQ(a.grafo->buscano(id)->id(), id);
    EXPECT_EQ(a.grafo->buscano(100 + id)->grafo(), a.grafo.get());
  }
  // The emptied graph must have cleared its index as well: the old id is not found and numbering
  // starts at 1 again.
  EXPECT_EQ(b.grafo->buscano(101), nullptr);
  EXPECT_EQ(b.grafo->criano(0)->id(), 1);
}

TEST_F(Grafo, BarramentoSubstituiNoSimples)
{
  se.addserie(new TRANSF("T", 0, 1.0, 1.0, 1), 8, 9);
  se.addshunt(new CARGA("C", 0, 1), 8);
  // Node 8 already exists as a plain node with a branch and a load. The busbar takes its place and
  // its connections, so the node count stays at 2.
  BARMTO *bm = se.addbarmto(new BARMTO(8, "B8", 69.0, 1));
  EXPECT_EQ(g().buscano(8), static_cast<NO *>(bm));
  EXPECT_EQ(g().buscabarmto(8), bm);
  EXPECT_EQ(bm->maxramo(), 1);
  EXPECT_EQ(bm->maxgrnd(), 1);
  EXPECT_EQ(g().maxno(), 2);
  // The branch held a pointer to the old node, which must now lead to the busbar.
  EXPECT_EQ(g().ramo(1)->no01(), static_cast<NO *>(bm));

  // A second busbar section on the same id comes from the data: refused, nothing changes.
  BARMTO outra(8, "X", 69.0, 1);
  EXPECT_THROW(g().addno(&outra), EXCEPTION);
  EXPECT_EQ(outra.grafo(), nullptr);
  EXPECT_EQ(g().buscabarmto(8), bm);
}

TEST_F(Grafo, FusaoDeGrafos)
{
  se.addserie(new TRANSF("T", 0, 1.0, 1.0, 1), 1, 2);
  Sub b;
  b.addserie(new TRANSF("U", 0, 1.0, 1.0, 1), 2, 3);
  // Both graphs have a node 2, so the merge is refused and neither graph changes.
  EXPECT_FALSE(g().funde(b.grafo.get()));
  EXPECT_EQ(g().maxno(), 2);
  EXPECT_EQ(b.grafo->maxno(), 2);

  Sub c;
  SERIE *u = c.addserie(new TRANSF("U", 0, 1.0, 1.0, 1), 3, 4);
  EXPECT_TRUE(g().funde(c.grafo.get()));
  EXPECT_EQ(g().maxno(), 4);
  EXPECT_EQ(g().maxramo(), 2);
  EXPECT_EQ(c.grafo->maxno(), 0);
  // Nodes that were merged in must point to their new graph, or later calls through them would
  // reach the emptied one.
  EXPECT_EQ(u->no01()->grafo(), &g());
  EXPECT_EQ(g().buscaramo(4, 3, 0), u);
  // The device now belongs to this substation's list (the merge moves it in the container).
  c.devices.clear();
  se.devices.push_back(u);
}

TEST_F(Grafo, AvisosDoGrafo)
{
  Gravador gr;
  TRANSF *t = static_cast<TRANSF *>(se.addserie(new TRANSF("T", 0, 1.0, 1.0, 1), 1, 2));
  // One report for each of the two terminals.
  EXPECT_EQ(gr.conta("CONECTADO NO TERMINAL DE RAMO"), 2);
  gr.lista.clear();
  // Setting the id or circuit to its current value reports nothing.
  g().buscano(1)->setid(1);
  t->cir(0);
  EXPECT_TRUE(gr.lista.empty());
  g().buscano(1)->setid(7);
  t->cir(3);
  EXPECT_EQ(gr.msgs(),
            (std::vector<std::string>{"ALTERADO NO. DE ID. DE NO", "ALTERADO NO. DO CIRCUITO DE RAMO"}));
  EXPECT_EQ(g().buscano(7), t->no01());
  EXPECT_EQ(g().buscano(1), nullptr);
  // Id 2 belongs to the transformer's other node.
  EXPECT_THROW(g().buscano(7)->setid(2), EXCEPTION);

  int antes = se.invalidacoes;
  // Node 9 does not exist yet and is made by the move. The whole operation invalidates the
  // topology once.
  g().moveramo(t, 2, 9, 0);
  EXPECT_EQ(se.invalidacoes, antes + 1);
  EXPECT_EQ(t->no02()->id(), 9);
}

TEST_F(Grafo, NoSemGrafoNaoRecebePict)
{
  NO no(3);
  // The call runs in a child process, so its abort does not end the test run. The empty pattern
  // accepts whatever message it prints.
  EXPECT_DEATH(no.setpict(pict(1)), "");
}

// ---- Buses ---------------------------------------------------------------------------------------

TEST_F(Grafo, NumeroENomeDaBarra)
{
  BARRA b(0, nullptr, 1);
  NO n7(7), n3(3);
  b.addno(&n7);
  b.addno(&n3);
  // Without a busbar section the bus is numbered after the first node added, not the lowest id: 7
  // rather than 3.
  EXPECT_EQ(b.num(), 7);
  EXPECT_STREQ(b.name(), "Barra Virtual");

  BARMTO b12(12, "DOZE", 1.0, 1), b15(15, "QUINZE", 1.0, 1);
  b.addno(&b12);
  b.addno(&b15);
  // The argument picks a busbar section counting from 1, so 2 gives 15. Both 0 and the
  // out-of-range 9 fall back to the first, 12, whereas barmto(3) gives null.
  EXPECT_EQ(b.num(0), 12);
  EXPECT_EQ(b.num(9), 12);
  EXPECT_EQ(b.num(2), 15);
  EXPECT_STREQ(b.name(2), "QUINZE");
  EXPECT_EQ(b.barmto(3), nullptr);

  // The nodes are local and destroyed before the bus, so they are taken off it by hand. Once both
  // busbars are gone, the number falls back to the remaining node, 3.
  b.delno(&n7);
  b.delno(&b12);
  b.delno(&b15);
  EXPECT_EQ(b.num(), 3);
  EXPECT_STREQ(b.name(), "Barra Virtual");
  b.delno(&n3);
}

TEST_F(Grafo, TensaoNominalVizinhasEContagem)
{
  BARMTO *bm = se.addbarmto(new BARMTO(1, "B", 0.0, 1));
  SHUNT *ger = se.addshunt(new GERADOR("G1", 0, 1), 1);
  se.addshunt(new GERADOR("G2", 0, 1), 1);
  se.addshunt(new CARGA("L", 0, 1), 1);
  SERIE *tr = se.addserie(new TRANSF("T", 0, 1.0, 1.0, 1), 1, 2);
  // This closed breaker joins nodes 1 and 2, which puts both terminals of the transformer on the
  // same bus.
  se.addlogico(new DISJNT("D", 0, 1, 1), 2, 1);
  tr->setvnom(13.8);
  se.monta();
  ASSERT_EQ(se.barras.size(), 1u);
  BARRA *b = bm->barra();
  // The busbar has a nominal voltage of 0, so the value comes from the transformer connected to
  // the bus.
  EXPECT_DOUBLE_EQ(b->vnom(), 13.8);
  EXPECT_EQ(b->conta("GERADOR"), 2);
  EXPECT_EQ(b->conta("TRANSF"), 2); // listed at both of its terminals
  EXPECT_EQ(b->maxserie(), 2);
  EXPECT_EQ(b->maxvizinha(), 1);
  // The transformer leads back to the bus it starts from, so the bus is its own and single
  // neighbour.
  EXPECT_EQ(b->barravizinha(1), b);
  EXPECT_EQ(b->barravizinha(3), nullptr);
  EXPECT_EQ(ger->barra(), b);
  ger->setvnom(1.0);
  bm->setvnom(0.0);
  // The generator's 1.0 does not displace the 13.8 already given by the transformer.
  EXPECT_DOUBLE_EQ(b->vnom(), 13.8);

  // Deleting the bus frees its devices' terminals.
  se.limpabarras();
  EXPECT_EQ(tr->barra01(), nullptr);
  EXPECT_EQ(ger->barra(), nullptr);
  EXPECT_EQ(bm->barra(), nullptr);
}

TEST_F(Grafo, AbsorveEquivaleAMoverNoANo)
{
  // Two copies of one network: nodes 1-2 on one bus, busbar 3 and node 4 on another, a
  // transformer 2-3 between them and a load at 4; the second bus goes into the first.
  struct Rede {
    Sub se;
    BARRA *b1, *b2;
    SERIE *tr;
    SHUNT *c;
    Rede()
    {
      se.addbarmto(new BARMTO(3, "B3", 1.0, 1));
      tr = se.addserie(new TRANSF("T", 0, 1.0, 1.0, 1), 2, 3);
      c = se.addshunt(new CARGA("C", 0, 1), 4);
      se.addserie(new TRANSF("U", 0, 1.0, 1.0, 1), 1, 2);
      se.addlogico(new DISJNT("D", 0, 1, 1), 3, 4);
      // Created through the service so that the substation lists and later deletes them. The nodes
      // are assigned by hand, without monta(), to fix which bus holds which node.
      b1 = servsee()->newbarra(se.cp(), 1);
      b2 = servsee()->newbarra(se.cp(), 1);
      b1->addno(se.grafo->buscano(1));
      b1->addno(se.grafo->buscano(2));
      b2->addno(se.grafo->buscano(3));
      b2->addno(se.grafo->buscano(4));
    }
  } a, b;
  a.b1->absorve(a.b2);
  // The second copy does the same merge one node at a time and serves as the reference for
  // absorve().
  while (b.b2->maxno() > 0) {
    NO *n = b.b2->no(1);
    b.b2->delno(n);
    b.b1->addno(n);
  }
  for (Rede *r : {&a, &b}) {
    EXPECT_EQ(r->b2->maxno(), 0);
    EXPECT_EQ(r->b2->maxserie(), 0);
    EXPECT_STREQ(r->b2->name(), "Barra Virtual");
    EXPECT_EQ(r->tr->barra01(), r->b1);
    // The transformer had one end on each bus, so after the merge both ends are on the first.
    EXPECT_EQ(r->tr->barra02(), r->b1);
    EXPECT_EQ(r->c->barra(), r->b1);
  }
  ASSERT_EQ(a.b1->maxno(), b.b1->maxno());
  // The order of the nodes has to agree too, not just the set, because a bus without busbars takes
  // its number from its first node.
  for (int i = 1; i <= a.b1->maxno(); ++i)
    EXPECT_EQ(a.b1->no(i)->id(), b.b1->no(i)->id());
  ASSERT_EQ(a.b1->maxserie(), b.b1->maxserie());
  for (int i = 1; i <= a.b1->maxserie(); ++i)
    EXPECT_STREQ(a.b1->serie(i)->name(), b.b1->serie(i)->name());
  // The first bus had plain nodes alone and now follows the absorbed busbar at node 3.
  EXPECT_EQ(a.b1->num(), 3);
  EXPECT_EQ(a.b2->num(), b.b2->num());
}

TEST_F(Grafo, OrdenaSeriesPelaSequenciaDaBarraRemota)
{
  se.addserie(new TRANSF("A", 0, 1.0, 1.0, 1), 1, 2);
  se.addserie(new TRANSF("B", 0, 1.0, 1.0, 1), 1, 3);
  se.addserie(new TRANSF("C", 0, 1.0, 1.0, 1), 4, 1);
  se.monta();
  // The far buses get 9 for A, 2 for B and 5 for C, so the sorted order is B, C, A. C is connected
  // the other way round, which shows that the far end is found from either terminal.
  barrade(2)->seq = 9;
  barrade(3)->seq = 2;
  barrade(4)->seq = 5;
  BARRA *b = barrade(1);
  EXPECT_EQ(b->ordenaseries(), 3);
  EXPECT_STREQ(b->serie(1)->name(), "B");
  EXPECT_STREQ(b->serie(2)->name(), "C");
  EXPECT_STREQ(b->serie(3)->name(), "A");
}

TEST_F(Grafo, EstadoAtravessaReconstrucaoPelosBarramentos)
{
  BARMTO *bm = se.addbarmto(new BARMTO(1, "B", 1.0, 1));
  se.monta();
  se.barras[0]->state()->settensao(tens(0.95, -0.1));
  se.barras[0]->state()->frequencia() = 1.02;
  // The state has to be saved in the busbar section before the rebuild, since monta() deletes the
  // bus that holds it. leestado() then brings it into the new bus.
  se.barras[0]->copiaestado();
  se.monta();
  se.barras[0]->leestado();
  EXPECT_EQ(se.barras[0]->state()->tensaopos(1000), tens(0.95, -0.1));
  EXPECT_DOUBLE_EQ(se.barras[0]->freq(1000), 1.02);
  // An argument of 1000 reads the frequency in per unit, while 0 gives it in hertz, 1.02 times the
  // base.
  EXPECT_DOUBLE_EQ(se.barras[0]->freq(0), 1.02 * Hzbase);
  EXPECT_EQ(bm->state()->tensaopos(1000), tens(0.95, -0.1));
}

TEST(Barra, EstimaFrequencia)
{
  BARRA b(0, nullptr, 1);
  const double dt = 0.001;
  double ang = 0.0;
  b.state()->settensao(tens(1.0, ang, POLAR));
  // The flag 1 starts the estimate from the present voltage. The later calls pass 0 and measure
  // the rotation since the previous one.
  b.estimafreq(dt, 1);
  for (int k = 0; k < 2000; ++k) {
    // Each step turns the voltage by a hundredth of what the base frequency covers in dt, so the
    // frequency is 1% above base, 1.01 per unit. The 2000 steps of 1 ms give the estimate 2 s to
    // settle.
    ang += 2 * std::numbers::pi * Hzbase * dt / 100;
    b.state()->settensao(tens(1.0, ang, POLAR));
    b.estimafreq(dt, 0);
  }
  EXPECT_NEAR(b.freq(1000), 1.01, 1e-9);

  // A zero voltage gives no rotation: the estimate stays, never NaN.
  b.state()->settensao(tens(0.0, 0.0));
  EXPECT_NEAR(b.estimafreq(dt, 0), 1.01, 1e-9);
  b.state()->settensao(tens(1.0, ang, POLAR));
  // The previous sample was zero, so there is still no rotation to measure and the estimate is
  // held once more. The next step has two usable voltages and the measurement resumes.
  EXPECT_NEAR(b.estimafreq(dt, 0), 1.01, 1e-9);
  ang += 2 * std::numbers::pi * Hzbase * dt / 100;
  b.state()->settensao(tens(1.0, ang, POLAR));
  EXPECT_NEAR(b.estimafreq(dt, 0), 1.01, 1e-6);
}

} // namespace
