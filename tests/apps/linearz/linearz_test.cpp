// Linearisation and Newton pieces: the Jacobian against central differences of the residuals on a
// network with lines, a transformer, a tap changer, loads, a capacitor and generators in every
// model mode and coordinate form, and again after the changes the directly evaluated devices must
// follow; the state matrix and eigenvalues of a classical machine on an infinite bus against their
// analytic form; unconstrained unknowns; the optimal multiplier's root; a bus whose rows raise on
// the second thread, raised as on one; the built-in loads' terms of the buses added ahead on two
// threads, the same bits as their rows on one.
#include "apps/linearz/lflow.h"
#include "apps/linearz/slinear.h"
#include "rede.h"
#include "tests/apps/bits.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Lines, a transformer, a tap changer under control, constant-power and ZIP loads, a capacitor, a
// reference and a PV generator, away from every limit. Bus 2's series devices are two lines, the
// tap changer (through its model) and a line after it.
struct Pequena : Rede {
  Pequena()
  {
    for (int i = 1; i <= 5; ++i)
      barra(i);
    linha(1, 2, 0.02, 0.08, 0.04);
    linha(2, 3, 0.03, 0.12, 0.02);
    trafo(3, 4, 0.005, 0.1, 0.97);
    oltc(2, 5, 0.15, 1.02, 0.99);
    linha(2, 4, 0.04, 0.15, 0.03);
    gerador(1, true, 0.0, 1.04, 0.0);
    gerador(3, false, 0.3, 1.01);
    carga(4, 0.4, 0.15);
    zip(5, 0.3, 0.1, 0.3, 0.2, 0.1, 0.5);
    carga(5, 0.1, 0.02);
    capacitor(4, 0.1);
    for (int i = 1; i <= 5; ++i)
      st(i)->tensao(1) = tens(1.0 + 0.015 * i, -0.04 * i, POLAR);
  }
};

// Residuals of every equation at the present unknowns.
std::vector<double> residuos(SLINEAR &s)
{
  s.residuo(1);
  std::vector<double> r(s.nincognitas() + 1, 0.0);
  for (unsigned i = 1; i <= s.nincognitas(); ++i)
    r[i] = s.sistema().b.valor(i);
  return r;
}

// Moves unknown j by d (through the correction, in the solver's coordinates).
void move(SLINEAR &s, unsigned j, double d)
{
  s.sistema().x.zera();
  s.sistema().x.elem(j) = -d;
  s.corrige(1.0);
}

// Every element of the assembled Jacobian against central differences of the residuals.
void confere(SLINEAR &s, const std::string &onde)
{
  rMatriz J = s.copiajacobiano();
  EXPECT_EQ(s.maxlivre(), 0);
  const unsigned n = s.nincognitas();
  const double h = 1e-6;
  s.salvaincognitas();
  double maior = 0.0;
  for (unsigned j = 1; j <= n; ++j) {
    move(s, j, h);
    std::vector<double> mais = residuos(s);
    s.restauraincognitas();
    move(s, j, -h);
    std::vector<double> menos = residuos(s);
    s.restauraincognitas();
    for (unsigned i = 1; i <= n; ++i) {
      const double fd = (mais[i] - menos[i]) / (2 * h);
      maior = std::max(maior, std::fabs(fd));
      EXPECT_NEAR(J.valor(i, j), fd, 1e-5 * std::max(1.0, std::fabs(fd))) << onde << " (" << i << ", " << j << ")";
    }
  }
  EXPECT_GT(maior, 1.0);
}
} // namespace

TEST(Jacobiano, ConfereComDiferencasFinitasDosResiduos)
{
  struct Caso {
    int modo, coord, ordem;
  };
  for (Caso c : {Caso{2, 2, 0}, Caso{2, 1, 0}, Caso{1, 1, 0}, Caso{1, 2, 1}}) {
    Pequena r;
    SLINEAR s(&r.see, 2, 3);
    s.setmodelo(c.modo);
    s.setcoord(c.coord);
    s.setordem(c.ordem);
    s.setoption(0x80);
    ASSERT_EQ(s.nmodelo(), 4u); // the reference's two states, the PV generator's one, the tap
    ASSERT_EQ(s.nrede(), 10u);
    confere(s, "modo " + std::to_string(c.modo) + " coord " + std::to_string(c.coord) + " ordem " +
                   std::to_string(c.ordem));
  }
}

// Lines, fixed transformers and the built-in load and shunt models are evaluated directly in
// power mode: a changed parameter, a model replaced (a line's, a load's), Newton updates that move
// the Jacobian through the linear system and back, the buses numbered again by a start strategy and
// a change of the unknowns' order are all seen at the next assembly.
TEST(Jacobiano, RamosDiretosAcompanhamAsMudancas)
{
  Rede r;
  for (int i = 1; i <= 4; ++i)
    r.barra(i);
  r.linha(1, 2, 0.02, 0.08, 0.04);
  r.linha(2, 3, 0.03, 0.12, 0.02);
  r.linha(1, 3, 0.01, 0.1, 0.0);
  r.trafo(3, 4, 0.005, 0.1, 0.97);
  r.gerador(1, true, 0.0, 1.04, 0.0);
  r.gerador(3, false, 0.3, 1.01);
  CARGA *c4 = r.carga(4, 0.4, 0.15);
  CAPACTR *k2 = r.capacitor(2, 0.1);
  for (int i = 1; i <= 4; ++i)
    r.st(i)->tensao(1) = tens(1.0 + 0.015 * i, -0.04 * i, POLAR);
  LFLOWgen s(&r.see, 2);
  s.setoption(0x100);
  confere(s, "inicio");
  s.residuo(0);
  s.atualiza(0);
  s.residuo(0);
  s.atualiza(0);
  confere(s, "apos duas atualizacoes");
  LT *l12 = static_cast<LT *>(r.bus(1)->serie(1));
  ASSERT_STREQ(l12->model()->classe(), "LTpi");
  l12->model()->setvalor("X", 0.16, nullptr);
  l12->model()->setvalor("B", 0.1, nullptr);
  confere(s, "parametro alterado");
  MODEL *novo = new LTpi(MOD_SEQPOS, 0);
  l12->setmodel(novo);
  novo->setvalor("R", 0.05, nullptr);
  novo->setvalor("X", 0.3, nullptr);
  novo->setvalor("B", 0.0, nullptr);
  confere(s, "modelo trocado");
  // The built-in load and shunt models likewise.
  k2->model()->setvalor("Q", 0.3, nullptr);
  MODEL *zip = new CARGAzip();
  c4->setmodel(zip);
  for (auto p : {std::pair<const char *, double>{"P", 0.4}, {"Q", 0.15}, {"P1", 0.3}, {"P2", 0.5}, {"Q2", 0.8}})
    zip->setvalor(p.first, p.second, nullptr);
  confere(s, "carga trocada");
  // A start strategy solves every island on its own and numbers the buses again.
  s.setoption(2);
  confere(s, "nova partida");
  s.setordem(1);
  confere(s, "ordem 1");
}

// A line and a transformer at tap 1 hold the same values at both ends, which the direct entries
// keep once: after a tap moved away and back and a line's data edited, every entry's power at each
// end is the device state's at that terminal.
TEST(Jacobiano, PontasIguaisSeguemAMudancaDeUmaSo)
{
  Rede r;
  for (int i = 1; i <= 3; ++i)
    r.barra(i);
  LT *l = r.linha(1, 2, 0.02, 0.08, 0.04);
  TRANSF *t = r.trafo(2, 3, 0.005, 0.1, 1.0);
  r.gerador(1, true, 0.0, 1.04, 0.0);
  r.carga(3, 0.4, 0.15);
  for (int i = 1; i <= 3; ++i)
    r.st(i)->tensao(1) = tens(1.0 - 0.01 * i, -0.03 * i, POLAR);
  struct Exposta : LFLOWgen {
    using LFLOWgen::LFLOWgen;
    using LINEARZ::carregatensoes;
    using LINEARZ::potenciadireta;
    using LINEARZ::Ramo;
    using LINEARZ::ramo;
  };
  Exposta s(&r.see, 2);
  s.setoption(0x100);
  struct Passo {
    const char *nome;
    double tap, B;
  };
  for (const Passo &p : {Passo{"inicio", 1.0, 0.04}, Passo{"tap", 0.95, 0.04}, Passo{"de volta", 1.0, 0.04},
                         Passo{"linha", 1.0, 0.07}, Passo{"ambos", 1.05, 0.02}}) {
    t->model()->setvalor("tap", p.tap, nullptr);
    l->model()->setvalor("B", p.B, nullptr);
    s.residuo(1);
    s.carregatensoes();
    int pontas = 0;
    for (int i = 1; i <= s.maxbarra(); ++i) {
      BARRA *b = s.barra(i);
      for (int j = 1; j <= b->maxserie(); ++j) {
        const Exposta::Ramo *e = s.ramo(i, j);
        ASSERT_NE(e, nullptr) << p.nome;
        SERIE *d = b->serie(j);
        const complex S = s.potenciadireta(*e), E = d->state()->potencia(d->terminal(b), 1);
        EXPECT_NEAR(S.real(), E.real(), 1e-12) << p.nome << " " << d->name() << " " << i;
        EXPECT_NEAR(S.imag(), E.imag(), 1e-12) << p.nome << " " << d->name() << " " << i;
        ++pontas;
      }
    }
    EXPECT_EQ(pontas, 4);
  }
}

// The Jacobian of order 1 is that of order 0 with the model and network blocks swapped.
TEST(Jacobiano, OrdemUmTrocaOsBlocos)
{
  Pequena r;
  LINEARZ lz(&r.see, 2, 3);
  auto blocos = [&]() {
    return std::vector<rMatriz>{lz.jacobxx(), lz.jacobxy(), lz.jacobyx(), lz.jacobyy()};
  };
  lz.jacobiano();
  std::vector<rMatriz> a = blocos();
  EXPECT_EQ(lz.setordem(2), 2);
  EXPECT_EQ(lz.ordem(), 0);
  EXPECT_EQ(lz.setcoord(0), 0);
  EXPECT_EQ(lz.coord(), 1);
  lz.setordem(1);
  lz.jacobiano();
  std::vector<rMatriz> b = blocos();
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(a[k].nlin(), b[k].nlin());
    ASSERT_EQ(a[k].ncol(), b[k].ncol());
    for (unsigned i = 1; i <= a[k].nlin(); ++i)
      for (unsigned j = 1; j <= a[k].ncol(); ++j)
        EXPECT_EQ(a[k].valor(i, j), b[k].valor(i, j)) << k;
  }
  // The index of a variable follows the order.
  VARMDL *v = lz.variavel(1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(lz.indice(v), (int)lz.nrede() + 1);
  EXPECT_EQ(lz.variavel(lz.nmodelo() + 1), nullptr);
  EXPECT_EQ(lz.indice(nullptr), 0);
}

// Classical machine (E behind X'd) through a line to an infinite bus: A = [0, w0; -K/2H, -D/2H]
// with K = E V cos(delta) / (X'd + Xe), whatever the order of the unknowns.
TEST(MatrizEstado, MaquinaClassicaEmBarraInfinita)
{
  const double E = 1.1, Xd = 0.3, Xe = 0.2, H = 3.5, D = 2.0, delta = 0.5;
  Rede r;
  r.barra(1);
  r.barra(2);
  r.linha(1, 2, 0.0, Xe, 0.0);
  r.infinito(1, 1.0, complex(0.0, -1e8));
  auto *q = new MAQCLASS(E, Xd, H, D, 0.8);
  r.maquina(2, q);
  q->out(1)->v = delta;
  q->out(2)->v = 1.0;
  r.st(1)->tensao(1) = 1.0;
  r.st(2)->tensao(1) = 1.0 + (std::polar(E, delta) - 1.0) * (Xe / (Xd + Xe));
  LINEARZ lz(&r.see, 2, 3);
  lz.setordem(0);
  lz.setcoord(1);
  lz.setmodelo(1);
  ASSERT_EQ(lz.nestados(), 2);
  EXPECT_EQ(lz.estado(1), q->out(1));
  EXPECT_EQ(lz.estado(2), q->out(2));
  const double K = E * 1.0 * std::cos(delta) / (Xd + Xe);
  const double esperado[2][2] = {{0.0, q->w0}, {-K / (2 * H), -D / (2 * H)}};
  for (int ordem : {0, 1}) {
    lz.setordem(ordem);
    rMatriz A = lz.copiaestado();
    for (unsigned i = 1; i <= 2; ++i)
      for (unsigned j = 1; j <= 2; ++j)
        EXPECT_NEAR(A.valor(i, j), esperado[i - 1][j - 1],
                    1e-6 * std::max(1.0, std::fabs(esperado[i - 1][j - 1])))
            << ordem << " (" << i << ", " << j << ")";
  }
  cVetor l = lz.autovalores();
  ASSERT_EQ(l.N(), 2u);
  const double s = -D / (4 * H), w = std::sqrt(q->w0 * K / (2 * H) - s * s);
  std::vector<complex> v{l.valor(1), l.valor(2)};
  std::sort(v.begin(), v.end(), [](complex a, complex b) { return a.imag() < b.imag(); });
  EXPECT_NEAR(v[0].real(), s, 1e-6);
  EXPECT_NEAR(v[0].imag(), -w, 1e-6);
  EXPECT_NEAR(v[1].real(), s, 1e-6);
  EXPECT_NEAR(v[1].imag(), w, 1e-6);
  rVetor p = lz.participacao(v[1].real(), v[1].imag());
  ASSERT_EQ(p.N(), 2u);
  EXPECT_NEAR(std::max(p.valor(1), p.valor(2)), 1.0, 1e-12);
}

TEST(MatrizEstado, SemVariaveisDeModelo)
{
  Rede r;
  r.barra(1);
  r.barra(2);
  r.linha(1, 2, 0.0, 0.2, 0.0);
  r.infinito(1, 1.0, complex(0.0, -1e3));
  r.carga(2, 0.1, 0.0);
  LINEARZ lz(&r.see, 2, 3);
  EXPECT_EQ(lz.nmodelo(), 0u);
  EXPECT_EQ(lz.nestados(), 0);
  EXPECT_EQ(lz.nestados(), 0);
  EXPECT_EQ(lz.copiajacobiano().nlin(), 4u);
}

namespace
{
// An algebraic unknown that no equation names, with a residual of its own.
struct Solta : BLC {
  Solta() : BLC("SOLTA", 1, 0) { anexaout(new VARALG("s", 0, this)); }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 5.0; }
  double dp(dP *, VAROUT *) override { return 5.0; }
};

// Two buses joined by a line, a load at bus 2 and a generator at bus 1 whose model also holds b.
GERADOR *comextra(Rede &r, BLC *b)
{
  r.barra(1);
  r.barra(2);
  r.linha(1, 2, 0.0, 0.2, 0.0);
  GERADOR *g = r.gerador(1, true, 0.0, 1.0);
  g->model()->addblc(b, 0);
  r.carga(2, 0.1, 0.0);
  return g;
}
} // namespace

TEST(Jacobiano, IncognitaSemEquacaoViraMenosX)
{
  Rede r;
  GERADOR *g = comextra(r, new Solta);
  SLINEAR s(&r.see, 2, 3);
  const unsigned a = (unsigned)s.indice(g->model()->var("s"));
  ASSERT_NE(a, 0u);
  rMatriz *J = s.jacobiano();
  ASSERT_EQ(s.maxlivre(), 1);
  EXPECT_EQ(s.livre(1), g->model()->var("s"));
  EXPECT_EQ(J->valor(a, a), -1.0);
  s.residuo(0);
  EXPECT_EQ(s.sistema().b.valor(a), 0.0);
  EXPECT_EQ(s.residuoquad() >= 0.0, true);
}

namespace
{
// Two algebraic unknowns: s, which no equation names, and t, named only by s's equation.
struct Cadeia : BLC {
  Cadeia() : BLC("CADEIA", 2, 0)
  {
    anexaout(new VARALG("s", 0, this));
    anexaout(new VARALG("t", 0, this));
  }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *l, VAROUT *o) override
  {
    if (o == out(1))
      l->add(out(2), 3.0);
    return 0.0;
  }
};
} // namespace

// Emptying the row of an unknown without equation may leave a later column empty: that unknown is
// free as well, in column order.
TEST(Jacobiano, LinhaEsvaziadaLiberaAColunaSeguinte)
{
  Rede r;
  GERADOR *g = comextra(r, new Cadeia);
  SLINEAR s(&r.see, 2, 3);
  const unsigned as = (unsigned)s.indice(g->model()->var("s")), at = (unsigned)s.indice(g->model()->var("t"));
  ASSERT_NE(as, 0u);
  ASSERT_EQ(at, as + 1);
  rMatriz *J = s.jacobiano();
  ASSERT_EQ(s.maxlivre(), 2);
  EXPECT_EQ(s.livre(1), g->model()->var("s"));
  EXPECT_EQ(s.livre(2), g->model()->var("t"));
  EXPECT_EQ(J->valor(as, as), -1.0);
  EXPECT_EQ(J->valor(as, at), 0.0);
  EXPECT_EQ(J->valor(at, at), -1.0);
}

namespace
{
// Two algebraic unknowns: b, whose row names a alone, and a, whose row names a (1) and b (k, when
// not zero). b's column is non-zero through a's row alone, while k is.
struct Testemunhada : BLC {
  double k = 3.0;
  Testemunhada() : BLC("TESTEMUNHADA", 2, 0)
  {
    anexaout(new VARALG("b", 0, this));
    anexaout(new VARALG("a", 0, this));
  }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *l, VAROUT *o) override
  {
    l->add(out(2), 1.0);
    if (o == out(2) && k != 0.0)
      l->add(out(1), k);
    return 0.0;
  }
};
} // namespace

// A column whose diagonal is zero is known not free by an element of it found non-zero at the last
// count; a factorisation on a new structure moves the elements, and the next assembly answers as
// a count would: with k still non-zero no unknown is free, with k zero b is (its row emptied, -1
// on its diagonal); the same on the storage unmoved, and with k non-zero again b is not free.
TEST(Jacobiano, ColunaSemDiagonalDepoisDosElementosMovidos)
{
  // The block in an infinite bus's model: b's the only column without a diagonal element.
  Rede r;
  r.barra(1);
  r.barra(2);
  r.linha(1, 2, 0.0, 0.2, 0.0);
  GERADOR *g = r.infinito(1, 1.0, complex(0.0, -1e3));
  auto *bl = new Testemunhada;
  g->model()->addblc(bl, 0);
  r.carga(2, 0.1, 0.0);
  SLINEAR s(&r.see, 2, 3);
  // The network's rows first: the rows before b's move its witness's element when they grow.
  s.setordem(1);
  const unsigned a = (unsigned)s.indice(g->model()->var("a")), b = (unsigned)s.indice(g->model()->var("b"));
  ASSERT_EQ(a, b + 1);
  ASSERT_GT(b, 1u);
  rMatriz *J = s.jacobiano();
  ASSERT_EQ(s.maxlivre(), 0);
  for (const double k : {3.0, 0.0}) {
    // The elements moved: a zero stored at a new place in a row before b's and ones on the zero
    // diagonals, then a factorisation on the new structure, which lays the rows in order again
    // (each later row's elements a place further on).
    const auto antes = J->geracao();
    unsigned li = 1, c = 1;
    while (J->busca(li, c))
      if (++c > J->ncol()) {
        c = 1;
        ++li;
      }
    ASSERT_LT(li, b);
    J->elem(li, c) = 0.0;
    for (unsigned i = 1; i <= J->nlin(); ++i)
      if (const auto *d = J->diagonal(i); !d || d->val == 0.0)
        J->elem(i, i) = 1.0;
    J->fatora();
    ASSERT_NE(J->geracao(), antes);
    bl->k = k;
    J = s.jacobiano();
    if (k != 0.0) {
      EXPECT_EQ(s.maxlivre(), 0) << k;
      EXPECT_EQ(J->valor(a, b), k);
      EXPECT_EQ(J->valor(b, a), 1.0);
      EXPECT_EQ(J->valor(b, b), 0.0);
    } else {
      ASSERT_EQ(s.maxlivre(), 1) << k;
      EXPECT_EQ(s.livre(1), g->model()->var("b"));
      EXPECT_EQ(J->valor(b, b), -1.0);
      EXPECT_EQ(J->valor(b, a), 0.0);
      EXPECT_EQ(J->valor(a, a), 1.0);
    }
    // The same assembly again, the storage unmoved.
    J = s.jacobiano();
    EXPECT_EQ(s.maxlivre(), k != 0.0 ? 0 : 1) << k;
  }
  bl->k = -2.0;
  J = s.jacobiano();
  EXPECT_EQ(s.maxlivre(), 0);
  EXPECT_EQ(J->valor(a, b), -2.0);
}

// The optimal multiplier is the positive root of the cubic nearest to the full step.
TEST(Iwamoto, RaizMaisProximaDeUm)
{
  auto cubica = [](double r1, double r2, double r3) {
    // (mu - r1)(mu - r2)(mu - r3) scaled by 2.
    return std::vector<double>{-2 * r1 * r2 * r3, 2 * (r1 * r2 + r1 * r3 + r2 * r3), -2 * (r1 + r2 + r3),
                               2.0};
  };
  struct Caso {
    std::vector<double> g;
    double mu;
  };
  const std::vector<Caso> casos = {
      {cubica(0.4, 0.9, 1.3), 0.9},    {cubica(1.3, 0.4, 0.9), 0.9},  {cubica(-1.0, 0.2, 1.7), 1.7},
      {cubica(-1.0, -2.0, -3.0), 1.0}, {{-2.4, 2.0, -2.4, 2.0}, 1.2}, // (mu - 1.2)(mu^2 + 1): one real root
      {{-1.0, 2.0, 3.0, 0.0}, 1.0},                                   // no cubic term
  };
  for (const Caso &c : casos)
    EXPECT_NEAR(SLINEAR::multiplicador(c.g[0], c.g[1], c.g[2], c.g[3]), c.mu, 1e-9) << c.mu;
  // One real root that is negative: no positive root, the full step.
  EXPECT_EQ(SLINEAR::multiplicador(2.4, 2.0, 2.4, 2.0), 1.0);
}

namespace
{
// A constant-power load whose rows raise while armed, naming itself.
class CARGAFALHA : public CARGApcte
{
public:
  bool armada = false;
  double injetaterm(dP *linha, int parte, int terminal, int filtro) override
  {
    if (armada)
      throw EXCEPTION(std::string("carga recusada: ") + device()->name());
    return CARGApcte::injetaterm(linha, parte, terminal, filtro);
  }
};

// A ring of 24 buses with a load on each (those of the buses listed raise on demand) and a
// reference generator at bus 1.
struct AnelDeCargas : Rede {
  static constexpr int N = 24;
  std::vector<CARGAFALHA *> falhas;
  explicit AnelDeCargas(const std::vector<int> &armaveis)
  {
    for (int i = 1; i <= N; ++i)
      barra(i);
    for (int i = 1; i <= N; ++i)
      linha(i, i % N + 1, 0.01, 0.08, 0.02);
    gerador(1, true, 0.0, 1.02);
    for (int i = 2; i <= N; ++i) {
      if (std::find(armaveis.begin(), armaveis.end(), i) == armaveis.end()) {
        carga(i, 0.02, 0.01);
        continue;
      }
      CARGA *c = static_cast<CARGA *>(se->addshunt(new CARGA(nome("F").c_str(), 0, rep), i));
      auto *m = new CARGAFALHA();
      c->setmodel(m);
      m->setvalor("P", 0.02, nullptr);
      m->setvalor("Q", 0.01, nullptr);
      falhas.push_back(m);
    }
    for (int i = 1; i <= N; ++i)
      st(i)->tensao(1) = tens(1.0 - 0.001 * i, -0.01 * i, POLAR);
  }
};
} // namespace

// In current mode a bus's rows go ahead on the thread of its half of the buses after an assembly
// on the same plans; a bus whose rows raise there is raised again in its turn by the serial pass.
// Cases (by the buses' places in the analysis's order, the cut held at the half): a raising bus in
// the second half, raising buses in both halves (the first half's is the one in order), and two in
// the second half. The error is the one met on one thread, and the next assembly, with the loads
// disarmed, is the same bits as on one thread and still adds buses ahead.
TEST(Jacobiano, FalhaDeUmaBarraAdiantadaComoEmUma)
{
  for (const std::vector<int> &posicoes : {std::vector<int>{18}, std::vector<int>{6, 18}, std::vector<int>{15, 21}}) {
    auto roda = [&](int threads) {
      // The buses at those places in the analysis's order, found on a first build of the case.
      std::vector<int> ids;
      {
        AnelDeCargas a({});
        LINEARZ lz(&a.see, 2, 3);
        for (int p : posicoes)
          for (int id = 1; id <= AnelDeCargas::N; ++id)
            if (a.bus(id) == lz.barra(p))
              ids.push_back(id);
      }
      EXPECT_EQ(ids.size(), posicoes.size());
      AnelDeCargas r(ids);
      LINEARZ lz(&r.see, 2, 3);
      lz.setmodelo(1);
      lz.setthreads(threads);
      lz.setcortes(0.5, true);
      for (int k = 0; k < 2; ++k)
        lz.jacobiano();
      std::vector<double> x;
      acrescentamatriz(*lz.jacobiano(), x);
      EXPECT_EQ(lz.linhasadiantadas() > 0, threads == 2);
      for (CARGAFALHA *c : r.falhas)
        c->armada = true;
      std::string msg;
      try {
        lz.jacobiano();
      } catch (const EXCEPTION &e) {
        msg = e.msg();
      }
      for (CARGAFALHA *c : r.falhas)
        c->armada = false;
      acrescentamatriz(*lz.jacobiano(), x);
      EXPECT_EQ(lz.linhasadiantadas() > 0, threads == 2);
      return std::make_pair(msg, x);
    };
    const auto um = roda(1), dois = roda(2);
    EXPECT_NE(um.first.find("carga recusada"), std::string::npos) << um.first;
    EXPECT_EQ(um.first, dois.first) << posicoes[0];
    ASSERT_EQ(um.second.size(), dois.second.size());
    EXPECT_EQ(std::memcmp(um.second.data(), dois.second.data(), um.second.size() * sizeof(double)), 0);
  }
}

namespace
{
// A constant-power load whose rows are its class's twice over: a derived class's rows of its own.
class CARGADOBRADA : public CARGApcte
{
public:
  double injetaterm(dP *linha, int parte, int terminal, int filtro) override
  {
    CARGApcte::injetaterm(linha, parte, terminal, filtro);
    return CARGApcte::injetaterm(linha, parte, terminal, filtro);
  }
};

// A ring of buses with a reference generator at bus 1 and, on the others, the built-in loads and
// shunts by kind, alone and mixed on one bus, some drawing nothing, one bus below the constant-power
// loads' threshold voltage.
struct AnelMisto : Rede {
  static constexpr int N = 20;
  template <class M> M *poe(int i, SHUNT *d, std::vector<std::pair<const char *, double>> dados)
  {
    se->addshunt(d, i);
    auto *m = new M();
    d->setmodel(m);
    for (auto &x : dados)
      m->setvalor(x.first, x.second, nullptr);
    return m;
  }
  void pcte(int i, double P, double Q)
  {
    poe<CARGApcte>(i, new CARGA(nome("C").c_str(), 0, rep), {{"P", P}, {"Q", Q}});
  }
  void zcte(int i, double P, double Q)
  {
    poe<CARGAzcte>(i, new CARGA(nome("Z").c_str(), 0, rep), {{"P", P}, {"Q", Q}});
  }
  void reator(int i, double Q) { poe<REATORzcte>(i, new REATOR(nome("R").c_str(), 0, rep), {{"Q", Q}}); }
  void dobrada(int i)
  {
    poe<CARGADOBRADA>(i, new CARGA(nome("D").c_str(), 0, rep), {{"P", 0.03}, {"Q", 0.01}});
  }
  AnelMisto()
  {
    for (int i = 1; i <= N; ++i)
      barra(i);
    for (int i = 1; i <= N; ++i)
      linha(i, i % N + 1, 0.01, 0.08, 0.02);
    gerador(1, true, 0.0, 1.02);
    pcte(2, 0.02, 0.01);
    zcte(3, 0.03, -0.01);
    zip(4, 0.02, 0.01, 30.0, 20.0, 40.0, 10.0);
    capacitor(5, 0.05);
    reator(6, 0.04);
    zcte(7, 0.0, 0.03);
    pcte(8, 0.0, 0.0); // draws nothing: no pair in either row
    pcte(9, 0.0, 0.0); // the pair made by the next
    zcte(9, 0.02, 0.01);
    for (int i : {10, 11}) { // every kind on one bus, in two orders
      pcte(i, 0.02, 0.01);
      zip(i, 0.01, 0.005, 50.0, 0.0, 0.0, 50.0);
      capacitor(i, 0.03);
      zcte(i, 0.01, 0.0);
    }
    reator(11, 0.02);
    pcte(12, 0.02, 0.01); // before a derived class's rows
    dobrada(12);
    dobrada(13); // and after
    pcte(13, 0.02, 0.01);
    capacitor(14, 0.03); // susceptances summing to zero
    reator(14, 0.03);
    pcte(15, 0.02, 0.01); // below the threshold voltage
    for (int i = 17; i <= N; ++i)
      pcte(i, 0.01 * i, 0.002 * i);
    tensoes(0.0);
  }
  void tensoes(double d)
  {
    for (int i = 1; i <= N; ++i)
      st(i)->tensao(1) = tens((i == 15 ? 0.6 : 1.0 - 0.002 * i) * (1.0 + d), -0.01 * i - d, POLAR);
  }
};
} // namespace

// In current mode, with two threads, a bus whose image stands takes its built-in loads' and shunts'
// terms without their rows; the Jacobian is the same bits as on one thread, where every bus's rows
// are the devices' rows, assembly after assembly as the voltages move (each kind, mixed on one bus,
// drawing nothing, below the threshold voltage; a derived class's rows before and after them).
TEST(Jacobiano, CargasDasBarrasAdiantadasComoEmUma)
{
  auto roda = [](int threads) {
    AnelMisto r;
    LINEARZ lz(&r.see, 2, 3);
    lz.setmodelo(1);
    lz.setthreads(threads);
    lz.setcortes(0.5, true);
    std::vector<double> x;
    for (int k = 0; k < 5; ++k) {
      r.tensoes(0.003 * k);
      acrescentamatriz(*lz.jacobiano(), x);
    }
    EXPECT_EQ(lz.linhasadiantadas() > 0, threads == 2);
    return x;
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

namespace
{
// A generator whose active power input is Pref - 0.05 |V| and whose reactive power input is the
// state holding its bus's magnitude at 1 pu: its compiled injection rows name its bus's own pair,
// and its model, having an unknown, is evaluated in the assembly's model pass.
MODEL *geradorcompilado(Rede &r, int i)
{
  MODEL *m = new MODEL("GERADOR#V", nullptr);
  auto *v = new iTENS("V", 2, 1, MOD_SEQPOS);
  m->addblc(v, 0);
  auto *k = new GANHO("K");
  k->setk("0.05");
  m->addblc(k, 0);
  liga(v->out(1), k->inp(1));
  REF *vref = new REF("Vref", 1.0);
  m->addparm(vref, 0);
  auto *ev = new SOMAD("EV", "+-");
  m->addblc(ev, 0);
  liga(vref, ev->inp(1));
  liga(v->out(1), ev->inp(2));
  auto *iq = new INTEGRD("IQ", 1.0);
  m->addblc(iq, 0);
  liga(ev->out(1), iq->inp(1));
  iq->out(1)->setname("Qd");
  m->addparm(new PARM("Qmn", -9.9, 1), 0);
  m->addparm(new PARM("Qmx", 9.9, 1), 0);
  auto *o = new oSHUNT("OUT", 2, 2, MOD_SEQPOS);
  m->addblc(o, 0);
  REF *pref = new REF("Pref", 0.0);
  m->addparm(pref, 0);
  auto *sp = new SOMAD("SP", "+-");
  m->addblc(sp, 0);
  liga(pref, sp->inp(1));
  liga(k->out(1), sp->inp(2));
  liga(sp->out(1), o->inp(1));
  liga(iq->out(1), o->inp(2));
  r.se->addshunt(new GERADOR(r.nome("V").c_str(), 0, r.rep), i)->setmodel(m);
  m->setvalor("Vref", 1.0, nullptr);
  m->var("Qd")->v = 0.0;
  return m;
}
} // namespace

// In power mode, with two threads, the buses added ahead hold their own 2 x 2 block while their
// lines add into it: buses whose compiled generator's rows reached the block first (alone, and
// beside built-in loads), buses whose built-in loads did, and buses with lines alone; the Jacobian
// the same bits as on one thread, assembly after assembly as the voltages move, in rectangular and
// polar coordinates.
TEST(Jacobiano, BlocoDasBarrasAdiantadasComoEmUma)
{
  for (const int coord : {1, 2}) {
    SCOPED_TRACE(coord);
    auto roda = [coord](int threads) {
      AnelMisto r;
      for (int i : {3, 16, 18})
        geradorcompilado(r, i);
      LINEARZ lz(&r.see, 2, 3);
      lz.setmodelo(2);
      lz.setcoord(coord);
      lz.setthreads(threads);
      lz.setcortes(0.5, true);
      std::vector<double> x;
      unsigned compiladas = 0;
      for (int k = 0; k < 5; ++k) {
        r.tensoes(0.003 * k);
        acrescentamatriz(*lz.jacobiano(), x);
        compiladas += lz.linhascompiladas();
      }
      EXPECT_GE(compiladas, 5u * 6u);
      EXPECT_EQ(lz.linhasadiantadas() > 0, threads == 2);
      return x;
    };
    const std::vector<double> um = roda(1), dois = roda(2);
    ASSERT_EQ(um.size(), dois.size());
    EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
  }
}
