// Sparse LU, partial elimination and linear systems, checked against dense computations.
#include "utils/numeric/denso.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/sislin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <vector>

// Every allocation of this test program is counted, so that a test can show that some work
// allocates nothing.
namespace
{
std::atomic<long> alocacoes{0};
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t n)
{
  alocacoes.fetch_add(1, std::memory_order_relaxed);
  if (void *p = std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
  std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
  std::free(p);
}

namespace
{
// Dense image of a sparse matrix.
Mat<double> densa(const rMatriz &m)
{
  Mat<double> d(m.nlin(), m.ncol());
  for (unsigned i = 1; i <= m.nlin(); ++i)
    for (const CelMat<double> *e = m.primlin(i); e; e = m.proxlin(e))
      d(i, e->col) = e->val;
  return d;
}

// Random values on a symmetric pattern, diagonally dominant so that no pivot is small.
void preenche(rMatriz &m, const std::vector<std::pair<unsigned, unsigned>> &ramos, unsigned semente)
{
  std::mt19937 g(semente);
  std::uniform_real_distribution<double> u(0.5, 2.0);
  for (unsigned i = 1; i <= m.nlin(); ++i)
    m.elem(i, i) += 0.1;
  for (auto [i, j] : ramos) {
    double a = u(g), b = u(g);
    m.elem(i, j) -= a;
    m.elem(j, i) -= b;
    m.elem(i, i) += a + b;
    m.elem(j, j) += a + b;
  }
}

std::vector<std::pair<unsigned, unsigned>> grade(unsigned k)
{
  std::vector<std::pair<unsigned, unsigned>> r;
  for (unsigned i = 0; i < k; ++i)
    for (unsigned j = 0; j < k; ++j) {
      unsigned n = i * k + j + 1;
      if (j + 1 < k)
        r.push_back({n, n + 1});
      if (i + 1 < k)
        r.push_back({n, n + k});
    }
  return r;
}

// Solves with the dense LU of the foundation.
std::vector<double> densoresolve(const Mat<double> &a, const std::vector<double> &b)
{
  Vet<double> v((int)b.size());
  for (size_t i = 0; i < b.size(); ++i)
    v[(int)i + 1] = b[i];
  EXPECT_TRUE(a.resolve(v));
  std::vector<double> r(b.size());
  for (size_t i = 0; i < b.size(); ++i)
    r[i] = v[(int)i + 1];
  return r;
}
} // namespace

TEST(Fatora, UmPorUm)
{
  rSisLin s(1);
  s.A.elem(1, 1) = 4;
  s.b.elem(1) = 2;
  s.fatora();
  s.resolve();
  EXPECT_EQ(s.x.valor(1), 0.5);
  EXPECT_EQ(s.nfill(), 0);
  EXPECT_EQ(s.A.valor(1, 1), 0.25);
  EXPECT_EQ(s.estado(), 1);
}

TEST(Fatora, FillInESolucaoComoODenso)
{
  const unsigned n = 9;
  std::vector<std::pair<unsigned, unsigned>> tridiag, seta;
  for (unsigned i = 1; i < n; ++i) {
    tridiag.push_back({i, i + 1});
    seta.push_back({1, i + 1}); // hub first: every other row and column fills in
  }
  struct Caso {
    const char *nome;
    std::vector<std::pair<unsigned, unsigned>> ramos;
    int fill;
  } casos[] = {{"tridiagonal", tridiag, 0}, {"seta", seta, (int)((n - 1) * (n - 2))}};
  for (const Caso &c : casos) {
    rSisLin s(n);
    preenche(s.A, c.ramos, 7);
    Mat<double> d = densa(s.A);
    unsigned antes = s.A.nelem();
    std::vector<double> b(n);
    for (unsigned i = 1; i <= n; ++i)
      s.b.elem(i) = b[i - 1] = std::sin(i);
    s.fatora();
    EXPECT_EQ(s.nfill(), c.fill) << c.nome;
    EXPECT_EQ(s.A.nelem(), antes + c.fill) << c.nome;
    EXPECT_TRUE(s.A.integra()) << c.nome;
    s.resolve();
    std::vector<double> x = densoresolve(d, b);
    for (unsigned i = 1; i <= n; ++i)
      EXPECT_NEAR(s.x.valor(i), x[i - 1], 1e-12) << c.nome << " " << i;
  }
}

TEST(Fatora, FatoresNoLugarComoDoolittle)
{
  // Unsymmetric pattern with fill in both triangles.
  const unsigned n = 7;
  rMatriz m(n);
  std::mt19937 g(3);
  std::uniform_real_distribution<double> u(-1, 1);
  const char *p = "x..x..x"
                  ".x.x..."
                  "x.x..x."
                  "..xx..."
                  ".x..x.x"
                  "x....x."
                  "...x..x";
  for (unsigned i = 1; i <= n; ++i)
    for (unsigned j = 1; j <= n; ++j)
      if (p[(i - 1) * n + j - 1] == 'x')
        m.elem(i, j) = i == j ? 8 + u(g) : u(g);
  Mat<double> a = densa(m);
  for (unsigned k = 1; k <= n; ++k)
    for (unsigned i = k + 1; i <= n; ++i) {
      double l = a(i, k) / a(k, k);
      a(i, k) = l;
      for (unsigned j = k + 1; j <= n; ++j)
        a(i, j) -= l * a(k, j);
    }
  m.fatora();
  EXPECT_TRUE(m.integra());
  for (unsigned i = 1; i <= n; ++i)
    for (unsigned j = 1; j <= n; ++j) {
      double esp = i == j ? 1 / a(i, i) : i < j ? a(i, j) : -a(i, j);
      if (m.busca(i, j))
        EXPECT_NEAR(m.valor(i, j), esp, 1e-13) << i << "," << j;
      else
        EXPECT_EQ(a(i, j), 0.0) << "missing fill at " << i << "," << j;
    }
}

TEST(Fatora, SistemaComplexoComoAInversaDensa)
{
  const unsigned k = 4, n = k * k;
  cSisLin s(n);
  std::mt19937 g(11);
  std::uniform_real_distribution<double> u(0.5, 2.0);
  for (auto [i, j] : grade(k)) {
    complex y = 1.0 / complex(0.01 * u(g), 0.1 * u(g));
    s.A.elem(i, j) -= y;
    s.A.elem(j, i) -= y;
    s.A.elem(i, i) += y + complex(0, 0.01);
    s.A.elem(j, j) += y + complex(0, 0.01);
  }
  Mat<complex> inv(n, n);
  for (unsigned i = 1; i <= n; ++i)
    for (unsigned j = 1; j <= n; ++j)
      inv(i, j) = s.A.valor(i, j);
  ASSERT_TRUE(inv.inversa());
  s.b.elem(3) = complex(1, -1);
  s.b.elem(n) = complex(0, 2);
  s.fatora();
  s.resolve();
  for (unsigned i = 1; i <= n; ++i) {
    complex esp = inv(i, 3) * complex(1, -1) + inv(i, n) * complex(0, 2);
    EXPECT_LT(std::abs(s.x.valor(i) - esp), 1e-10 * std::abs(esp) + 1e-14) << i;
  }
}

TEST(SisLin, ReiniciaRefatoraSemAlocarEResolveVariasVezes)
{
  const unsigned k = 8, n = k * k;
  rSisLin s(n);
  preenche(s.A, grade(k), 5);
  Mat<double> d = densa(s.A);
  s.fatora();
  EXPECT_GT(s.nfill(), 0);
  size_t cap = s.A.capacidade();
  const auto ramos = grade(k);

  long antes = alocacoes.load();
  s.reinicia();
  EXPECT_EQ(s.estado(), 0);
  preenche(s.A, ramos, 5);
  s.fatora();
  for (int rodada = 1; rodada <= 2; ++rodada) {
    s.b.zera();
    s.b.elem(rodada * 10) = 1;
    s.b.elem(n) = -rodada;
    s.resolve();
  }
  EXPECT_EQ(alocacoes.load() - antes, 0);
  EXPECT_EQ(s.nfill(), 0);
  EXPECT_EQ(s.A.capacidade(), cap);

  // The last right-hand side and the first again, with the same factors.
  std::vector<double> b(n, 0.0);
  b[19] = 1;
  b[n - 1] = -2;
  std::vector<double> x = densoresolve(d, b);
  for (unsigned i = 1; i <= n; ++i)
    EXPECT_NEAR(s.x.valor(i), x[i - 1], 1e-12);
  s.b.zera();
  s.b.elem(10) = 1;
  s.b.elem(n) = -1;
  s.resolve();
  b.assign(n, 0.0);
  b[9] = 1;
  b[n - 1] = -1;
  x = densoresolve(d, b);
  for (unsigned i = 1; i <= n; ++i)
    EXPECT_NEAR(s.x.valor(i), x[i - 1], 1e-12);
}

TEST(SisLin, MatrizVaiEVoltaSemAlocar)
{
  const unsigned k = 6, n = k * k;
  rSisLin s;
  s.redimensiona(n, 2);
  rMatriz m(n);
  preenche(m, grade(k), 9);
  s.setmatriz(m);
  EXPECT_TRUE(m.nula());
  EXPECT_EQ(m.nelem(), 0u);
  s.fatora();
  int fill = s.nfill();
  double pivo = s.A.valor(1, 1);
  const auto ramos = grade(k);

  // The assembling code takes the elements (factors included) back, reassembles and returns them.
  s.getmatriz(m);
  EXPECT_TRUE(s.A.nula());
  EXPECT_EQ(s.estado(), 0);
  EXPECT_EQ(m.valor(1, 1), pivo);
  EXPECT_EQ(m.nelem(), n + 2 * ramos.size() + fill);
  long antes = alocacoes.load();
  m.zera();
  preenche(m, ramos, 9);
  s.setmatriz(m);
  s.fatora();
  EXPECT_EQ(alocacoes.load() - antes, 0);
  EXPECT_EQ(s.nfill(), 0);

  s.redimensiona(n, 1);
  EXPECT_EQ(s.estado(), 0);
  EXPECT_EQ(s.A.nelem(), n + 2 * ramos.size() + fill);
  s.redimensiona(4, 2);
  EXPECT_EQ(s.A.nelem(), 0u);
  EXPECT_EQ(s.x.nelem(), 4u);
}

TEST(Elimina, ComplementoDeSchur)
{
  // Dense 6 x 6 (every element stored, diagonally dominant), pivots in several places.
  const unsigned n = 6;
  std::mt19937 g(21);
  std::uniform_real_distribution<double> u(-1, 1);
  rMatriz base(n);
  for (unsigned i = 1; i <= n; ++i)
    for (unsigned j = 1; j <= n; ++j)
      base.elem(i, j) = i == j ? 6 + u(g) : u(g);
  // Sparse variant: a few holes, so that the elimination must create fill-in.
  rMatriz furada(base);
  furada.remove(1, 6);
  furada.remove(6, 1);
  furada.remove(2, 5);
  furada.remove(4, 1);
  furada.remove(3, 2);

  struct Caso {
    unsigned pri, ult;
  } casos[] = {{5, 6}, {1, 2}, {3, 4}, {3, 0}, {4, 2}};
  for (rMatriz *fonte : {&base, &furada})
    for (const Caso &c : casos) {
      unsigned p1 = c.ult == 0 ? c.pri : std::min(c.pri, c.ult),
               p2 = c.ult == 0 ? c.pri : std::max(c.pri, c.ult);
      std::vector<unsigned> P, R;
      for (unsigned i = 1; i <= n; ++i)
        (i >= p1 && i <= p2 ? P : R).push_back(i);
      Mat<double> a = densa(*fonte);
      // S = A_RR - A_RP A_PP^-1 A_PR, one column of A_PR at a time.
      Mat<double> app((int)P.size(), (int)P.size());
      for (size_t r = 0; r < P.size(); ++r)
        for (size_t s = 0; s < P.size(); ++s)
          app((int)r + 1, (int)s + 1) = a(P[r], P[s]);
      Mat<double> S((int)R.size(), (int)R.size());
      for (size_t cc = 0; cc < R.size(); ++cc) {
        std::vector<double> col(P.size());
        for (size_t r = 0; r < P.size(); ++r)
          col[r] = a(P[r], R[cc]);
        std::vector<double> z = densoresolve(app, col);
        for (size_t rr = 0; rr < R.size(); ++rr) {
          double s = a(R[rr], R[cc]);
          for (size_t t = 0; t < P.size(); ++t)
            s -= a(R[rr], P[t]) * z[t];
          S((int)rr + 1, (int)cc + 1) = s;
        }
      }
      rMatriz m(*fonte);
      m.elimina(c.pri, c.ult, 2);
      EXPECT_TRUE(m.integra());
      for (size_t rr = 0; rr < R.size(); ++rr)
        for (size_t cc = 0; cc < R.size(); ++cc)
          EXPECT_NEAR(m.valor(R[rr], R[cc]), S((int)rr + 1, (int)cc + 1), 1e-12)
              << "pivots " << c.pri << ".." << c.ult << " at " << R[rr] << "," << R[cc];
      for (unsigned p : P) {
        EXPECT_EQ(m.inicio(1, p), 1);
        EXPECT_EQ(m.colatual(), p);
        EXPECT_NEAR(m.valatual(), 1.0, 1e-15);
        EXPECT_EQ(m.proximo(1), 0u);
        EXPECT_EQ(m.inicio(2, p), 1);
        EXPECT_EQ(m.linatual(), p);
        EXPECT_EQ(m.proximo(2), 0u);
      }
    }
}

TEST(Elimina, SemRemocaoDivideALinhaDoPivo)
{
  rMatriz m(4);
  const double v[4][4] = {{4, 1, 0, 2}, {1, 5, 2, 0}, {0, 3, 6, 1}, {2, 0, 1, 7}};
  for (unsigned i = 1; i <= 4; ++i)
    for (unsigned j = 1; j <= 4; ++j)
      if (v[i - 1][j - 1] != 0)
        m.elem(i, j) = v[i - 1][j - 1];
  m.elimina(2, 0, 1);
  EXPECT_TRUE(m.integra());
  for (unsigned i = 1; i <= 4; ++i)
    for (unsigned j = 1; j <= 4; ++j) {
      double esp = i == 2 ? v[1][j - 1] / 5 : v[i - 1][j - 1] - v[i - 1][1] * v[1][j - 1] / 5;
      if (j == 2)
        esp = i == 2 ? 1 : 0;
      EXPECT_NEAR(m.valor(i, j), esp, 1e-15) << i << "," << j;
    }
  // Column 2 holds only its diagonal; row 2 keeps its other elements.
  EXPECT_EQ(m.inicio(2, 2), 1);
  EXPECT_EQ(m.proximo(2), 0u);
  EXPECT_NE(m.busca(2, 3), nullptr);
}

TEST(Elimina, SoEstruturaComGraus)
{
  // Buses 1..5: 1-2, 1-3, 1-4, 3-4, 4-5; the degree array holds connections + 1.
  rMatriz m(5);
  std::vector<std::pair<unsigned, unsigned>> ramos = {{1, 2}, {1, 3}, {1, 4}, {3, 4}, {4, 5}};
  for (unsigned i = 1; i <= 5; ++i)
    m.elem(i, i) = 1;
  for (auto [i, j] : ramos)
    m.elem(i, j) = m.elem(j, i) = 1;
  int graus[5] = {4, 2, 3, 4, 2};
  int fill = m.elimina(1, 0, 3, graus);
  EXPECT_EQ(fill, 4); // (2,3), (2,4), (3,2), (4,2)
  EXPECT_EQ(graus[0], 0);
  EXPECT_EQ(graus[1], 2 + 2 - 1);
  EXPECT_EQ(graus[2], 3 + 1 - 1);
  EXPECT_EQ(graus[3], 4 + 1 - 1);
  EXPECT_EQ(graus[4], 2); // not a neighbour
  EXPECT_EQ(m.nelem(), 5u + 10 - 6 + 4);
  EXPECT_TRUE(m.integra());
  EXPECT_EQ(m.valor(2, 3), 0.0); // no arithmetic: fill-in holds 0, the rest keeps its values
  EXPECT_NE(m.busca(2, 3), nullptr);
  EXPECT_EQ(m.valor(3, 4), 1.0);
  EXPECT_EQ(m.valor(1, 1), 1.0);
  EXPECT_EQ(m.inicio(1, 1), 1);
  EXPECT_EQ(m.proximo(1), 0u);
  EXPECT_EQ(m.inicio(2, 1), 1);
  EXPECT_EQ(m.proximo(2), 0u);

  // A row whose counter is already 0 is left at 0.
  graus[2] = 0;
  fill = m.elimina(2, 0, 3, graus);
  EXPECT_EQ(fill, 0); // 2's neighbours 3 and 4 are already joined
  EXPECT_EQ(graus[1], 0);
  EXPECT_EQ(graus[2], 0);
  EXPECT_EQ(graus[3], 4 - 1);
}

TEST(Fatora, MesmaEstruturaDaFatoresIdenticos)
{
  // Refactorising a structure that holds its fill-in must give exactly the factors of a first
  // factorisation of the same values.
  const unsigned k = 7, n = k * k;
  auto ramos = grade(k);
  std::mt19937 g(2);
  std::uniform_real_distribution<double> u(0.5, 2.0);
  std::vector<complex> y;
  for (size_t r = 0; r < ramos.size(); ++r)
    y.push_back(1.0 / complex(0.02 * u(g), 0.2 * u(g)));
  auto monta = [&](Matriz<complex> &m, double escala) {
    for (unsigned i = 1; i <= n; ++i)
      m.elem(i, i) += complex(0.001 * i, 0.01);
    for (size_t r = 0; r < ramos.size(); ++r) {
      auto [a, b] = ramos[r];
      m.elem(a, b) -= escala * y[r];
      m.elem(b, a) -= y[r] * 0.9;
      m.elem(a, a) += escala * y[r];
      m.elem(b, b) += y[r];
    }
  };
  cSisLin s(n);
  monta(s.A, 1.0);
  s.fatora();
  for (double escala : {1.3, 0.7}) {
    s.reinicia();
    monta(s.A, escala);
    cMatriz nova(n);
    monta(nova, escala);
    EXPECT_GT(nova.fatora(), 0);
    s.fatora();
    EXPECT_EQ(s.nfill(), 0);
    ASSERT_EQ(s.A.nelem(), nova.nelem());
    for (unsigned i = 1; i <= n; ++i)
      for (const CelMat<complex> *e = nova.primlin(i); e; e = nova.proxlin(e))
        ASSERT_EQ(s.A.valor(i, e->col), e->val) << i << "," << e->col;
  }
  // A structure that grew falls back to the general sweep, which creates the new fill-in.
  s.reinicia();
  monta(s.A, 1.0);
  s.A.elem(1, n) = complex(0.5, 0);
  s.fatora();
  EXPECT_GT(s.nfill(), 0);
  EXPECT_TRUE(s.A.integra());
}

TEST(Fatora, PivoZeroNaRefatoracao)
{
  rSisLin s(2);
  s.A.elem(1, 1) = 1;
  s.A.elem(1, 2) = 1;
  s.A.elem(2, 1) = 1;
  s.A.elem(2, 2) = 2;
  s.fatora();
  s.reinicia();
  s.A.elem(1, 1) = 1;
  s.A.elem(1, 2) = 1;
  s.A.elem(2, 1) = 1;
  s.A.elem(2, 2) = 1;
  try {
    s.fatora();
    ADD_FAILURE() << "no error";
  } catch (const EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Fatoracao LU (Elemento Diagonal Zero): [lin=2, col=2]");
  }
  EXPECT_EQ(s.estado(), 0);
  // Assembled again with sound values, the system factorises and solves.
  s.reinicia();
  s.A.elem(1, 1) = 2;
  s.A.elem(1, 2) = 1;
  s.A.elem(2, 1) = 1;
  s.A.elem(2, 2) = 2;
  s.fatora();
  s.b.elem(1) = 3;
  s.b.elem(2) = 3;
  s.resolve();
  EXPECT_DOUBLE_EQ(s.x.valor(1), 1);
  EXPECT_DOUBLE_EQ(s.x.valor(2), 1);
}

TEST(SisLin, GradeGrandeMovidaComVagasLivres)
{
  // Elements inserted and deleted before the first factorisation leave free slots among those in
  // use; moving the factors into row order in place must give the factors and solution of the
  // same matrix assembled without them, to the bit.
  const unsigned k = 40, n = k * k;
  const auto ramos = grade(k);
  rSisLin limpo(n), movido(n);
  preenche(limpo.A, ramos, 21);
  for (unsigned i = 1; i <= n; i += 3)
    movido.A.elem(i, n + 1 - i) = 0.0;
  preenche(movido.A, ramos, 21);
  for (unsigned i = 1; i <= n; i += 3)
    if (limpo.A.busca(i, n + 1 - i) == nullptr)
      movido.A.remove(i, n + 1 - i);
  ASSERT_EQ(movido.A.nelem(), limpo.A.nelem());
  limpo.fatora();
  movido.fatora();
  EXPECT_TRUE(movido.A.integra());
  for (unsigned i = 1; i <= n; ++i) {
    const CelMat<double> *a = limpo.A.primlin(i), *b = movido.A.primlin(i);
    for (; a && b; a = limpo.A.proxlin(a), b = movido.A.proxlin(b)) {
      ASSERT_EQ(a->col, b->col) << i;
      ASSERT_EQ(a->val, b->val) << i << " " << a->col;
    }
    ASSERT_TRUE(!a && !b) << i;
  }
  for (unsigned i = 1; i <= n; i += 5) {
    limpo.b.elem(i) = std::sin(i);
    movido.b.elem(i) = std::sin(i);
  }
  limpo.resolve();
  movido.resolve();
  for (unsigned i = 1; i <= n; ++i)
    ASSERT_EQ(limpo.x.valor(i), movido.x.valor(i)) << i;
}

TEST(SisLin, GradeGrandeEmOrdemNatural)
{
  // A grid whose factors span many blocks of the pool.
  const unsigned k = 40, n = k * k;
  const auto ramos = grade(k);
  rSisLin s(n);
  preenche(s.A, ramos, 13);
  rMatriz a0(s.A);
  s.fatora();
  EXPECT_GT((size_t)s.A.nelem() * sizeof(CelMat<double>), size_t(1) << 20);
  // Moved in place into row order: walking the rows steps to the next slot of the pool except
  // where one of its blocks ends, and the blocks left empty are gone.
  constexpr size_t BLOCO = ReservaCel<CelMat<double>>::BLOCO;
  size_t saltos = 0, nalinha = 0;
  const CelMat<double> *ant = nullptr;
  for (unsigned i = 1; i <= n; ++i)
    for (const CelMat<double> *e = s.A.primlin(i); e; e = s.A.proxlin(e)) {
      if (ant && e != ant + 1) {
        ++saltos;
        nalinha += e != s.A.primlin(i);
      }
      ant = e;
    }
  EXPECT_LT(saltos, (s.A.capacidade() + 1) / BLOCO);
  // Some row goes on in the next block: the sweeps below step across a block's end within a row.
  EXPECT_GT(nalinha, 0u);
  EXPECT_LT(s.A.capacidade() - s.A.nelem(), BLOCO);
  EXPECT_TRUE(s.A.integra());
  auto residuo = [&] {
    double pior = 0;
    for (unsigned i = 1; i <= n; ++i) {
      double r = -s.b.valor(i);
      for (const CelMat<double> *e = a0.primlin(i); e; e = a0.proxlin(e))
        r += e->val * s.x.valor(e->col);
      pior = std::max(pior, std::fabs(r));
    }
    return pior;
  };
  for (unsigned i = 1; i <= n; i += 7)
    s.b.elem(i) = std::cos(i);
  s.resolve();
  EXPECT_LT(residuo(), 1e-12);

  long antes = alocacoes.load();
  s.reinicia();
  preenche(s.A, ramos, 13);
  s.fatora();
  s.resolve();
  EXPECT_EQ(alocacoes.load() - antes, 0);
  EXPECT_LT(residuo(), 1e-12);
  EXPECT_TRUE(s.A.integra());

  // The refactorisation and the substitutions sweep the rows by slot; a first factorisation
  // (pivot by pivot, through the lists) and the substitutions of a copy (its rows not known to
  // lie in order) give the same bits.
  rMatriz primeira(a0);
  primeira.fatora();
  ASSERT_EQ(primeira.nelem(), s.A.nelem());
  for (unsigned i = 1; i <= n; ++i)
    for (const CelMat<double> *e = primeira.primlin(i); e; e = primeira.proxlin(e))
      ASSERT_EQ(s.A.valor(i, e->col), e->val) << i << "," << e->col;
  const rMatriz copia(s.A);
  std::vector<double> x1(n + 1), x2(n + 1);
  for (unsigned i = 1; i <= n; ++i)
    x1[i] = x2[i] = std::sin(3.0 * i);
  s.A.substitui(x1.data());
  copia.substitui(x2.data());
  for (unsigned i = 1; i <= n; ++i)
    ASSERT_EQ(x1[i], x2[i]) << i;
}

TEST(Fatora, SemLigacoesComoUmaCopia)
{
  // A factorisation drops the rows and column links; whatever needs them afterwards (a column
  // walk, a seek by column, a change of structure, an elimination) must do on the factorised
  // matrix what it does on a copy that holds them: same elements, values, order and cursor.
  // The pool spans several blocks.
  const unsigned k = 20, n = k * k;
  const auto ramos = grade(k);
  auto monta = [&](rMatriz &m, unsigned semente) {
    preenche(m, ramos, semente);
    // A far pair, so that column 2 holds a row well below the grid's band.
    m.elem(n, 2) -= 0.1;
    m.elem(2, n) -= 0.1;
    m.elem(2, 2) += 0.2;
    m.elem(n, n) += 0.2;
  };
  auto conteudo = [](const rMatriz &m) {
    std::vector<double> r;
    for (unsigned i = 1; i <= m.nlin(); ++i)
      for (const CelMat<double> *e = m.primlin(i); e; e = m.proxlin(e)) {
        r.push_back(i);
        r.push_back(e->col);
        r.push_back(e->val);
      }
    return r;
  };
  // Each case answers what it read.
  struct Caso {
    const char *nome;
    std::function<std::vector<double>(rMatriz &)> f;
  } casos[] = {
      {"busca pela coluna",
       [](rMatriz &m) {
         const auto g = m.geracao();
         std::vector<double> r{m.valor(21, 2), m.valor(22, 2), m.valor(300, 2), (double)m.linatual()};
         r.push_back(m.proximo(2));
         r.push_back(m.valor(300, 3));
         r.push_back(m.linatual());
         EXPECT_EQ(m.geracao(), g);
         return r;
       }},
      {"coluna",
       [](rMatriz &m) {
         std::vector<double> r;
         if (m.inicio(2, 5))
           do
             r.push_back(m.linatual());
           while (m.proximo(2));
         m.varrecol(2, [&](unsigned i, const CelMat<double> &e) {
           r.push_back(i);
           r.push_back(e.val);
         });
         return r;
       }},
      {"estrutura nova",
       [&](rMatriz &m) {
         m.zera();
         monta(m, 6);
         m.elem(1, n - 1) = 0.5;
         m.elem(n - 1, 1) = 0.25;
         m.remove(2, 1);
         EXPECT_TRUE(m.integra());
         std::vector<double> r{(double)m.fatora()};
         std::vector<double> x(n + 1);
         for (unsigned i = 1; i <= n; ++i)
           x[i] = std::sin(i);
         m.substitui(x.data());
         r.insert(r.end(), x.begin(), x.end());
         return r;
       }},
      {"eliminacao parcial",
       [&](rMatriz &m) {
         m.zera();
         monta(m, 7);
         return std::vector<double>{(double)m.elimina(30, 45, 2), (double)m.fatora()};
       }},
      {"colunas trocadas e matriz reduzida",
       [](rMatriz &m) {
         m.trocacolunas(3, 4, 1, 50);
         m.redimensiona(n - 30, n - 30, 1);
         return std::vector<double>{(double)m.nelem()};
       }},
  };
  for (const Caso &c : casos) {
    rMatriz b(n);
    monta(b, 5);
    b.fatora();
    ASSERT_FALSE(b.ligada());
    ASSERT_GT(b.capacidade(), (size_t)ReservaCel<CelMat<double>>::BLOCO);
    rMatriz a(b);
    a.liga();
    // The same cursors on both.
    a.redimensiona(n, n, 1);
    b.redimensiona(n, n, 1);
    EXPECT_EQ(c.f(a), c.f(b)) << c.nome;
    EXPECT_EQ(conteudo(a), conteudo(b)) << c.nome;
    EXPECT_TRUE(a.integra() && b.integra()) << c.nome;
  }
}
