// Line and cable constants against the textbook four-wire overhead line and three-cable
// concentric-neutral line (typed in metric), an independent positive-sequence formula, and the
// refusals of data the equations cannot take. The textbook figures are its per-mile results,
// rounded to 4 decimals, taken to km: they hold to 1e-4 (the cable admittance, from a neutral
// radius the book rounds to 0.0511 ft, to 5e-4).
#include "Nucleo/Import/Vorn/ConstantesLinha.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Runs ImpedanciaLinhaAerea and ImpedanciaCabo and checks the phase matrices zabc and yabc and the
// sequence values z1, z0, b1 and b0 they leave in a ConstantesLinha. Aerea and Cabos each hold a
// complete valid input; a test takes one, changes what it is about and calls Calcula. An empty
// string means the calculation was done, any other text is the refusal, so the results are read
// only after that check. Besides the book's figures, the tests compare runs with each other, where
// frequency, transposition or a second circuit must change the results in a known ratio or
// direction.
constexpr double LIVRO = 1e-4;
constexpr double LIVRO_Y_CABO = 5e-4;

// 336,400 26/7 ACSR phases at 0, 2.5 and 7 ft, 29 ft high; 4/0 6/1 ACSR neutral at 4 ft, 25 ft.
struct Aerea
{
  // Three phases and one neutral share the arrays below: phases come first, so the neutral is at
  // index p, here 3. With n set to 0 that entry plays no part.
  int p = 3, n = 1;
  double rho = 100.0, f = 60.0;
  VetorCondutores R{0.19014, 0.19014, 0.19014, 0.367852};
  VetorCondutores GMR{0.0074368, 0.0074368, 0.0074368, 0.002481};
  // Positions are in metres: 2.5 ft is about 0.762 and 7 ft about 2.1335.
  VetorCondutores X{0.0, 0.761963, 2.133496, 1.219141};
  VetorCondutores Y{8.838769, 8.838769, 8.838769, 7.619628};
  VetorCondutores d{0.0183134, 0.0183134, 0.0183134, 0.0143002};
  // 1 keeps the phases where they are; 0 asks for the averaged, transposed line.
  int naoTransposta = 1;

  std::string Calcula(ConstantesLinha &c) const
  {
    return ImpedanciaLinhaAerea(c, p, n, rho, f, R, GMR, X, Y, d, naoTransposta);
  }
};

// Three 250 kcmil AA cables with 13 #14 Cu concentric strands, 6 in apart.
struct Cabos
{
  // The neutrals in n are separate conductors; the concentric ones are not counted there. Entries
  // 0 to nc - 1 are the cables and the next nc their concentric neutrals.
  int nc = 3, n = 0;
  double rho = 100.0, f = 60.0;
  // The last three entries, here and in GMR and d, describe a single strand, not the whole
  // neutral; k gives the number of strands.
  VetorCondutores R{0.254762, 0.254762, 0.254762, 9.241157, 9.241157, 9.241157};
  VetorCondutores GMR{0.0052118, 0.0052118, 0.0052118, 0.000634, 0.000634, 0.000634};
  // Outer diameter of the strand layer, filled for the neutrals only. With the strand's d it gives
  // the neutral circle: (0.032766 - 0.0016281) / 2 = 0.01557 m, the 0.0511 ft of the book.
  VetorCondutores Dod{0, 0, 0, 0.032766, 0.032766, 0.032766};
  VetorCondutores d{0.0144018, 0.0144018, 0.0144018, 0.0016281, 0.0016281, 0.0016281};
  VetorFios k{0, 0, 0, 13, 13, 13};
  // Positions are given per cable only, since a concentric neutral lies where its cable does.
  VetorCondutores X{0.0, 0.152393, 0.304785};
  // All zero is accepted for cables, while an overhead conductor at height 0 is refused.
  VetorCondutores Y{};
  int naoTransposta = 1;

  std::string Calcula(ConstantesLinha &c) const
  {
    return ImpedanciaCabo(c, nc, n, rho, f, R, GMR, Dod, d, k, X, Y, naoTransposta);
  }
};

// Checks the two parts separately, so a failure tells whether resistance or reactance is off.
void ExpectComplexo(const Complexo &v, double re, double im, const char *onde)
{
  EXPECT_NEAR(v.real(), re, LIVRO) << onde;
  EXPECT_NEAR(v.imag(), im, LIVRO) << onde;
}

std::unique_ptr<ConstantesLinha> Novo() { return std::make_unique<ConstantesLinha>(); }

} // namespace

TEST(ConstantesLinha, LinhaAereaNaoTranspostaDoLivro)
{
  auto c = Novo();
  ASSERT_EQ(Aerea().Calcula(*c), "");
  const struct
  {
    int i, j;
    double re, im;
  } zabc[] = {{0, 0, 0.2843, 0.6699}, {1, 1, 0.2899, 0.6513}, {2, 2, 0.2867, 0.6618},
              {0, 1, 0.0969, 0.3117}, {0, 2, 0.0954, 0.2392}, {1, 2, 0.0982, 0.2632},
              {1, 0, 0.0969, 0.3117}, {2, 0, 0.0954, 0.2392}, {2, 1, 0.0982, 0.2632}},
    yabc[] = {{0, 0, 0, 3.5239},  {1, 1, 0, 3.7142},  {2, 2, 0, 3.3498},
              {0, 1, 0, -1.1410}, {0, 2, 0, -0.4370}, {1, 2, 0, -0.7264},
              {1, 0, 0, -1.1410}, {2, 0, 0, -0.4370}, {2, 1, 0, -0.7264}};
  for (const auto &e : zabc)
    ExpectComplexo(c->zabc[e.i][e.j], e.re, e.im, "zabc");
  for (const auto &e : yabc)
    ExpectComplexo(c->yabc[e.i][e.j], e.re, e.im, "yabc");
  // The book's 0.3061+j0.6270 ohm/mile.
  ExpectComplexo(c->z1, 0.1902, 0.3896, "z1");
  // Follows from the matrix above: mean diagonal plus twice the mean mutual, 0.2870 + 2 * 0.0968 =
  // 0.4806 for the real part. z1 takes the mutual away once.
  ExpectComplexo(c->z0, 0.4806, 1.2038, "z0");
  // The same rule on yabc, where the mutuals are negative: 3.5293 + 0.7681 = 4.2974, and 3.5293 -
  // 2 * 0.7681 = 1.9930 for b0.
  EXPECT_NEAR(c->b1, 4.2974, LIVRO);
  EXPECT_NEAR(c->b0, 1.9930, LIVRO);
}

TEST(ConstantesLinha, TransposicaoMediaAsEntradasESoMudaAAdmitancia)
{
  auto nao = Novo(), sim = Novo();
  Aerea linha;
  ASSERT_EQ(linha.Calcula(*nao), "");
  linha.naoTransposta = 0;
  ASSERT_EQ(linha.Calcula(*sim), "");
  // Without transposition b1 is 4.2974 and b0 1.9930. Averaging the impedance entries keeps the
  // means that z1 and z0 come from, so only the admittance moves.
  EXPECT_NEAR(sim->b1, 4.2303, LIVRO);
  EXPECT_NEAR(sim->b0, 1.9880, LIVRO);
  ExpectComplexo(sim->z1, nao->z1.real(), nao->z1.imag(), "z1");
  ExpectComplexo(sim->z0, nao->z0.real(), nao->z0.imag(), "z0");
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Compares a diagonal entry with [0][0] and a mutual with [0][1]. The impedances must be
      // equal to the last bit; the admittances may differ by rounding.
      const int ref = i == j ? 0 : 1;
      EXPECT_EQ(sim->zabc[i][j], sim->zabc[0][ref]);
      EXPECT_NEAR(std::abs(sim->yabc[i][j] - sim->yabc[0][ref]), 0.0, 1e-12);
    }
  // Balanced: z1 and z0 are the diagonal minus and plus twice the mutual.
  ExpectComplexo(sim->z1, (sim->zabc[0][0] - sim->zabc[0][1]).real(),
                 (sim->zabc[0][0] - sim->zabc[0][1]).imag(), "z1 = zs - zm");
}

TEST(ConstantesLinha, SequenciaPositivaPelaFormulaDoGMD)
{
  Aerea linha;
  // Without a neutral and with transposition the line is balanced, which the formula below
  // assumes.
  linha.n = 0;
  linha.naoTransposta = 0;
  auto c = Novo();
  ASSERT_EQ(linha.Calcula(*c), "");
  const double dab = linha.X[1] - linha.X[0], dbc = linha.X[2] - linha.X[1];
  // The phases are at one height, so the third distance is the sum of the other two: the cube root
  // of 0.7620 * 1.3715 * 2.1335 is 1.3064.
  const double gmd = std::cbrt(dab * dbc * (dab + dbc));
  EXPECT_NEAR(gmd, 1.3064, 1e-4);
  // 2e-4 H/km is the permeability of free space over 2 pi, so the reactance is 0.075398 *
  // ln(1.3064 / 0.0074368) = 0.3897 ohm/km.
  const double x1 = 2 * M_PI * 60 * 2e-4 * std::log(gmd / linha.GMR[0]);
  EXPECT_NEAR(x1, 0.3897, LIVRO);
  EXPECT_NEAR(c->z1.real(), 0.1901, 1e-4);
  EXPECT_NEAR(c->z1.imag(), x1, 1e-4);
}

TEST(ConstantesLinha, FrequenciaEntraNaImpedanciaENaAdmitancia)
{
  Aerea linha;
  linha.f = 50.0;
  auto c = Novo();
  ASSERT_EQ(linha.Calcula(*c), "");
  // Susceptance and reactance go with the frequency: 4.2974 * 50 / 60 = 3.5812 and 0.3896 * 50 /
  // 60 = 0.3247, while the resistance stays at 0.1902.
  EXPECT_NEAR(c->b1, 3.5812, LIVRO);
  ExpectComplexo(c->z1, 0.1902, 0.3247, "z1");

  Cabos cabos;
  cabos.f = 50.0;
  // The result object still holds the overhead line, so this also shows that a second calculation
  // replaces b1, here with 50.0255.
  ASSERT_EQ(cabos.Calcula(*c), "");
  EXPECT_NEAR(c->b1, 60.0306 * 50 / 60, LIVRO_Y_CABO);
}

TEST(ConstantesLinha, DoisCircuitosFicamEmParalelo)
{
  auto um = Novo(), dois = Novo();
  Aerea linha;
  linha.n = 0;
  linha.naoTransposta = 0;
  ASSERT_EQ(linha.Calcula(*um), "");
  // The same circuit again, far enough for the coupling to vanish in positive sequence.
  linha.p = 6;
  // Fills entries 3 to 5 with the second circuit, 2000 m away. Entry 3 held the neutral's data and
  // has to be overwritten, as it is now a phase.
  for (int i = 0; i < 3; ++i) {
    linha.R[i + 3] = linha.R[i];
    linha.GMR[i + 3] = linha.GMR[i];
    linha.X[i + 3] = linha.X[i] + 2000.0;
    linha.Y[i + 3] = linha.Y[i];
    linha.d[i + 3] = linha.d[i];
  }
  ASSERT_EQ(linha.Calcula(*dois), "");
  EXPECT_NEAR(dois->z1.real(), um->z1.real() / 2, 1e-3 * um->z1.real());
  EXPECT_NEAR(dois->z1.imag(), um->z1.imag() / 2, 1e-3 * um->z1.imag());
  EXPECT_NEAR(dois->b1, 2 * um->b1, 1e-3 * um->b1);
}

TEST(ConstantesLinha, CabosDeNeutroConcentricoDoLivro)
{
  auto c = Novo();
  ASSERT_EQ(Cabos().Calcula(*c), "");
  const struct
  {
    int i, j;
    double re, im;
  } zabc[] = {{0, 0, 0.4960, 0.2773}, {1, 1, 0.4903, 0.2511},  {2, 2, 0.4960, 0.2773},
              {0, 1, 0.1983, 0.0204}, {1, 2, 0.1983, 0.0204},  {0, 2, 0.1770, -0.0089},
              {2, 0, 0.1770, -0.0089}};
  for (const auto &e : zabc)
    ExpectComplexo(c->zabc[e.i][e.j], e.re, e.im, "zabc");
  ExpectComplexo(c->z1, 0.3028, 0.2580, "z1");
  ExpectComplexo(c->z0, 0.8765, 0.2899, "z0");
  // The admittance matrix has no mutuals, as the loop below checks, so both sequences equal the
  // diagonal.
  EXPECT_NEAR(c->b1, 60.0306, LIVRO_Y_CABO);
  EXPECT_NEAR(c->b0, 60.0306, LIVRO_Y_CABO);
  // One comparison covers two rules: the mutuals are exactly zero and the diagonal entries are
  // not.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(c->yabc[i][j].imag() == 0.0, i != j);
}

TEST(ConstantesLinha, SeisCabosSomamAsAdmitanciasDosDoisCircuitos)
{
  Cabos cabos;
  cabos.nc = 6;
  // An untouched copy to read from. The loop writes phases over entries 3 to 5 of cabos, where the
  // neutrals were, so copying from cabos itself would pick up phase data.
  const Cabos um;
  for (int i = 0; i < 3; ++i)
    for (int circuito = 0; circuito < 2; ++circuito) {
      // With six cables the neutrals start at 6: the first cable of the second circuit is entry 3
      // and its neutral entry 9.
      const int fase = i + 3 * circuito, neutro = 6 + fase;
      cabos.R[fase] = um.R[i];
      cabos.GMR[fase] = um.GMR[i];
      cabos.d[fase] = um.d[i];
      cabos.X[fase] = um.X[i] + 3.0 * circuito;
      cabos.Y[fase] = 0.0;
      cabos.R[neutro] = um.R[3];
      cabos.GMR[neutro] = um.GMR[3];
      cabos.d[neutro] = um.d[3];
      cabos.Dod[neutro] = um.Dod[3];
      cabos.k[neutro] = um.k[3];
    }
  auto c = Novo();
  ASSERT_EQ(cabos.Calcula(*c), "");
  EXPECT_NEAR(c->b1, 2 * 60.0306, 2 * LIVRO_Y_CABO);
  // Only an upper bound: at 3 m the circuits still act on each other, so an exact half is not
  // asked for.
  EXPECT_LT(c->z1.real(), 0.3028);
}

TEST(ConstantesLinha, RecusasNomeiamALinha)
{
  // Each case spoils one thing in a valid line and expects a part of the refusal. Indexes from 0
  // become names from 1: GMR[1] is "Fase 2" and d[3], just after the three phases, "Neutro 1". 18
  // neutrals with 3 phases make 21 conductors, one too many. The NAN case matters because a plain
  // test for GMR <= 0 is false for it.
  const struct
  {
    void (*muda)(Aerea &);
    const char *texto;
  } aereas[] = {
      {[](Aerea &a) { a.p = 2; }, "O número de fases deve ser 3 ou 6"},
      {[](Aerea &a) { a.n = 18; }, "No máximo 20 condutores"},
      {[](Aerea &a) { a.n = -1; }, "neutros não pode ser negativo"},
      {[](Aerea &a) { a.rho = 0; }, "resistividade do solo deve ser positiva"},
      {[](Aerea &a) { a.f = -60; }, "frequência deve ser positiva"},
      {[](Aerea &a) { a.GMR[1] = 0; }, "Fase 2: o RMG deve ser positivo"},
      {[](Aerea &a) { a.d[3] = -0.01; }, "Neutro 1: o diâmetro deve ser positivo"},
      {[](Aerea &a) { a.Y[2] = 0; }, "Fase 3: a altura deve ser positiva"},
      {[](Aerea &a) { a.R[0] = -1; }, "Fase 1: a resistência não pode ser negativa"},
      {[](Aerea &a) { a.GMR[0] = NAN; }, "Fase 1: o RMG"},
      {[](Aerea &a) { a.X[3] = a.X[1], a.Y[3] = a.Y[1]; }, "Fase 2 e Neutro 1 ocupam o mesmo lugar"},
  };
  for (const auto &caso : aereas) {
    Aerea a;
    caso.muda(a);
    auto c = Novo();
    EXPECT_NE(a.Calcula(*c).find(caso.texto), std::string::npos) << caso.texto << ": " << a.Calcula(*c);
  }
  // The concentric neutrals count towards the limit of 20: 3 cables, their 3 neutrals and 15 more
  // make 21. An outer diameter of 0.015 is refused although it is above the conductor's 0.0144.
  const struct
  {
    void (*muda)(Cabos &);
    const char *texto;
  } cabos[] = {
      {[](Cabos &a) { a.nc = 2; }, "O número de cabos deve ser 3 ou 6"},
      {[](Cabos &a) { a.n = 15; }, "No máximo 20 condutores"},
      {[](Cabos &a) { a.k[4] = 0; }, "Cabo 2 [Neutro]: o número de fios neutros deve ser positivo"},
      {[](Cabos &a) { a.Dod[3] = 0.015; }, "Cabo 1 [Neutro]: o diâmetro externo deve exceder"},
      {[](Cabos &a) { a.GMR[5] = 0; }, "Cabo 3 [Neutro]: o RMG"},
      {[](Cabos &a) { a.X[2] = a.X[1]; }, "Cabo 2 [Fase] e Cabo 3 [Fase] ocupam o mesmo lugar"},
      // Closer than the neutral circle's radius: the cables overlap.
      {[](Cabos &a) { a.X[1] = 0.005; }, "ocupam o mesmo lugar"},
      {[](Cabos &a) { a.k[3] = 500; }, "Cabo 1 [Neutro]"},
  };
  for (const auto &caso : cabos) {
    Cabos a;
    caso.muda(a);
    auto c = Novo();
    EXPECT_NE(a.Calcula(*c).find(caso.texto), std::string::npos) << caso.texto << ": " << a.Calcula(*c);
  }
}

TEST(ConstantesLinha, ArredondaAQuatroCasas)
{
  const struct
  {
    double valor, esperado;
  } casos[] = {{0.30619, 0.3062},   {0.00006, 0.0001},   {-0.00006, -0.0001},
               {-0.008886, -0.0089}, {60.030649, 60.0306}, {1234.56789, 1234.5679},
               {-0.00001, 0.0},     {0.0, 0.0}};
  for (const auto &c : casos) {
    const double r = Arredonda(c.valor, 4);
    EXPECT_DOUBLE_EQ(r, c.esperado) << c.valor;
    // Zero and minus zero compare as equal, so the check above cannot tell them apart. The sign
    // must be looked at so that -0.00001 does not come out as -0.
    EXPECT_FALSE(std::signbit(r) && r == 0.0) << c.valor;
  }
}
