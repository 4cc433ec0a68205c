// Bus ordering: the minimum-degree orders against a direct reading of their rules (a full scan for
// each pivot), valid permutations and numbering, fill-in of the factorisation, and the simple
// cases (paths, stars, one bus, keeping an order, unknown types).
#include "apps/apps.h"
#include "rede.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/sislin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace
{
std::vector<BARRA *> ordem(ILHA *il)
{
  std::vector<BARRA *> v;
  for (int i = 1; i <= il->maxbarra(); ++i)
    v.push_back(il->barra(i));
  return v;
}

// Distinct neighbours of each island position, in the order of the bus's series devices.
std::vector<std::vector<int>> vizinhos(ILHA *il)
{
  std::map<BARRA *, int> p;
  for (int i = 1; i <= il->maxbarra(); ++i)
    p[il->barra(i)] = i;
  std::vector<std::vector<int>> v((size_t)il->maxbarra() + 1);
  for (int i = 1; i <= il->maxbarra(); ++i) {
    BARRA *b = il->barra(i);
    for (int j = 1; j <= b->maxserie(); ++j) {
      int f = p[b->serie(j)->outrabarra(b)];
      if (f != i && std::find(v[(size_t)i].begin(), v[(size_t)i].end(), f) == v[(size_t)i].end())
        v[(size_t)i].push_back(f);
    }
  }
  return v;
}

// Symbolic elimination with a scan of the row counts for every pivot.
std::vector<BARRA *> referencia2(ILHA *il)
{
  const int n = il->maxbarra();
  auto v = vizinhos(il);
  rMatriz M((unsigned)n, (unsigned)n);
  std::vector<int> d((size_t)n);
  for (int i = 1; i <= n; ++i) {
    M.elem((unsigned)i, (unsigned)i) = 1.0;
    for (int j : v[(size_t)i])
      M.elem((unsigned)i, (unsigned)j) = 1.0;
    d[(size_t)i - 1] = (int)v[(size_t)i].size() + 1;
  }
  std::vector<BARRA *> r;
  for (int k = 1; k <= n; ++k) {
    int best = 2 * n, p = 0;
    for (int i = 1; i <= n && best >= 2; ++i)
      if (d[(size_t)i - 1] > 0 && d[(size_t)i - 1] < best) {
        best = d[(size_t)i - 1];
        p = i;
      }
    M.elimina((unsigned)p, (unsigned)p, 3, d.data());
    r.push_back(il->barra(p));
  }
  return r;
}

// Estimated degrees with a scan of the remaining positions for every pivot.
std::vector<BARRA *> referencia9(ILHA *il)
{
  const int n = il->maxbarra();
  auto v = vizinhos(il);
  std::vector<int> grau((size_t)n + 1), em((size_t)n + 1);
  for (int i = 1; i <= n; ++i) {
    grau[(size_t)i] = (int)v[(size_t)i].size();
    em[(size_t)i] = i;
  }
  auto vizinho = [&](int f, int w) { return std::find(v[(size_t)f].begin(), v[(size_t)f].end(), w) != v[(size_t)f].end(); };
  for (int k = 1; k < n; ++k) {
    int p = 0;
    for (int i = k + 1; i <= n; ++i)
      if (p == 0 || grau[(size_t)em[(size_t)i]] < grau[(size_t)em[(size_t)p]])
        p = i;
    if (grau[(size_t)em[(size_t)p]] < grau[(size_t)em[(size_t)k]])
      std::swap(em[(size_t)k], em[(size_t)p]);
    int x = em[(size_t)k];
    grau[(size_t)x] = 0;
    for (int f : v[(size_t)x]) {
      if (grau[(size_t)f] == 0)
        continue;
      int c = 0;
      for (int w : v[(size_t)x])
        if (w != f && grau[(size_t)w] != 0 && !vizinho(f, w))
          ++c;
      grau[(size_t)f] += c - 1;
    }
  }
  std::vector<BARRA *> r;
  for (int i = 1; i <= n; ++i)
    r.push_back(il->barra(em[(size_t)i]));
  return r;
}

// The generator's own admittance grounds the network, so the factorisation meets no zero pivot.
int preenchimento(APPS &app)
{
  cSisLin S(app.nequacoes());
  S.setmatriz(app.montaybus());
  S.fatora();
  return S.nfill();
}

void numeracaovalida(APPS &app)
{
  std::set<BARRA *> vistas;
  int eq = 0;
  for (int i = 1; i <= app.maxbarra(); ++i) {
    BARRA *b = app.barra(i);
    EXPECT_TRUE(vistas.insert(b).second);
    EXPECT_EQ(b->seq, i);
    EXPECT_EQ(b->posicao, eq);
    eq += nosbarra(b);
  }
  EXPECT_EQ(app.nequacoes(), (unsigned)eq);
}

// n buses with a generator at the first, random lines (parallel ones included) and a path that
// keeps them together, in a shuffled island order.
struct Malha {
  Ilha r;
  Malha(int n, unsigned semente)
  {
    std::mt19937 g(semente);
    std::vector<BARRA *> b;
    for (int i = 0; i < n; ++i)
      b.push_back(r.barra(MOD_SEQPOS));
    r.gerador(b[0], "GERADOR#t", {});
    for (int i = 1; i < n; ++i)
      r.linha(b[(size_t)i - 1], b[(size_t)i], 0.05 + 0.001 * i);
    for (int k = 0; k < n; ++k) {
      int i = (int)(g() % (unsigned)n), j = (int)(g() % (unsigned)n);
      if (i != j)
        r.linha(b[(size_t)i], b[(size_t)j], 0.1 + 0.002 * k);
    }
    std::shuffle(r.barras.begin(), r.barras.end(), g);
    r.fecha();
  }
};
} // namespace

TEST(Ordena, GrauMinimoSegueAsRegrasEmRedesAleatorias)
{
  for (unsigned semente : {1u, 2u, 3u, 4u}) {
    for (int tipo : {2, 9}) {
      Malha m(80, semente);
      auto esperada = tipo == 2 ? referencia2(m.r.ilha.get()) : referencia9(m.r.ilha.get());
      APPS app(m.r.ilha.get());
      int natural = preenchimento(app);
      app.ordena(tipo);
      EXPECT_EQ(ordem(m.r.ilha.get()), esperada) << "type " << tipo << " seed " << semente;
      numeracaovalida(app);
      for (int i = 1; i <= app.maxbarra(); ++i)
        EXPECT_EQ(m.r.ilha->barra(i), app.barra(i));
      EXPECT_LT(preenchimento(app), natural) << "type " << tipo << " seed " << semente;
    }
  }
}

// A path 1-2-3-4-5 listed as 3, 1, 5, 2, 4: every order takes an end first, and the minimum-degree
// orders factorise without fill-in.
TEST(Ordena, CaminhoComecaPelasPontasSemPreenchimento)
{
  for (int tipo : {1, 2, 9}) {
    Ilha r;
    BARRA *b[5];
    for (auto &x : b)
      x = r.barra(MOD_SEQPOS);
    r.gerador(b[2], "GERADOR#t", {});
    for (int i = 0; i < 4; ++i)
      r.linha(b[i], b[i + 1], 0.1);
    std::vector<std::unique_ptr<BARRA>> v;
    for (int k : {2, 0, 4, 1, 3})
      v.push_back(std::move(r.barras[(size_t)k]));
    r.barras = std::move(v);
    r.fecha();
    APPS app(r.ilha.get());
    EXPECT_GT(preenchimento(app), 0);
    app.ordena(tipo);
    EXPECT_TRUE(app.barra(1) == b[0] || app.barra(1) == b[4]) << tipo;
    if (tipo != 1) { // the static degree orders the inner buses arbitrarily
      EXPECT_EQ(preenchimento(app), 0) << tipo;
    }
    numeracaovalida(app);
  }
}

// A star listed centre first: the centre goes to the end.
TEST(Ordena, EstrelaDeixaOCentroPorUltimo)
{
  for (int tipo : {1, 2, 9}) {
    Ilha r;
    BARRA *c = r.barra(MOD_SEQPOS);
    r.gerador(c, "GERADOR#t", {});
    for (int i = 0; i < 6; ++i)
      r.linha(c, r.barra(MOD_SEQPOS), 0.1 + 0.01 * i);
    r.fecha();
    APPS app(r.ilha.get());
    EXPECT_EQ(preenchimento(app), 30); // every pair of leaves, both triangles
    app.ordena(tipo);
    // With one leaf left the centre ties with it and, listed first, goes first.
    EXPECT_EQ(app.barra(tipo == 1 ? 7 : 6), c) << tipo;
    EXPECT_EQ(preenchimento(app), 0) << tipo;
  }
}

TEST(Ordena, UmaBarraSoRecebeSequenciaUm)
{
  for (int tipo : {0, 1, 2, 9}) {
    Ilha r;
    BARRA *b = r.barra(MOD_PHASES);
    r.gerador(b, "GERADOR#t", {});
    r.fecha();
    APPS app(r.ilha.get());
    app.ordena(tipo);
    EXPECT_EQ(b->seq, 1);
    EXPECT_EQ(app.nequacoes(), 3u);
  }
}

TEST(Ordena, TipoZeroMantemOrdemAnteriorETipoDesconhecidoERecusado)
{
  Malha m(30, 7);
  APPS app(m.r.ilha.get());
  app.ordena(2);
  auto depois = ordem(m.r.ilha.get());
  app.ordena(0);
  EXPECT_EQ(ordem(m.r.ilha.get()), depois);
  numeracaovalida(app);
  for (int tipo : {3, -1, 4, 10}) {
    EXPECT_THROW(app.ordena(tipo), EXCEPTION);
    EXPECT_EQ(ordem(m.r.ilha.get()), depois);
    numeracaovalida(app);
  }
}
