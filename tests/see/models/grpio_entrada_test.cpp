// Input blocks: bus voltages in every representation and form with their rows, frequency, device
// currents and powers, switch state and other models' variables.
#include "grpio_rede.h"

#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{

// No exception gives an empty text, in which a search for an expected phrase finds nothing and the
// test fails.
std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "";
}

// Outputs come in pairs counted from 1, component k at 2k - 1 and 2k. Form 2 holds modulus and
// angle, the other form real and imaginary parts, and both are returned as one complex number.
complex par(BLCINP *b, int k, int forma)
{
  double u1 = b->out(2 * k - 1)->val(), u2 = b->out(2 * k)->val();
  return forma == 2 ? std::polar(u1, u2) : complex(u1, u2);
}

// ---- Voltage -----------------------------------------------------------------------------------

struct CasoV {
  // r is the representation asked of the block and m the one the network is built with. forma
  // gives the coordinates of the outputs and formalinha those of the row's derivatives.
  int r, m, forma, formalinha;
};

void PrintTo(const CasoV &c, std::ostream *os)
{
  *os << "r " << c.r << " m " << c.m << " forma " << c.forma << " linha " << c.formalinha;
}

class Tensao : public testing::TestWithParam<CasoV>
{
};

TEST_P(Tensao, ValoresELinhasConferem)
{
  const CasoV c = GetParam();
  std::string caso = "r " + std::to_string(c.r) + " m " + std::to_string(c.m) + " forma " +
                     std::to_string(c.forma) + " linha " + std::to_string(c.formalinha);
  Rede rede(c.m, 1);
  iTENS v("V", c.forma, 1, c.r);
  v.setno(rede.no(2));
  v.inic();
  STATEbar *st = rede.barra(2)->state();

  // Expected: phases from the bus, then the representation asked.
  complex a = alfa, a2 = alfa2, F[4], E[4];
  // With one component the phases are the positive sequence turned by a2 and a. With two, the bus
  // keeps positive, negative and zero in that order. With three it keeps the phases themselves.
  if (c.m == 1) {
    F[1] = st->tensao(1);
    F[2] = a2 * F[1];
    F[3] = a * F[1];
  } else if (c.m == 2) {
    complex p = st->tensao(1), n = st->tensao(2), z = st->tensao(3);
    F[1] = z + p + n;
    F[2] = z + a2 * p + a * n;
    F[3] = z + a * p + a2 * n;
  } else {
    for (int k = 1; k <= 3; ++k)
      F[k] = st->tensao(k);
  }
  if (c.r == 3) {
    for (int k = 1; k <= 3; ++k)
      E[k] = F[k];
  } else {
    // Since a * a2 = 1, a purely positive set gives E[1] = F[1], while E[2] and E[3] cancel
    // because 1 + a + a2 = 0.
    E[1] = (F[1] + a * F[2] + a2 * F[3]) / 3.0;
    E[2] = (F[1] + a2 * F[2] + a * F[3]) / 3.0;
    E[3] = (F[1] + F[2] + F[3]) / 3.0;
  }
  int n = ncomp(c.r);
  for (int k = 1; k <= n; ++k) {
    complex x = par(&v, k, c.forma);
    EXPECT_NEAR(x.real(), E[k].real(), 1e-12) << caso << " k " << k;
    EXPECT_NEAR(x.imag(), E[k].imag(), 1e-12) << caso << " k " << k;
  }
  // Positive sequence alone must give exact zeros in the other two components, not the small
  // rounding residue that the tolerance above would accept.
  if (c.r == 2 && c.m == 1) {
    EXPECT_EQ(v.out(3)->val(), 0.0);
    EXPECT_EQ(v.out(6)->val(), 0.0);
  }

  // Rows against differences in the row's coordinates of every bus component.
  const double h = 1e-6;
  // The derivative row of each output is checked against central differences, (f(+h) - f(-h)) /
  // 2h, for both coordinates of every bus component.
  for (int j = 1; j <= 2 * n; ++j) {
    dP l(c.formalinha);
    v.dp(&l, v.out(j));
    for (int cc = 1; cc <= st->nodes(); ++cc) {
      complex V0 = st->tensao(cc);
      double d[2];
      for (int p = 0; p < 2; ++p) {
        // Moves one coordinate of the bus voltage by e, evaluates the block again and returns
        // output j. It starts from V0 each time, so the steps do not add up.
        auto muda = [&](double e) {
          if (c.formalinha == 1)
            st->tensao(cc) = V0 + (p == 0 ? complex(e) : complex(0.0, e));
          else
            st->tensao(cc) = p == 0 ? std::polar(std::abs(V0) + e, std::arg(V0))
                                    : std::polar(std::abs(V0), std::arg(V0) + e);
          v.inic();
          return v.out(j)->val();
        };
        double fa = muda(h), fz = muda(-h);
        st->tensao(cc) = V0;
        d[p] = (fa - fz) / (2 * h);
      }
      // The voltage is back at V0, but the outputs still hold the value of the last step until
      // this evaluation.
      v.inic();
      auto pr = parrede(&l, &v, cc);
      EXPECT_NEAR(pr.first, d[0], 1e-6) << caso << " saida " << v.out(j)->name() << " cmp " << cc;
      EXPECT_NEAR(pr.second, d[1], 1e-6) << caso << " saida " << v.out(j)->name() << " cmp " << cc;
    }
  }
}

std::vector<CasoV> casosv()
{
  // Three representations, three kinds of bus, two forms and two row coordinates make 36 cases.
  std::vector<CasoV> v;
  for (int r = 1; r <= 3; ++r)
    for (int m = 1; m <= 3; ++m)
      for (int f = 1; f <= 2; ++f)
        for (int fl = 1; fl <= 2; ++fl)
          v.push_back({r, m, f, fl});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Representacoes, Tensao, testing::ValuesIn(casosv()));

TEST(TensaoCasos, NomesEPadraoSemBarra)
{
  iTENS r1("V", 1, 1, 1), p2("V", 2, 1, 2), p3("V", 2, 1, 3), r3("V", 1, 1, 3);
  EXPECT_STREQ(r1.out(2)->name(), "Vim");
  EXPECT_STREQ(p2.out(3)->name(), "Vnegmod");
  EXPECT_STREQ(p3.out(6)->name(), "Vcang");
  // Without a node the evaluation gives a balanced set of unit modulus: phase B at -120 degrees,
  // phase C at +120 degrees and no negative sequence.
  for (iTENS *b : {&r1, &p2, &p3, &r3})
    b->inic();
  EXPECT_EQ(r1.out(1)->val(), 1.0);
  EXPECT_EQ(r1.out(2)->val(), 0.0);
  EXPECT_EQ(p2.out(3)->val(), 0.0);
  const double ang = 2.0 * M_PI / 3.0;
  EXPECT_EQ(p3.out(3)->val(), 1.0);
  EXPECT_NEAR(p3.out(4)->val(), -ang, 1e-15);
  EXPECT_NEAR(p3.out(6)->val(), ang, 1e-15);
  EXPECT_EQ(r3.out(3)->val(), -0.5);
  EXPECT_EQ(r3.out(4)->val(), -0.5 * RAIZ3);
  EXPECT_EQ(r3.out(6)->val(), 0.5 * RAIZ3);
  // No bus, no terms.
  dP l(1);
  r3.dp(&l, r3.out(3));
  EXPECT_EQ(l.net.n, 0);
}

TEST(TensaoCasos, ZeroPolarESaidaDeOutroBloco)
{
  Rede rede(1, 1);
  rede.barra(1)->state()->tensao(1) = 0.0;
  iTENS v("V", 2, 1, 1), w("W", 1, 1, 1);
  v.setno(rede.no(1));
  v.inic();
  EXPECT_EQ(v.out(1)->val(), 0.0);
  // A zero voltage has no defined angle, and the polar form is expected to give 0.
  EXPECT_EQ(v.out(2)->val(), 0.0);
  // The odd value shows whether dp evaluates the block. For an output that belongs to another
  // block it has to return 0, add no term and leave the outputs alone.
  v.out(1)->v = 99.0;
  dP l(1);
  EXPECT_EQ(v.dp(&l, w.out(1)), 0.0);
  EXPECT_EQ(l.net.n, 0);
  EXPECT_EQ(v.out(1)->val(), 99.0);
}

// A positive-sequence block read first on a bus of one component and then on a bus of three gives
// what a block made for the second bus gives, values and rows, and back on the first bus again what
// it gave there.
TEST(TensaoCasos, MesmoBlocoEmBarrasDeUmaETresComponentes)
{
  for (int m : {MOD_SEQPNZ, MOD_PHASES})
    for (int forma : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "m " << m << " forma " << forma);
      Rede uma(MOD_SEQPOS, MOD_SEQPOS), tres(m, MOD_SEQPOS);
      iTENS movido("V", forma, 1, MOD_SEQPOS), novo("V", forma, 1, MOD_SEQPOS);
      movido.setno(uma.no(2));
      movido.inic();
      // The values at the first bus are kept for the last step, where the block returns to it
      // after having read three components.
      const double antes[2] = {movido.out(1)->val(), movido.out(2)->val()};
      movido.setno(tres.no(2));
      novo.setno(tres.no(2));
      movido.inic();
      novo.inic();
      for (int j = 1; j <= 2; ++j) {
        // Comparing bits tells 0.0 from -0.0, which an ordinary comparison of doubles takes as
        // equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(movido.out(j)->v), std::bit_cast<std::uint64_t>(novo.out(j)->v)) << j;
        for (int fl : {1, 2}) {
          dP lm(fl), ln(fl);
          movido.dp(&lm, movido.out(j));
          novo.dp(&ln, novo.out(j));
          // All three bus components are compared, since a positive-sequence output on such a bus
          // can depend on each of them.
          for (int cc = 1; cc <= 3; ++cc)
            EXPECT_EQ(parrede(&lm, &movido, cc), parrede(&ln, &novo, cc)) << j << " linha " << fl << " cmp " << cc;
        }
      }
      movido.setno(uma.no(2));
      movido.inic();
      EXPECT_EQ(movido.out(1)->val(), antes[0]);
      EXPECT_EQ(movido.out(2)->val(), antes[1]);
    }
}

// Given its bus and the bus voltage, a block of one positive-sequence component gives the very bits
// of its own evaluation from the bus: signed zeros, both forms, a voltage that moves, outputs written
// by someone else in between; a block of phases evaluates itself from the bus.
TEST(TensaoCasos, DadaATensaoDaBarraOsMesmosBitsQueDaBarra)
{
  // Signed zeros matter in the polar form, where the sign of a zero part can change the angle. The
  // negative real voltage lies on the edge where the angle jumps between -pi and pi.
  const complex casos[] = {{1.02, -0.1}, {-0.0, -0.0}, {0.0, 0.0}, {-0.3, 0.0}, {0.97, 0.25}};
  auto bits = [](BLCINP &b) {
    return std::vector<std::uint64_t>{std::bit_cast<std::uint64_t>(b.out(1)->v), std::bit_cast<std::uint64_t>(b.out(2)->v)};
  };
  for (int forma : {1, 2}) {
    Rede rede(MOD_SEQPOS, MOD_SEQPOS);
    const BARRA *b = rede.barra(2);
    // This is a reference into the bus state, so assigning to V moves the bus voltage that the
    // blocks read.
    tens &V = rede.barra(2)->state()->tensao(1);
    iTENS dada("V", forma, 1, MOD_SEQPOS), propria("V", forma, 1, MOD_SEQPOS), fases("V", forma, 1, MOD_PHASES);
    dada.setno(rede.no(2));
    propria.setno(rede.no(2));
    fases.setno(rede.no(2));
    for (const complex &c : casos)
      for (bool escrita : {false, true}) {
        SCOPED_TRACE(testing::Message() << "forma " << forma << " V " << c << " escrita " << escrita);
        V = tens(c.real(), c.imag());
        dada.inic(b, complex(V));
        propria.inic();
        EXPECT_EQ(bits(dada), bits(propria));
        if (escrita) {
          // The same voltage is given again after the outputs are overwritten. A block that
          // skipped the work because its voltage had not changed would keep 99 and -99.
          dada.out(1)->v = 99.0;
          dada.out(2)->v = -99.0;
          dada.inic(b, complex(V));
          EXPECT_EQ(bits(dada), bits(propria));
        }
      }
    // Phases on a positive-sequence bus: the block reads the bus itself, whatever it is given.
    V = tens(1.01, 0.05);
    iTENS ref("V", forma, 1, MOD_PHASES);
    ref.setno(rede.no(2));
    ref.inic();
    // The voltage given differs from the one at the bus, so a block that used it would not match
    // ref.
    fases.inic(b, complex(0.5, 0.5));
    for (int k = 1; k <= ref.nout(); ++k)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(fases.out(k)->v), std::bit_cast<std::uint64_t>(ref.out(k)->v)) << k;
  }
}

TEST(TensaoCasos, SegueOTerminalDoDispositivoDoModelo)
{
  Rede rede(1, 1);
  auto *s = new oSERIE("OUT", 2, 2, 1);
  MODEL *m = modelocom("LT#t", s);
  auto *v = new iTENS("V", 1, 1, 1);
  m->addblc(v, 0);
  rede.la->setmodel(m);
  v->setno(rede.no(2));
  EXPECT_EQ(v->terminal(), 2);
  v->setno(rede.no(3)); // not a terminal of the line: the terminal stays
  EXPECT_EQ(v->terminal(), 2);
  // Terminal 3 changes nothing, yet the call returns 1 just as the accepted call for terminal 1
  // does, so the result does not tell the two apart.
  EXPECT_EQ(v->setterm(3), 1);
  EXPECT_EQ(v->terminal(), 2);
  EXPECT_EQ(v->no(), rede.no(2));
  EXPECT_EQ(v->setterm(1), 1);
  EXPECT_EQ(v->no(), rede.no(1));
  // Unbound, the first evaluation binds to the node of its terminal.
  v->desliga();
  v->inic();
  EXPECT_EQ(v->no(), rede.no(1));
  // The output block's voltage blocks are bound to both terminals.
  EXPECT_EQ(static_cast<iTENS *>(s->vtrm(2))->no(), rede.no(2));
  EXPECT_EQ(static_cast<iTENS *>(s->vtrm(2))->terminal(), 2);
}

// ---- Frequency ---------------------------------------------------------------------------------

struct IlhaT : SERVINP {
  double freqilha(ILHA *) override { return 1.02; }
};

TEST(Frequencia, DaBarraDaIlhaOuUnitaria)
{
  Rede rede(1, 1);
  IlhaT ilhas;
  setservinp(&ilhas);
  int ilha = 0;
  rede.barra(1)->setilha(reinterpret_cast<ILHA *>(&ilha));
  // The bus gives 0.99, the island 1.02 and the default is 1.0, so each output tells which source
  // it used. Kind 'X' falls to the default even with a node, as does 'S' without one.
  rede.barra(1)->state()->frequencia() = 0.99;
  rede.barra(1)->estimafreqlocal = 1;
  iFREQ b("F", 'B', 1), s("F", 'S', 1), solta("F", 'S', 1), x("F", 'X', 1);
  b.setno(rede.no(1));
  s.setno(rede.no(1));
  x.setno(rede.no(1));
  for (iFREQ *f : {&b, &s, &solta, &x})
    f->inic();
  EXPECT_EQ(b.out(1)->val(), 0.99);
  EXPECT_EQ(s.out(1)->val(), 1.02);
  EXPECT_EQ(solta.out(1)->val(), 1.0);
  EXPECT_EQ(x.out(1)->val(), 1.0);
  EXPECT_EQ(b.addout("g"), nullptr);
  dP l(1);
  b.dp(&l, b.out(1));
  EXPECT_EQ(l.net.n + l.mdl.n, 0);
  // The bus and the global service refer to locals of this test, so both links are cut before it
  // ends.
  rede.barra(1)->setilha(nullptr);
  setservinp(nullptr);
}

// ---- Device currents and powers ----------------------------------------------------------------

TEST(Corrente, TerminalEValoresDoEstado)
{
  Rede rede(3, 3);
  auto *s = new oSHUNT("OUT", 2, 2, 3);
  rede.carga->setmodel(modelocom("CARGA#t", s));
  auto *se = new oSERIE("OUT", 2, 2, 3);
  rede.la->setmodel(modelocom("LT#t", se));
  iCORR i1("I", 1), i2("I", 2), i3("I", 3);
  // A terminal the device does not have falls back to 1: 2 on the load and 5 on the line. Terminal
  // 2 of the line is kept.
  i1.setdevice(rede.carga, 2);
  EXPECT_EQ(i1.terminal(), 1);
  i2.setdevice(rede.la, 5);
  EXPECT_EQ(i2.terminal(), 1);
  i3.setdevice(rede.la, 2);
  EXPECT_EQ(i3.terminal(), 2);
  for (iCORR *i : {&i1, &i2, &i3})
    i->inic();
  STATEsht *sh = rede.carga->state();
  STATEser *sr = rede.la->state();
  EXPECT_EQ(par(&i1, 1, 1), complex(sh->correntepos(1000)));
  EXPECT_EQ(par(&i2, 2, 1), complex(sr->correnteneg(1, 1000)));
  EXPECT_EQ(par(&i2, 3, 1), complex(sr->correntezer(1, 1000)));
  EXPECT_EQ(par(&i3, 3, 1), complex(sr->correnteC(2, 1000)));
  EXPECT_STREQ(i3.out(6)->name(), "Icim");
  iPOTE p("S", 1);
  p.setdevice(rede.la, 2);
  p.inic();
  // The power of representation 1 is a third of the sum of the three phase powers at the terminal.
  complex S = (complex(sr->potencia(2, 1)) + complex(sr->potencia(2, 2)) + complex(sr->potencia(2, 3))) / 3.0;
  EXPECT_NEAR(std::abs(par(&p, 1, 1) - S), 0.0, 1e-12);
}

TEST(Corrente, EstadoDeSequenciaPositivaEmFasesESequencias)
{
  Rede rede(1, 1);
  auto *s = new oSHUNT("OUT", 2, 2, 1);
  rede.carga->setmodel(modelocom("CARGA#t", s));
  iCORR i2("I", 2), i3("I", 3);
  i2.setdevice(rede.carga, 0);
  i3.setdevice(rede.carga, 0);
  i2.inic();
  i3.inic();
  // Negative and zero sequence must be exactly zero here, while phases B and C are phase A turned
  // by alfa2 and alfa.
  EXPECT_EQ(par(&i2, 2, 1), complex(0.0));
  EXPECT_EQ(par(&i2, 3, 1), complex(0.0));
  complex Ia = par(&i3, 1, 1);
  EXPECT_NEAR(std::abs(par(&i3, 2, 1) - Ia * alfa2), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(par(&i3, 3, 1) - Ia * alfa), 0.0, 1e-12);
  // Their rows would need terms the device's model does not have: refused.
  dP l(1);
  EXPECT_NE(erro([&] { i3.dp(&l, i3.out(3)); }).find("sequencia positiva"), std::string::npos);
}

struct CasoI {
  const char *dev;
  int rep, modo, tipo, term;
  // The power input takes its coefficients from the same device state, so it shares the cases with
  // the three current representations.
  int entrada; // 1, 2, 3: current input of that representation; 0: power input
};

void PrintTo(const CasoI &c, std::ostream *os)
{
  *os << c.dev << " rep " << c.rep << " modo " << c.modo << " tipo " << c.tipo << " term " << c.term
      << " entrada " << c.entrada;
}

class InjecaoLida : public testing::TestWithParam<CasoI>
{
};

// The rows of a current or power input are those of the state it reads, as the device's model
// keeps it.
TEST_P(InjecaoLida, LinhasConferemComOEstado)
{
  const CasoI c = GetParam();
  std::string caso = std::string(c.dev) + " rep " + std::to_string(c.rep) + " modo " +
                     std::to_string(c.modo) + " tipo " + std::to_string(c.tipo) + " term " +
                     std::to_string(c.term) + " entrada " + std::to_string(c.entrada);
  Rede rede(c.rep, c.rep);
  FONTE *f;
  MODEL *m;
  DEVICE *d;
  // The first letter picks the device: 'C' takes the load with a shunt output block, anything else
  // the line with a series one.
  if (c.dev[0] == 'C') {
    m = modelocom("CARGA#t", new oSHUNT("OUT", c.tipo, c.modo, c.rep), &f);
    d = rede.carga;
  } else {
    m = modelocom("LT#t", new oSERIE("OUT", c.tipo, c.modo, c.rep), &f);
    d = rede.la;
  }
  // The two classes need a common base pointer for the conditional to compile, so one branch is
  // cast to it.
  INPDEVC *e = c.entrada ? static_cast<INPDEVC *>(new iCORR("E", c.entrada)) : new iPOTE("E", 1);
  m->addblc(e, 0);
  d->setmodel(m);
  e->setdevice(d, c.term);
  // The model is updated first, so that the device state follows the moved variable or voltage.
  // Only then does the input read it. In the other order it would see the values of the previous
  // step.
  auto valor = [&](int j) {
    m->atualiza(0, 0);
    e->inic();
    return e->out(j)->val();
  };
  const double h = 1e-6;
  for (int j = 1; j <= e->nout(); ++j) {
    dP l(1);
    e->dp(&l, e->out(j));
    // Asking for the rows must leave the model in the mode it was built with.
    EXPECT_EQ(m->modo(), c.modo) << caso;
    for (int i = 1; i <= f->nout(); ++i) {
      VAROUT *v = f->out(i);
      double x0 = v->v;
      v->v = x0 + h;
      double fa = valor(j);
      v->v = x0 - h;
      double fz = valor(j);
      v->v = x0;
      EXPECT_NEAR(l.coef(v), (fa - fz) / (2 * h), 1e-6)
          << caso << " saida " << e->out(j)->name() << " " << v->name();
    }
    // The last difference left the state at a moved point. This call brings it back before the
    // voltages are moved.
    valor(j);
    // Both buses are checked for both devices, so a term on a bus the quantity does not depend on
    // has to come out as zero.
    for (int ib = 1; ib <= 2; ++ib) {
      STATEbar *st = rede.barra(ib)->state();
      for (int cc = 1; cc <= st->nodes(); ++cc) {
        complex V0 = st->tensao(cc);
        double dd[2];
        for (int p = 0; p < 2; ++p) {
          st->tensao(cc) = V0 + (p == 0 ? complex(h) : complex(0.0, h));
          double fa = valor(j);
          st->tensao(cc) = V0 - (p == 0 ? complex(h) : complex(0.0, h));
          double fz = valor(j);
          st->tensao(cc) = V0;
          dd[p] = (fa - fz) / (2 * h);
        }
        valor(j);
        // The injection row is read through a voltage block of the network's own representation
        // bound to this node, because the input under test is not a voltage block.
        iTENS sonda("s", 1, 1, c.rep);
        sonda.setno(rede.no(ib));
        auto pr = parrede(&l, &sonda, cc);
        EXPECT_NEAR(pr.first, dd[0], 1e-5)
            << caso << " saida " << e->out(j)->name() << " barra " << ib << " cmp " << cc;
        EXPECT_NEAR(pr.second, dd[1], 1e-5)
            << caso << " saida " << e->out(j)->name() << " barra " << ib << " cmp " << cc;
      }
    }
  }
}

std::vector<CasoI> casosi()
{
  std::vector<CasoI> v;
  for (int rep : {1, 3})
    for (int modo : {1, 2})
      for (int entrada = 0; entrada <= 3; ++entrada) {
        // With a positive-sequence network only the power and the positive current are checked.
        // Rows of the other currents are refused, as the test above shows for the phases.
        if (rep == 1 && entrada > 1)
          continue;
        // The load pairs modo 1 with tipo 2 and modo 2 with tipo 1, while the line uses equal
        // numbers, so the four combinations are met between the two devices.
        v.push_back({"CARGA", rep, modo, 3 - modo, 1, entrada});
        v.push_back({"LT", rep, modo, modo, 2, entrada});
      }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Dispositivos, InjecaoLida, testing::ValuesIn(casosi()));

// ---- Switch state ------------------------------------------------------------------------------

TEST(Chave, UmaFaseAbertaEhAberta)
{
  Rede rede(3, 3);
  DISJNT *dj = rede.add(new DISJNT("DJ", 0, 1, 3));
  MODEL *m = modelocom("DISJNT#t", new oLOGICO("OUT"));
  auto *st = new iLOGI("S");
  m->addblc(st, 0);
  dj->setmodel(m);
  EXPECT_EQ(st->addout("x"), nullptr);
  st->inic(); // binds to the model's switch
  EXPECT_EQ(st->device(), dj);
  EXPECT_EQ(st->out(1)->val(), 1.0);
  // Opening one phase of three is enough for the output to fall from 1 to 0.
  dj->state()->abre(2, -1);
  dP l(1);
  // No inic comes between the opening and the check: the output is expected to be current after dp
  // alone, which adds no term.
  st->dp(&l, st->out(1));
  EXPECT_EQ(st->out(1)->val(), 0.0);
  EXPECT_EQ(l.net.n + l.mdl.n, 0);
  // A current input bound to the switch reads nothing.
  iCORR i("I", 1);
  i.setdevice(dj, 2);
  // The value set here has to survive the evaluation, because a switch gives no current to read.
  i.out(1)->v = 7.0;
  i.inic();
  EXPECT_EQ(i.out(1)->val(), 7.0);
}

// ---- Other models' variables -------------------------------------------------------------------

struct Medidor {
  // A device with its own model and three source variables of 10, 20 and 30. Only x1 and x3 are
  // also outputs of the model, so x2 can be found solely by a search among the variables.
  DevT dev;
  MODEL *m;
  FONTE *f;
  Medidor(const char *grupo, const char *nome = "MED")
      : dev(nome, grupo, grupo, new STATEbar(nullptr, nullptr, 1)),
        m(new MODEL((std::string(grupo) + "#m").c_str(), nullptr))
  {
    f = new FONTE(3);
    m->addblc(f, 0);
    f->out(1)->v = 10.0;
    f->out(2)->v = 20.0;
    f->out(3)->v = 30.0;
    m->addgrpout("x1");
    m->addgrpout("x3");
    dev.setmodel(m);
  }
};

TEST(Externa, EscolhaDaFontePelaMascara)
{
  VISTADEVICE *antes = vistadevice();
  setvistadevice(vistadevicerede());
  {
    Medidor med("MEDIDOR");
    iMODEL a("E", "x2", 0), b("E", "x2", 1), c("E", "x3", 4), d("E", "x2", 9);
    EXPECT_STREQ(a.nomedevice(), "NO DEVICE");
    a.setdevice(&med.dev, 0);
    EXPECT_STREQ(a.nomedevice(), "MED");
    // For a meter with mask 0 the name "x2" is not followed: the input takes the first output of
    // the model.
    EXPECT_EQ(a.var()->ptrcnx, med.m->out(1)); // the meter's measurement
    b.setdevice(&med.dev, 0);
    EXPECT_EQ(b.var()->ptrcnx, med.f->out(2)); // the named variable
    EXPECT_EQ(d.ligafonte(), nullptr);
    // Mask 9 joins bits 1 and 8. Bit 1 passes over the measurement and bit 8 rules out the search
    // by name, which leaves nothing to connect.
    d.setdevice(&med.dev, 0);
    EXPECT_EQ(d.var()->ptrcnx, nullptr); // bit 8: no search among the variables

    Medidor rtu("RTU", "U");
    c.setdevice(&rtu.dev, 0);
    EXPECT_EQ(c.var()->ptrcnx, rtu.f->out(3)); // bit 4: the unknown of that name, not the channel
    iMODEL u("E", "x3", 0);
    u.setdevice(&rtu.dev, 0);
    EXPECT_EQ(u.var()->ptrcnx, rtu.m->out("x3")); // the unit's channel of that name
    // With a device bound, a name that is not found drops the old connection instead of keeping a
    // source of another name.
    EXPECT_EQ(u.setvar("nada"), nullptr);
    EXPECT_EQ(u.var()->ptrcnx, nullptr);

    // Evaluation only while active; "key" follows the activity.
    EXPECT_EQ(b.out(2)->val(), -1.0);
    // The source holds 20, so a 0 after inic shows that an inactive input reads nothing.
    b.out(1)->v = 0.0;
    b.inic();
    EXPECT_EQ(b.out(1)->val(), 0.0);
    b.liga();
    EXPECT_EQ(b.out(2)->val(), 1.0);
    b.inic();
    EXPECT_EQ(b.out(1)->val(), 20.0);
    med.f->out(2)->v = 21.0;
    // The source has changed since the last inic, and evaluating the output alone already brings
    // the new value.
    EXPECT_EQ(b.out(1)->calc(0), 21.0);
    dP l(1);
    // The input passes its source on unchanged, so the coefficient is 1. The "key" output depends
    // on no variable and adds no term.
    b.dp(&l, b.out(1));
    EXPECT_EQ(l.coef(med.f->out(2)), 1.0);
    dP lk(1);
    b.dp(&lk, b.out(2));
    EXPECT_EQ(lk.mdl.n, 0);
    b.out(2)->calc(0);
    EXPECT_EQ(b.out(2)->val(), 1.0);

    // The measurement's source object, for the island pass.
    EXPECT_EQ(a.medidor(), &med.dev);
    iMODEL solto("E", nullptr, 0);
    EXPECT_STREQ(solto.var()->name(), "input");
    EXPECT_EQ(solto.medidor(), nullptr);
    a.desliga();
    EXPECT_EQ(a.var()->ptrcnx, nullptr);
    EXPECT_STREQ(a.nomedevice(), "NO DEVICE");
  }
  setvistadevice(antes);
}

TEST(Externa, TravaDaAtividade)
{
  iMODEL e("E", "v", 0);
  // Lock 1 refuses activation. Lock 2, set below on an active input, refuses deactivation and is
  // returned by desativa, which gives 0 when it does not refuse.
  e.settrava(1);
  e.liga();
  EXPECT_EQ(e.ativo(), 0);
  EXPECT_EQ(e.desativa(), 0);
  EXPECT_EQ(e.out(2)->val(), -1.0);
  e.settrava(0);
  e.liga();
  EXPECT_EQ(e.ativo(), 1);
  e.settrava(2);
  EXPECT_EQ(e.desativa(), 2);
  EXPECT_EQ(e.ativo(), 1);
  EXPECT_EQ(e.out(2)->val(), 1.0);
  e.settrava(1);
  EXPECT_EQ(e.desativa(), 0);
  EXPECT_EQ(e.ativo(), 0);
}

TEST(Externa, RenomearSemDispositivoMantemALigacaoENomesLongos)
{
  MODEL m("X", nullptr);
  FONTE *f = new FONTE(1);
  m.addblc(f, 0);
  iMODEL e("E", "x1", 0);
  liga(e.var(), f->out(1));
  // With no device there is nowhere to search for "y". The input takes the new name and keeps its
  // hand-made connection, while the output keeps the name it was built with.
  EXPECT_EQ(e.setvar("y"), nullptr);
  EXPECT_EQ(e.var()->ptrcnx, f->out(1));
  EXPECT_STREQ(e.var()->name(), "y");
  EXPECT_STREQ(e.out(1)->name(), "x1");
  std::string longo(300, 'N');
  e.setnomedevice(longo.c_str());
  EXPECT_EQ(e.nomedevice(), longo);
  // The connection was made by hand and is undone before the locals are destroyed.
  e.var()->desliga(1);
}

TEST(Externa, ServicoDosDispositivos)
{
  VISTADEVICE *antes = vistadevice();
  setvistadevice(vistadevicerede());
  {
    // The service hands over a new block that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<BLCOUT> o(servblc()->oothers("OUTPUT"));
    EXPECT_STREQ(o->classe(), "oOTHERS");
    std::unique_ptr<BLCOUT> s(servblc()->oserie(" ", 1, 1, 3));
    EXPECT_STREQ(s->classe(), "oSERIE");
    // The last argument, 3, comes back as the model's representation. It also shapes the input
    // list, with 66 inputs and the first current at 19.
    EXPECT_EQ(s->model3ph(), 3);
    EXPECT_EQ(s->ninp(), 66);
    EXPECT_STREQ(s->inp(19)->name(), "I1are");
    iMODEL e("E", "x1", 0);
    // A name of 80 characters has to come back whole through the service.
    std::string nome(80, 'M');
    e.setnomedevice(nome.c_str());
    EXPECT_EQ(std::string(servblc()->nomedevice(&e)), nome);
    iTENS t("V", 1, 1, 1);
    // A voltage block names no other device, and the service answers with null rather than an
    // empty text.
    EXPECT_EQ(servblc()->nomedevice(&t), nullptr);
    Medidor med("MEDIDOR");
    // Binding through the service has the same effect as calling setdevice on the input: the
    // device is kept and its measurement connected.
    servblc()->setdevice(&e, &med.dev, 0);
    EXPECT_EQ(e.device(), &med.dev);
    EXPECT_EQ(e.var()->ptrcnx, med.m->out(1));
  }
  setvistadevice(antes);
}

} // namespace
