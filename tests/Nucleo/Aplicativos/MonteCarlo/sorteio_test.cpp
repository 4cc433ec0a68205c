// The multipliers' sampler: generator, weights, chain and rounding.
#include "Nucleo/Aplicativos/MonteCarlo/Umontecarlo.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using T = TMONTECARLOThread;

TEST(SorteioMonteCarlo, GeradorSegueMt19937)
{
  GeradorMT g;
  T::Semeia(g, 5489);
  std::mt19937 referencia(5489);
  std::uint32_t ultimo = 0;
  for (int i = 0; i < 10000; ++i) {
    ultimo = T::NumeroAleatorio(g);
    ASSERT_EQ(ultimo, referencia()) << i;
  }
  EXPECT_EQ(ultimo, 4123659995u);
  // Another seed follows too, and seeding drops the kept normal deviate.
  T::Semeia(g, 12345);
  referencia.seed(12345);
  for (int i = 0; i < 1500; ++i)
    ASSERT_EQ(T::NumeroAleatorio(g), referencia());
  T::Gaussiana(g, 0, 1);
  EXPECT_TRUE(g.reserva);
  T::Semeia(g, 1);
  EXPECT_FALSE(g.reserva);
}

TEST(SorteioMonteCarlo, GaussianaUsaOParGuardado)
{
  GeradorMT g, copia;
  T::Semeia(g, 77);
  T::Semeia(copia, 77);
  const double a = T::Gaussiana(g, 10, 2);
  const double b = T::Gaussiana(g, -1, 0.5);
  // The pair comes from two uniforms of [0, 1): the second deviate is the sine's.
  const double u1 = T::U2(copia), u2 = T::U2(copia);
  const double r = std::sqrt(-2 * std::log(u1));
  EXPECT_DOUBLE_EQ(a, 10 + 2 * r * std::cos(6.283185307179586 * u2));
  EXPECT_DOUBLE_EQ(b, -1 + 0.5 * r * std::sin(6.283185307179586 * u2));
  EXPECT_EQ(T::NumeroAleatorio(g), T::NumeroAleatorio(copia));
}

TEST(SorteioMonteCarlo, PesosEFatoriais)
{
  struct Caso
  {
    int tipo;
    double p1, p2, x, peso;
  };
  const double raiz2pi = std::sqrt(6.283185307179586);
  const Caso casos[] = {
      {1, 1, 1, 1, std::exp(-1.0)},         // Weibull of shape 1 is the exponential
      {1, 1, 2, -0.5, 1e-9},                // outside the support
      {2, 1, 0.5, 1, 1 / (0.5 * raiz2pi)},  // normal at its mean
      {3, 1, 0.5, 2, std::exp(-2.0) / (0.5 * raiz2pi)},
      {5, 2, 3, 1, 0},                      // (1 - x)^2 at 1
      {5, 2, 3, 0.5, 12 * 0.5 * 0.25},      // 4! / (1! 2!) x (1 - x)^2
      {5, 2, 3, 1.5, 1e-9},
      {6, 0.9, 1.1, 1.0, 5},
      {6, 2, 3, 1.0, 1e-9},
      {7, 2, 0, 3.2, 8 * std::exp(-2.0) / 6},  // k = 3
      {7, 2, 0, 0, 1e-9},
      {0, 1, 1, 1, 0},  // no distribution
      {8, 1, 1, 1, 0},
  };
  for (const Caso &c : casos)
    EXPECT_NEAR(T::Densidade(c.tipo, c.p1, c.p2, c.x), c.peso, 1e-12 * std::max(1.0, c.peso))
        << c.tipo << " " << c.x;
  EXPECT_EQ(T::Fatorial(-3), 1);
  EXPECT_EQ(T::Fatorial(12), 479001600);
  // Beyond 12! no 32-bit wrap: a Beta of a + b - 1 = 14 keeps its constant 14!/(6! 7!) = 24024.
  EXPECT_NEAR(T::Fatorial(13), 6227020800.0, 1.0);
  EXPECT_NEAR(T::Densidade(5, 7, 8, 0.5), 24024 * std::pow(0.5, 13), 1e-6);
  EXPECT_NEAR(T::Densidade(7, 20, 0, 15), std::pow(20, 15) * std::exp(-20) / 1307674368000.0, 1e-9);
}

TEST(SorteioMonteCarlo, Arredondamento)
{
  const std::pair<double, double> casos[] = {{1.23456749, 1.234567},
                                             {1.23456751, 1.234568},
                                             {-1.23456751, -1.234568},
                                             // Past 2147.483648 the rounding does not wrap.
                                             {3000.0000004, 3000.0},
                                             {-5000.1234567, -5000.123457}};
  for (const auto &[x, r] : casos)
    EXPECT_EQ(T::Arredonda(x), r) << x;
}

// Draws of one distribution from many seeds, each checked.
void Sorteios(int tipo, double p1, double p2, const std::function<void(double)> &confere)
{
  GeradorMT g;
  T::Semeia(g, 4242);
  for (int i = 0; i < 300; ++i)
    confere(T::SorteiaMultiplicador(g, tipo, p1, p2, 1.0));
}

TEST(SorteioMonteCarlo, CadeiasFicamNoSuporte)
{
  struct Caso
  {
    const char *nome;
    int tipo;
    double p1, p2;
    std::function<bool(double)> vale;
  };
  const Caso casos[] = {
      {"Uniforme 0.9-1.1", 6, 0.9, 1.1, [](double m) { return m >= 0.9 && m <= 1.1; }},
      // From 1.0, which weighs 1e-9, the first proposal is taken and the chain stays in [2, 3].
      {"Uniforme 2-3", 6, 2, 3, [](double m) { return m >= 2 && m <= 3; }},
      {"Beta 2 3", 5, 2, 3, [](double m) { return m > 0 && m <= 1; }},
      {"Normal 1 0.01", 2, 1, 0.01, [](double m) { return std::fabs(m - 1) < 0.1; }},
      {"Weibull 1 2", 1, 1, 2, [](double m) { return m >= 0; }},
      {"Poisson 3", 7, 3, 0, [](double m) { return m >= 0 && m == std::round(m); }},
      {"Half-Normal <| 1.2", 3, 1.2, 0.3, [](double m) { return m <= 1.2; }},
      {"Half-Normal |> 0.8", 4, 0.8, 0.3, [](double m) { return m >= 0.8; }},
  };
  for (const Caso &c : casos)
    Sorteios(c.tipo, c.p1, c.p2, [&](double m) { ASSERT_TRUE(c.vale(m)) << c.nome << ": " << m; });
  // A mean far from 1.0 is not reached in 40 steps of 0.5.
  Sorteios(2, 50, 0.1, [](double m) { ASSERT_LT(m, 30); });
  // No proposal on the half-normal's side: the chain stays at its start, in bounded time.
  Sorteios(3, -100, 0.1, [](double m) { ASSERT_EQ(m, 1.0); });
}

TEST(SorteioMonteCarlo, UniformeEhAUltimaProposta)
{
  GeradorMT g, copia;
  T::Semeia(g, 99);
  T::Semeia(copia, 99);
  const double m = T::SorteiaMultiplicador(g, 6, 0.9, 1.1, 1.0);
  // Every step draws a proposal and an acceptance number, and every step accepts.
  double ultima = 0;
  for (int passo = 0; passo < 40; ++passo) {
    ultima = 0.9 + T::U1(copia) * (1.1 - 0.9);
    T::U1(copia);
  }
  EXPECT_EQ(m, T::Arredonda(ultima));
}

TEST(SorteioMonteCarlo, UniformePassaQuiQuadrado)
{
  constexpr int Classes = 20, N = 20000;
  std::vector<int> contagem(Classes);
  GeradorMT g;
  T::Semeia(g, 2024);
  for (int i = 0; i < N; ++i) {
    const double m = T::SorteiaMultiplicador(g, 6, 0.9, 1.1, 1.0);
    contagem[static_cast<size_t>(std::min(Classes - 1, static_cast<int>((m - 0.9) / 0.2 * Classes)))]++;
  }
  const double esperado = static_cast<double>(N) / Classes;
  double qui2 = 0;
  for (int c : contagem)
    qui2 += (c - esperado) * (c - esperado) / esperado;
  // 19 degrees of freedom, 0.1 % level.
  EXPECT_LT(qui2, 43.82);
}

} // namespace
