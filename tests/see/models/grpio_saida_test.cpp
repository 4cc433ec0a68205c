// Output blocks: inputs, attachment under the state's lock, state writes, injection rows against
// finite differences, switching and relay commands.
#include "grpio_rede.h"

#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

namespace
{

// Inputs are numbered from 1 but land in a vector counted from 0, so n[k] in the tests below is
// the name of input k + 1.
std::vector<std::string> nomesentradas(BLC *b)
{
  std::vector<std::string> v;
  for (int i = 1; i <= b->ninp(); ++i)
    v.push_back(b->inp(i)->name());
  return v;
}

// Gives the message of an EXCEPTION thrown by f, or an empty string when f returns normally.
// Searching that empty string yields npos, so a call that fails to refuse also fails the test. An
// exception of another type is not caught here.
std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "";
}

TEST(SaidaShunt, EntradasPorTipoERepresentacao)
{
  // The arguments after the name are type, mode and number of components, in that order. Zero for
  // type and for mode reads back as 2, which also selects the P and Q input names.
  oSHUNT s0("OUT", 0, 0, 1);
  EXPECT_EQ(s0.modo(), 2);
  EXPECT_EQ(s0.tipo(), 2);
  EXPECT_EQ(nomesentradas(&s0), (std::vector<std::string>{"P", "Q", "G", "B"}));
  oSHUNT s1("OUT", 1, 1, 1);
  EXPECT_EQ(nomesentradas(&s1), (std::vector<std::string>{"Ire", "Iim", "G", "B"}));
  // With three components there are 6 injection inputs (a pair per phase) followed by 9 admittance
  // elements by rows, each a G and B pair: 6 + 18 = 24. Element ab therefore has its G at n3[8]
  // and its B at n3[9].
  oSHUNT s3("OUT", 2, 2, 3);
  auto n3 = nomesentradas(&s3);
  ASSERT_EQ(n3.size(), 24u);
  EXPECT_EQ(n3[0], "Pa");
  EXPECT_EQ(n3[5], "Qc");
  EXPECT_EQ(n3[6], "Gaa");
  EXPECT_EQ(n3[9], "Bab");
  EXPECT_EQ(n3[23], "Bcc");
  oSHUNT c3("OUT", 1, 1, 3);
  EXPECT_EQ(nomesentradas(&c3)[3], "Ibim");
  // Detached: the voltage is 1 pu and nothing is written or linearised.
  EXPECT_EQ(s3.tensao(2), complex(1.0));
  // One pair of rows per component, so three components need six. Linhas is indexed from 1.
  Linhas l(6, 1);
  EXPECT_EQ(s3.injeta(l.l, 0), 0.0);
  EXPECT_EQ(l[1]->mdl.n + l[1]->net.n, 0);
  s3.atualiza(0);
}

TEST(SaidaSerie, EntradasETransposicao)
{
  // The series pair comes before the terminal groups, and terminal 1 is complete before terminal 2
  // starts. The arrays of inicvalores further down follow this same order.
  oSERIE s1("OUT", 2, 2, 1);
  EXPECT_EQ(nomesentradas(&s1),
            (std::vector<std::string>{"Gser", "Bser", "P1", "Q1", "G1", "B1", "P2", "Q2", "G2", "B2"}));
  auto *s3 = new oSERIE("OUT", 1, 1, 3);
  MODEL m("X", nullptr);
  m.addblc(s3, 0);
  auto n = nomesentradas(s3);
  // 18 series inputs, then 6 injections and 18 admittances for each terminal: 18 + 2 * 24 = 66.
  // Terminal 1 thus starts at n[18] and terminal 2 at n[42].
  ASSERT_EQ(n.size(), 66u);
  EXPECT_EQ(n[0], "Gseraa");
  EXPECT_EQ(n[18], "I1are");
  EXPECT_EQ(n[24], "G1aa");
  EXPECT_EQ(n[42], "I2are");
  EXPECT_EQ(n[65], "B2cc");
  // An out-of-range terminal is handed back by the call but does not take effect, so the result of
  // setterm does not tell which terminal is in use; terminal() does.
  EXPECT_EQ(s3->setterm(3), 3);
  EXPECT_EQ(s3->terminal(), 1);
  EXPECT_EQ(s3->tensao(1, 1), complex(1.0));

  // Transposed, terminal 2 reads element (j, i) of the series matrix.
  FONTE *f = new FONTE(66);
  m.addblc(f, 0);
  // The conductance of element (i, j) is input 2 * (3 * (i - 1) + j) - 1, which gives 3 for (1, 2)
  // and 7 for (2, 1). Different values at the two inputs make a swap visible.
  f->liga(3, s3, 3, 0.5);  // Gserab
  f->liga(7, s3, 7, 0.25); // Gserba
  // The flag affects terminal 2 alone: its element (1, 2) now comes from input 7 (0.25), while
  // terminal 1 goes on reading input 3 (0.5).
  s3->setflag(1);
  EXPECT_EQ(s3->admtser(2, 1, 2).real(), 0.25);
  EXPECT_EQ(s3->admtser(1, 1, 2).real(), 0.5);
}

TEST(SaidaOutras, EntradasEModos)
{
  oMUTUA m3("OUT", 0, 3);
  auto n = nomesentradas(&m3);
  ASSERT_EQ(n.size(), 18u);
  EXPECT_EQ(n.front(), "Gmutaa");
  EXPECT_EQ(n.back(), "Bmutcc");
  EXPECT_EQ(m3.modo(), 2);
  // On this detached block the call returns 1 while modo() still reads 2, and likewise the refused
  // circuit 0 below leaves circuito() at 1.
  EXPECT_EQ(m3.setmodo(1), 1);
  EXPECT_EQ(m3.modo(), 2);
  EXPECT_EQ(m3.setcirc(0), 0);
  EXPECT_EQ(m3.circuito(), 1);
  oLOGICO lg("OUT");
  EXPECT_EQ(nomesentradas(&lg), (std::vector<std::string>{"open", "close"}));
  // The input set of this block is fixed, so a request for a further input yields null. Its mode
  // is fixed as well: asking for 1 answers 3.
  EXPECT_EQ(lg.addinp("x"), nullptr);
  EXPECT_EQ(lg.setmodo(1), 3);
  oRELE r("OUT");
  EXPECT_EQ(nomesentradas(&r), (std::vector<std::string>{"trip", "close", "tempz"}));
  EXPECT_EQ(r.modo(), 3);
  oOTHERS o("OUTPUT");
  EXPECT_EQ(o.ninp(), 0);
  EXPECT_EQ(o.addinp("x"), nullptr);
  EXPECT_EQ(o.setmodo(2), 0);
}

TEST(Chaves, ImparesNaoNulasDe15BitsEmVariasThreads)
{
  // Each thread fills its own slice of 1000 elements, so v itself needs no lock; novachave is what
  // the threads share. The joins below must come before the values are read.
  std::vector<int> v(4000);
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&v, t] {
      for (int i = 0; i < 1000; ++i)
        v[t * 1000 + i] = novachave();
    });
  for (auto &t : ts)
    t.join();
  std::set<int> distintas;
  for (int k : v) {
    EXPECT_EQ(k % 2, 1);
    EXPECT_GE(k, 1);
    EXPECT_LE(k, 32767);
    distintas.insert(k);
  }
  // Repeats are allowed. There are 16384 odd values from 1 to 32767, and 4000 uniform draws from
  // them give about 3550 distinct ones, so 3000 leaves a margin while still catching threads that
  // produce the same sequence.
  EXPECT_GT(distintas.size(), 3000u);
}

TEST(Ligacao, ChaveDoEstadoERecusas)
{
  Rede r(1, 1);
  auto *s = new oSHUNT("OUT", 2, 2, 1);
  MODEL *m = modelocom("CARGA#t", s);
  // Installing the model is what attaches its output block: from here on the block knows its
  // device, the state carries the block's key in trava, and the voltage block is bound to the
  // load's node.
  r.carga->setmodel(m);
  int k = s->chave();
  EXPECT_EQ(k % 2, 1);
  EXPECT_EQ(r.carga->state()->trava, k);
  EXPECT_EQ(s->device(), r.carga);
  EXPECT_EQ(static_cast<iTENS *>(s->vtrm(1))->no(), r.no(1));

  // Another block finds the lock taken: refused, the holder keeps it, no device kept.
  oSHUNT outro("OUT", 2, 2, 1);
  // Zero is the refusal value of setdevice; a successful call returns the key, as k2 shows below.
  EXPECT_EQ(outro.setdevice(r.carga), 0);
  EXPECT_EQ(r.carga->state()->trava, k);
  EXPECT_EQ(outro.device(), nullptr);
  // Wrong group or null.
  oSERIE se("OUT", 2, 2, 1);
  EXPECT_EQ(se.setdevice(r.carga), 0);
  EXPECT_EQ(se.device(), nullptr);
  EXPECT_EQ(se.setdevice(nullptr), 0);
  oOTHERS o("OUTPUT");
  EXPECT_EQ(o.setdevice(r.carga), 0);

  // Writes with the key reach the state; others are ignored by it.
  s->inic();
  // The injection keeps what inic wrote. The unknowns feeding P and Q start at 0.3 + 0.11 = 0.41
  // and 0.3 + 0.22 = 0.52, so a 9 could come only from this call.
  r.carga->state()->setpotinj(pot(9.0), 77, 1);
  EXPECT_NE(r.carga->state()->potinj(1), pot(9.0));

  // Detaching frees the lock and unbinds the voltage.
  s->deldevice();
  EXPECT_EQ(r.carga->state()->trava, 0);
  EXPECT_EQ(static_cast<iTENS *>(s->vtrm(1))->no(), nullptr);
  // The block refused above now succeeds with the same call, so the earlier refusal left nothing
  // behind in it.
  int k2 = outro.setdevice(r.carga);
  EXPECT_NE(k2, 0);
  EXPECT_EQ(k2, outro.chave());
  outro.deldevice();
}

TEST(Ligacao, ModeloNovoSubstituiOAntigo)
{
  Rede r(1, 1);
  auto *s1 = new oSHUNT("OUT", 2, 2, 1);
  r.carga->setmodel(modelocom("CARGA#a", s1));
  auto *s2 = new oSHUNT("OUT", 2, 2, 1);
  MODEL *m2 = modelocom("CARGA#b", s2);
  // The load is still locked by s1 at this point. A held lock refuses another block, so the
  // replacement has to release the old output before s2 can claim the state.
  r.carga->setmodel(m2);
  EXPECT_EQ(s2->device(), r.carga);
  EXPECT_EQ(r.carga->state()->trava, s2->chave());
  // A passive output keeps no lock: a model whose output claims nothing leaves the state free.
  DevT med("M", "MEDIDOR", "MEDIDOR", new STATEbar(nullptr, nullptr, 1));
  // This model is given no blocks. Installing it on the device is enough for it to end up with an
  // output, of the passive class.
  MODEL *mm = new MODEL("MEDIDOR#x", nullptr);
  med.setmodel(mm);
  ASSERT_NE(mm->saida, nullptr);
  EXPECT_STREQ(mm->saida->classe(), "oOTHERS");
  EXPECT_EQ(med.state()->trava, 0);
  MODEL *mm2 = new MODEL("MEDIDOR#y", nullptr);
  EXPECT_EQ(med.setmodel(mm2), mm2);
  EXPECT_EQ(med.setmodel(nullptr), nullptr);
}

// Mode is the quantity the state stores (2 power, 1 current) and type is the quantity the inputs
// give (2 power, 1 current). The four cases cover both direct copies and both conversions through
// the bus voltage.
TEST(SaidaShunt, EscreveOEstadoEmCadaModoETipo)
{
  struct C {
    int modo, tipo;
  } casos[] = {{2, 2}, {2, 1}, {1, 2}, {1, 1}};
  for (C c : casos) {
    Rede r(3, 3);
    auto *s = new oSHUNT("OUT", c.tipo, c.modo, 3);
    r.carga->setmodel(modelocom("CARGA#t", s));
    s->inic();
    STATEsht *st = r.carga->state();
    for (int k = 1; k <= 3; ++k) {
      complex V = r.barra(1)->state()->tensao(k);
      // Despite its name, the block's potinj returns the input pair in the units of its type, so
      // for type 1 this is a current.
      complex X = s->potinj(k);
      if (c.modo == 2) {
        // Power from current is V times the conjugate of I. With V = j and I = 1 + 0.5j this gives
        // 0.5 + 1j; the inverse below, conj(S / V), takes that back to 1 + 0.5j.
        complex S = c.tipo == 2 ? X : V * std::conj(X);
        EXPECT_NEAR(std::abs(complex(st->potinj(k)) - S), 0.0, 1e-12);
      } else {
        complex I = c.tipo == 1 ? X : std::conj(X / V);
        EXPECT_NEAR(std::abs(complex(st->corrinj(k)) - I), 0.0, 1e-12);
      }
      for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(complex(st->admt(k, j)), s->admt(k, j));
      // The state draws what the model imposes.
      EXPECT_NEAR(std::abs(complex(st->potencia(k)) - s->potencia(k)), 0.0, 1e-12);
    }
    Vet<double> d(6);
    // Two entries per component. They vanish because inic has just made the state agree with the
    // inputs at the present voltage.
    s->residuo(d);
    for (int i = 1; i <= 6; ++i)
      EXPECT_NEAR(d[i], 0.0, 1e-12);
  }
}

// One component, the inputs' values given (a flat program's output update): the state inic writes
// from the inputs, bit for bit, the voltage block (made or not) taken at the bus's voltage now.
TEST(SaidaShunt, ValoresDadosEscrevemOQueInicEscreve)
{
  // Compares the bytes, since == would accept 0.0 for -0.0 and so miss a difference in the sign of
  // zero.
  auto bits = [](complex a, complex b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct C {
    int modo, tipo;
    bool bloco;
  } casos[] = {{2, 2, false}, {2, 1, false}, {1, 2, false}, {1, 1, false},
               {2, 2, true},  {2, 1, true},  {1, 2, true},  {1, 1, true}};
  for (C c : casos) {
    SCOPED_TRACE(testing::Message() << "modo " << c.modo << " tipo " << c.tipo << " bloco " << c.bloco);
    // Twin networks built with equal values: a is updated through its connected inputs and serves
    // as the reference, b through the array of values.
    Rede ra(1, 1), rb(1, 1);
    auto *a = new oSHUNT("OUT", c.tipo, c.modo, 1), *b = new oSHUNT("OUT", c.tipo, c.modo, 1);
    FONTE *fa, *fb;
    ra.carga->setmodel(modelocom("CARGA#t", a, &fa));
    rb.carga->setmodel(modelocom("CARGA#t", b, &fb));
    if (c.bloco) {
      // Asking for the voltage block is what makes it, so these calls set up the cases where it
      // already exists when the update arrives.
      a->vtrm(1);
      b->vtrm(1);
    }
    a->inic();
    b->inic();
    // The bus voltage moves and the inputs take new values (a signed zero among them).
    const double x[4] = {0.8, -0.0, 0.05, -1.7};
    // Both buses move after the first inic, so a voltage kept from that call would show up in the
    // converted injections.
    for (Rede *r : {&ra, &rb})
      r->barra(1)->state()->tensao(1) = std::polar(0.97, -0.3);
    for (int i = 1; i <= 4; ++i)
      fa->out(i)->v = x[i - 1];
    a->inic();
    // The sources of b still hold their starting values. A match with a therefore proves that the
    // array was used, not the connected inputs.
    b->inicvalores(x);
    const STATEsht *sa = ra.carga->state(), *sb = rb.carga->state();
    EXPECT_TRUE(bits(sa->potinj(1), sb->potinj(1)));
    EXPECT_TRUE(bits(sa->corrinj(1), sb->corrinj(1)));
    EXPECT_TRUE(bits(sa->admt(1, 1), sb->admt(1, 1)));
    EXPECT_EQ(a->tensaofeita(), b->tensaofeita());
    if (a->tensaofeita()) {
      for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(bits(a->vtrm(1)->out(i)->v, b->vtrm(1)->out(i)->v));
    }
  }
}

TEST(SaidaShunt, CorrenteUnitariaEmModoPotencia)
{
  Rede r(1, 1);
  // At 1 pu and zero angle the conversion V * conj(I) leaves the number unchanged, so a unit
  // current must be stored as exactly 1.
  r.barra(1)->state()->tensao(1) = 1.0;
  auto *s = new oSHUNT("OUT", 1, 2, 1);
  FONTE *f;
  r.carga->setmodel(modelocom("CARGA#t", s, &f));
  f->out(1)->v = 1.0;
  f->out(2)->v = 0.0;
  s->inic();
  EXPECT_EQ(complex(r.carga->state()->potinj(1)), complex(1.0));
  // Every input unconnected: zero injection and admittance.
  for (int i = 1; i <= s->ninp(); ++i)
    s->inp(i)->desliga(1);
  s->inic();
  EXPECT_EQ(complex(r.carga->state()->potinj(1)), complex(0.0));
  EXPECT_EQ(complex(r.carga->state()->admt(1, 1)), complex(0.0));
  // Changing the mode converts the state under the key.
  EXPECT_EQ(s->setmodo(3), 2);
  EXPECT_EQ(s->setmodo(1), 1);
  EXPECT_EQ(r.carga->state()->modo, 1);
}

TEST(SaidaSerie, EscreveOsDoisTerminaisEAMatrizSerie)
{
  Rede r(3, 3);
  auto *s = new oSERIE("OUT", 2, 1, 3);
  r.la->setmodel(modelocom("LT#t", s));
  EXPECT_EQ(s->terminal(), 1);
  // The flag is passed on to the attached state, and the block also keeps its own copy, which is
  // still 1 after detachment at the end of this test.
  s->setflag(1);
  EXPECT_EQ(r.la->state()->transposta(), 1);
  s->inic();
  STATEser *st = r.la->state();
  for (int t = 1; t <= 2; ++t)
    for (int k = 1; k <= 3; ++k) {
      // Type 2 with mode 1 is the converting case: the inputs give power and the state keeps
      // current, each terminal using the voltage of its own bus.
      EXPECT_NEAR(std::abs(complex(st->corrinj(t, k)) - std::conj(s->potinj(t, k) / s->tensao(t, k))), 0.0,
                  1e-12);
      EXPECT_NEAR(std::abs(complex(st->corrente(t, k)) - s->corrente(t, k)), 0.0, 1e-12);
      for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(complex(st->admt(t, k, j)), s->admt(t, k, j));
    }
  // st stays valid because it belongs to the line and not to the block. A detached block reports
  // terminal 0, unlike one that was never attached, which reports 1.
  s->deldevice();
  EXPECT_EQ(s->terminal(), 0);
  EXPECT_EQ(st->trava, 0);
  EXPECT_EQ(s->flag(), 1);
}

// One component, the inputs' values given (a tap changer's program output update): the state inic
// writes from the inputs, bit for bit, at both terminals, over two updates with the buses'
// voltages moving and the admittances stepping (a tap move), the voltage blocks made or not.
TEST(SaidaSerie, ValoresDadosEscrevemOQueInicEscreve)
{
  auto bits = [](complex a, complex b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct C {
    int modo, tipo;
    bool bloco;
  } casos[] = {{1, 1, false}, {1, 2, false}, {2, 1, false}, {2, 2, false},
               {1, 1, true},  {1, 2, true},  {2, 1, true},  {2, 2, true}};
  for (C c : casos) {
    SCOPED_TRACE(testing::Message() << "modo " << c.modo << " tipo " << c.tipo << " bloco " << c.bloco);
    Rede ra(1, 1), rb(1, 1);
    auto *a = new oSERIE("OUT", c.tipo, c.modo, 1), *b = new oSERIE("OUT", c.tipo, c.modo, 1);
    FONTE *fa, *fb;
    ra.la->setmodel(modelocom("LT#t", a, &fa));
    rb.la->setmodel(modelocom("LT#t", b, &fb));
    if (c.bloco)
      for (oSERIE *o : {a, b}) {
        o->vtrm(1);
        o->vtrm(2);
      }
    a->inic();
    b->inic();
    // Injections at both terminals (a signed zero among them), then the admittances stepped.
    const double passos[2][10] = {{-0.21, 0.6, 0.8, -0.0, 0.05, -1.7, -0.35, 0.12, 0.0, 0.9},
                                  {-0.23, 0.66, 0.8, -0.0, 0.055, -1.9, -0.35, 0.12, 0.0, 0.99}};
    // The second pass steps the series pair from -0.21 + 0.60j to -0.23 + 0.66j and the shunt
    // parts with it, but keeps the injections. The new voltages alone must then change whatever is
    // converted.
    for (int n = 0; n < 2; ++n) {
      SCOPED_TRACE(n);
      const double *x = passos[n];
      for (Rede *r : {&ra, &rb}) {
        r->barra(1)->state()->tensao(1) = std::polar(0.97 + 0.02 * n, -0.3 + 0.1 * n);
        r->barra(2)->state()->tensao(1) = std::polar(1.04 - 0.01 * n, 0.2 - 0.15 * n);
      }
      for (int i = 1; i <= 10; ++i)
        fa->out(i)->v = x[i - 1];
      a->inic();
      // The second argument is the stamp of the update, 5 and then 6. The checks after the loop
      // depend on the last write having been made under 6.
      ASSERT_TRUE(b->inicvalores(x, 5 + n));
      // Power mode leaves the voltage blocks to whatever reads them next.
      EXPECT_EQ(b->pendente(), c.modo == 2);
      // Brings the deferred voltage blocks up to date. It has to precede the comparison of their
      // outputs below, as a's blocks were already refreshed by its inic.
      b->tensoes();
      const STATEser *sa = ra.la->state(), *sb = rb.la->state();
      for (int t = 1; t <= 2; ++t) {
        EXPECT_TRUE(bits(sa->potinj(t, 1), sb->potinj(t, 1)));
        EXPECT_TRUE(bits(sa->corrinj(t, 1), sb->corrinj(t, 1)));
        EXPECT_TRUE(bits(sa->admt(t, 1, 1), sb->admt(t, 1, 1)));
      }
      EXPECT_TRUE(bits(sa->admtmutua(1, 1, 1), sb->admtmutua(1, 1, 1)));
      EXPECT_EQ(a->tensaofeita(), b->tensaofeita());
      if (a->tensaofeita())
        for (int t = 1; t <= 2; ++t)
          for (int i = 1; i <= 2; ++i)
            EXPECT_TRUE(bits(a->vtrm(t)->out(i)->v, b->vtrm(t)->out(i)->v));
    }
    // The write counts for its stamp: an update under it (the other terminal's bus) keeps it,
    // another stamp reads the inputs again.
    for (int i = 1; i <= 10; ++i)
      fb->out(i)->v = 0.5;
    // Holds the series admittance of the second pass, -0.23 + 0.66j, while the connected inputs
    // now say 0.5, so the two sources can be told apart.
    const complex y = rb.la->state()->admtmutua(1, 1, 1);
    b->atualiza(6);
    EXPECT_TRUE(bits(rb.la->state()->admtmutua(1, 1, 1), y));
    b->atualiza(7);
    EXPECT_EQ(complex(rb.la->state()->admtmutua(1, 1, 1)), complex(0.5, 0.5));
  }
  // Three components: declined, nothing written.
  Rede r(3, 3);
  auto *s = new oSERIE("OUT", 1, 1, 3);
  r.la->setmodel(modelocom("LT#t", s));
  s->inic();
  const complex y = r.la->state()->admtmutua(1, 1, 1);
  // Values far from those of the connected inputs, so that even a partial write would change the
  // admittance compared below.
  const double x[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(s->inicvalores(x, 3));
  EXPECT_TRUE(bits(r.la->state()->admtmutua(1, 1, 1), y));
}

// ---- Injection rows against finite differences --------------------------------------------------

struct Caso {
  // Class name of the block under test. Its second letter is also tested to tell a series block
  // (S) from a coupling (M).
  const char *bloco;
  // rep is the number of components of the devices and mbus the phase model of the buses; term is
  // the terminal whose rows are requested. For a coupling, transp selects the circuit instead (0
  // is circuit 1, 1 is circuit 2). forma is 1 for rectangular rows and 2 for polar ones.
  int rep, mbus, modo, tipo, term, transp, forma;
};

std::string nome(const Caso &c)
{
  return std::string(c.bloco) + " rep " + std::to_string(c.rep) + " barra " + std::to_string(c.mbus) +
         " modo " + std::to_string(c.modo) + " tipo " + std::to_string(c.tipo) + " term " +
         std::to_string(c.term) + (c.transp ? " transp" : "") + (c.forma == 2 ? " polar" : "");
}

// GoogleTest finds this overload by argument lookup and uses it to print the parameter of a
// failing case in readable form instead of as raw bytes.
void PrintTo(const Caso &c, std::ostream *os)
{
  *os << nome(c);
}

class Injecao : public testing::TestWithParam<Caso>
{
};

// The rows are filled once at the starting point; then each unknown and voltage coordinate is
// moved by h to either side and the slope of valor is compared with the stored coefficient. The
// check relies on valor computing the quantity separately from injeta.
TEST_P(Injecao, LinhasConferemComDiferencasFinitas)
{
  const Caso c = GetParam();
  Rede r(c.mbus, c.rep);
  BLCOUT *b = nullptr;
  FONTE *f = nullptr;
  oSHUNT *sh = nullptr;
  oSERIE *se = nullptr;
  oMUTUA *mu = nullptr;
  if (std::string(c.bloco) == "oSHUNT") {
    sh = new oSHUNT("OUT", c.tipo, c.modo, c.rep);
    r.carga->setmodel(modelocom("CARGA#t", sh, &f));
    b = sh;
  } else {
    // Both lines carry series models (the coupling reads their voltage blocks).
    se = new oSERIE("OUT", c.tipo, c.modo, c.rep);
    // f must end up as the source of the block under test, whose unknowns are varied below. For a
    // coupling it is left alone here and set when the coupling's model is built.
    r.la->setmodel(modelocom("LT#a", se, c.bloco[1] == 'S' ? &f : nullptr));
    se->setflag(c.transp);
    r.lb->setmodel(modelocom("LT#b", new oSERIE("OUT", 2, 2, c.rep)));
    if (c.bloco[1] == 'M') {
      // Added after the lines it points to: Rede destroys its devices from the last to the first,
      // so the coupling goes before the lines.
      MutuaT *mt = r.add(new MutuaT(c.rep, r.la, r.lb));
      mu = new oMUTUA("OUT", c.modo, c.rep);
      mt->setmodel(modelocom("MUTUA#t", mu, &f, -0.2));
      mu->setcirc(c.transp ? 2 : 1); // the coupled circuit rides on the flag column
      mu->setterm(c.term);
      b = mu;
    } else {
      se->setterm(c.term);
      b = se;
    }
  }
  int n = ncomp(c.rep);
  // Phase devices on positive-sequence buses: the three phases are condensed into a single pair of
  // rows.
  bool pos = c.rep == 3 && c.mbus == 1;

  // What row pair k linearises.
  auto valor = [&](int k) -> complex {
    // Injection of one component at the present inputs and bus voltages, as current in mode 1 and
    // as power in mode 2.
    auto um = [&](int kk) -> complex {
      if (sh) {
        // Reloads the voltage block from the bus. Without it a moved bus voltage would not reach
        // the result and the finite difference would be zero.
        sh->vtrm(1)->inic();
        return c.modo == 1 ? sh->corrente(kk) : sh->potencia(kk);
      }
      if (mu) {
        // The injection in one circuit is driven by the voltage of the other: circuit 1 gives
        // outro = 2 and circuit 2 gives outro = 1. In the same way 3 - t is the opposite terminal.
        int outro = 3 - mu->circuito(), t = mu->terminal();
        BLCINP *vt = mu->vtrmcirc(t, outro), *vo = mu->vtrmcirc(3 - t, outro);
        vt->inic();
        vo->inic();
        auto V = [](BLCINP *v, int j) { return complex(v->out(2 * j - 1)->val(), v->out(2 * j)->val()); };
        complex I = 0.0;
        // The coupling carries current according to the voltage drop along the other line, near
        // terminal minus far terminal, summed over the components.
        for (int j = 1; j <= n; ++j)
          I += mu->admt(kk, j) * (V(vt, j) - V(vo, j));
        return c.modo == 1 ? I : V(vt, kk) * std::conj(I);
      }
      se->vtrm(1)->inic();
      se->vtrm(2)->inic();
      return c.modo == 1 ? se->corrente(c.term, kk) : se->potencia(c.term, kk);
    };
    if (!pos)
      return um(k);
    // Currents are reduced to positive sequence, (Ia + a Ib + a2 Ic) / 3, and powers to the mean
    // of the phases. For a balanced set Ib = a2 Ia and Ic = a Ia, so the three terms are equal and
    // the sum gives back Ia.
    complex s = 0.0;
    for (int kk = 1; kk <= 3; ++kk)
      s += (c.modo == 1 ? (kk == 1   ? complex(1.0)
                           : kk == 2 ? alfa
                                     : alfa2)
                        : complex(1.0)) *
           um(kk) * UMTERCO;
    return s;
  };

  Linhas l(2 * n, c.forma);
  b->injeta(l.l, 0);
  // In the condensed case rows 1 and 2 are the ones filled, and rows 3 to 6 must be left empty.
  int nlin = pos ? 1 : n;
  for (int k = 2 * nlin + 1; k <= 2 * n; ++k)
    EXPECT_EQ(l[k]->mdl.n + l[k]->net.n, 0) << nome(c);

  // A central difference errs by about h squared, 1e-12, plus rounding of about 1e-16 / h = 1e-10,
  // both far below the tolerances used here.
  const double h = 1e-6;
  for (int k = 1; k <= nlin; ++k) {
    // Model unknowns.
    for (int i = 1; i <= f->nout(); ++i) {
      VAROUT *v = f->out(i);
      double x0 = v->v;
      v->v = x0 + h;
      complex a = valor(k);
      v->v = x0 - h;
      complex z = valor(k);
      // Restored before the next unknown is moved, so that the coefficients are compared at the
      // point where the rows were built.
      v->v = x0;
      complex d = (a - z) / (2 * h);
      // Row 2k - 1 holds the imaginary part and row 2k the real part of component k, hence the
      // crossed use of d.
      EXPECT_NEAR(l[2 * k - 1]->coef(v), d.imag(), 1e-6) << nome(c) << " k " << k << " " << v->name();
      EXPECT_NEAR(l[2 * k]->coef(v), d.real(), 1e-6) << nome(c) << " k " << k << " " << v->name();
    }
    // Bus voltages, in the row's coordinates.
    for (int ib = 1; ib <= 4; ++ib) {
      // A probe bound to bus ib, used to look up that bus in the rows. The four buses are tried,
      // so one the block does not depend on must show a zero pair as well as a zero slope.
      iTENS sonda("s", 1, 1, c.mbus);
      sonda.setno(r.no(ib));
      STATEbar *st = r.barra(ib)->state();
      for (int cc = 1; cc <= st->nodes(); ++cc) {
        complex V0 = st->tensao(cc);
        complex d[2];
        for (int p = 0; p < 2; ++p) {
          // Moves one coordinate of the voltage by e: real then imaginary part for rectangular
          // rows, magnitude then angle for polar ones. It starts from V0 each time, so the steps
          // do not accumulate.
          auto muda = [&](double e) {
            if (c.forma == 1)
              st->tensao(cc) = V0 + (p == 0 ? complex(e) : complex(0.0, e));
            else
              st->tensao(cc) = p == 0 ? std::polar(std::abs(V0) + e, std::arg(V0))
                                      : std::polar(std::abs(V0), std::arg(V0) + e);
          };
          muda(h);
          complex a = valor(k);
          muda(-h);
          complex z = valor(k);
          st->tensao(cc) = V0;
          d[p] = (a - z) / (2 * h);
        }
        // The result is discarded. The call reloads the voltage blocks, which still hold the
        // voltage of the last -h step although the bus is back at V0.
        valor(k);
        auto pr = parrede(l[2 * k], &sonda, cc), pm = parrede(l[2 * k - 1], &sonda, cc);
        std::string onde = nome(c) + " k " + std::to_string(k) + " barra " + std::to_string(ib) + " cmp " +
                           std::to_string(cc);
        EXPECT_NEAR(pr.first, d[0].real(), 1e-5) << onde;
        EXPECT_NEAR(pr.second, d[1].real(), 1e-5) << onde;
        EXPECT_NEAR(pm.first, d[0].imag(), 1e-5) << onde;
        EXPECT_NEAR(pm.second, d[1].imag(), 1e-5) << onde;
      }
    }
  }
}

std::vector<Caso> casos()
{
  std::vector<Caso> v;
  for (int rep : {1, 3})
    for (int modo : {1, 2})
      for (int tipo : {1, 2}) {
        // Columns follow the fields of Caso: block, rep, mbus, modo, tipo, term, transp, forma.
        // The series rows add transposition just where it can matter, at terminal 2 with three
        // components.
        v.push_back({"oSHUNT", rep, rep, modo, tipo, 1, 0, 1});
        for (int term : {1, 2})
          v.push_back({"oSERIE", rep, rep, modo, tipo, term, term == 2 && rep == 3, 1});
      }
  for (int rep : {1, 3})
    for (int modo : {1, 2})
      for (int term : {1, 2})
        for (int circ : {0, 1})
          v.push_back({"oMUTUA", rep, rep, modo, 2, term, circ, 1});
  // Polar rows, and phases on positive-sequence buses.
  v.push_back({"oSHUNT", 1, 1, 2, 2, 1, 0, 2});
  v.push_back({"oSERIE", 3, 3, 2, 1, 2, 1, 2});
  // With rep 3 and mbus 1 these cases take the condensed path, where three phases share one pair
  // of rows. The two loops above use equal rep and mbus and do not reach it.
  v.push_back({"oSERIE", 3, 1, 1, 2, 1, 0, 1});
  v.push_back({"oSERIE", 3, 1, 2, 1, 2, 1, 1});
  v.push_back({"oMUTUA", 3, 1, 1, 2, 1, 0, 1});
  v.push_back({"oMUTUA", 3, 1, 2, 2, 2, 1, 2});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Saidas, Injecao, testing::ValuesIn(casos()));

TEST(InjecaoCasos, FiltrosERepresentacaoIncompativel)
{
  Rede r(3, 3);
  auto *s = new oSHUNT("OUT", 2, 1, 3);
  r.carga->setmodel(modelocom("CARGA#t", s));
  Linhas l(6, 1);
  // Filter 1 leaves out the network terms and keeps those of the model's unknowns.
  s->injeta(l.l, 1);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(l[i]->net.n, 0);
    EXPECT_GT(l[i]->mdl.n, 0);
  }
  // Filter 4 keeps only the terms of the block's own model: an unknown of another model goes.
  MODEL outro("X", nullptr);
  FONTE *fo = new FONTE(1);
  outro.addblc(fo, 0);
  s->inp(1)->desliga(1);
  s->inp(1)->ptrcnx = fo->out(1); // a foreign source, as a cross-model wiring would give
  Linhas l4(6, 1);
  s->injeta(l4.l, 4);
  // Row 2 is the real part of the first component, where input 1 (Pa) enters. The same row built
  // with filter 0 below has the term, so its absence here comes from the filter.
  EXPECT_EQ(l4[2]->coef(fo->out(1)), 0.0);
  Linhas l0(6, 1);
  s->injeta(l0.l, 0);
  EXPECT_NE(l0[2]->coef(fo->out(1)), 0.0);
  // The pointer was set by hand, so it is cleared by hand. outro is declared after r and is
  // destroyed first, which would leave this input pointing to a source that no longer exists.
  s->inp(1)->ptrcnx = nullptr;

  // A three-phase block on a sequence bus, or a positive-sequence one on a phase bus: refused
  // with an error (here already by the model's initialisation when it is installed).
  Rede q(2, 3);
  auto *se = new oSERIE("OUT", 2, 2, 3);
  EXPECT_NE(erro([&] { q.la->setmodel(modelocom("LT#t", se)); }).find("Representacao do modelo incompativel"),
            std::string::npos);
  Linhas l3(6, 1);
  // The refusal is repeated when rows are requested directly, so it does not depend on the
  // installation having been completed.
  EXPECT_NE(erro([&] { se->injeta(l3.l, 0); }).find("Representacao do modelo incompativel"),
            std::string::npos);
  Rede p(3, 1);
  auto *s1 = new oSHUNT("OUT", 2, 2, 1);
  EXPECT_NE(
      erro([&] { p.carga->setmodel(modelocom("CARGA#t", s1)); }).find("Representacao do modelo incompativel"),
      std::string::npos);
}

TEST(InjecaoCasos, SemAdmitanciaSerieOTerminalOpostoNaoEntra)
{
  Rede r(1, 1);
  auto *s = new oSERIE("OUT", 2, 2, 1);
  FONTE *f;
  r.la->setmodel(modelocom("LT#t", s, &f));
  // Outputs 1 and 2 feed Gser and Bser. With both at zero nothing links terminal 1 to the voltage
  // of bus 2.
  f->out(1)->v = 0.0;
  f->out(2)->v = 0.0;
  Linhas l(2, 1);
  s->injeta(l.l, 0);
  iTENS sonda("s", 1, 1, 1);
  sonda.setno(r.no(2));
  // parrede gives a zero pair when the row has no entry for the bus, which is the expected outcome
  // for both rows.
  EXPECT_EQ(parrede(l[1], &sonda, 1), std::make_pair(0.0, 0.0));
  EXPECT_EQ(parrede(l[2], &sonda, 1), std::make_pair(0.0, 0.0));
}

// ---- Switching, relay and passive outputs ------------------------------------------------------

TEST(SaidaLogico, AbreEFechaPorLimiar)
{
  // The breaker starts closed, as the first case shows. An opening command of 0.69 does nothing
  // and 0.7 acts, so the threshold is included; both commands at 1 end closed; NaN meets no
  // threshold and leaves the breaker as it was.
  struct C {
    double abre, fecha;
    int fechado;
  } casos[] = {{0.69, 0.0, 1}, {0.7, 0.0, 0}, {1.0, 1.0, 1}, {NAN, 0.0, 1}};
  for (C c : casos) {
    Rede r(3, 3);
    DISJNT *dj = r.add(new DISJNT("DJ", 0, 1, 3));
    auto *o = new oLOGICO("OUT");
    FONTE *f;
    dj->setmodel(modelocom("DISJNT#t", o, &f));
    EXPECT_NE(dj->state()->trava, 0);
    f->out(1)->v = c.abre;
    f->out(2)->v = c.fecha;
    o->atualiza(0);
    EXPECT_EQ(dj->state()->fechado(0), c.fechado == 1) << c.abre << " " << c.fecha;
  }
}

TEST(SaidaRele, CondicoesEDisjuntor)
{
  // trip opens only when close is low: in the first case trip is 1 but close is 0.5, and the relay
  // stays at condition 1. Without a trip, a high tempz gives condition 2.
  struct C {
    double trip, fecha, tempz;
    int condicao;
    bool aberto;
  } casos[] = {
      {1.0, 0.5, 0.0, 1, false}, // close neither low nor high
      {0.0, 0.0, 0.8, 2, false}, // picked up
      {0.8, 0.0, 0.0, 3, true},  // operated, breaker opened
  };
  for (C c : casos) {
    Rede r(1, 1);
    DISJNT *dj = r.add(new DISJNT("DJ", 0, 1, 1));
    ReleT *rl = r.add(new ReleT);
    auto *o = new oRELE("OUT");
    FONTE *f;
    rl->setmodel(modelocom("RELE#t", o, &f));
    EXPECT_NE(static_cast<STATErel *>(rl->state())->trava, 0);
    // The relay acts on a breaker that is a separate device, so it has to be given one before the
    // update that may open it.
    o->setdisjnt(dj);
    f->out(1)->v = c.trip;
    f->out(2)->v = c.fecha;
    f->out(3)->v = c.tempz;
    o->atualiza(0);
    EXPECT_EQ(static_cast<STATErel *>(rl->state())->condicao(), c.condicao) << c.trip;
    EXPECT_EQ(dj->state()->fechado(0), !c.aberto) << c.trip;
  }
}

TEST(SaidaRele, RetornoAoRepousoEDisjuntorTravado)
{
  Rede r(1, 1);
  DISJNT *dj = r.add(new DISJNT("DJ", 0, 1, 1));
  SECCND *sc = r.add(new SECCND("SC", 0, 1, 1));
  ReleT *rl = r.add(new ReleT);
  auto *o = new oRELE("OUT");
  FONTE *f;
  rl->setmodel(modelocom("RELE#t", o, &f));
  // A device of another kind is not accepted, and the null passed after the valid breaker does not
  // clear it.
  o->setdisjnt(sc);
  EXPECT_EQ(o->disjnt(), nullptr);
  o->setdisjnt(dj);
  o->setdisjnt(nullptr);
  EXPECT_EQ(o->disjnt(), dj);
  STATErel *st = static_cast<STATErel *>(rl->state());
  f->out(1)->v = 0.2;
  f->out(2)->v = 0.2;
  f->out(3)->v = 0.8;
  // With tempz at 0.8 the relay picks up; dropping it to 0.2 returns it to rest, so condition 2 is
  // not latched. An input of 0.2 counts as low.
  o->atualiza(0);
  EXPECT_EQ(st->condicao(), 2);
  f->out(3)->v = 0.2;
  o->atualiza(0);
  EXPECT_EQ(st->condicao(), 1);
  // The breaker's state held by its own model: key 0 does not reach it.
  auto *ol = new oLOGICO("OUT");
  // From here the breaker's state is locked by the output of its own model. The relay still
  // reaches condition 3 on the trip below, but the breaker stays closed.
  dj->setmodel(modelocom("DISJNT#t", ol));
  f->out(1)->v = 1.0;
  f->out(2)->v = 0.0;
  o->atualiza(0);
  EXPECT_EQ(st->condicao(), 3);
  EXPECT_TRUE(dj->state()->fechado(0));
  // The breaker survives detachment.
  o->deldevice();
  EXPECT_EQ(o->disjnt(), dj);
  EXPECT_EQ(st->trava, 0);
}

TEST(SaidaOutras, PassivaRegistraSemTravar)
{
  // The devices are declared before the outputs and so are destroyed after them, which keeps the
  // registered pointers valid until the outputs are gone.
  DevT rtu("U", "RTU", "RTU", new STATEbar(nullptr, nullptr, 1));
  DevT sh("S", "SHUNT", "SHUNT", new STATEbar(nullptr, nullptr, 1));
  oOTHERS a("OUTPUT"), b("OUTPUT");
  // Success is a plain 1 here and not a key. Since no lock is taken, a second output can register
  // on the same device.
  EXPECT_EQ(a.setdevice(&rtu), 1);
  EXPECT_EQ(b.setdevice(&rtu), 1);
  EXPECT_EQ(rtu.state()->trava, 0);
  // The group is not one this output accepts. The refusal leaves the earlier registration in
  // place.
  EXPECT_EQ(a.setdevice(&sh), 0);
  EXPECT_EQ(a.device(), &rtu);
  EXPECT_EQ(a.setdevice(nullptr), 0);
}

TEST(SaidaMutua, EstadoETensoesDasLinhas)
{
  Rede r(1, 1);
  auto *sa = new oSERIE("OUT", 2, 2, 1);
  r.la->setmodel(modelocom("LT#a", sa));
  MutuaT *mt = r.add(new MutuaT(1, r.la, r.lb));
  auto *mu = new oMUTUA("OUT", 1, 1);
  mt->setmodel(modelocom("MUTUA#t", mu));
  mu->inic();
  EXPECT_EQ(complex(static_cast<STATEmut *>(mt->state())->admt(1, 1)), mu->admt(1, 1));
  // Terminal 3 and circuit 0 are out of range and fall back to terminal 1 of circuit 1, which is
  // line A. The coupling has no voltage blocks of its own: it hands out those of the lines' series
  // outputs.
  EXPECT_EQ(mu->vtrmcirc(3, 0), sa->vtrm(1));
  EXPECT_EQ(mu->vtrmcirc(2, 1), sa->vtrm(2));
  // Line B has no model: no voltage block, and no rows.
  EXPECT_EQ(mu->vtrmcirc(1, 2), nullptr);
  // Circuit 1 is driven by the voltage of line B, which has no model to supply it, so the
  // injection leaves both rows empty.
  mu->setcirc(1);
  Linhas l(2, 1);
  mu->injeta(l.l, 0);
  EXPECT_EQ(l[1]->mdl.n + l[1]->net.n, 0);
  mu->deldevice();
  EXPECT_EQ(mu->terminal(), 0);
  EXPECT_EQ(mu->circuito(), 0);
  // Once detached, the coupling no longer reaches the lines, even though line A still has its
  // model and voltage block.
  EXPECT_EQ(mu->vtrmcirc(1, 1), nullptr);
}

} // namespace
