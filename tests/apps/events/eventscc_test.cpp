// Fault events at buses and along lines.
#include "apps/eventscc.h"
#include "see/models/grpbuilt.h"
#include "tests/apps/events/rede.h"

#include <cmath>

using namespace evteste;

namespace
{

const complex ZERO = 0.0;
// Beyond the limit from which the fault type counts an impedance as open, yet its admittance is
// 1e-6 and not zero.
const complex ABERTO = complex(1e6, 0.0);

TEST(Curto, AdmittancesOfTheFaultImpedances)
{
  // An impedance of zero or close to it gets a fixed -j1e6, which avoids dividing by zero and
  // keeps the matrices finite.
  EXPECT_EQ(admtcc(ZERO), complex(0.0, -1e6));
  EXPECT_EQ(admtcc(complex(1e-7, 0.0)), complex(0.0, -1e6));
  // 1 / (0.01 + j0.1) = (0.01 - j0.1) / 0.0101.
  complex y = admtcc(complex(0.01, 0.1));
  EXPECT_NEAR(y.real(), 0.990099, 1e-6);
  EXPECT_NEAR(y.imag(), -9.90099, 1e-5);

  // Bolted three-phase to ground: every admittance -j1e6, S = -j4e6.
  Mat<complex> Y = matrizcc(ZERO, ZERO, ZERO, ZERO);
  // With the common point of the four admittances eliminated, an entry off the diagonal is -yp yq
  // / S = 1e12 / (-j4e6) = j250000, and a diagonal one is -j1e6 + j250000 = -j750000.
  for (int p = 1; p <= 3; ++p)
    for (int q = 1; q <= 3; ++q) {
      EXPECT_NEAR(Y(p, q).real(), 0.0, 1e-6);
      EXPECT_NEAR(Y(p, q).imag(), p == q ? -750000.0 : 250000.0, 1e-6);
    }
  // Phase a to ground: rows and columns b and c near zero, Y(a, a) = ya yg / (ya + yg).
  Y = matrizcc(ZERO, ZERO, ABERTO, ABERTO);
  // ya and yg are both -j1e6, so two equal admittances in series leave half of one, -j500000. The
  // tolerance of 1 takes in the 1e-6 of the open phases.
  EXPECT_NEAR(Y(1, 1).imag(), -500000.0, 1.0);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_LT(std::abs(Y(2, k)), 1e-5);
    EXPECT_LT(std::abs(Y(k, 3)), 1e-5);
  }
  EXPECT_EQ(Y(1, 2), Y(2, 1));
}

TEST(Curto, FaultTypeCodes)
{
  // The two values stand on either side of the limit: an impedance of magnitude 1e5 is already
  // open.
  const complex F = complex(0.0, 99999.0);  // finite
  const complex A = complex(0.0, 100000.0); // open
  struct Caso {
    complex g, a, b, c;
    int codigo;
  };
  // Code 1 is three phases with ground, 2 three without, 3 two phases with ground, 4 two without,
  // 5 one phase with ground. The rest give 0, since a single phase without ground, or ground
  // alone, closes no path.
  for (Caso k : {Caso{F, F, F, F, 1}, Caso{A, F, F, F, 2}, Caso{F, F, F, A, 3}, Caso{A, A, F, F, 4},
                 Caso{F, A, F, A, 5}, Caso{F, A, A, A, 0}, Caso{A, F, A, A, 0}, Caso{A, A, A, A, 0}}) {
    EXPECT_EQ(tipocc(k.g, k.a, k.b, k.c), k.codigo);
    // The type comes from the impedances alone, so a null node does for this check.
    EXPECT_EQ(APCB(nullptr, 0.0, k.g, k.a, k.b, k.c).tipo(), k.codigo);
  }
}

struct Barra : ComRegistro {
  // The fault shunts at a node, in connection order.
  static std::vector<SHUNT *> curtos(NO *no)
  {
    // What is connected to the node may be something other than a shunt, hence the null check, and
    // the load is a shunt too, hence the test of the type. The newest fault is the last element.
    std::vector<SHUNT *> r;
    for (int i = 1; i <= no->maxgrnd(); ++i)
      if (SHUNT *s = no->grnd(i)->shunt(); s && std::string(s->type()) == "CC_SHT")
        r.push_back(s);
    return r;
  }
};

TEST_F(Barra, ThreePhaseFaultShuntAndItsModel)
{
  Rede r(3);
  r.topologia();
  temposimulacao = 0.3;
  APCB ev(r.b2, 0.2, ZERO, ZERO, ZERO, ZERO);
  EXPECT_EQ(ev.tipo(), 1);
  EXPECT_EQ(ev.isdue(0.1), 0);
  EXPECT_EQ(ev.isdue(0.2), 1);
  EXPECT_EQ(ev.exec(0.3), 1);
  EXPECT_EQ(ev.isdue(0.4), 0);
  EXPECT_EQ(ev.apply(), 0); // once only

  auto cc = curtos(r.b2);
  ASSERT_EQ(cc.size(), 1u);
  SHUNT *sh = cc[0];
  EXPECT_STREQ(sh->name(), "CC_SHT");
  EXPECT_EQ(sh->cir(), 1);
  EXPECT_EQ(sh->model3ph(), 3);
  EXPECT_EQ(sh->container(), r.s1);
  EXPECT_EQ(r.s1->topologia(), 0u); // the graph changed
  MODEL *m = sh->model();
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name(), "CC_SHT#mdl");
  ASSERT_NE(m->saida, nullptr);
  EXPECT_STREQ(m->saida->classe(), "oSHUNT");
  EXPECT_STREQ(m->saida->name(), " ");
  EXPECT_EQ(m->saida->modo(), 1);
  EXPECT_EQ(static_cast<oSHUNT *>(m->saida)->tipo(), 1);
  // Nine conductances and nine susceptances, one pair for each entry of the 3 x 3 matrix.
  EXPECT_EQ(m->maxparm(), 18);
  const char *nomes[] = {"aa", "ab", "ac", "ba", "bb", "bc", "ca", "cb", "cc"};
  for (const char *n : nomes) {
    std::string g = std::string("G") + n, b = std::string("B") + n;
    EXPECT_NEAR(m->valor(g.c_str()), 0.0, 1e-6) << g;
    // Equal letters mark a diagonal entry of the bolted fault's matrix.
    EXPECT_NEAR(m->valor(b.c_str()), n[0] == n[1] ? -750000.0 : 250000.0, 1e-6) << b;
  }
  // The parameters feed the output block: evaluated, the device state holds the matrix.
  m->atualiza(0, 0);
  EXPECT_NEAR(complex(sh->state()->admt(1, 2)).imag(), 250000.0, 1e-6);

  ASSERT_EQ(registros().size(), 1u);
  EXPECT_EQ(registros()[0].msg, "APLICADO CURTO-CIRCUITO EM BARRA");
  EXPECT_EQ(registros()[0].tipo, "NO");
  EXPECT_EQ(registros()[0].obj, static_cast<void *>(static_cast<NO *>(r.b2)));
  EXPECT_DOUBLE_EQ(registros()[0].t, 0.3);

  ev.undo();
  // Undo takes the shunt off the node and writes no record of its own.
  EXPECT_TRUE(curtos(r.b2).empty());
  EXPECT_FALSE(ev.applied());
  EXPECT_EQ(registros().size(), 1u);
}

TEST_F(Barra, SequenceBusesTakeTheGroundAdmittanceAlone)
{
  for (int m : {1, 2}) {
    Rede r(m);
    r.topologia();
    // The phase impedances differ on purpose: none of them may show in G and B, which are those of
    // 0.01 + j0.1 alone.
    APCB ev(r.b1, 0.0, complex(0.01, 0.1), ZERO, ABERTO, complex(3.0, 0.0));
    ASSERT_EQ(ev.apply(), 1);
    auto cc = curtos(r.b1);
    ASSERT_EQ(cc.size(), 1u);
    MODEL *md = cc[0]->model();
    EXPECT_EQ(cc[0]->model3ph(), 1);
    EXPECT_EQ(md->maxparm(), 2);
    EXPECT_NEAR(md->valor("G"), 0.990099, 1e-6);
    EXPECT_NEAR(md->valor("B"), -9.90099, 1e-5);
  }
}

TEST_F(Barra, UndoRemovesTheShuntOfThisEvent)
{
  Rede r(1);
  r.topologia();
  APCB primeiro(r.b1, 0.0, ZERO, ZERO, ZERO, ZERO);
  APCB segundo(r.b1, 0.0, complex(0.5, 0.0), ZERO, ZERO, ZERO);
  ASSERT_EQ(primeiro.apply(), 1);
  SHUNT *s1 = curtos(r.b1).back();
  ASSERT_EQ(segundo.apply(), 1);
  SHUNT *s2 = curtos(r.b1).back();
  // Undone out of order, while the second fault is still on the bus: the event has to remove its
  // own shunt and not the newest or the first one found.
  primeiro.undo();
  EXPECT_EQ(curtos(r.b1), std::vector<SHUNT *>{s2});
  (void)s1;
  segundo.undo();
  EXPECT_TRUE(curtos(r.b1).empty());
  // The shunt already taken away by someone else: nothing to remove.
  ASSERT_EQ(primeiro.apply(), 1);
  // The event's shunt is gone before its undo, which therefore has to look for it on the node
  // before removing anything.
  r.s1->delshunt(curtos(r.b1).back());
  primeiro.undo();
  EXPECT_FALSE(primeiro.applied());
  EXPECT_EQ(r.s1->grafo()->buscano(1)->maxgrnd(), 1); // the load alone
}

TEST_F(Barra, RemovalKeepsTheAdmittancesForUndo)
{
  for (int m : {1, 3}) {
    SCOPED_TRACE(m);
    registros().clear();
    Rede r(m);
    r.topologia();
    APCB ap(r.b2, 0.0, complex(0.0, 0.2), complex(0.0, 0.1), ABERTO, ABERTO);
    RMCB rm(r.b2, 0.1);
    ASSERT_EQ(ap.apply(), 1);
    SHUNT *sh = curtos(r.b2).back();
    // Evaluating the model fills the device state, from which the admittances are read here for
    // the comparison.
    sh->model()->atualiza(0, 0);
    int n = m == 1 ? 1 : 3;
    Mat<complex> antes(n, n);
    for (int p = 1; p <= n; ++p)
      for (int q = 1; q <= n; ++q)
        antes(p, q) = sh->state()->admt(p, q);

    // The removal was built without impedances, so it has to keep the matrix it takes away in
    // ysht; undo has nothing else to rebuild the fault from.
    EXPECT_EQ(rm.exec(0.1), 1);
    EXPECT_TRUE(curtos(r.b2).empty());
    ASSERT_EQ(rm.ysht.rows(), n);
    EXPECT_EQ(rm.exec(0.2), 0);
    rm.undo();
    // Looked up again because the removal took sh off the node; sh is not used from here on.
    auto cc = curtos(r.b2);
    ASSERT_EQ(cc.size(), 1u);
    cc[0]->model()->atualiza(0, 0);
    for (int p = 1; p <= n; ++p)
      for (int q = 1; q <= n; ++q)
        EXPECT_EQ(complex(cc[0]->state()->admt(p, q)), antes(p, q)) << p << q;
    EXPECT_EQ(textos(), (std::vector<std::string>{"APLICADO CURTO-CIRCUITO EM BARRA",
                                                  "REMOVIDO CURTO-CIRCUITO DE BARRA"}));
  }
}

TEST_F(Barra, RemovalFromABusWithoutFaultSaysSo)
{
  Rede r(1);
  r.topologia();
  RMCB rm(r.b1, 0.0);
  // Nothing is removed, yet the event counts as applied, so it is not tried and reported again at
  // each step. ysht stays empty, which tells undo that there is no shunt to put back.
  EXPECT_EQ(rm.apply(), 1);
  EXPECT_TRUE(rm.applied());
  EXPECT_EQ(rm.ysht.rows(), 0);
  EXPECT_EQ(textos(), (std::vector<std::string>{"BARRA NAO ESTA EM CURTO [RMCB]"}));
  EXPECT_EQ(r.s1->grafo()->buscano(1)->maxgrnd(), 1); // the load is no fault shunt
  rm.undo();
  EXPECT_FALSE(rm.applied());
  EXPECT_EQ(r.s1->grafo()->buscano(1)->maxgrnd(), 1);
}

TEST_F(Barra, NodeOutsideAnyBus)
{
  Rede r(3);
  // No topology: a busbar section gives its own representation.
  APCB secao(r.b2, 0.0, ZERO, ZERO, ZERO, ZERO);
  EXPECT_EQ(secao.apply(), 1);
  EXPECT_EQ(curtos(r.b2).back()->model()->maxparm(), 18);
  // A plain node has none: pending, reported once.
  APCB plano(r.no3, 0.0, ZERO, ZERO, ZERO, ZERO);
  // Without a representation the size of the fault's matrix is unknown, so the event stays
  // pending. Once the topology gives the node one, the same event applies at the next exec.
  EXPECT_EQ(plano.exec(0.0), 0);
  EXPECT_EQ(plano.exec(0.1), 0);
  EXPECT_FALSE(plano.applied());
  EXPECT_EQ(mensagens().size(), 1u);
  EXPECT_TRUE(curtos(r.no3).empty());
  r.topologia();
  EXPECT_EQ(plano.exec(0.2), 1);
  EXPECT_EQ(curtos(r.no3).size(), 1u);
}

// ---- Line faults ----

// The built-in pi model: "LT#pi" or "LT3ph#pi".
MODEL *modelolinha(int m)
{
  return new LTpi(m, m == 3 ? 0 : 1);
}

using Linha = ComRegistro;

TEST_F(Linha, FaultParametersOfThePiModel)
{
  for (int m : {1, 3}) {
    SCOPED_TRACE(m);
    registros().clear();
    Rede r(m);
    r.lt1->setmodel(modelolinha(m));
    MODEL *md = r.lt1->model();
    // A parameter the model derives from the others; comparing it shows that the fault parameters
    // reach the line's equivalent and are not merely stored.
    const char *derivado = m == 3 ? "B1aa" : "B1"; // the fault shows in the line's pi
    double semfalta = md->valor(derivado);
    temposimulacao = 0.5;
    // Ground, a and c are finite, hence type 3. The admittances are -j1e6 for ground and c, 1 /
    // j0.5 = -j2 for a and 1e-6 for b. With m = 1 the ground one alone is written and the phases
    // stay at 0.
    APCL ev(r.lt1, 0.5, 0.5, ZERO, complex(0.0, 0.5), ABERTO, ZERO);
    EXPECT_EQ(ev.subest(), r.s1);
    EXPECT_EQ(ev.tipo(), 3);
    EXPECT_EQ(ev.isdue(0.5), 1);
    EXPECT_EQ(ev.exec(0.5), 1);
    EXPECT_EQ(ev.apply(), 0);
    EXPECT_DOUBLE_EQ(md->valor("CCGg"), 0.0);
    EXPECT_DOUBLE_EQ(md->valor("CCBg"), -1e6);
    EXPECT_DOUBLE_EQ(md->valor("CCBa"), m == 3 ? -2.0 : 0.0);
    EXPECT_DOUBLE_EQ(md->valor("CCGb"), m == 3 ? 1e-6 : 0.0);
    EXPECT_DOUBLE_EQ(md->valor("CCBc"), m == 3 ? -1e6 : 0.0);
    EXPECT_DOUBLE_EQ(md->valor("CCpos"), 0.5);
    EXPECT_DOUBLE_EQ(md->valor("CCapl"), 1.0);
    EXPECT_GT(std::abs(md->valor(derivado) - semfalta), 0.1);
    ASSERT_EQ(registros().size(), 1u);
    EXPECT_EQ(registros()[0].msg, "APLICADO CURTO-CIRCUITO EM LINHA DE TRANSMISSAO");
    EXPECT_EQ(registros()[0].tipo, "DEVC");
    EXPECT_EQ(registros()[0].obj, static_cast<void *>(static_cast<DEVICE *>(r.lt1)));
    ev.undo();
    // Undo clears just the flag. The position left behind has no effect while CCapl is 0, as the
    // derived value returning to semfalta shows.
    EXPECT_DOUBLE_EQ(md->valor("CCapl"), 0.0);
    EXPECT_DOUBLE_EQ(md->valor("CCpos"), 0.5); // kept
    EXPECT_NEAR(md->valor(derivado), semfalta, 1e-9);
  }
}

TEST_F(Linha, RemovalClearsTheFlagOrSaysTheLineIsNotInFault)
{
  Rede r(3);
  r.lt1->setmodel(modelolinha(3));
  MODEL *md = r.lt1->model();
  APCL ap(r.lt1, 0.0, 0.3, ZERO, ZERO, ZERO, ZERO);
  RMCL rm(r.lt1, 0.1);
  EXPECT_EQ(rm.subest(), r.s1);
  ASSERT_EQ(ap.apply(), 1);
  EXPECT_EQ(rm.exec(0.1), 1);
  EXPECT_DOUBLE_EQ(md->valor("CCapl"), 0.0);
  EXPECT_EQ(rm.exec(0.2), 0);
  rm.undo();
  // Unlike the removal at a bus, undoing this one does not bring the fault back; it just makes the
  // event applicable again.
  EXPECT_DOUBLE_EQ(md->valor("CCapl"), 0.0); // not put back
  // The second application finds CCapl at 0, so it reports a line not in fault and still counts as
  // applied. A line without a model gets the same answer.
  EXPECT_EQ(rm.apply(), 1);
  EXPECT_TRUE(rm.applied());
  RMCL semmodelo(r.lt2, 0.0);
  EXPECT_EQ(semmodelo.apply(), 1);
  EXPECT_EQ(textos(), (std::vector<std::string>{"APLICADO CURTO-CIRCUITO EM LINHA DE TRANSMISSAO",
                                                "REMOVIDO CURTO-CIRCUITO DE LINHA DE TRANSMISSAO",
                                                "LINHA DE TRANSMISSAO NAO ESTA EM CURTO [RMCL]",
                                                "LINHA DE TRANSMISSAO NAO ESTA EM CURTO [RMCL]"}));
}

TEST_F(Linha, AModelThatIsNotAPiLineModelIsLeftAlone)
{
  Rede r(1);
  MODEL *md = new MODEL("LT#outro", nullptr);
  md->addblc(new oSERIE("OUT", 2, 2, 1), 0);
  // Having a parameter of this name is not enough for the model to be taken as a pi line: it has
  // to stay at 0.
  md->addparm(new PARM("CCapl", 0.0, 1), 0);
  r.lt1->setmodel(md);
  APCL ev(r.lt1, 0.0, 0.5, ZERO, ZERO, ZERO, ZERO);
  // An unsupported model, or none, counts as applied, so the message comes once per event and not
  // at each step.
  EXPECT_EQ(ev.apply(), 1);
  EXPECT_TRUE(ev.applied());
  EXPECT_DOUBLE_EQ(md->valor("CCapl"), 0.0);
  APCL semmodelo(r.lt2, 0.0, 0.5, ZERO, ZERO, ZERO, ZERO);
  EXPECT_EQ(semmodelo.apply(), 1);
  EXPECT_EQ(textos(),
            (std::vector<std::string>(2, "MODELO DE LINHA DE TRANSMISSAO NAO SUPORTA EVENTO APCL")));
}

} // namespace
