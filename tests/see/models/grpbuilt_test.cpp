// Built-in model base, line pi model (faults, coupling, sectioning), lateral, mutual coupling and
// series capacitor or reactor.
#include "grpbuilt_rede.h"

#include "see/models/grpdin.h"
#include "see/models/grpnlin.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace
{

using C = complex;

// Checks real and imaginary parts separately, so the tolerance applies per component and the
// distance between the two values may reach 1.41 times tol. A tolerance of 0.0 asks for exact
// equality.
void perto(C a, C b, double tol, const std::string &onde = "")
{
  EXPECT_NEAR(a.real(), b.real(), tol) << onde;
  EXPECT_NEAR(a.imag(), b.imag(), tol) << onde;
}

// Reads indices 1 to 3 whatever the size of the arguments, so both matrices must be at least 3x3.
// The failing element is added to the label, as in "seq (1,2)".
void perto(const Mat<C> &a, const Mat<C> &b, double tol, const std::string &onde = "")
{
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      perto(a(i, j), b(i, j), tol, onde + " (" + std::to_string(i) + "," + std::to_string(j) + ")");
}

// Eliminates the nodes not kept from a nodal matrix (Kron reduction).
Mat<C> reduz(Mat<C> Y, const std::vector<int> &internos, const std::vector<int> &mantidos)
{
  // Y is taken by value, so the caller's nodal matrix survives the elimination.
  int n = Y.rows();
  for (int k : internos) {
    // Row and column k are skipped here because the other elements still read them. The pivot Y(k,
    // k) must not be zero. Example: admittance 2 from node 1 to node 2 and 2 from node 2 to node 3
    // give Y(2,2) = 4, and eliminating node 2 leaves Y(1,3) = 0 - (-2)(-2)/4 = -1, the two
    // branches in series.
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        if (i != k && j != k)
          Y(i, j) -= Y(i, k) * Y(k, j) / Y(k, k);
    // Once cleared, an eliminated node contributes nothing when later nodes are eliminated.
    for (int i = 1; i <= n; ++i)
      Y(i, k) = Y(k, i) = 0.0;
  }
  // The order of mantidos becomes the order of the result: with {1, 3}, r(1, 2) is the element
  // between the old nodes 1 and 3. The list counts from 0 and the matrix from 1, hence the + 1.
  Mat<C> r((int)mantidos.size(), (int)mantidos.size());
  for (size_t i = 0; i < mantidos.size(); ++i)
    for (size_t j = 0; j < mantidos.size(); ++j)
      r((int)i + 1, (int)j + 1) = Y(mantidos[i], mantidos[j]);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Base

TEST(Builtin, BaseLimitesIntegradoresEStatus)
{
  BUILTIN m("X", new oSHUNT("OUT", 1, 2, 1));
  EXPECT_STREQ(m.lib(), "BUILT");
  auto *lim = new LIMIT("l");
  auto *db = new DEADBAND("d");
  auto *z = new zINTEGRD("z", 0);
  auto *lag = new LAG("g", 1.0, 1.0, 1.0);
  for (BLC *b : std::vector<BLC *>{lim, db, z, lag})
    m.addblc(b, 0);
  // Argument 0 switches the limiter and the dead band off together, 1 switches them on again, and
  // the returned count of active limits is 0 while they are off.
  EXPECT_EQ(m.setlimites(0), 0);
  EXPECT_EQ(lim->limon, 0);
  EXPECT_EQ(db->limon, 0);
  EXPECT_EQ(z->limon, 1) << "integrators are not switched";
  m.setlimites(1);
  EXPECT_EQ(lim->limon, 1);
  EXPECT_EQ(db->limon, 1);
  // A limit at its bound counts; 2 switches nothing.
  lim->setlmax("0.5");
  // Writing the output by hand puts the limiter exactly on its upper bound without running the
  // block. The expected count comes from the block's own ativo(), so what is checked is that the
  // model's count agrees with its block.
  lim->out(1)->v = 0.5;
  int ativos = lim->ativo() ? 1 : 0;
  EXPECT_EQ(m.setlimites(2), ativos);
  EXPECT_EQ(lim->limon, 1);
  // After 0 the integrator's modo reads 2, the out-of-range 5 leaves it there, and 1 moves it to
  // 1.
  m.setmodoz(0);
  EXPECT_EQ(z->modo, 2);
  m.setmodoz(5);
  EXPECT_EQ(z->modo, 2);
  m.setmodoz(1);
  EXPECT_EQ(z->modo, 1);
  // The order matters: statinic has to be read before inicializa, which takes it from 3 to 0.
  EXPECT_EQ(m.statinic(), 3);
  EXPECT_EQ(m.inicializa(), 0);
  EXPECT_EQ(m.statinic(), 0);
  EXPECT_EQ(m.res(lim->out(1)), 0.0);
  dP l;
  EXPECT_EQ(m.dp(&l, lim->out(1)), 0.0);

  // No device: the rows stay empty.
  Linhas ls(2, 1);
  // The sum covers the network entries of both rows and the model entries of the first, so a
  // single stray entry makes it nonzero.
  EXPECT_EQ(m.dpinj(ls.l, 1, 0), 0.0);
  EXPECT_EQ(ls[1]->net.n + ls[2]->net.n + ls[1]->mdl.n, 0);
}

TEST(Builtin, TextosDeErro)
{
  LTpi m(1, 1);
  std::string e = erroem([&] { errobuiltin(100, &m); });
  EXPECT_EQ(
      e, "Modelo de linha possui matriz de impedancias serie singular: [BUILTIN]:\nModelo [BUILT]: LT#pi\n");
  // Just the first line is compared, because the lines after it name the model and are already
  // checked in full for code 100.
  e = erroem([&] { errobuiltin(200, &m); });
  EXPECT_EQ(e.substr(0, e.find('\n')),
            "Correcao hiperbolica para modelo ABC de linha nao implementado: [BUILTIN]:");
  // A code without a text still names the model: the first line is empty and the model line
  // follows.
  EXPECT_EQ(erroem([&] { errobuiltin(7, &m); }), "\nModelo [BUILT]: LT#pi\n");
  // Accented texts are UTF-8.
  EXPECT_STREQ(textoerrobuiltin(101), "MODELO DE LINHA POSSUI IMPED\xC3\x82NCIA SERIE NULA: [BUILTIN]:");
}

// ---------------------------------------------------------------------------------------------
// Line: parameters and derivation

TEST(LinhaPi, ParametrosEmOrdem)
{
  // The totals can be rebuilt from the names. A symmetric 3x3 matrix has 6 pairs, so the series
  // part and two terminal shunts, G and B each, take 36 values, and the fault data take 10. By
  // sequence that is MUTUA + 6 + 36 + 10 = 53; by phase there are 18 data values (R, X and B for 6
  // pairs), giving 1 + 18 + 36 + 10 = 65.
  struct Caso {
    int model, seq;
    const char *id;
    std::vector<std::string> primeiros;
    int n;
  } casos[] = {
      {1,
       1,
       "LT#pi",
       {"R", "X", "B", "Gser", "Bser", "G1", "B1", "G2", "B2", "CCGg", "CCBg", "CCapl", "CCpos"},
       13},
      {3,
       1,
       "LT3ph#pi:seq",
       {"MUTUA", "Rpos", "Xpos", "Bpos", "Rzer", "Xzer", "Bzer", "Gseraa", "Bseraa"},
       53},
      {3,
       0,
       "LT3ph#pi",
       {"MUTUA", "Raa", "Xaa", "Rab", "Xab", "Rac", "Xac", "Rbb", "Xbb", "Rbc", "Xbc", "Rcc", "Xcc", "Baa"},
       65},
  };
  for (const Caso &c : casos) {
    LTpi m(c.model, c.seq);
    EXPECT_STREQ(m.name(), c.id);
    ASSERT_EQ(m.maxparm(), c.n) << c.id;
    for (size_t i = 0; i < c.primeiros.size(); ++i)
      EXPECT_STREQ(m.parm((int)i + 1)->name(), c.primeiros[i].c_str()) << c.id;
    EXPECT_STREQ(m.parm(c.n)->name(), "CCpos");
    // Data listed with "%", derived and fault data hidden; derived ones feed the block.
    for (int i = 1; i <= m.maxparm(); ++i) {
      PARM *p = m.parm(i);
      std::string n = p->name();
      // The kind of a parameter is read from its name: a G, or a B followed by s, 1 or 2, is
      // derived. "Bseraa" and "B1" are derived, while "B", "Bpos" and "Baa" are data. A new
      // parameter that breaks this pattern would be classed wrongly here.
      bool derivado =
          n[0] == 'G' || (n[0] == 'B' && n.size() > 1 && (n[1] == 's' || n[1] == '1' || n[1] == '2'));
      bool oculto = n == "MUTUA" || n.rfind("CC", 0) == 0;
      EXPECT_EQ(p->lista, (derivado || oculto) ? 0 : 1) << c.id << " " << n;
      if (!derivado && !oculto) {
        EXPECT_STREQ(p->unid(), "%") << n;
      }
      if (derivado) {
        // Each derived value must feed the output-block input of the same name. The ASSERT stops
        // the test before a missing input is dereferenced.
        VARINP *in = m.saida->inp(n.c_str());
        ASSERT_NE(in, nullptr) << n;
        EXPECT_EQ(in->ptrcnx, p) << n;
      }
    }
  }
  // A new phase line starts with self reactance 0.1 and no coupling between phases. The matrix is
  // stored as its upper triangle, so the block's "ca" input is fed by the "ac" parameter.
  LTpi f(3, 0);
  EXPECT_EQ(f.valor("Xbb"), 0.1);
  EXPECT_EQ(f.valor("Xab"), 0.0);
  EXPECT_EQ(f.saida->inp("Bserca")->ptrcnx, f.parm("Bserac"));
  EXPECT_EQ(f.saida->inp("P1a")->ptrcnx, nullptr);
}

TEST(LinhaPi, SequenciaPositiva)
{
  LTpi m(1, 1);
  EXPECT_EQ(m.valor("Gser"), 0.0) << "nothing derived until a set";
  // X is left at its default of 0.1, which is why the expected series admittance is 1/(0.01 +
  // j0.1). The total shunt of 0.2 is split into 0.1 at each terminal.
  m.setvalor("R", 0.01, nullptr);
  m.setvalor("B", 0.2, nullptr);
  perto(par(&m, "Gser", "Bser"), 1.0 / C(0.01, 0.1), 1e-12);
  perto(par(&m, "G1", "B1"), C(0.0, 0.1), 1e-15);
  perto(par(&m, "G2", "B2"), C(0.0, 0.1), 1e-15);
  // This model has no parameter of that name: the set is ignored without an error and reading the
  // name gives 0.
  m.setvalor("P1", 5.0, nullptr);
  EXPECT_EQ(m.valor("P1"), 0.0);

  // Zero impedance is refused: the value goes back and the admittances stay.
  LTpi z(1, 1);
  // R is still zero, so setting X to zero would leave no series impedance at all. Starting from
  // 0.2 instead of the default shows that the last accepted value comes back, with Bser = -1/0.2 =
  // -5.
  z.setvalor("X", 0.2, nullptr);
  std::string e = erroem([&] { z.setvalor("X", 0.0, "%"); });
  EXPECT_EQ(e.substr(0, e.find('\n')), textoerrobuiltin(101));
  EXPECT_EQ(z.valor("X"), 0.2);
  perto(par(&z, "Gser", "Bser"), C(0.0, -5.0), 1e-12);
}

// A positive-sequence line holds its values only until something asks for its structure; made
// full at any point it holds the same values, writes the same state and the same text, and does
// the same on every set that follows, failed ones included.
TEST(LinhaPi, CompactaEComoACompleta)
{
  struct Passo {
    const char *nome;
    double valor;
  };
  // The second case includes a refused set, X to zero while R is zero. The third applies a fault
  // and then moves its position to 1.2, past the end of the line. The fourth sets a derived name,
  // a name the line does not have, and a negative shunt.
  const std::vector<std::vector<Passo>> casos = {
      {{"R", 0.01}, {"X", 0.12}, {"B", 0.3}},
      {{"X", 0.2}, {"X", 0.0}, {"R", 0.02}},
      {{"R", 0.01}, {"B", 0.2}, {"CCGg", 1.5}, {"CCBg", -3.0}, {"CCpos", 0.3}, {"CCapl", 1.0}, {"CCpos", 1.2}},
      {{"Gser", 7.0}, {"P1", 5.0}, {"B", -0.1}},
  };
  const char *const nomes[] = {"R",  "X",  "B",    "Gser", "Bser", "G1",    "B1",
                               "G2", "B2", "CCGg", "CCBg", "CCapl", "CCpos"};
  // Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0, so both forms must do the
  // same arithmetic in the same order.
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  // The inner loop includes quando equal to the number of steps, which means the model is not made
  // full during the steps. The first case, with 3 steps, therefore runs 4 times.
  for (size_t c = 0; c < casos.size(); ++c)
    for (size_t quando = 0; quando <= casos[c].size(); ++quando) {
      SCOPED_TRACE("caso " + std::to_string(c) + ", completa antes do passo " + std::to_string(quando));
      // Two separate networks give each model its own line and buses, so neither model's state can
      // hide an error in the other. Model b is made full at once and serves as the reference.
      RedeB ra(1), rb(1);
      auto *a = new LTpi(1, 1), *b = new LTpi(1, 1);
      b->estrutura();
      EXPECT_TRUE(a->compacto());
      EXPECT_FALSE(b->compacto());
      // Names a line does not have are none in both forms, and leave it compact.
      for (const char *n : {"k1g", "P1", "MUTUA"}) {
        // These are pointers into two different models, so they can be equal only when both are
        // null.
        EXPECT_EQ(a->parm(n), b->parm(n));
        EXPECT_EQ(a->findparm(n), b->findparm(n));
      }
      EXPECT_TRUE(a->compacto());
      ra.lt->setmodel(a);
      rb.lt->setmodel(b);
      for (size_t k = 0; k < casos[c].size(); ++k) {
        if (k == quando)
          a->estrutura();
        const Passo &p = casos[c][k];
        // The error texts are captured instead of ending the loop, so a refused set must fail with
        // the same message in both forms and the steps after it still run.
        std::string ea = erroem([&] { a->setvalor(p.nome, p.valor, nullptr); });
        std::string eb = erroem([&] { b->setvalor(p.nome, p.valor, nullptr); });
        EXPECT_EQ(ea, eb) << p.nome;
        for (const char *n : nomes)
          EXPECT_EQ(bits(a->valor(n)), bits(b->valor(n))) << n;
        // The line's state must follow each set as well: current and admittance at both terminals
        // are compared exactly, with no tolerance.
        for (int t = 1; t <= 2; ++t) {
          EXPECT_EQ(C(ra.lt->state()->corrente(t, 1)), C(rb.lt->state()->corrente(t, 1)));
          EXPECT_EQ(C(ra.lt->state()->admt(t, 1, 1)), C(rb.lt->state()->admt(t, 1, 1)));
        }
      }
      // Still compact only if no step asked for the structure, which shows that setting and
      // reading values by name does not make the model full.
      EXPECT_EQ(a->compacto(), quando == casos[c].size());
      // Saved, changed and restored alike; then made full, with the same parameters.
      a->salva();
      b->salva();
      a->setvalor("R", 0.05, nullptr);
      b->setvalor("R", 0.05, nullptr);
      a->restaura();
      b->restaura();
      // MesmaEstrutura stops at its own fatal failures, but that ends just the helper. The wrapper
      // makes this test stop too. Asking for the parameter list is also what makes a full in the
      // runs where it is still compact.
      ASSERT_NO_FATAL_FAILURE(MesmaEstrutura(a, b));
      EXPECT_EQ(a->findinp("G1"), a->saida->inp("G1"));
    }
}

// A compact line keeps no copy of its values at a salva until one of them changes: every order
// of saving, changing, restoring and making the model full gives what the full model gives,
// values and saved values alike.
TEST(LinhaPi, SalvaSemCopiaComoACompleta)
{
  // s salva, r restaura, e estrutura, a number sets "R", "X" the reactance.
  const std::vector<std::vector<std::string>> casos = {
      {"r"},
      {"s", "r"},
      {"s", "R0.05", "r"},
      {"s", "R0.05", "r", "X0.3", "r"},
      {"s", "R0.05", "r", "s", "X0.3", "r"},
      {"s", "R0.05", "s", "r", "R0.07", "r"},
      {"s", "e", "r"},
      {"s", "R0.05", "e", "r"},
      {"s", "R0.05", "r", "s", "e", "X0.3", "r"},
      {"R0.02", "s", "X0.3", "s", "r", "r"},
  };
  // The expected result of each sequence is not written down: whatever the full model holds, the
  // compact one must hold to the last bit, including for the sequence that restores without saving
  // first.
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const char *const nomes[] = {"R", "X", "B", "Gser", "Bser", "G1", "B1", "G2", "B2"};
  for (const auto &caso : casos) {
    std::string rotulo;
    for (const std::string &p : caso)
      rotulo += p + " ";
    SCOPED_TRACE(rotulo);
    RedeB ra(1), rb(1);
    auto *a = new LTpi(1, 1), *b = new LTpi(1, 1);
    b->estrutura();
    ra.lt->setmodel(a);
    rb.lt->setmodel(b);
    for (LTpi *m : {a, b}) {
      m->setvalor("R", 0.01, nullptr);
      m->setvalor("X", 0.1, nullptr);
    }
    for (const std::string &p : caso)
      for (LTpi *m : {a, b}) {
        // The first character is the parameter name and the rest its value, so "R0.05" sets R to
        // 0.05. This works for one-letter names only. Both models take every step, "e" included,
        // although b is already full.
        if (p == "s")
          m->salva();
        else if (p == "r")
          m->restaura();
        else if (p == "e")
          m->estrutura();
        else
          m->setvalor(p.substr(0, 1).c_str(), std::stod(p.substr(1)), nullptr);
      }
    for (const char *n : nomes)
      EXPECT_EQ(bits(a->valor(n)), bits(b->valor(n))) << n;
    // The comma expression makes a full before the comparison, which then covers the saved values
    // as well as the current ones.
    ASSERT_NO_FATAL_FAILURE(MesmaEstrutura((a->estrutura(), a), b));
  }
}

TEST(LinhaPi, TresFasesSequenciaEFases)
{
  // Equal sequence impedances: no coupling between phases.
  LTpi s(3, 1);
  // Setting any datum triggers the derivation; this one leaves the two sequence impedances equal.
  // Each phase then stands alone with 1/(j0.1) = -j10.
  s.setvalor("Rzer", 0.0, nullptr);
  Mat<C> y = matriz(&s, "ser");
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      perto(y(i, j), i == j ? C(0.0, -10.0) : C(0.0), 1e-12);

  // Sequence data: the series matrix is the inverse of the circulant impedance.
  s.setvalor("Rpos", 0.01, nullptr);
  s.setvalor("Xzer", 0.3, nullptr);
  s.setvalor("Bpos", 0.2, nullptr);
  s.setvalor("Bzer", 0.1, nullptr);
  // With these data the self impedance is (2Zp + Z0)/3 = (0.02 + j0.5)/3 and the mutual one (Z0 -
  // Zp)/3 = (-0.01 + j0.2)/3. Each terminal takes half the shunt, 0.1 positive and 0.05 zero
  // sequence, so the self susceptance is (0.2 + 0.05)/3 and the mutual one (0.05 - 0.1)/3.
  C Zp(0.01, 0.1), Z0(0.0, 0.3);
  Mat<C> Z(3, 3), Ysh(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      Z(i, j) = i == j ? (2.0 * Zp + Z0) / 3.0 : (Z0 - Zp) / 3.0;
      Ysh(i, j) = i == j ? C(0.0, (0.2 + 0.05) / 3) : C(0.0, (0.05 - 0.1) / 3);
    }
  Mat<C> Yser = Z;
  ASSERT_TRUE(Yser.inversa());
  perto(matriz(&s, "ser"), Yser, 1e-10, "seq");
  perto(matriz(&s, "1"), Ysh, 1e-14, "seq");
  perto(matriz(&s, "2"), Ysh, 1e-14, "seq");
  EXPECT_EQ(s.saida->inp("Gserba")->ptrcnx, s.parm("Gserab"));

  // Phase data; a singular impedance matrix is refused and the value goes back.
  LTpi f(3, 0);
  f.setvalor("Xab", 0.03, nullptr);
  f.setvalor("Baa", 0.2, nullptr);
  Mat<C> Zf(3, 3);
  Zf(1, 1) = Zf(2, 2) = Zf(3, 3) = C(0.0, 0.1);
  Zf(1, 2) = Zf(2, 1) = C(0.0, 0.03);
  ASSERT_TRUE(Zf.inversa());
  perto(matriz(&f, "ser"), Zf, 1e-12, "fases");
  perto(par(&f, "G1aa", "B1aa"), C(0.0, 0.1), 1e-15);
  // With Xab equal to the self reactance of 0.1, the first two rows of the impedance matrix become
  // identical and it has no inverse.
  std::string e = erroem([&] { f.setvalor("Xab", 0.1, nullptr); });
  EXPECT_EQ(e.substr(0, e.find('\n')), textoerrobuiltin(100));
  EXPECT_EQ(f.valor("Xab"), 0.03);
  perto(matriz(&f, "ser"), Zf, 1e-12, "kept");

  // Coupled: data stored, nothing derived.
  f.setvalor("MUTUA", 1.0, nullptr);
  // Raa takes the new value, yet the series matrix stays as derived before the coupling.
  f.setvalor("Raa", 0.05, nullptr);
  EXPECT_EQ(f.valor("Raa"), 0.05);
  perto(matriz(&f, "ser"), Zf, 1e-12, "coupled");
  // The coupling-group computation writes the series admittances itself.
  f.setvalor("Gserab", 3.0, nullptr);
  EXPECT_EQ(f.valor("Gserab"), 3.0);
}

// ---------------------------------------------------------------------------------------------
// Line: faults along the line

TEST(LinhaPi, CurtoSequenciaPositiva)
{
  const C Z(0.01, 0.1);
  for (double B : {0.0, 0.2}) {
    LTpi m(1, 1);
    m.setvalor("R", Z.real(), nullptr);
    m.setvalor("B", B, nullptr);
    // Kept as the healthy line's values, to be compared after each fault is removed.
    C ys = par(&m, "Gser", "Bser"), y1 = par(&m, "G1", "B1"), y2 = par(&m, "G2", "B2");
    const C Yf(2.0, -30.0);
    for (double p : {0.25, 0.5, 0.9}) {
      for (C yf : {C(0.0), Yf}) {
        // The fault is applied last, once its admittance and position are in place, because CCapl
        // is what brings them into the derived values.
        m.setvalor("CCGg", yf.real(), nullptr);
        m.setvalor("CCBg", yf.imag(), nullptr);
        m.setvalor("CCpos", p, nullptr);
        m.setvalor("CCapl", 1.0, nullptr);
        // Nodes: terminal 1, fault point, terminal 2.
        C Y = 1.0 / Z, Ysh(0.0, B / 2), Y1 = Y / p, Y2 = Y / (1.0 - p);
        // A section of length p has impedance pZ, hence admittance Y/p. Each section's shunt is
        // halved between its ends, so the fault point receives p·Ysh + (1 - p)·Ysh = Ysh, the full
        // half-shunt of the line.
        Mat<C> N(3, 3);
        N(1, 1) = p * Ysh + Y1;
        N(1, 2) = N(2, 1) = -Y1;
        N(2, 2) = Y1 + Y2 + Ysh + yf;
        N(2, 3) = N(3, 2) = -Y2;
        N(3, 3) = (1.0 - p) * Ysh + Y2;
        Mat<C> r = reduz(N, {2}, {1, 3});
        std::string onde = "B " + std::to_string(B) + " p " + std::to_string(p);
        // Reading a pi back from a nodal matrix: the series branch is minus the off-diagonal
        // element, and each terminal shunt is the diagonal plus the off-diagonal.
        perto(par(&m, "Gser", "Bser"), -r(1, 2), 1e-9, onde);
        perto(par(&m, "G1", "B1"), r(1, 1) + r(1, 2), 1e-9, onde);
        perto(par(&m, "G2", "B2"), r(2, 2) + r(1, 2), 1e-9, onde);
        // An open fault point gives back the original line only without shunt. At p = 0.25 the
        // sections are 4Y and 1.333Y, in series 5.333/5.333 = Y. With shunt, part of it sits at
        // the middle node and the reduced pi differs.
        if (B == 0.0 && yf == 0.0) {
          perto(par(&m, "Gser", "Bser"), ys, 1e-9, "rejoined " + onde);
          perto(par(&m, "G1", "B1"), y1, 1e-12, onde);
        }
        m.setvalor("CCapl", 0.0, nullptr);
        perto(par(&m, "Gser", "Bser"), ys, 1e-12, "removed " + onde);
        perto(par(&m, "G2", "B2"), y2, 1e-12, "removed " + onde);
      }
    }
  }

  // Refused: a position outside the line and a fault point that cancels out; nothing changes.
  LTpi m(1, 1);
  m.setvalor("R", 0.01, nullptr);
  C ys = par(&m, "Gser", "Bser");
  // Storing such a position is accepted while no fault is applied; it is applying the fault that
  // fails, and CCapl then goes back to 0.
  for (double p : {0.0, 1.0, -0.2}) {
    m.setvalor("CCpos", p, nullptr);
    std::string e = erroem([&] { m.setvalor("CCapl", 1.0, nullptr); });
    EXPECT_EQ(e.substr(0, e.find('\n')), textoerrobuiltin(104)) << p;
    EXPECT_EQ(m.valor("CCapl"), 0.0);
  }
  m.setvalor("CCpos", 0.5, nullptr);
  // At the middle of a line without shunt the two sections add 2Y + 2Y = 4Y at the fault point. A
  // fault admittance of -Y/0.25 = -4Y cancels it, leaving nothing to divide by when the point is
  // eliminated.
  C yf = -(1.0 / C(0.01, 0.1)) / 0.25;
  m.setvalor("CCGg", yf.real(), nullptr);
  m.setvalor("CCBg", yf.imag(), nullptr);
  std::string e = erroem([&] { m.setvalor("CCapl", 1.0, nullptr); });
  EXPECT_EQ(e.substr(0, e.find('\n')), textoerrobuiltin(102));
  EXPECT_EQ(m.valor("CCapl"), 0.0);
  perto(par(&m, "Gser", "Bser"), ys, 0.0);
}

TEST(LinhaPi, CurtoTresFases)
{
  LTpi m(3, 0);
  const char *dados[][2] = {{"Raa", "0.02"},  {"Xaa", "0.3"},  {"Rbb", "0.021"}, {"Xbb", "0.31"},
                            {"Rcc", "0.019"}, {"Xcc", "0.29"}, {"Rab", "0.01"},  {"Xab", "0.12"},
                            {"Xac", "0.1"},   {"Xbc", "0.11"}, {"Baa", "0.2"},   {"Bbb", "0.21"},
                            {"Bcc", "0.19"},  {"Bab", "-0.03"}};
  for (auto &d : dados)
    m.setvalor(d[0], std::atof(d[1]), nullptr);
  // Taken before the fault is applied, since the same parameters hold the faulted values
  // afterwards.
  Mat<C> Yser = matriz(&m, "ser"), Ysh = matriz(&m, "1");
  // Phase b to the star point, the star point to ground; a and c not involved.
  const C Yb(5.0, -40.0), Yg(1.0, -8.0);
  m.setvalor("CCGb", Yb.real(), nullptr);
  m.setvalor("CCBb", Yb.imag(), nullptr);
  m.setvalor("CCGg", Yg.real(), nullptr);
  m.setvalor("CCBg", Yg.imag(), nullptr);
  const double p = 0.3;
  m.setvalor("CCpos", p, nullptr);
  m.setvalor("CCapl", 1.0, nullptr);

  // Nodes 1-3 terminal 1, 4-6 fault point, 7 star point, 8-10 terminal 2.
  Mat<C> N(10, 10);
  // Adds f times a 3x3 block after row i0 and column j0: offsets 0, 3 and 7 select terminal 1, the
  // fault point and terminal 2. It accumulates, so several branches can meet at the same nodes.
  auto bloco = [&](int i0, int j0, const Mat<C> &b, C f) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        N(i0 + i, j0 + j) += f * b(i, j);
  };
  Mat<C> Y1 = Yser, Y2 = Yser;
  bloco(0, 0, Ysh, p);
  bloco(0, 0, Yser, 1.0 / p);
  bloco(0, 3, Yser, -1.0 / p);
  bloco(3, 0, Yser, -1.0 / p);
  bloco(3, 3, Yser, 1.0 / p + 1.0 / (1.0 - p));
  bloco(3, 3, Ysh, 1.0);
  bloco(3, 7, Yser, -1.0 / (1.0 - p));
  bloco(7, 3, Yser, -1.0 / (1.0 - p));
  bloco(7, 7, Yser, 1.0 / (1.0 - p));
  bloco(7, 7, Ysh, 1.0 - p);
  // Node 5 is phase b at the fault point. Phases a and c have no branch to star node 7, whose
  // diagonal is Yb + Yg.
  N(5, 5) += Yb;
  N(5, 7) -= Yb;
  N(7, 5) -= Yb;
  N(7, 7) += Yb + Yg;
  Mat<C> r = reduz(N, {4, 5, 6, 7}, {1, 2, 3, 8, 9, 10});
  Mat<C> s(3, 3), t1(3, 3), t2(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // In the reduced matrix rows 1 to 3 are terminal 1 and rows 4 to 6 terminal 2, following the
      // list of kept nodes. A diagonal block is shunt plus series, so taking the series part away
      // leaves the terminal shunt.
      s(i, j) = -r(i, 3 + j);
      t1(i, j) = r(i, j) - s(i, j);
      t2(i, j) = r(3 + i, 3 + j) - s(i, j);
    }
  perto(matriz(&m, "ser"), s, 1e-8, "ser");
  perto(matriz(&m, "1"), t1, 1e-8, "1");
  perto(matriz(&m, "2"), t2, 1e-8, "2");
  EXPECT_FALSE(m.secciona(0.5, false)) << "a faulted line is not sectioned";

  // Removing the fault restores the plain pi.
  m.setvalor("CCapl", 0.0, nullptr);
  perto(matriz(&m, "ser"), Yser, 1e-12, "plain");

  // A star whose admittances cancel has no fault matrix; a coupled line takes no fault.
  m.setvalor("CCGg", -Yb.real(), nullptr);
  // With the ground admittance equal to -Yb, the star point's diagonal Yb + Yg is zero and the
  // point cannot be eliminated.
  m.setvalor("CCBg", -Yb.imag(), nullptr);
  std::string e = erroem([&] { m.setvalor("CCapl", 1.0, nullptr); });
  EXPECT_EQ(e.substr(0, e.find('\n')), textoerrobuiltin(102));
  // Clearing the cancelling values first leaves the coupling as the reason for the next refusal,
  // which has a different error code.
  m.setvalor("CCGg", 0.0, nullptr);
  m.setvalor("CCBg", 0.0, nullptr);
  m.setvalor("MUTUA", 1.0, nullptr);
  e = erroem([&] { m.setvalor("CCapl", 1.0, nullptr); });
  EXPECT_EQ(e.substr(0, e.find('\n')), textoerrobuiltin(103));
  EXPECT_EQ(m.valor("CCapl"), 0.0);
  perto(matriz(&m, "ser"), Yser, 1e-12, "coupled");
}

// ---------------------------------------------------------------------------------------------
// Line: sectioning

// ABCD matrix of a pi (Z series, Y total shunt).
struct ABCD {
  // C is already the alias for complex here, so the third element of the matrix carries an
  // underscore.
  C A, B, C_, D;
};
ABCD abcd(C Z, C Y)
{
  // Half of Y sits at each end. That makes A equal to D and gives the third element its ZY/4 term.
  return {1.0 + Z * Y / 2.0, Z, Y * (1.0 + Z * Y / 4.0), 1.0 + Z * Y / 2.0};
}
ABCD cascata(const ABCD &p, const ABCD &q)
{
  // The matrix product p·q, with p as the part nearer the sending end. The order matters when the
  // two parts differ.
  return {p.A * q.A + p.B * q.C_, p.A * q.B + p.B * q.D, p.C_ * q.A + p.D * q.C_, p.C_ * q.B + p.D * q.D};
}

TEST(LinhaPi, SeccionaLinhaLonga)
{
  LTpi m(1, 1);
  m.setvalor("R", 0.01, nullptr);
  m.setvalor("B", 0.2, nullptr);
  ASSERT_TRUE(m.secciona(0.5, true));
  // A plain split would give 0.005, 0.05 and 0.1. The long-line correction raises the series part
  // by about 1/sqrt(0.995), since A is about 0.99 here, and lowers the shunt slightly.
  EXPECT_NEAR(m.valor("R"), 0.0050251, 1e-7);
  EXPECT_NEAR(m.valor("X"), 0.0501242, 1e-7);
  EXPECT_NEAR(m.valor("B"), 0.0998747, 1e-7);
  perto(par(&m, "Gser", "Bser"), 1.0 / C(m.valor("R"), m.valor("X")), 1e-9);
  EXPECT_NEAR(m.valor("B1"), m.valor("B") / 2, 1e-15);

  // A lossless line: the stored pi is exact, so each part is the exact pi of its length, and two
  // halves cascade back to the whole line.
  const double x = 0.35, b = 0.8;
  const C z(0.0, 0.6), y(0.0, b); // per unit of length, whole line of length 1
  // Characteristic impedance and propagation constant of the distributed line: sqrt(0.75) = 0.866
  // and a purely imaginary constant of magnitude sqrt(0.48) = 0.693.
  C Zc = std::sqrt(z / y), g = std::sqrt(z * y);
  auto exato = [&](double l, C *Zl, C *Yl) {
    *Zl = Zc * std::sinh(g * l);
    *Yl = 2.0 * std::tanh(g * l / 2.0) / Zc;
  };
  C Z1, Y1, Zx, Yx;
  exato(1.0, &Z1, &Y1);
  exato(x, &Zx, &Yx);
  C Zs, Ys;
  // The input is the pi of the whole line, not values per unit of length, and x is the fraction
  // wanted. Agreement with the directly computed pi shows that the line constants are recovered
  // from the pi correctly.
  escalapi(Z1, Y1, x, true, &Zs, &Ys);
  perto(Zs, Zx, 1e-12, "part");
  perto(Ys, Yx, 1e-12, "part");
  C Zm, Ym;
  escalapi(Z1, Y1, 0.5, true, &Zm, &Ym);
  ABCD t = cascata(abcd(Zm, Ym), abcd(Zm, Ym)), l = abcd(Z1, Y1);
  perto(t.A, l.A, 1e-12);
  perto(t.B, l.B, 1e-12);
  perto(t.C_, l.C_, 1e-12);

  // A lossy line: the dropped conductance is small, the cascade returns the whole line closely.
  LTpi h(1, 1);
  h.setvalor("R", 0.01, nullptr);
  h.setvalor("B", 0.2, nullptr);
  // The exact shunt of a lossy part has a small conductance, but the model holds just a
  // susceptance. That is why the cascade below is checked to 1e-6 and 1e-5 instead of 1e-12.
  h.secciona(0.5, true);
  ABCD th = cascata(abcd(C(h.valor("R"), h.valor("X")), C(0.0, h.valor("B"))),
                    abcd(C(h.valor("R"), h.valor("X")), C(0.0, h.valor("B"))));
  ABCD lh = abcd(C(0.01, 0.1), C(0.0, 0.2));
  perto(th.B, lh.B, 1e-6);
  perto(th.A, lh.A, 1e-5);
}

// Events may change the line's data, never what the model derives or keeps for itself.
TEST(LinhaPi, OnlyDataParametersAreModifiable)
{
  LTpi m(3, 1);
  EXPECT_EQ(m.parm("Rpos")->modificavel, 1);
  EXPECT_EQ(m.parm("Bzer")->modificavel, 1);
  for (const char *interno : {"CCGg", "CCBc", "CCapl", "CCpos", "MUTUA"})
    EXPECT_EQ(m.parm(interno)->modificavel, 0) << interno;
  // For this model the two flags must agree on every parameter: what is listed can be modified and
  // what is hidden cannot.
  for (int i = 1; i <= m.maxparm(); ++i)
    EXPECT_EQ(m.parm(i)->modificavel, m.parm(i)->lista) << m.parm(i)->name();
  EXPECT_EQ(PARM("K", 1.0, 1).modificavel, 1);
}

TEST(LinhaPi, SeccionaCasos)
{
  // The phase line gets no shunt on purpose, because with one the long-line correction would be
  // refused.
  auto nova = [](int model, int seq) {
    auto *m = new LTpi(model, seq);
    if (model == 1) {
      m->setvalor("R", 0.01, nullptr);
      m->setvalor("B", 0.02, nullptr);
    } else if (seq) {
      m->setvalor("Rpos", 0.01, nullptr);
      m->setvalor("Bpos", 0.02, nullptr);
      m->setvalor("Xzer", 0.3, nullptr);
    } else {
      m->setvalor("Xab", 0.02, nullptr);
      m->setvalor("Rcc", 0.01, nullptr);
    }
    return std::unique_ptr<LTpi>(m);
  };
  // Whole length: data unchanged (exactly when linear, up to rounding with the correction).
  for (int model : {1, 3})
    for (int seq : {1, 0}) {
      // A positive-sequence line has no phase-data form, so this combination is left out.
      if (model == 1 && !seq)
        continue;
      for (bool hip : {false, true}) {
        auto m = nova(model, seq);
        // All parameters are kept, derived ones included, so the admittances computed again after
        // the cut are checked too.
        std::vector<double> antes;
        for (int i = 1; i <= m->maxparm(); ++i)
          antes.push_back(m->parm(i)->v);
        ASSERT_TRUE(m->secciona(1.0, hip));
        for (int i = 1; i <= m->maxparm(); ++i)
          EXPECT_NEAR(m->parm(i)->v, antes[i - 1], hip ? 1e-12 : 0.0) << m->parm(i)->name();
      }
    }
  // No length, negative length.
  for (double x : {0.0, -0.5}) {
    auto m = nova(1, 1);
    EXPECT_FALSE(m->secciona(x, true));
    EXPECT_EQ(m->valor("R"), 0.01);
  }
  // Without shunt the correction is linear; with a small shunt both agree to first order.
  LTpi s(1, 1);
  s.setvalor("R", 0.01, nullptr);
  s.secciona(0.5, true);
  EXPECT_DOUBLE_EQ(s.valor("X"), 0.05);
  auto a = nova(1, 1), b = nova(1, 1);
  a->secciona(0.4, true);
  b->secciona(0.4, false);
  // The correction is of relative size |ZY| = 0.1005 · 0.02 = 0.002, which serves as the bound on
  // the difference. The check that the two shunts are not equal proves that the correction was
  // applied at all.
  const double zy = std::abs(C(0.01, 0.1) * C(0.0, 0.02));
  EXPECT_NEAR(a->valor("X"), b->valor("X"), zy * b->valor("X"));
  EXPECT_NEAR(a->valor("B"), b->valor("B"), zy * b->valor("B"));
  EXPECT_NE(a->valor("B"), b->valor("B"));
  // Sequence data: each sequence on its own.
  auto q = nova(3, 1);
  q->secciona(0.5, true);
  // The zero sequence halves plainly from 0.3 to 0.15, while Bpos comes close to 0.01 without
  // equalling it, so the correction is made per sequence.
  EXPECT_NEAR(q->valor("Xzer"), 0.15, 1e-15);
  EXPECT_NEAR(q->valor("Bpos"), 0.01, zy * 0.01);
  EXPECT_NE(q->valor("Bpos"), 0.01);
  // Phase data: linear only.
  auto f = nova(3, 0);
  ASSERT_TRUE(f->secciona(0.5, true)) << "no shunt, nothing to correct";
  EXPECT_EQ(f->valor("Xab"), 0.01);
  EXPECT_EQ(f->valor("Xcc"), 0.05);
  f->setvalor("Bbb", 0.1, nullptr);
  // Taken before the cut. The refused attempt must leave the data as they were, and the accepted
  // one halves the impedances, so the admittances are twice these.
  Mat<C> y = matriz(f.get(), "ser");
  std::string e = erroem([&] { f->secciona(0.5, true); });
  EXPECT_EQ(e.substr(0, e.find('\n')), textoerrobuiltin(200));
  EXPECT_EQ(f->valor("Xab"), 0.01);
  EXPECT_EQ(f->valor("Bbb"), 0.1);
  ASSERT_TRUE(f->secciona(0.5, false));
  EXPECT_EQ(f->valor("Bbb"), 0.05);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      y(i, j) *= 2.0;
  perto(matriz(f.get(), "ser"), y, 1e-9, "half");
}

// ---------------------------------------------------------------------------------------------
// Lateral, coupling, series capacitor and reactor; models on their devices

TEST(RamalPi, ComoALinha)
{
  RAMALpi r(3, 0);
  LTpi l(3, 0);
  EXPECT_STREQ(r.name(), "RAMAL3ph#pi");
  EXPECT_STREQ(RAMALpi(1, 1).name(), "RAMAL#pi");
  EXPECT_STREQ(RAMALpi(3, 1).name(), "RAMAL3ph#pi:seq");
  // The cast gives both pointers the same type, which the braced list needs to be looped over.
  for (LTpi *m : {(LTpi *)&r, &l}) {
    m->setvalor("Xab", 0.02, nullptr);
    m->setvalor("Bcc", 0.1, nullptr);
  }
  ASSERT_EQ(r.maxparm(), l.maxparm());
  for (int i = 1; i <= r.maxparm(); ++i) {
    EXPECT_STREQ(r.parm(i)->name(), l.parm(i)->name());
    EXPECT_EQ(r.parm(i)->v, l.parm(i)->v) << r.parm(i)->name();
  }
}

TEST(MutuaLt, ParametrosESecciona)
{
  MUTUAlt p(1, 1);
  EXPECT_STREQ(p.name(), "MUTUA#pi");
  std::vector<std::string> np;
  for (int i = 1; i <= p.maxparm(); ++i)
    np.push_back(p.parm(i)->name());
  EXPECT_EQ(np, (std::vector<std::string>{"Rmut", "Xmut", "Gmut", "Bmut", "I1", "F1", "I2", "F2"}));
  EXPECT_EQ(p.valor("F1"), 1.0);
  EXPECT_EQ(p.parm("Gmut")->lista, 0);
  EXPECT_EQ(p.saida->inp("Gmut")->ptrcnx, p.parm("Gmut"));
  // Nothing derived in positive sequence: what is set stays.
  p.setvalor("Xmut", 0.04, nullptr);
  p.setvalor("Bmut", -3.0, nullptr);
  EXPECT_EQ(p.valor("Bmut"), -3.0);
  EXPECT_EQ(p.valor("Gmut"), 0.0);
  EXPECT_FALSE(p.secciona(0.0));

  MUTUAlt s(3, 1);
  EXPECT_STREQ(s.name(), "MUTUA3ph#pi:seq");
  EXPECT_EQ(s.maxparm(), 4 + 12 + 4);
  EXPECT_STREQ(s.parm(5)->name(), "Gmutaa");
  EXPECT_EQ(s.saida->inp("Bmutcb")->ptrcnx, s.parm("Bmutbc"));
  const char *dados[] = {"Rmutpos", "Xmutpos", "Rmutzer", "Xmutzer"};
  for (int i = 0; i < 4; ++i)
    s.setvalor(dados[i], 0.1 * (i + 1), nullptr);
  s.setvalor("I1", 0.2, nullptr);
  s.setvalor("Gmutab", 7.0, nullptr);
  // A quarter of the length scales the impedances, 0.1 to 0.025 and so on. I1, F2 and the
  // admittance written directly into Gmutab do not change.
  ASSERT_TRUE(s.secciona(0.25));
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(s.valor(dados[i]), 0.025 * (i + 1), 1e-15);
  EXPECT_EQ(s.valor("I1"), 0.2);
  EXPECT_EQ(s.valor("F2"), 1.0);
  EXPECT_EQ(s.valor("Gmutab"), 7.0);

  MUTUAlt f(3, 0);
  EXPECT_STREQ(f.name(), "MUTUA3ph#pi");
  EXPECT_STREQ(f.parm(12)->name(), "Xmutcc");
  f.setvalor("Xmutcc", 0.4, nullptr);
  f.secciona(0.5);
  EXPECT_EQ(f.valor("Xmutcc"), 0.2);
}

TEST(CapReatSerie, Susceptancias)
{
  // The expected susceptance is 1/X, positive for a capacitor and negative for a reactor: 0.05
  // gives 20 or -20. Zero reactance gives a finite 1e6 in place of a division by zero, and a
  // negative one is stored as its absolute value with a warning.
  struct Caso {
    int model, reator;
    const char *id, *x;
    double X, b;
  } casos[] = {
      {1, 0, "CAPACTR#ser", "Xc", 0.05, 20.0},  {1, 1, "REATOR#ser", "Xr", 0.05, -20.0},
      {3, 0, "CAPACTR3ph#ser", "Xc", 0.2, 5.0}, {3, 1, "REATOR3ph#ser", "Xr", 0.2, -5.0},
      {1, 0, "CAPACTR#ser", "Xc", 0.0, 1e6},    {1, 1, "REATOR#ser", "Xr", 0.0, -1e6},
      {1, 0, "CAPACTR#ser", "Xc", -0.05, 20.0},
  };
  for (const Caso &c : casos) {
    // Created anew for each case, so the list starts empty and holds just the messages of this
    // model. The former handler is put back when the case ends.
    Avisos av;
    CAPREATser m(c.model, c.reator);
    EXPECT_STREQ(m.name(), c.id);
    EXPECT_EQ(m.valor(c.x), 0.1);
    EXPECT_STREQ(m.parm(1)->unid(), "%");
    m.setvalor(c.x, c.X, nullptr);
    EXPECT_EQ(m.valor(c.x), std::fabs(c.X));
    // In three phases just the diagonal terms exist. The coupling and shunt inputs of the output
    // block stay unconnected, as checked below.
    for (const char *b : c.model == 1 ? std::vector<const char *>{"Bser"}
                                      : std::vector<const char *>{"Bseraa", "Bserbb", "Bsercc"}) {
      EXPECT_DOUBLE_EQ(m.valor(b), c.b) << c.id << " " << b;
      EXPECT_EQ(m.saida->inp(b)->ptrcnx, m.parm(b));
    }
    if (c.model == 3) {
      EXPECT_EQ(m.saida->inp("Bserab")->ptrcnx, nullptr);
    }
    EXPECT_EQ(m.saida->inp(c.model == 1 ? "B1" : "B1aa")->ptrcnx, nullptr);
    if (c.X < 0) {
      EXPECT_EQ(Avisos::lista(), (std::vector<std::string>{
                                     "1 DEVICE REATANCIA DE CAPACITOR (Xc) OU REATOR (Xr) SERIE DEVE >= 0.0: "
                                     "CAPACTR#ser"}));
    } else {
      EXPECT_TRUE(Avisos::lista().empty());
    }
    m.setvalor("Gser", 1.0, nullptr);
    EXPECT_EQ(m.valor("Gser"), 0.0);
  }
}

TEST(LinhaPi, NoDispositivo)
{
  for (int model : {1, 3}) {
    RedeB r(model);
    auto *m = new LTpi(model, 1);
    r.lt->setmodel(m);
    // Placing the model on a device initialises it, unlike the bare model of the first test, which
    // reports 3 until inicializa is called.
    EXPECT_EQ(m->statinic(), 0);
    m->setvalor(model == 1 ? "R" : "Rpos", 0.02, nullptr);
    m->setvalor(model == 1 ? "B" : "Bpos", 0.3, nullptr);
    // Current into terminal 1 at the buses' voltages: (Ysh1 + Yser)·V1 − Yser·V2.
    STATEser *st = r.lt->state();
    int n = model == 1 ? 1 : 3;
    Mat<C> Ys(n, n), Y1(n, n);
    if (model == 1) {
      Ys(1, 1) = par(m, "Gser", "Bser");
      Y1(1, 1) = par(m, "G1", "B1");
    } else {
      Ys = matriz(m, "ser");
      Y1 = matriz(m, "1");
    }
    for (int k = 1; k <= n; ++k) {
      C I = 0.0;
      for (int j = 1; j <= n; ++j)
        I += (Y1(k, j) + Ys(k, j)) * C(r.barra(1)->state()->tensao(j)) -
             Ys(k, j) * C(r.barra(2)->state()->tensao(j));
      perto(C(st->corrente(1, k)), I, 1e-10, "model " + std::to_string(model));
    }
    // Rows come from the output block for the terminal asked: the power at terminal 2.
    Linhas l(2 * n, 1);
    // The rows are taken at the original voltages, before the perturbation below. Their order is
    // reactive power first and active power second, which is why l[2] is compared with the real
    // part and l[1] with the imaginary part.
    m->dpinj(l.l, 2, 0);
    iTENS sonda("s", 1, 1, model);
    sonda.setno(r.no(1));
    STATEbar *b1 = r.barra(1)->state();
    C V0 = b1->tensao(1);
    const double h = 1e-7;
    // The step is purely real, so the difference quotient is the derivative with respect to the
    // real part of the voltage at bus 1. The power at terminal 2 is read again after each change,
    // and the voltage is put back before the comparison.
    b1->tensao(1) = V0 + h;
    C a = st->potencia(2, 1);
    b1->tensao(1) = V0 - h;
    C z = st->potencia(2, 1);
    b1->tensao(1) = V0;
    auto pr = parrede(l[2], &sonda, 1), pm = parrede(l[1], &sonda, 1);
    EXPECT_NEAR(pr.first, ((a - z) / (2 * h)).real(), 1e-6);
    EXPECT_NEAR(pm.first, ((a - z) / (2 * h)).imag(), 1e-6);
  }
}

} // namespace
