/*
 * Tests of the memoryless, logic, delay, source, integrator and memory blocks, which check output
 * values, derivative rows, residuals and error texts. In most tests a Montagem owns the block
 * under test and a FONTE whose outputs act as the unknowns feeding it; a test changes those
 * values, evaluates an output and compares. Time-dependent blocks read the global temposimulacao,
 * which a Tempo object moves and sets back to 0. Blocks with memory carry state from one
 * evaluation to the next, so the rows of their sequence tables depend on those above and cannot be
 * reordered.
 */
#include "see/models/grpnlin.h"

#include "fakes.h"
#include "fonte.h"
#include "see/models/grpdin.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

const double NaN = std::numeric_limits<double>::quiet_NaN();
// Recognised by exact comparison, so it has to be an ordinary number. NaN could not serve: it
// never compares equal to itself, and the tables also use it as a real input value.
const double DESL = 1e300; // an input left unconnected

// Turns a thrown EXCEPTION into its message and a normal return into a fixed text, so both
// outcomes can be checked with one string comparison. Other exception types pass through to the
// test framework.
std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

// Simulation time set for one test and put back at its end.
struct Tempo {
  explicit Tempo(double t = 0.0) { temposimulacao = t; }
  // Writes 0 rather than the earlier value, so a Tempo nested inside another would lose the outer
  // time.
  ~Tempo() { temposimulacao = 0.0; }
  void operator=(double t) { temposimulacao = t; }
};

// A block with its inputs fed by unknowns of given values (DESL: left unconnected).
struct Montagem {
  // Owns the block given to the constructor. The raw pointers that tests keep to it (l, d, z and
  // so on) are valid only while the Montagem lives. Members are destroyed in reverse order, so the
  // source goes before the block.
  std::unique_ptr<BLC> b;
  std::unique_ptr<FONTE> f;
  // Holds connected inputs only, so its index can differ from the input number: for {2, DESL,
  // 1.5}, x[0] feeds input 1 and x[1] feeds input 3.
  std::vector<VAROUT *> x;
  Montagem(BLC *bloco, std::vector<double> v) : b(bloco), f(new FONTE((int)v.size()))
  {
    // The source gets an output for each listed value, even an unconnected one, so output i always
    // matches input i of the block and set() can use the block's own numbering, which starts at 1.
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] != DESL)
        x.push_back(f->liga((int)i + 1, bloco, (int)i + 1, v[i]));
  }
  VAROUT *y() { return b->out(1); }
  double calc()
  {
    b->out(1)->calc(0);
    return b->out(1)->v;
  }
  void set(int i, double v) { f->out(i)->v = v; }
};

// Configures a new block inside a single expression and hands the same pointer back. Callers spell
// out the type argument because a lambda cannot be deduced against std::function.
template <class B> B *com(B *b, std::function<void(B *)> ajuste)
{
  ajuste(b);
  return b;
}

} // namespace

// Values and rows of the memoryless blocks against central differences.
TEST(NaoLineares, LinhasConferemComDiferencasFinitas)
{
  // STEP and CURV depend on this time. At 0.5 the curve from 1 at time 0 to 2 at time 1 gives a
  // factor of 1.5, hence 0.4 · 1.5 = 0.6; STEP is already past its step and gives 0.4 · 3 = 1.2.
  Tempo t(0.5);
  auto limit = [](LIMIT *l) {
    l->setlmin("-1");
    l->setlmax("1");
  };
  // Inside the band the output is its midpoint, (0.5 + 1.5) / 2 = 1.0, whatever the input.
  auto banda = [](DEADBAND *d) {
    d->setumin("0.5");
    d->setumax("1.5");
  };
  auto pontos = [](PTOS *p) {
    p->addpto(0, 0);
    p->addpto(1, 10);
    p->addpto(2, 12);
  };
  struct Caso {
    std::string nome;
    // A factory rather than a block, so each block is created when its row runs and passes
    // straight to a Montagem that deletes it.
    std::function<BLC *()> cria;
    std::vector<double> x;
    double y;
  } casos[] = {
      {"LIMIT dentro", [&] { return com<LIMIT>(new LIMIT("b"), limit); }, {0.3}, 0.3},
      {"LIMIT Lmax ligado", [&] { return com<LIMIT>(new LIMIT("b"), limit); }, {2, DESL, 1.5}, 1.5},
      {"LIMIT Lmin ligado", [&] { return com<LIMIT>(new LIMIT("b"), limit); }, {-2, -0.5}, -0.5},
      {"LIMIT abaixo", [&] { return com<LIMIT>(new LIMIT("b"), limit); }, {-2}, -1},
      {"DEADBAND fora", [&] { return com<DEADBAND>(new DEADBAND("b"), banda); }, {1.7}, 1.7},
      {"DEADBAND dentro", [&] { return com<DEADBAND>(new DEADBAND("b"), banda); }, {1.2}, 1.0},
      {"SELECT sgn1", [] { return new SELECT("b"); }, {0.7, 2, 3}, 2},
      {"SELECT sgn2", [] { return new SELECT("b"); }, {-0.7, 2, 3}, 3},
      {"MAX",
       [] { return com<MAX>(new MAX("b"), [](MAX *m) { m->addinp("b"), m->addinp("c"); }); },
       {1, 3, 2},
       3},
      {"MIN",
       [] { return com<MIN>(new MIN("b"), [](MIN *m) { m->addinp("b"), m->addinp("c"); }); },
       {1, 3, 2},
       1},
      {"STEP", [] { return com<STEP>(new STEP("b"), [](STEP *s) { s->setk("3"); }); }, {0.4}, 1.2},
      {"CURV", [] { return com<CURV>(new CURV("b"), [](CURV *c) { c->addpto(1, 2); }); }, {0.4}, 0.6},
      {"PTOS", [&] { return com<PTOS>(new PTOS("b"), pontos); }, {1.5}, 11},
      {"GREATER", [] { return new GREATER("b"); }, {1, 0.5}, 1},
      {"TRACKHOLD", [] { return new TRACKHOLD("b"); }, {0.4, 1}, 0.4},
  };
  for (Caso &c : casos) {
    Montagem m(c.cria(), c.x);
    // Compares within a few units in the last place, since products such as 0.4 · 3 are not exact
    // in binary.
    EXPECT_DOUBLE_EQ(m.calc(), c.y) << c.nome;
    // The inputs in the table stay away from kinks and switching points, where a central
    // difference would mix the slopes of both sides. PTOS, for example, is checked at 1.5, halfway
    // along a segment.
    conferelinha(m.b.get(), m.y(), m.x, c.nome);
    EXPECT_EQ(m.b->res(m.y()), 0.0) << c.nome;
  }
}

TEST(NaoLineares, Limitador)
{
  Montagem m(new LIMIT("l"), {5});
  LIMIT *l = static_cast<LIMIT *>(m.b.get());
  EXPECT_EQ(m.calc(), 0.0); // both limits 0 by default
  l->setlimites(0);
  EXPECT_EQ(m.calc(), 5.0);
  EXPECT_FALSE(l->ativo());
  l->setlimites(1);
  l->setlmin("-1");
  l->setlmax("1");
  // The flag has a tolerance that the clamping lacks: 1.0000005 is already cut to 1 but not
  // reported as active, while 1.00001 is.
  struct {
    double u;
    bool ativo;
  } casos[] = {{1, false}, {1.0000005, false}, {1.00001, true}, {-1.00001, true}, {0, false}};
  for (auto &c : casos) {
    m.set(1, c.u);
    EXPECT_EQ(m.calc(), std::max(-1.0, std::min(1.0, c.u)));
    EXPECT_EQ(l->ativo(), c.ativo) << c.u;
    // The argument 2 only asks for the state: it returns 1 or 0 and leaves the limits on, as the
    // clamping in the following rows shows.
    EXPECT_EQ(l->setlimites(2), c.ativo ? 1 : 0);
  }
  EXPECT_EQ(l->setlimites(0), 0);

  // Crossed limits are refused.
  l->setlimites(1);
  // The setter accepts 2 although Lmax is 1; the two limits are compared when the block is
  // evaluated.
  l->setlmin("2");
  EXPECT_EQ(erro([&] { m.calc(); }), "Bloco LIMIT com limites cruzados (Lmin > Lmax) [DAZe-NLIN]\n"
                                     "Bloco [LIMIT]: l\n");
  EXPECT_STREQ(l->nomeparm(2), "Lmax");
  EXPECT_STREQ(l->exprparm(1), "2");
  EXPECT_EQ(l->nomeparm(3), nullptr);
}

TEST(NaoLineares, ZonaMorta)
{
  Montagem m(new DEADBAND("d"), {0});
  DEADBAND *d = static_cast<DEADBAND *>(m.b.get());
  d->setparm(1, "0.5");
  d->setparm(2, "1.5");
  // The upper edge belongs to the band: 1.5 still gives the midpoint 1.0, while 1.6 and 0.4 pass
  // unchanged.
  struct {
    double u, y;
  } casos[] = {{1.2, 1.0}, {1.5, 1.0}, {1.6, 1.6}, {0.4, 0.4}};
  for (auto &c : casos) {
    m.set(1, c.u);
    EXPECT_EQ(m.calc(), c.y) << c.u;
  }
  d->setlimites(0);
  m.set(1, 1.2);
  EXPECT_EQ(m.calc(), 1.2);
}

TEST(NaoLineares, Seletor)
{
  Montagem m(new SELECT("s"), {0.5, 1, 2});
  SELECT *s = static_cast<SELECT *>(m.b.get());
  EXPECT_STREQ(s->exprparm(1), "GE");
  EXPECT_EQ(s->valparm(1), 0.0);
  s->setthreshold("0.5");
  // Input 1 is compared with the threshold 0.5; a true result selects input 2 (value 1), a false
  // one input 3 (value 2). NaN differs from everything, so "NE" is true for it.
  struct {
    const char *cmp;
    double slct, y;
  } casos[] = {{"GE", 0.5, 1}, {"GT", 0.5, 2}, {"NE", 0.5, 2}, {"NE", 0.4, 1},
               {"NE", NaN, 1}, {"GE", 0.4, 2}, {"GT", 0.6, 1}};
  for (auto &c : casos) {
    s->setparm(1, c.cmp);
    m.set(1, c.slct);
    EXPECT_EQ(m.calc(), c.y) << c.cmp << " " << c.slct;
  }
  // An unordered comparison in "GE" and "GT" selects nothing: the output stays.
  s->setparm(1, "GT");
  m.set(1, 1.0);
  EXPECT_EQ(m.calc(), 1.0);
  // Moves input 2 away from 1, so an output still at 1.0 can only be the held value and not a
  // fresh reading of either input.
  m.set(2, 7.0);
  m.set(1, NaN);
  EXPECT_EQ(m.calc(), 1.0);
  dP l(1);
  s->dp(&l, m.y());
  // A held output depends on none of the inputs, so its row stays empty.
  EXPECT_EQ(l.mdl.n, 0);
  // Only the exact texts change the comparison.
  s->setparm(1, "ge");
  // 1 is the code of "GT", set earlier ("GE" is 0), so the lower-case text was ignored.
  EXPECT_EQ(s->valparm(1), 1.0);
  EXPECT_STREQ(s->nomeparm(1), "compare");
}

TEST(NaoLineares, MaximoEmpateFicaComOPrimeiro)
{
  MAX *mx = new MAX("m");
  EXPECT_STREQ(mx->inp(1)->name(), "");
  // The extra inputs must exist before the Montagem is built, because its constructor connects
  // inputs 1 to 3 by number.
  mx->addinp("b");
  mx->addinp("c");
  Montagem m(mx, {3, 3, 1});
  EXPECT_EQ(m.calc(), 3.0);
  dP l(1);
  mx->dp(&l, m.y());
  // On a tie the row has one entry, for the first of the equal inputs, instead of sharing the
  // derivative between the two.
  ASSERT_EQ(l.mdl.n, 1);
  EXPECT_EQ(l.coef(m.x[0]), 1.0);
}

TEST(Logicos, Tabela)
{
  // Equality is exact, so 0.1 + 0.2 differs from 0.3. For the logic gates a nonzero value is true,
  // including -0.5 and 0.001. XOR gives the parity of its inputs: three true inputs give 1, two
  // give 0.
  struct Caso {
    std::string nome;
    std::function<BLC *()> cria;
    std::vector<double> x;
    double y;
  } casos[] = {
      {"EQUAL", [] { return new EQUAL("b"); }, {0.1 + 0.2, 0.3}, 0},
      {"EQUAL", [] { return new EQUAL("b"); }, {2, 2}, 1},
      {"EQUAL NaN", [] { return new EQUAL("b"); }, {NaN, NaN}, 0},
      {"NEQUAL NaN", [] { return new NEQUAL("b"); }, {NaN, 1}, 1},
      {"NEQUAL", [] { return new NEQUAL("b"); }, {1, 1}, 0},
      {"GREATEREQ", [] { return new GREATEREQ("b"); }, {1, 1}, 1},
      {"GREATEREQ NaN", [] { return new GREATEREQ("b"); }, {NaN, 1}, 0},
      {"GREATER", [] { return new GREATER("b"); }, {1, 1}, 0},
      {"LESS NaN", [] { return new LESS("b"); }, {1, NaN}, 0},
      {"LESS", [] { return new LESS("b"); }, {0.5, 1}, 1},
      {"LESSEQ", [] { return new LESSEQ("b"); }, {1, 1}, 1},
      {"OR", [] { return new OR("b"); }, {0, -0.5}, 1},
      {"OR", [] { return new OR("b"); }, {0, 0}, 0},
      {"AND", [] { return new AND("b"); }, {2, 0.001}, 1},
      {"AND", [] { return new AND("b"); }, {2, 0}, 0},
      {"NOT", [] { return new NOT("b"); }, {-3}, 0},
      {"NOT", [] { return new NOT("b"); }, {0}, 1},
      {"XOR 1 1 1", [] { return com<XOR>(new XOR("b"), [](XOR *x) { x->addinp("C"); }); }, {1, 1, 1}, 1},
      {"XOR", [] { return new XOR("b"); }, {2, 1}, 0},
      {"XOR", [] { return new XOR("b"); }, {0.5, 0}, 1},
  };
  for (Caso &c : casos) {
    Montagem m(c.cria(), c.x);
    m.b->inic();
    EXPECT_EQ(m.y()->v, c.y) << c.nome << " inic";
    // Plants a value no logic block produces, so calc has to write the output itself and cannot
    // pass on what inic left.
    m.y()->v = -9;
    EXPECT_EQ(m.calc(), c.y) << c.nome << " calc";
    // A logic output is piecewise constant: its row is empty, and asking for it must leave the
    // value alone.
    dP l(1);
    EXPECT_EQ(m.b->dp(&l, m.y()), 0.0);
    EXPECT_EQ(l.mdl.n, 0) << c.nome;
    EXPECT_EQ(m.y()->v, c.y) << c.nome << " dp";
    EXPECT_EQ(m.b->res(m.y()), 0.0);
    // The class name is the part of nome before the first space, as in "EQUAL NaN"; without a
    // space, find returns npos and substr takes the whole text.
    EXPECT_STREQ(m.b->classe(), c.nome.substr(0, c.nome.find(' ')).c_str());
  }
}

// A disconnected input counts as false when initialising but is skipped when evaluating.
TEST(Logicos, AndDesconectadoInicECalc)
{
  Montagem m(new AND("a"), {1, DESL});
  m.b->inic();
  EXPECT_EQ(m.y()->v, 0.0);
  EXPECT_EQ(m.calc(), 1.0);
  Montagem o(new OR("o"), {DESL, DESL});
  EXPECT_EQ(o.calc(), 0.0);
}

TEST(Logicos, FlipFlop)
{
  Montagem m(new FFLOP("f"), {0, 0});
  EXPECT_STREQ(m.y()->name(), "Q");
  // Both inputs at 1 hold the state just as both at 0 do: {1, 1} gives 1 after a set and 0 after a
  // reset.
  struct {
    double s, r, q;
  } seq[] = {{1, 0, 1}, {0, 0, 1}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}};
  for (auto &p : seq) {
    m.set(1, p.s);
    m.set(2, p.r);
    EXPECT_EQ(m.calc(), p.q) << p.s << " " << p.r;
  }
}

// ---------------------------------------------------------------------------------------------
// Delay, source and time blocks

namespace
{

// Evaluates at time t with input u; the output.
double em(Tempo &tempo, Montagem &m, double t, double u)
{
  // Time and input must both be in place before calc, since evaluating a delay records a sample of
  // the two.
  tempo = t;
  m.set(1, u);
  return m.calc();
}

} // namespace

TEST(Atraso, SeguidorMostraAUltimaAmostraAtrasada)
{
  Tempo tempo;
  Montagem m(new DELAY("d", DELAY_VAR), {0});
  static_cast<DELAY *>(m.b.get())->sett("0.125");
  // 1/64 and 0.125 are exact in binary, so times and outputs can be compared without a tolerance.
  // The delay spans exactly 8 steps.
  const double h = 1.0 / 64;
  for (int k = 0; k <= 40; ++k) {
    double t = k * h;
    EXPECT_EQ(em(tempo, m, t, t), std::max(0.0, t - 0.125)) << t;
  }
}

TEST(Atraso, TravadoMostraAPrimeiraAmostraNoAtraso)
{
  Tempo tempo;
  Montagem m(new DELAY("d", DELAY_ADJ), {0, DESL, DESL});
  DELAY *d = static_cast<DELAY *>(m.b.get());
  d->sett("0.5");
  for (int k = 0; k <= 4; ++k)
    em(tempo, m, k * 0.375, k * 0.375);
  EXPECT_EQ(m.y()->v, 1.125); // at t = 1.5: the earliest sample at or after 1.0
  // Samples were taken at 0, 0.375, 0.75, 1.125 and 1.5; those before the one shown are dropped,
  // leaving 1.125 and 1.5.
  EXPECT_EQ(d->hist.n(), 2);
}

// The delay follows "T" only on a rising edge of "set".
TEST(Atraso, TravadoSoTrocaNaBordaDeSet)
{
  Tempo tempo;
  Montagem m(new DELAY("d", DELAY_ADJ), {0, 0.3, 0});
  DELAY *d = static_cast<DELAY *>(m.b.get());
  d->sett("0.1");
  // Values of 0.2 and 0.29 count as low. The second row is therefore an edge and takes 0.4, the
  // third has no edge and ignores 0.5, and the fourth lowers "set" so that 0.7 can be an edge
  // again.
  struct {
    double T, set, esperado;
  } seq[] = {{0.3, 0.2, 0.1}, {0.4, 1.0, 0.4}, {0.5, 1.0, 0.4}, {0.6, 0.29, 0.4}, {0.7, 0.7, 0.7}};
  int k = 0;
  for (auto &p : seq) {
    m.set(2, p.T);
    m.set(3, p.set);
    em(tempo, m, ++k * 0.01, 1);
    EXPECT_EQ(d->T.v, p.esperado) << k;
  }
}

TEST(Atraso, TransporteCobreOAtrasoPelaTaxaMedia)
{
  Tempo tempo;
  Montagem m(new DELAY("d", DELAY_TRN), {0});
  static_cast<DELAY *>(m.b.get())->sett("1");
  for (int k = 0; k <= 10; ++k) {
    double t = 0.5 * k;
    EXPECT_EQ(em(tempo, m, t, t), std::max(0.0, t - 1)) << t;
  }
}

TEST(Atraso, AmostraUnicaPorTempoReinicioECapacidade)
{
  Tempo tempo;
  Montagem m(new DELAY("d", DELAY_VAR), {0, -1});
  DELAY *d = static_cast<DELAY *>(m.b.get());
  d->sett("10");
  EXPECT_EQ(em(tempo, m, 1, 5), 5.0);
  EXPECT_EQ(em(tempo, m, 1, 6), 5.0); // the first sample of a time stays
  EXPECT_EQ(d->hist.n(), 1);
  em(tempo, m, 2, 7);
  EXPECT_EQ(em(tempo, m, 0.5, 8), 8.0); // time went back: history cleared
  EXPECT_EQ(d->hist.n(), 1);

  // Ten samples go into room for four, so 7 to 10 remain. At time 10.5 a delay of 10 points to
  // 0.5, before all of them, and the output is the oldest, 7.
  d->buffer = 4;
  for (int k = 1; k <= 10; ++k)
    em(tempo, m, 0.5 + k, k);
  EXPECT_EQ(d->hist.n(), 4);
  EXPECT_EQ(m.y()->v, 7.0); // the oldest kept

  // A negative delay is refused before sampling; the transport delay accepts it.
  m.set(2, -1);
  d->sett("-1");
  EXPECT_EQ(erro([&] { em(tempo, m, 20, 1); }), "Bloco DELAY com tempo negativo [DAZe-NLIN]\n"
                                                "Bloco [DELAY]: d\n");
  EXPECT_EQ(d->hist.n(), 4);
  Montagem tr(new DELAY("t", DELAY_TRN), {1, -1});
  EXPECT_EQ(erro([&] { em(tempo, tr, 21, 1); }), "(nenhum erro)");
}

// The row of the delayed output is the input's row recorded at the first derivative evaluation
// that found its sample taken; it stays until the history is cleared.
TEST(Atraso, LinhaGravada)
{
  Tempo tempo;
  Montagem m(new DELAY("d", DELAY_VAR), {0});
  DELAY *d = static_cast<DELAY *>(m.b.get());
  d->sett("1");
  dP l(1);
  tempo = 0.5;
  d->dp(&l, m.y()); // takes the sample: nothing recorded yet
  EXPECT_EQ(l.mdl.n, 0);
  d->dp(&l, m.y());
  EXPECT_EQ(l.coef(m.x[0]), 1.0);
  l.limpa();
  // The delayed time, 0.75 - 1, lies before the first sample at 0.5, so the row recorded with that
  // sample is the one used.
  tempo = 0.75;
  d->dp(&l, m.y());
  EXPECT_EQ(l.coef(m.x[0]), 1.0);
}

TEST(Fontes, DegrauCurvaPontosConstante)
{
  Tempo tempo;
  Montagem s(new STEP("s"), {2});
  static_cast<STEP *>(s.b.get())->setk("0");
  // The step instant itself counts as after the step: at 0.999 the input passes unchanged, at 1.0
  // it is multiplied by 0.
  static_cast<STEP *>(s.b.get())->sett("1");
  EXPECT_EQ(em(tempo, s, 0.999, 2), 2.0);
  EXPECT_EQ(em(tempo, s, 1.0, 2), 0.0);

  CURV *c = new CURV("c");
  Montagem mc(c, {1});
  c->addpto(1, 2);
  // This point goes back in time and is not taken: the count stays at 2, including the starting
  // point, and the value at 0.5 is 1.5, not 9.
  c->addpto(0.5, 9);
  EXPECT_EQ(c->npontos(), 2);
  EXPECT_EQ(em(tempo, mc, 0.5, 1), 1.5);
  EXPECT_EQ(em(tempo, mc, 3, 1), 2.0);
  EXPECT_EQ(em(tempo, mc, 0.25, 2), 2.5); // back in time: searched again
  EXPECT_EQ(em(tempo, mc, -1, 1), 0.0);   // first segment extended

  PTOS *p = new PTOS("p");
  Montagem mp(p, {0});
  EXPECT_EQ(erro([&] { mp.calc(); }), "Bloco PTOS sem pontos [DAZe-NLIN]\nBloco [PTOS]: p\n");
  p->addpto(0, 0);
  p->addpto(1, 10);
  // A second point at the same abscissa has no effect: beyond the range the output is 10, not 20.
  p->addpto(1, 20);
  // Outside the points the end value is held with slope 0. The first point itself, u = 0, also
  // gets slope 0 and not the 10 of the segment that starts there.
  struct {
    double u, y, d;
  } casos[] = {{-1, 0, 0}, {0.5, 5, 10}, {2, 10, 0}, {0, 0, 0}};
  for (auto &c : casos) {
    mp.set(1, c.u);
    EXPECT_EQ(mp.calc(), c.y) << c.u;
    dP l(1);
    p->dp(&l, mp.y());
    EXPECT_EQ(l.coef(mp.x[0]), c.d) << c.u;
  }

  CTE k("k", "Vref", 1.05);
  k.inic();
  EXPECT_STREQ(k.out(1)->name(), "Vref");
  EXPECT_EQ(k.out(1)->v, 1.05);
  EXPECT_EQ(k.setval("2"), 2.0);
  EXPECT_STREQ(k.nomeparm(5), "val");
  TEMPO tp("t", nullptr);
  EXPECT_STREQ(tp.out(1)->name(), "y");
  tempo = 4.5;
  tp.out(1)->calc(0);
  EXPECT_EQ(tp.out(1)->v, 4.5);
}

// ---------------------------------------------------------------------------------------------
// Limited integrator

TEST(IntegradorZ, Mode1PassosNoTempo)
{
  Tempo tempo;
  zINTEGRD *z = new zINTEGRD("z", 1);
  Montagem m(z, {0});
  z->setk("1");
  z->sett("5");
  z->setto("30");
  // The first step comes at 39.75, which is 30 after the last evaluation with a zero input (9.75),
  // not after 10. Later steps are due every 5, at 44.75 and 49.75, and follow the sign of u.
  struct {
    double t, u, y;
  } seq[] = {{9.75, 0, 0},  {10, 1, 0}, {39.5, 1, 0},   {39.75, 1, 1}, {44.5, 1, 1},
             {44.75, 1, 2}, {46, 1, 2}, {49.75, -1, 1}, {52, -1, 1},   {60, -1, 0}};
  for (auto &p : seq) {
    tempo = p.t;
    m.set(1, p.u);
    z->inic();
    EXPECT_EQ(m.y()->v, p.y) << p.t;
  }
  // Repeated evaluations at one time step once.
  dP l(1);
  EXPECT_EQ(z->dp(&l, m.y()), 0.0);
  EXPECT_EQ(z->res(m.y()), 0.0);
  EXPECT_EQ(m.y()->v, 0.0);
  // Between steps the output's equation is just itself, with coefficient 1 and residual 0, so a
  // solve leaves the value unchanged.
  EXPECT_EQ(l.coef(m.y()), 1.0);
}

TEST(IntegradorZ, PausaTipo2ELimites)
{
  Tempo tempo;
  zINTEGRD *z = new zINTEGRD("z", 1);
  Montagem m(z, {1});
  z->sett("1");
  // No step at t = 0; with the next step time 0 the first evaluation after 0 steps.
  z->inic();
  EXPECT_EQ(m.y()->v, 0.0);
  tempo = 0.1;
  z->inic();
  EXPECT_EQ(m.y()->v, 1.0); // next step at 1.1
  tempo = 3.6;              // 2.5 periods late: 2 steps
  z->inic();
  EXPECT_EQ(m.y()->v, 3.0);
  tempo = 6.1; // 1.5 periods late: 1 step
  z->inic();
  EXPECT_EQ(m.y()->v, 4.0);

  // With u = 3 the output moves by 1.5, from 4.0 to 5.5. Type 1 below moves by k = 1 for the same
  // u, because it uses only the sign of the input.
  z->settipo(2);
  z->setk("2");
  z->sett("0.5");
  m.set(1, 3);
  tempo = 8;
  z->inic();
  EXPECT_EQ(m.y()->v, 5.5);

  z->settipo(1);
  z->setk("1");
  z->setlmax("5");
  m.y()->v = 4.5;
  tempo = 9;
  z->inic();
  EXPECT_EQ(m.y()->v, 5.0);
  EXPECT_FALSE(z->ativo());
  z->setlimites(0);
  m.y()->v = 4.5;
  tempo = 10;
  z->inic();
  EXPECT_EQ(m.y()->v, 5.5);
  EXPECT_FALSE(z->ativo());
  // The output is at 5.5, above the limit of 5, and so counts as active. Resting exactly on 5.0
  // did not.
  EXPECT_EQ(z->setlimites(1), 1);

  // New limits pull the output in only with the limits on.
  m.y()->v = 3;
  z->setlmax("2");
  EXPECT_EQ(m.y()->v, 2.0);
  z->setlimites(0);
  m.y()->v = 3;
  z->setlmax("2");
  EXPECT_EQ(m.y()->v, 3.0);
}

TEST(IntegradorZ, Modo2Continuo)
{
  zINTEGRD *z = new zINTEGRD("z", 1);
  Montagem m(z, {0.5});
  z->setk("4");
  z->setmodo(2);
  // Fetched after setmodo, which replaces the output object; a pointer taken earlier would be
  // stale.
  VAROUT *y = z->out(1);
  EXPECT_TRUE(y->e(TV_DIF));
  EXPECT_EQ(z->coefpasso, 4.0);
  y->v = 1.0;
  // In mode 2 the residual is the derivative k · u = 4 · 0.5 = 2.
  EXPECT_EQ(z->res(y), 2.0);
  conferelinha(z, y, m.x, "zINTEGRD modo 2");
  z->setlmax("0.5");
  z->setlimites(0);
  y->v = 1.0;
  // Past Lmax the derivative becomes 0 and the row keeps only the output itself, so integration
  // stops. The limits switch decides whether the value is also pulled back to 0.5.
  EXPECT_EQ(z->res(y), 0.0);
  dP l(1);
  EXPECT_EQ(z->dp(&l, y), 0.0);
  ASSERT_EQ(l.mdl.n, 1);
  EXPECT_EQ(l.coef(y), 1.0);
  EXPECT_EQ(y->v, 1.0); // not clamped with the limits off
  z->setlimites(1);
  z->res(y);
  EXPECT_EQ(y->v, 0.5);
}

// A mode switch replaces the output by an unknown of the other kind with the same name, value and
// readers, registered with the group in place of the old one.
TEST(IntegradorZ, TrocaDeModoNoGrupo)
{
  MODEL m("m", nullptr);
  zINTEGRD *z = new zINTEGRD("z", 1);
  BLCT *leitor = new BLCT("l", "y", "w");
  m.addblc(z, 1);
  m.addblc(leitor, 1);
  ASSERT_EQ(m.nvars(), 1);
  z->out(1)->v = 3.5;
  z->setmodoz(0);
  EXPECT_EQ(z->modo, 2);
  // The first pass checks the change to mode 2, then returns to mode 1 for the second pass. The
  // argument of setmodoz is not the mode: 0 selects mode 2 and 1 selects mode 1.
  for (int passo = 0; passo < 2; ++passo) {
    VAROUT *y = z->out(1);
    EXPECT_TRUE(y->e(passo == 0 ? TV_DIF : TV_ALG));
    EXPECT_STREQ(y->name(), "y");
    EXPECT_EQ(y->v, 3.5);
    EXPECT_EQ(leitor->inp(1)->ptrcnx, y);
    ASSERT_EQ(m.nvars(), 1);
    EXPECT_EQ(m.var(1), y);
    z->setmodoz(1);
  }
  EXPECT_EQ(z->modo, 1);
  EXPECT_EQ(z->coefpasso, 0.5);
}

// The limits switch of a model counts active limiters and integrators.
TEST(IntegradorZ, ChaveDeLimitesDoModelo)
{
  MODEL m("m", nullptr);
  LIMIT *l = new LIMIT("l");
  INTEGRD *i = new INTEGRD("i", 1);
  m.addblc(l, 0);
  m.addblc(i, 0);
  FONTE *f = new FONTE(1);
  m.addblc(f, 0);
  f->liga(1, l, 1, 2.0);
  l->setlmax("1");
  i->setlmax("0.5");
  // Exactly on its limit this integrator counts as active; with the limiter, whose input 2 exceeds
  // 1, that makes the 2 expected below.
  i->out(1)->v = 0.5;
  EXPECT_EQ(m.setlimites(0), 0);
  EXPECT_EQ(m.setlimites(1), 2);
}

// ---------------------------------------------------------------------------------------------
// Hold, timer relay, disc, thermal and discrete derivative

TEST(Memoria, AmostraESegue)
{
  Montagem s(new SAMPLEHOLD("s"), {0, 0});
  Montagem r(new TRACKHOLD("r"), {0, 0});
  // The sample is taken on the rising edge only: 20 is stored at k = 1, 30 is ignored while the
  // input stays at 1, and 50 is taken at the next rise.
  double amostra[] = {0, 1, 1, 0, 1}, us[] = {10, 20, 30, 40, 50}, ys[] = {0, 20, 20, 20, 50};
  for (int k = 0; k < 5; ++k) {
    s.set(1, us[k]);
    s.set(2, amostra[k]);
    EXPECT_EQ(s.calc(), ys[k]) << k;
  }
  // When the track input falls, at k = 2, the output still takes the input of that evaluation, 3,
  // and holds it from then on.
  double track[] = {1, 1, 0, 0}, yr[] = {1, 2, 3, 3};
  for (int k = 0; k < 4; ++k) {
    r.set(1, k + 1);
    r.set(2, track[k]);
    EXPECT_EQ(r.calc(), yr[k]) << k;
  }
}

TEST(Memoria, Temporizador)
{
  Tempo tempo;
  TEMPRZ *tz = new TEMPRZ("t");
  Montagem m(tz, {0, 0.5});
  tz->settcno("0.5");
  tz->settonc("0.2");
  EXPECT_EQ(tz->out("nc")->v, 1.0);
  EXPECT_STREQ(tz->nomeparm(4), "Tonc");
  // Evaluating one output updates both contacts; the pair is {no, nc}.
  auto passo = [&](int k, double u) {
    tempo = k * 0.1;
    m.set(1, u);
    tz->out(2)->calc(0);
    return std::pair{tz->out("no")->v, tz->out("nc")->v};
  };
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(passo(k, 0), (std::pair{0.0, 1.0}));
  // Pickup at 1.0 should open "nc" at 1.2 and close "no" at 1.5. Dropping out at 1.3 cancels the
  // second, and the pickup at 1.4 starts both delays again.
  EXPECT_EQ(passo(10, 1), (std::pair{0.0, 1.0}));
  EXPECT_EQ(passo(11, 1), (std::pair{0.0, 1.0}));
  EXPECT_EQ(passo(12, 1), (std::pair{0.0, 0.0}));
  EXPECT_EQ(passo(13, 0), (std::pair{0.0, 1.0})); // dropped before "no" closed
  EXPECT_NEAR(tz->tdropout, 1.3, 1e-12);
  EXPECT_EQ(passo(14, 1), (std::pair{0.0, 1.0}));
  EXPECT_EQ(passo(16, 1), (std::pair{0.0, 0.0}));
  EXPECT_EQ(passo(19, 1), (std::pair{1.0, 0.0})); // 1.4 + 0.5

  // All delays 0: follows at once; u equal to pickup is not picked up.
  TEMPRZ *z = new TEMPRZ("z");
  Montagem m0(z, {1, 0.5});
  m0.calc();
  EXPECT_EQ(z->out(1)->v, 1.0);
  EXPECT_EQ(z->out(2)->v, 0.0);
  m0.set(1, 0.5);
  m0.calc();
  EXPECT_EQ(z->out(1)->v, 0.0);
  EXPECT_EQ(z->out(2)->v, 1.0);
}

// At a constant input the disc trips after exactly the operating time.
TEST(Memoria, DiscoDeInducao)
{
  Tempo tempo;
  DISC *d = new DISC("d");
  Montagem m(d, {2});
  // With an operating time of 2, each step of 0.25 advances the disc by 0.125, so it reaches 1 and
  // trips at k = 8; further steps leave it at 1.
  for (int k = 0; k <= 12; ++k) {
    tempo = k * 0.25;
    d->out(1)->calc(0);
    EXPECT_EQ(d->out("pos")->v, std::min(1.0, 0.125 * k)) << k;
    EXPECT_EQ(d->out("Cmmd")->v, k >= 8 ? 1.0 : 0.0) << k;
  }
  // Ti = 0 freezes the disc; a negative one moves it back.
  m.set(1, 0);
  tempo = 4;
  d->out(1)->calc(0);
  EXPECT_EQ(d->out(1)->v, 1.0);
  m.set(1, -4);
  tempo = 4.5;
  // The interval up to 4.5 still uses the rate from the evaluation before it, when Ti = 0 held the
  // disc. Only the interval from 4.5 to 5 moves it: 1 - 0.5 / 4 = 0.875.
  d->out(1)->calc(0);
  tempo = 5;
  d->out(1)->calc(0);
  EXPECT_EQ(d->out(1)->v, 0.875);
  EXPECT_EQ(d->out(2)->v, 0.0);
  tempo = 1; // time back: starts over
  d->out(1)->calc(0);
  EXPECT_EQ(d->out(1)->v, 0.0);
}

TEST(Memoria, ImagemTermica)
{
  Tempo tempo;
  THER *th = new THER("th");
  Montagem m(th, {0, 10});
  th->out(1)->calc(0);
  EXPECT_EQ(th->out("H")->v, 0.0);
  m.set(1, 2);
  const double dt = 1e-3;
  double disparo = -1;
  for (int k = 1; k <= 20000; ++k) {
    tempo = k * dt;
    th->out(2)->calc(0);
    if (disparo < 0 && th->out("Cmmd")->v == 1.0)
      disparo = k * dt;
    if (k % 5000 == 0) {
      // The final value is the square of the input, 2² = 4, approached with time constant 10. The
      // tolerance leaves room for the error of the finite step.
      EXPECT_NEAR(th->out(1)->v, 4 * (1 - std::exp(-k * dt / 10)), 2e-4) << k;
    }
  }
  // The trip comes at H = 1: solving 4 · (1 - exp(-t / 10)) = 1 gives t = 10 · ln(4 / 3), about
  // 2.877.
  EXPECT_NEAR(disparo, 10 * std::log(4.0 / 3.0), 2 * dt);
  m.set(2, -1);
  tempo = 30;
  EXPECT_EQ(erro([&] { th->out(1)->calc(0); }), "Bloco THER com constante de tempo negativa [ZUZ-NLIN]\n"
                                                "Bloco [THER]: th\n");
}

TEST(Memoria, DerivadaDiscreta)
{
  Tempo tempo;
  DERIV2 *d = new DERIV2("d");
  Montagem m(d, {0});
  // The input rises 0.5 every 0.25, a slope of 2. The first evaluation has no earlier sample and
  // gives 0.
  for (int k = 0; k <= 4; ++k)
    EXPECT_EQ(em(tempo, m, 0.25 * k, 0.5 * k), k ? 2.0 : 0.0) << k;
  EXPECT_EQ(em(tempo, m, 1.0, 9), 2.0); // repeated time keeps the first result

  // A first evaluation at t ≠ 0 latches the input instead of differencing against 0.
  DERIV2 *e = new DERIV2("e");
  Montagem n(e, {0});
  e->setk("3");
  EXPECT_EQ(em(tempo, n, 5.0, 10.0), 0.0);
  // The gain multiplies the slope: 3 · (11 - 10) / 0.5 = 6.
  EXPECT_EQ(em(tempo, n, 5.5, 11.0), 6.0);
}
