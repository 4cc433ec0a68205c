// The relay classes assembled from the shipped model library: every kind builds and is wired to
// its output block, the measuring models read a known unbalanced network, and a time-overcurrent
// relay in a substation opens its breaker after its curve's time.
#include "io/ioxml/iomodel.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

typedef std::complex<double> cx;
const std::string LIB = std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml";
const cx A = std::polar(1.0, 2.0 * M_PI / 3.0);

void calado(int, const char *, void *, const char *) {}

class Reles : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels(LIB.c_str()), 0) << LIB; }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    msg_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override
  {
    notificamsg = msg_;
    temposimulacao = 0.0;
  }

private:
  decltype(notificamsg) msg_ = nullptr;
};

GRP *sub(RELE *r, const char *nome)
{
  return r->model()->grp(nome);
}

// Every relay kind of the network model, from the library as shipped.
TEST_F(Reles, TodosOsTiposSeMontamDaBiblioteca)
{
  struct Caso {
    std::function<RELE *()> cria;
    const char *tipo, *funcao, *monit;
    bool fecha; // operates through "close" (synchronism check)
  } casos[] = {
      {[] { return new RL50("R"); }, "RL50", "Fnc#50", "Imod", false},
      {[] { return new RL51("R"); }, "RL51", "Fnc#51", "Imod", false},
      {[] { return new RL51V("R"); }, "RL51V", "Fnc#51V", "Imod", false},
      {[] { return new RL51G("R"); }, "RL51G", "Fnc#51", "Imod", false},
      {[] { return new RL59("R"); }, "RL59", "Fnc#59", "Vmod", false},
      {[] { return new RL59G("R"); }, "RL59G", "Fnc#59", "Vmod", false},
      {[] { return new RL27("R"); }, "RL27", "Fnc#27", "Vmod", false},
      {[] { return new RL81u("R"); }, "RL81u", "Fnc#81u", "f", false},
      {[] { return new RL81o("R"); }, "RL81o", "Fnc#81o", "f", false},
      {[] { return new RL21("R"); }, "RL21", "Fnc#21", "Z", false},
      {[] { return new RL25("R"); }, "RL25", "Fnc#25", "Dist", true},
      {[] { return new RL24("R"); }, "RL24", "Fnc#24", "V/f", false},
      {[] { return new RL32("R"); }, "RL32", "Fnc#32", "P", false},
      {[] { return new RL40("R"); }, "RL40", "Fnc#40", "Z", false},
      {[] { return new RL46("R"); }, "RL46", "Fnc#46", "Imod", false},
      {[] { return new RL47("R"); }, "RL47", "Fnc#47", "Vmod", false},
      {[] { return new RL49("R"); }, "RL49", "Fnc#49", "Imod", false},
      {[] { return new RL87("R"); }, "RL87", "Fnc#87", "Idiff", false},
      {[] { return new RL78("R"); }, "RL78", "Fnc#78", "Z", false},
      {[] { return new RL00("R"); }, "RL00", "Fnc#COMM", "Imod", false},
      {[] { return new RL99("R"); }, "RL99", nullptr, nullptr, false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tipo);
    std::unique_ptr<RELE> r;
    ASSERT_NO_THROW(r.reset(c.cria()));
    MODEL *m = r->model();
    ASSERT_TRUE(m);
    EXPECT_STREQ(m->name(), c.tipo);
    EXPECT_EQ(m->nvars(), 0) << "relay models are only updated";
    EXPECT_EQ(m->checaconexoes(), 0);
    auto *o = dynamic_cast<oRELE *>(m->saida);
    ASSERT_TRUE(o);
    if (c.funcao) {
      ASSERT_TRUE(sub(r.get(), c.funcao));
      EXPECT_TRUE(o->inp(c.fecha ? "close" : "trip")->ptrcnx);
      EXPECT_TRUE(o->inp("tempz")->ptrcnx);
      // The function's every input is fed: measured quantities and the blocking signal (the
      // synchronism check has no directional glue; its open "Block" reads 0).
      GRP *f = sub(r.get(), c.funcao);
      for (int i = 1; i <= f->ninp(); ++i) {
        if (!c.fecha || std::string(f->inp(i)->name()) != "Block") {
          EXPECT_TRUE(f->inp(i)->ptrcnx) << f->inp(i)->name();
        }
      }
    }
    if (c.monit) {
      ASSERT_TRUE(r->variavel());
      EXPECT_STREQ(r->variavel()->name(), c.monit);
      EXPECT_NO_THROW(r->valor());
    }
  }
  RL51G g("G");
  EXPECT_DOUBLE_EQ(g.model()->findparm("pickup")->valor(), 0.1) << "the function's, not a measuring one's";
  RL59G v("V");
  EXPECT_DOUBLE_EQ(v.model()->findparm("pickup")->valor(), 0.1);

  // The variants a case names by suffix take the place of the function, wired alike.
  RL51 t("T");
  ASSERT_TRUE(t.trocafuncao("Fnc#51", "Fnc#51IEC"));
  RL21 q("Q");
  ASSERT_TRUE(q.trocafuncao("Fnc#21", "Fnc#21Q"));
  for (RELE *x : {(RELE *)&t, (RELE *)&q}) {
    EXPECT_TRUE(x->model()->saida->inp("trip")->ptrcnx);
    EXPECT_TRUE(x->model()->saida->inp("tempz")->ptrcnx);
    EXPECT_EQ(x->model()->checaconexoes(), 0);
  }
  EXPECT_STREQ(q.variavel()->name(), "Z");

  // Every component code of a voltage and a current input exchanges its measuring model.
  RL21 d("D");
  for (unsigned k = 0; k <= 17; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NO_THROW(d.settccomp(1, k));
    if (k <= 14) {
      ASSERT_NO_THROW(d.settpcomp(1, k));
    }
    EXPECT_TRUE(sub(&d, "Fnc#21")->inp("Imod")->ptrcnx);
    EXPECT_TRUE(sub(&d, "Fnc#21")->inp("Vang")->ptrcnx);
    EXPECT_STREQ(d.variavel()->name(), "Z");
  }
}

// The multifunction relay: its sets, and protective functions added one at a time.
TEST_F(Reles, MultifuncaoDaBiblioteca)
{
  RLMF r("M");
  MODEL *m = r.model();
  EXPECT_STREQ(m->name(), "RLMF#GRP");
  EXPECT_EQ(m->maxgrp(), 9);
  EXPECT_EQ(sub(&r, "Fnc#TP2")->nout(), 28);
  EXPECT_EQ(sub(&r, "Fnc#TC2")->nout(), 34);
  EXPECT_STREQ(sub(&r, "Fnc#TC2")->out(34)->name(), "Iangckn2");
  EXPECT_EQ(m->nvars(), 0);
  // Breaker supervision reads the first current set.
  EXPECT_TRUE(sub(&r, "Fnc#Disj")->inp("Imoda")->ptrcnx);
  MODEL *f = newmodel("Fnc#81u");
  ASSERT_TRUE(f);
  EXPECT_EQ(r.setmodel(f), m);
  auto *o = static_cast<oRELE *>(m->saida);
  EXPECT_TRUE(o->inp("trip")->ptrcnx);
  EXPECT_TRUE(f->inp("f")->ptrcnx) << "from the first frequency input";
  EXPECT_TRUE(sub(&r, "Fnc#Disj")->inp("trip")->ptrcnx);
}

// ---------------------------------------------------------------------------------------------
// Measuring models on a three-phase bus whose load draws I = V (unit admittance per phase).

struct Rede {
  SEE see{"t"};
  SUBEST *s;
  BARMTO *b;
  CARGA *carga;
  cx V[3] = {std::polar(1.02, 0.1), std::polar(0.7, -2.0), std::polar(0.95, 2.3)};
  Rede()
  {
    s = see.area()->addsubest(new SUBEST(1, "SE"));
    b = s->addbarmto(new BARMTO(1, "B", 138.0, 3));
    carga = static_cast<CARGA *>(s->addshunt(new CARGA("C", 0, 3), 1));
    see.montatopologia(0);
    STATEbar *st = b->barra()->state();
    for (int c = 1; c <= 3; ++c) {
      st->tensao(c) = V[c - 1];
      carga->state()->setadmt(1.0, -1, c, c);
    }
  }
  NO *no() { return b; }
};

// Symmetrical components, phases, neutral 3 X0, lines a - b on the phase-to-phase base, fault loops.
cx componente(const cx *X, const std::string &q, cx k = 0.0)
{
  cx a = X[0], b = X[1], c = X[2], n = a + b + c;
  const double r3 = 1.0 / std::sqrt(3.0);
  if (q == "+" || q == "pos")
    return (a + A * b + A * A * c) / 3.0;
  if (q == "-" || q == "neg")
    return (a + A * A * b + A * c) / 3.0;
  if (q == "0" || q == "zer")
    return n / 3.0;
  if (q == "n")
    return n;
  if (q == "ni")
    return -n;
  if (q == "akn" || q == "bkn" || q == "ckn")
    return X[q[0] - 'a'] + k * n;
  if (q.size() == 1)
    return X[q[0] - 'a'];
  return (X[q[0] - 'a'] - X[q[1] - 'a']) * r3;
}

void confere(VAROUT *mod, VAROUT *ang, cx esperado, double tap, double fase, const std::string &caso)
{
  static int carimbo = 0;
  ++carimbo;
  cx y = esperado * std::polar(1.0 / tap, fase);
  EXPECT_NEAR(mod->calc(carimbo), std::abs(y), 1e-9) << caso;
  EXPECT_NEAR(std::remainder(ang->calc(carimbo) - std::arg(y), 2 * M_PI), 0.0, 1e-9) << caso;
}

TEST_F(Reles, MedidoresLeemAsComponentes)
{
  Rede r;
  const cx k0(0.4, -0.1);
  for (const char *q :
       {"+", "-", "0", "a", "b", "c", "n", "ni", "ab", "bc", "ca", "ba", "cb", "ac", "akn", "bkn", "ckn"}) {
    for (bool tensao : {true, false}) {
      if (tensao && std::string(q).size() == 3)
        continue;
      std::string id = std::string(tensao ? "Fnc#TP" : "Fnc#TC") + q;
      std::unique_ptr<MODEL> m(newmodel(id.c_str()));
      ASSERT_TRUE(m) << id;
      m->setvalor("tap", 2.0, nullptr);
      m->setvalor("phase", 0.4, nullptr);
      if (tensao) {
        static_cast<INPNO *>(m->findblc("TENS"))->setno(r.no());
      } else {
        static_cast<INPDEVC *>(m->findblc("CORR"))->setdevice(r.carga, 1);
        m->setvalor("Re(K0)", k0.real(), nullptr);
        m->setvalor("Im(K0)", k0.imag(), nullptr);
      }
      confere(m->out(1), m->out(2), componente(r.V, q, k0), 2.0, 0.4, id);
    }
  }
  // The three-phase sets: every pair, in order, as the single models compute it.
  const char *q3[] = {"a",  "b",  "c",  "pos", "neg", "zer", "n",   "ni", "ab",
                      "bc", "ca", "ba", "cb",  "ac",  "akn", "bkn", "ckn"};
  for (bool tensao : {true, false}) {
    std::unique_ptr<MODEL> m(newmodel(tensao ? "Fnc#TP3ph" : "Fnc#TC3ph"));
    m->setvalor("phase", -0.2, nullptr);
    if (tensao) {
      static_cast<INPNO *>(m->findblc("TENS"))->setno(r.no());
    } else {
      static_cast<INPDEVC *>(m->findblc("CORR"))->setdevice(r.carga, 1);
      m->setvalor("Re(K0)", k0.real(), nullptr);
      m->setvalor("Im(K0)", k0.imag(), nullptr);
    }
    for (int i = 0; i < m->nout() / 2; ++i)
      confere(m->out(2 * i + 1), m->out(2 * i + 2), componente(r.V, q3[i], k0), 1.0, -0.2,
              m->out(2 * i + 1)->name());
  }
  // Neutral current 3 I0 of the device; frequency and power of the bound point.
  std::unique_ptr<MODEL> n(newmodel("Fnc#TCntr"));
  static_cast<INPDEVC *>(n->findblc("CORR"))->setdevice(r.carga, 1);
  confere(n->out(1), n->out(2), r.V[0] + r.V[1] + r.V[2], 1.0, 0.0, "Fnc#TCntr");
  std::unique_ptr<MODEL> f(newmodel("Fnc#FRb"));
  static_cast<INPNO *>(f->findblc("FREQ"))->setno(r.no());
  f->setvalor("tap", 0.5, nullptr);
  EXPECT_NEAR(f->out(1)->calc(0), 2.0, 1e-9);
  std::unique_ptr<MODEL> pq(newmodel("Fnc#PQ"));
  static_cast<INPDEVC *>(pq->findblc("POTE"))->setdevice(r.carga, 1);
  // A three-phase device's total power counts each phase on a third of the base.
  cx S = 0.0;
  for (cx v : r.V)
    S += v * std::conj(v) / 3.0;
  EXPECT_NEAR(pq->out("P")->calc(0), S.real(), 1e-9);
  EXPECT_NEAR(pq->out("Q")->calc(0), S.imag(), 1e-9);
}

// A time-overcurrent relay on the load of a substation opens the breaker after its curve's time.
TEST_F(Reles, Rele51AbreODisjuntorNoTempoDaCurva)
{
  SEE see{"t"};
  SUBEST *s = see.area()->addsubest(new SUBEST(1, "SE"));
  s->addbarmto(new BARMTO(1, "B1", 138.0, 1));
  s->addbarmto(new BARMTO(2, "B2", 138.0, 1));
  auto *dj = static_cast<DISJNT *>(s->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2));
  auto *carga = static_cast<CARGA *>(s->addshunt(new CARGA("C", 0, 1), 1));
  auto *r = new RL51("R");
  s->addrele(r, dj);
  ASSERT_EQ(s->ligareleno(r, 1, 1), r);
  ASSERT_EQ(s->ligareledevice(r, carga, 1, 1), r);
  see.montatopologia(0);
  GRP *f = sub(r, "Fnc#51");
  f->setvalor("pickup", 0.4, nullptr);
  f->setvalor("tipo", 3.0, nullptr);
  f->setvalor("dial", 0.5, nullptr);
  // Load current 0.2 pu at 1 pu voltage, then a fault current of 5 times pickup from 0.1 s.
  carga->state()->setadmt(0.2, -1, 1, 1);
  const double dt = 1e-3, t0 = 0.1;
  double abriu = -1.0;
  for (int k = 0; k <= 3000 && abriu < 0.0; ++k) {
    double t = k * dt;
    if (std::fabs(t - t0) < 1e-9)
      carga->state()->setadmt(2.0, -1, 1, 1);
    temposimulacao = t;
    r->model()->atualiza(k + 1, 0);
    if (!dj->state()->fechado(0))
      abriu = t - t0;
  }
  double esperado = 0.5 * (28.2 / (25.0 - 1.0) + 0.1217);
  EXPECT_NEAR(abriu, esperado, 2e-3);
  EXPECT_EQ(r->state()->condicao(), 3);
  EXPECT_NEAR(r->valor(), 2.0, 1e-9) << "monitored current";
}

} // namespace
