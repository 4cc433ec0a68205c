// Nodal admittance matrix: mixed positive-sequence, sequence and phase buses against a matrix
// built by hand, the positive-sequence element on demand, and line couplings.
#include "apps/apps.h"
#include "io/ioxml/iomodel.h"
#include "rede.h"
#include "see/nvsee.h"
#include "see/servsee.h"
#include "utils/numeric/sislin.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
const complex a = alfa, a2 = alfa2;

void equilibrada(STATEser *st, int term, complex s, complex m, bool mutua)
{
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      complex v = i == j ? s : m;
      if (mutua)
        st->setadmtmutua(v, -1, i, j);
      else
        st->setadmt(v, term, -1, i, j);
    }
}

void igual(complex x, complex y, const char *onde)
{
  EXPECT_NEAR(x.real(), y.real(), 1e-12) << onde;
  EXPECT_NEAR(x.imag(), y.imag(), 1e-12) << onde;
}

// B1 positive sequence with a generator; B2 phases; B3 sequence components; B4 positive sequence.
// T12 three-phase transformer B1-B2, L23 three-phase line B2-B3, L14 positive-sequence line B1-B4
// and, in parallel, a device without model; a three-phase reactor at B2, a positive-sequence load
// at B3.
struct Mista : ::testing::Test {
  Ilha r;
  BARRA *b1, *b2, *b3, *b4;
  const complex g = {0.1, -0.2}, ysh1 = {0.0, 0.05}, ysh2 = {0.0, 0.07}, ts = {1.0, -10.0}, tm = {0.2, -2.0};
  const complex rs = {0.3, -1.0}, rm = {0.01, 0.02}, s3 = {0.5, 0.25};
  const complex l23 = {0.0, 0.03}, ls = {2.0, -20.0}, lm = {0.5, -4.0};
  const complex lo1 = {0.0, 0.01}, lo2 = {0.0, 0.02}, lt = {1.0, -5.0}, dt = {0.5, -3.0};

  Mista()
  {
    b1 = r.barra(MOD_SEQPOS);
    b2 = r.barra(MOD_PHASES);
    b3 = r.barra(MOD_SEQPNZ);
    b4 = r.barra(MOD_SEQPOS);
    GERADOR *ge = r.shunt(new GERADOR("G", 0, 1), b1);
    ge->state()->setadmt(g, -1, 1, 1);
    TRANSF *t12 = r.serie(new TRANSF("T12", 0, 1.0, 1.0, 3), b1, b2);
    for (int i = 1; i <= 3; ++i) {
      t12->state()->setadmt(ysh1, 1, -1, i, i);
      t12->state()->setadmt(ysh2, 2, -1, i, i);
    }
    equilibrada(t12->state(), 0, ts, tm, true);
    LT *l23l = r.serie(new LT("L23", 0, 3), b2, b3);
    for (int i = 1; i <= 3; ++i)
      for (int t = 1; t <= 2; ++t)
        l23l->state()->setadmt(l23, t, -1, i, i);
    equilibrada(l23l->state(), 0, ls, lm, true);
    LT *l14 = r.serie(new LT("L14", 0, 1), b1, b4);
    l14->state()->setadmt(lo1, 1, -1, 1, 1);
    l14->state()->setadmt(lo2, 2, -1, 1, 1);
    l14->state()->setadmtmutua(lt, -1, 1, 1);
    LT *d14 = r.serie(new LT("D14", 0, 1), b1, b4, false);
    d14->state()->setadmtmutua(dt, -1, 1, 1);
    d14->state()->setadmt(complex(9.0, 9.0), 1, -1, 1, 1); // no model: no diagonal share
    REATOR *re = r.shunt(new REATOR("R", 0, 3), b2);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        re->state()->setadmt(i == j ? rs : rm, -1, i, j);
    CARGA *c = r.shunt(new CARGA("C", 0, 1), b3);
    c->state()->setadmt(s3, -1, 1, 1);
    r.fecha();
  }
};
} // namespace

TEST_F(Mista, MatrizConfereComAMontadaAMao)
{
  APPS app(r.ilha.get());
  ASSERT_EQ(app.maxbarra(), 4);
  EXPECT_EQ(app.nequacoes(), 8u);
  EXPECT_EQ(b1->posicao, 0);
  EXPECT_EQ(b2->posicao, 1);
  EXPECT_EQ(b3->posicao, 4);
  EXPECT_EQ(b4->posicao, 7);

  std::map<std::pair<int, int>, complex> E;
  // B1: generator, transformer (own + positive-sequence transfer), line own + transfer.
  E[{1, 1}] = g + ysh1 + (ts - tm) + lo1 + lt;
  // Towards the phases of B2: one third of (Ym(1, j) + a Ym(2, j) + a² Ym(3, j)).
  E[{1, 2}] = -(ts - tm) / 3.0;
  E[{1, 3}] = -a * (ts - tm) / 3.0;
  E[{1, 4}] = -a2 * (ts - tm) / 3.0;
  E[{1, 8}] = -(lt + dt);
  // B2: reactor, transformer and line blocks.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      E[{1 + i, 1 + j}] = (i == j ? rs + ysh2 + ts + l23 + ls : rm + tm + lm);
  // Towards B1: Ym(i, 1) + a² Ym(i, 2) + a Ym(i, 3).
  E[{2, 1}] = -(ts - tm);
  E[{3, 1}] = -a2 * (ts - tm);
  E[{4, 1}] = -a * (ts - tm);
  // B3: the load feeds the positive sequence only; the line its three sequences; no coupling
  // between a sequence bus and a phase bus. Its block is stored whole.
  for (int i = 5; i <= 7; ++i)
    for (int j = 5; j <= 7; ++j)
      E[{i, j}] = 0.0;
  E[{5, 5}] = s3 + l23 + (ls - lm);
  E[{6, 6}] = l23 + (ls - lm);
  E[{7, 7}] = l23 + (ls + 2.0 * lm);
  E[{8, 8}] = lo2 + lt;
  E[{8, 1}] = -(lt + dt);

  cMatriz &Y = app.montaybus();
  ASSERT_EQ(Y.nlin(), 8u);
  EXPECT_EQ(Y.nelem(), E.size());
  for (auto &[pos, v] : E) {
    std::string onde = "(" + std::to_string(pos.first) + "," + std::to_string(pos.second) + ")";
    ASSERT_NE(Y.busca((unsigned)pos.first, (unsigned)pos.second), nullptr) << onde;
    igual(Y.valor((unsigned)pos.first, (unsigned)pos.second), v, onde.c_str());
  }

  // Assembled again in place: same values, no new element.
  unsigned n = Y.nelem();
  app.montaybus();
  EXPECT_EQ(Y.nelem(), n);
  igual(Y.valor(1, 1), E[{1, 1}], "again");

  // Positive-sequence elements on demand.
  igual(app.ybus(1, 1), E[{1, 1}], "y11");
  igual(app.ybus(1, 2), -(ts - tm), "y12");
  igual(app.ybus(1, 4), -(lt + dt), "y14 (parallel devices, model or not)");
  igual(app.ybus(2, 2), (rs - rm) + ysh2 + (ts - tm) + l23 + (ls - lm), "y22");
  igual(app.ybus(2, 4), 0.0, "no device");
}

// The positive-sequence row of a bus next to a phase bus holds the positive-sequence current the
// transformer draws from any set of phase voltages there.
TEST_F(Mista, LinhaDeSequenciaPositivaDaCorrenteDoTransformador)
{
  APPS app(r.ilha.get());
  cMatriz &Y = app.montaybus();
  b1->state()->tensao(1) = std::polar(1.02, 0.1);
  b2->state()->tensao(1) = std::polar(0.97, -0.2);
  b2->state()->tensao(2) = std::polar(1.01, -2.3);
  b2->state()->tensao(3) = std::polar(0.95, 1.9);
  TRANSF *t12 = static_cast<TRANSF *>(b1->serie(1));
  complex soma = Y.valor(1, 1) * complex(b1->state()->tensao(1));
  for (int j = 1; j <= 3; ++j)
    soma += Y.valor(1, 1 + (unsigned)j) * complex(b2->state()->tensao(j));
  soma += Y.valor(1, 8) * complex(b4->state()->tensao(1));
  // Less what the other devices at B1 draw from their own admittances.
  complex outros = g * complex(b1->state()->tensao(1)) + (lo1 + lt) * complex(b1->state()->tensao(1)) -
                   (lt + dt) * complex(b4->state()->tensao(1));
  igual(soma - outros, t12->state()->correntepos(1, 1000), "positive-sequence current");
}

TEST(Ybus, BarraSemDispositivoTemBlocoDiagonalDeZeros)
{
  Ilha r;
  BARRA *b1 = r.barra(MOD_SEQPOS);
  BARRA *b2 = r.barra(MOD_PHASES);
  r.gerador(b1, "GERADOR#t", {});
  r.fecha();
  APPS app(r.ilha.get());
  cMatriz &Y = app.montaybus();
  EXPECT_EQ(Y.nelem(), 1u + 9u);
  for (unsigned i = 2; i <= 4; ++i)
    ASSERT_NE(Y.diagonal(i), nullptr);
  (void)b2;
}

// ---- Couplings ---------------------------------------------------------------------------------

namespace
{
struct MutuaF : DEVICE, DONOmut {
  LT *l1, *l2;
  MutuaF(LT *a, LT *b) : DEVICE("M"), l1(a), l2(b) { setstate(new STATEmut(this, 3)); }
  STATEser *stlinha(int k) const override { return (k == 1 ? l1 : l2)->state(); }
};

MUTUA *comomutua(MutuaF *m)
{
  return reinterpret_cast<MUTUA *>(m);
}

struct Servicos : SERVTOPO, SERVSEE {
  LT *linhamutua(MUTUA *m, int k) override
  {
    auto *f = reinterpret_cast<MutuaF *>(m);
    return k == 1 ? f->l1 : f->l2;
  }
  STATEmut *stmutua(MUTUA *m) override { return static_cast<STATEmut *>(reinterpret_cast<MutuaF *>(m)->state()); }
};

// Lines P-Q and R-S on phase buses, coupled by M; the generator at P gives the island generation.
struct Acopladas : ::testing::Test {
  Servicos serv;
  Ilha r;
  Ilha outra; // R and S when they lie in an island of their own
  BARRA *P, *Q, *R = nullptr, *S = nullptr;
  LT *la = nullptr, *lb = nullptr;
  std::unique_ptr<MutuaF> m;

  Acopladas()
  {
    setservtopo(&serv);
    setservsee(&serv);
  }
  void monta(bool separadas)
  {
    P = r.barra(3);
    Q = r.barra(3);
    Ilha &x = separadas ? outra : r;
    R = x.barra(3);
    S = x.barra(3);
    r.gerador(P, "GERADOR#t", {});
    la = r.serie(new LT("LA", 0, 3), P, Q);
    lb = x.serie(new LT("LB", 0, 3), R, S);
    m.reset(new MutuaF(la, lb));
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        static_cast<STATEmut *>(m->state())->setadmt(M(i, j), -1, i, j);
    la->mutuas.add(comomutua(m.get()));
    lb->mutuas.add(comomutua(m.get()));
    r.fecha();
    if (separadas)
      outra.fecha();
  }
  static complex M(int i, int j) { return {0.1 * i + (i == j ? 1.0 : 0.0), 0.01 * j - 0.5}; }
  ~Acopladas() override
  {
    if (la)
      la->mutuas.clear();
    if (lb)
      lb->mutuas.clear();
    setservtopo(nullptr);
    setservsee(nullptr);
  }
};
} // namespace

// Seen over the line P-Q coupled to R-S: (P, R) += M, (P, S) -= M, (Q, S) += M, (Q, R) -= M, and
// the coupled line stamps the mirror entries from its own buses.
TEST_F(Acopladas, AcoplamentoEntreLinhas)
{
  monta(false);
  APPS app(r.ilha.get());
  ASSERT_EQ(app.nequacoes(), 12u);
  cMatriz &Y = app.montaybus();
  auto bloco = [&](BARRA *x, BARRA *y, double sinal) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        igual(Y.valor((unsigned)(x->posicao + i), (unsigned)(y->posicao + j)), sinal * M(i, j), "coupling");
  };
  bloco(P, R, 1.0);
  bloco(P, S, -1.0);
  bloco(Q, S, 1.0);
  bloco(Q, R, -1.0);
  bloco(R, P, 1.0);
  bloco(R, Q, -1.0);
  bloco(S, Q, 1.0);
  bloco(S, P, -1.0);
  complex mpos = static_cast<STATEmut *>(m->state())->admtpos();
  igual(app.ybus(P->seq, R->seq), mpos, "ybus same side");
  igual(app.ybus(P->seq, S->seq), -mpos, "ybus opposite side");
}

TEST_F(Acopladas, LinhaAcopladaEmIlhaSemGeracaoNaoContribui)
{
  monta(true);
  APPS app(r.ilha.get());
  ASSERT_EQ(app.maxbarra(), 2);
  cMatriz &Y = app.montaybus();
  EXPECT_EQ(Y.nlin(), 6u);
  // Only the two diagonal blocks and the line's own transfer blocks.
  EXPECT_EQ(Y.nelem(), 36u);
}

// The built-in pi line model writes the admittances the matrix reads.
TEST(Ybus, LinhaComModeloPi)
{
  Ilha r;
  BARRA *b1 = r.barra(MOD_SEQPOS);
  BARRA *b2 = r.barra(MOD_SEQPOS);
  r.gerador(b1, "GERADOR#t", {});
  LT *l = r.serie(new LT("L", 0, 1), b1, b2, false);
  MODEL *m = newmodel("LT#pi");
  ASSERT_NE(m, nullptr);
  l->setmodel(m);
  m->setvalor("R", 0.01, nullptr);
  m->setvalor("B", 0.2, nullptr);
  m->atualiza(0, 1);
  r.fecha();
  APPS app(r.ilha.get());
  const complex ys = complex(1.0) / complex(0.01, 0.1);
  cMatriz &Y = app.montaybus();
  igual(Y.valor(1, 2), -ys, "transfer");
  igual(Y.valor(2, 2), ys + complex(0.0, 0.1), "own");
  igual(Y.valor(1, 1), ys + complex(0.0, 0.1) + complex(0.0, -0.5), "own and generator");
  igual(app.ybus(2, 1), -ys, "positive sequence");
}
