#include "fakes.h"

namespace {
const double TOL = 1e-13;
const complex A = alfa, A2 = alfa2;

// A shunt at a bus of the given phase model (or at no bus).
struct Shunt {
  DonoShunt dono;
  STATEsht st;
  Shunt(int model, STATEbar *barra = nullptr, double vn = 1.0) : st(&dono, model)
  {
    dono.barra = barra;
    dono.vn = vn;
  }
};
} // namespace

TEST(STATEsht, EstadoNovo)
{
  Shunt s3(MOD_PHASES), s1(MOD_SEQPOS);
  EXPECT_EQ(s3.st.modo, 2);
  EXPECT_EQ(s3.st.nodes(), 3);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(s3.st.corrente(k), complex(0, 0));
    EXPECT_EQ(s3.st.potencia(k), complex(0, 0));
    EXPECT_EQ(s3.st.admt(k, 1), complex(0, 0));
  }
  EXPECT_EQ(s3.st.potenciatotal(1), complex(0, 0));
  EXPECT_EQ(s1.st.correnteA(1000), complex(0, 0));
  // Without a bus the voltages are the nominal ones, in per unit whatever the unit.
  for (int unid : {1000, 1, 0})
    EXPECT_EQ(s3.st.tensaopos(unid), complex(1, 0));
  EXPECT_EQ(s3.st.tensaoB(1), fasorgraus(-120));
  EXPECT_EQ(s3.st.tensao(3), fasorgraus(-240));
  EXPECT_EQ(s3.st.tensaozer(1), complex(0, 0));
}

TEST(STATEsht, PotenciasTrifasicasEmPuEMVA)
{
  Shunt s(MOD_PHASES);
  s.st.setpotencia(pot(0.3, 0.1), -1);
  PERTO(s.st.potenciatotal(1000), complex(0.3, 0.1), 1e-15);
  PERTO(s.st.potenciaA(1), complex(10, 3.3333333333333), 1e-12);
  PERTO(s.st.potenciatotal(1), complex(30, 10), 1e-12);
  PERTO(s.st.potinjtotal(), complex(0.3, 0.1), 1e-15);
}

TEST(STATEsht, ModeloUmRelataEquilibrado)
{
  Barra b(MOD_SEQPOS);
  b.st.settensao(tens(1.0, 20 * GRAUS, POLAR));
  Shunt s(MOD_SEQPOS, &b.st);
  s.st.setpotencia(pot(0.9, 0), -1);
  EXPECT_EQ(s.st.potenciaB(1000), complex(0.9, 0));
  PERTO(s.st.potenciaC(1), complex(30, 0), 1e-12); // a third of 90 MVA in each phase
  PERTO(s.st.potenciatotal(1), complex(90, 0), 1e-12);
  EXPECT_EQ(s.st.correnteneg(1000), complex(0, 0));
  EXPECT_EQ(s.st.correntezer(1), complex(0, 0));
  complex I = s.st.corrente(1);
  PERTO(I, std::conj(complex(0.9, 0) / b.st.tensao(1)), 1e-15);
  PERTO(s.st.correnteB(1000), A2 * I, 1e-15);
  PERTO(s.st.correnteC(1000), A * I, 1e-15);
  EXPECT_EQ(s.st.correntepos(1000), I);
}

// Current and power of the admittance at the bus voltage, plus the specified injection.
TEST(STATEsht, AdmitanciaMaisInjecao)
{
  Barra b(MOD_PHASES);
  const complex V[3] = {complex(1.0, 0.05), complex(-0.45, -0.9), complex(-0.52, 0.84)};
  for (int k = 1; k <= 3; ++k)
    b.st.tensao(k) = V[k - 1];
  Shunt s(MOD_PHASES, &b.st);
  s.st.setpotencia(pot(0.2, -0.1), 7);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      s.st.setadmt(admt(i == j ? 2.0 : 0.1 * i, -0.5 * j), 7, i, j);
  for (int c = 1; c <= 3; ++c) {
    complex yv = 0;
    for (int j = 1; j <= 3; ++j)
      yv += s.st.admt(c, j) * V[j - 1];
    PERTO(s.st.corrente(c), yv + std::conj(complex(0.2, -0.1) / V[c - 1]), TOL);
    PERTO(s.st.potencia(c), V[c - 1] * std::conj(yv) + complex(0.2, -0.1), TOL);
  }
  // Sequence currents by the symmetrical-component matrices (zero, positive, negative).
  complex seq[3] = {0, 0, 0};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      seq[i - 1] += matrizTinv(i, j) * complex(s.st.corrente(j));
  PERTO(s.st.correntezer(1000), seq[0], TOL);
  PERTO(s.st.correntepos(1000), seq[1], TOL);
  PERTO(s.st.correnteneg(1000), seq[2], TOL);
  EXPECT_EQ(s.st.correnteB(1000), s.st.corrente(2));
}

TEST(STATEsht, BaseDeCorrente)
{
  Barra b(MOD_SEQPOS);
  Shunt s(MOD_SEQPOS, &b.st, 13.8);
  EXPECT_NEAR(s.st.basecorr(1), 100 * 1000 / (1.7320508075688772 * 13.8), 1e-9);
  EXPECT_NEAR(s.st.basecorr(1), 4183.7, 0.05);
  s.dono.vn = 138;
  EXPECT_NEAR(s.st.basecorr(2000), 418.37, 0.005);
  EXPECT_EQ(s.st.basecorr(1000), 1.0);
  s.dono.vn = 0;
  EXPECT_EQ(s.st.basecorr(1), 1.0); // no nominal voltage: no scaling instead of infinity
  Shunt solto(MOD_SEQPOS, nullptr, 13.8);
  EXPECT_EQ(solto.st.basecorr(1), 1.0);

  // Currents in A: the per-unit current times the base.
  s.dono.vn = 13.8;
  s.st.setpotencia(pot(0.5, 0.2), -1);
  PERTO(s.st.correnteA(1), s.st.corrente(1) * s.st.basecorr(1), 1e-9);
}

TEST(STATEsht, TrocaDeModoConverteAInjecao)
{
  Barra b(MOD_PHASES);
  b.st.tensao(1) = complex(0.98, 0.1);
  b.st.tensao(2) = complex(-0.4, -0.95);
  Shunt s(MOD_PHASES, &b.st);
  s.st.setpotencia(pot(0.4, 0.15), -1);
  EXPECT_EQ(s.st.setmodo(2, 0), 2); // already in force: nothing changes
  EXPECT_EQ(s.st.potinj(2), complex(0.4, 0.15));

  EXPECT_EQ(s.st.setmodo(1, 0), 1);
  EXPECT_EQ(s.st.modo, 1);
  PERTO(s.st.corrinj(1), std::conj(complex(0.4, 0.15) / b.st.tensao(1)), 1e-15);
  PERTO(s.st.potinj(2), complex(0.4, 0.15), 1e-15);
  EXPECT_EQ(s.st.setmodo(2, 0), 2);
  for (int k = 1; k <= 3; ++k)
    PERTO(s.st.potinj(k), complex(0.4, 0.15), 1e-15);

  // Injection setters act only in their own kind.
  s.st.setcorrinj(corr(5, 5), -1, 1);
  EXPECT_EQ(s.st.setmodo(1, -1), 1);
  s.st.setpotinj(pot(9, 9), -1, 1);
  PERTO(s.st.potinj(1), complex(0.4, 0.15), 1e-15);
  s.st.setcorrinj(corr(0.1, 0), -1, 1);
  EXPECT_EQ(s.st.corrinj(1), complex(0.1, 0));
}

// A voltage of exactly zero gives no specified current (instead of NaN) in either direction.
TEST(STATEsht, TensaoNulaNaoGeraNaN)
{
  Barra b(MOD_SEQPOS);
  b.st.tensao(1) = tens();
  Shunt s(MOD_SEQPOS, &b.st);
  s.st.setpotencia(pot(1, 1), -1);
  EXPECT_EQ(s.st.corrinj(1), complex(0, 0));
  EXPECT_EQ(s.st.corrente(1), complex(0, 0));
  s.st.setmodo(1, 0);
  EXPECT_EQ(s.st.corrinj(1), complex(0, 0));
  EXPECT_EQ(s.st.potinj(1), complex(0, 0));
}

TEST(STATEsht, ChaveDeTrava)
{
  Barra b(MOD_SEQPOS);
  Shunt s(MOD_SEQPOS, &b.st);
  s.st.setpotencia(pot(1, 0), 0);
  s.st.setadmt(admt(0, 1), 0, 1, 1);
  s.st.trava = 41;

  // Foreign keys change nothing.
  for (int chave : {0, 5}) {
    s.st.setpotencia(pot(9, 9), chave);
    s.st.setpotenciainicial(pot(9, 9), chave);
    s.st.setpotenciafase(pot(9, 9), chave, 1);
    s.st.setpotinj(pot(9, 9), chave, 1);
    s.st.setadmt(admt(9, 9), chave, 1, 1);
    EXPECT_EQ(s.st.setmodo(1, chave), 2);
  }
  EXPECT_EQ(s.st.potinj(1), complex(1, 0));
  EXPECT_EQ(s.st.admt(1, 1), complex(0, 1));

  // -1 is no master key for the kind switch, but acts on the value setters.
  EXPECT_EQ(s.st.setmodo(1, -1), 2);
  s.st.setadmt(admt(0, 2), -1, 1, 1);
  EXPECT_EQ(s.st.admt(1, 1), complex(0, 2));
  s.st.setpotencia(pot(3, 0), -1);
  EXPECT_EQ(s.st.potinj(1), complex(3, 0));
  EXPECT_EQ(s.st.admt(1, 1), complex(0, 0));
  // The holder's own key acts everywhere.
  EXPECT_EQ(s.st.setmodo(1, 41), 1);
  s.st.setcorrinj(corr(2, 0), 41, 1);
  EXPECT_EQ(s.st.corrinj(1), complex(2, 0));
}

TEST(STATEsht, PotenciaPorFaseZeraALinhaDaAdmitancia)
{
  Shunt s(MOD_PHASES);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      s.st.setadmt(admt(i, j), -1, i, j);
  s.st.memoriza();
  s.st.setmodo(1, 0);
  s.st.setpotenciafase(pot(0.5, 0.1), 0, 2);
  EXPECT_EQ(s.st.modo, 2);
  for (int pass = 0; pass < 2; ++pass) { // the working, then the memorised matrix
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(s.st.admt(2, j), complex(0, 0));
      EXPECT_EQ(s.st.admt(1, j), complex(1, j));
      EXPECT_EQ(s.st.admt(3, j), complex(3, j));
    }
    EXPECT_EQ(s.st.potinj(2), complex(0.5, 0.1));
    EXPECT_EQ(s.st.potinj(1), complex(0, 0));
    s.st.recupera();
  }
}

TEST(STATEsht, CopiasDoEstado)
{
  Shunt s(MOD_SEQPOS);
  s.st.setpotenciainicial(pot(1, 0), -1);
  s.st.setadmt(admt(0, 0.5), -1, 1, 1);
  s.st.salva();
  s.st.setpotencia(pot(2, 0), -1); // zeroes the working and the memorised admittances
  s.st.restaura();
  EXPECT_EQ(s.st.potinj(1), complex(1, 0));
  EXPECT_EQ(s.st.admt(1, 1), complex(0, 0)); // the step copy does not keep admittances

  s.st.setadmt(admt(0, 0.5), -1, 1, 1);
  s.st.memoriza();
  s.st.inicializa();
  EXPECT_EQ(s.st.potinj(1), complex(0, 0));
  EXPECT_EQ(s.st.admt(1, 1), complex(0, 0));
  s.st.recupera();
  EXPECT_EQ(s.st.potinj(1), complex(1, 0));
  EXPECT_EQ(s.st.admt(1, 1), complex(0, 0.5));
  PERTO(s.st.admtpos(), complex(0, 0.5), 0);
}

// A device whose phase model differs from its bus's sees the bus voltage converted.
TEST(STATEsht, ModeloDiferenteDoDaBarra)
{
  const tens V1(0.97, 12 * GRAUS, POLAR);
  Barra b1(MOD_SEQPOS);
  b1.st.settensao(V1);
  Shunt s3(MOD_PHASES, &b1.st);
  EXPECT_EQ(s3.st.tensao(1), V1);
  PERTO(s3.st.tensao(2), A2 * V1, TOL);
  PERTO(s3.st.tensao(3), A * V1, TOL);

  Barra b3(MOD_PHASES);
  b3.st.tensao(1) = complex(1.0, 0);
  b3.st.tensao(2) = complex(-0.3, -0.8); // unbalanced
  b3.st.tensao(3) = complex(-0.5, 0.9);
  Shunt s1(MOD_SEQPOS, &b3.st);
  PERTO(s1.st.tensao(1), b3.st.tensaopos(1000), 0);

  Barra b2(MOD_SEQPNZ);
  b2.st.tensao(1) = complex(0.9, 0.1);
  b2.st.tensao(2) = complex(0.05, 0);
  b2.st.tensao(3) = complex(0, 0.02);
  Shunt s1b(MOD_SEQPOS, &b2.st), s3b(MOD_PHASES, &b2.st);
  EXPECT_EQ(s1b.st.tensao(1), complex(0.9, 0.1));
  EXPECT_EQ(s3b.st.tensao(2), b2.st.tensaoB(1000));
}

TEST(STATEsht, AssercoesDeConsistencia)
{
  DonoShunt d;
  EXPECT_DEATH(STATEsht(&d, MOD_SEQPNZ), "_model != MOD_SEQPNZ");
  Shunt s(MOD_SEQPOS);
  s.st.trava = 3;
  EXPECT_DEATH(s.st.setpotenciafase(pot(), 5, 2), "1 <= _cmp && _cmp <= nodes\\(\\)"); // before the key
  EXPECT_DEATH(s.st.corrente(0), "1 <= _cmp && _cmp <= nodes\\(\\)");
  EXPECT_DEATH(s.st.setadmt(admt(), -1, 2, 1), "1 <= _cmp_i && _cmp_i <= nodes\\(\\)");
}
