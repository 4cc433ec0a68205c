/*
 * Checks a series device through the voltages, currents, powers and admittances it reports at its
 * two terminals. A terminal current is built from the terminal's own admittance, the transfer
 * admittance and the voltage drop between buses, the injection, and the drops of coupled lines;
 * the tests work out the same sums by hand. Buses and couplings are reached through the fake owner
 * when a value is read, so a test may change a voltage or join a bus after the state is built.
 * Setters also take a key that is compared with trava.
 */
#include "fakes.h"

namespace {
const double TOL = 1e-13;
const complex A = alfa, A2 = alfa2;

// A series device between two buses (either may be null).
struct Serie {
  DonoSerie dono;
  STATEser st;
  // The bus pointers are filled in after st is built, which works because the state asks its owner
  // for them at each reading. The buses are not owned and must outlive their use.
  Serie(int model, STATEbar *b1 = nullptr, STATEbar *b2 = nullptr) : st(&dono, model)
  {
    dono.b1 = b1;
    dono.b2 = b2;
  }
};

// Writes the working copy alone. The bus must have three nodes, as a component beyond nodes() ends
// the program.
void fases(Barra &b, complex a, complex bb, complex c)
{
  b.st.tensao(1) = a;
  b.st.tensao(2) = bb;
  b.st.tensao(3) = c;
}
} // namespace

TEST(STATEser, PerdasDeLinhaEmVazio)
{
  Barra b1(MOD_SEQPOS), b2(MOD_SEQPOS);
  Serie lt(MOD_SEQPOS, &b1.st, &b2.st);
  EXPECT_EQ(lt.st.modo, 2);
  EXPECT_EQ(lt.st.terminal(), 1);
  for (int t : {1, 2})
    lt.st.setadmt(admt(0, 0.05), t, 0, 1, 1);
  lt.st.setadmtmutua(admt(1, -10), 0, 1, 1);
  // Both buses are at 1 + j0, so there is no drop and the transfer admittance carries nothing: the
  // current is j0.05 * 1 at each end.
  PERTO(lt.st.corrente(1, 1), complex(0, 0.05), 1e-15);
  PERTO(lt.st.corrente(2, 1), complex(0, 0.05), 1e-15);
  // Each end takes V * conj(I) = -j0.05, which adds up to -j0.1, or -j10 on the 100 MVA base.
  PERTO(lt.st.perdas(1000), complex(0, -0.1), 1e-13);
  PERTO(lt.st.perdas(1), complex(0, -10), 1e-12); // MVA on a 100 MVA base

  // A flow through the line: what enters at 1 leaves at 2 less the losses.
  b2.st.tensao(1) = tens(0.98, -3 * GRAUS, POLAR);
  // Read again after the bus changed; the device needs no notice of the new voltage.
  complex I1 = lt.st.corrente(1, 1), I2 = lt.st.corrente(2, 1);
  complex V1 = b1.st.tensao(1), V2 = b2.st.tensao(1);
  PERTO(I1, complex(0, 0.05) * V1 + complex(1, -10) * (V1 - V2), TOL);
  PERTO(I2, complex(0, 0.05) * V2 + complex(1, -10) * (V2 - V1), TOL);
  // Losses are the sum of the powers entering at both ends, so a flow passing straight through
  // cancels out.
  PERTO(lt.st.perdas(1000), V1 * std::conj(I1) + V2 * std::conj(I2), TOL);
}

TEST(STATEser, TransferenciaTranspostaVistaDoTerminal2)
{
  Barra b1(MOD_PHASES), b2(MOD_PHASES);
  fases(b1, complex(1.0, 0.02), complex(-0.5, -0.87), complex(-0.48, 0.86));
  fases(b2, complex(0.97, -0.05), complex(-0.52, -0.8), complex(-0.45, 0.88));
  Serie s(MOD_PHASES, &b1.st, &b2.st);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Deliberately not symmetric: entry (1, 2) is 1.2 - j5 and entry (2, 1) is 2.1 - j7. A
      // symmetric matrix would hide a missing transpose.
      s.st.setadmtmutua(admt(i + 0.1 * j, -(3.0 * i + j)), -1, i, j);
      s.st.setadmt(admt(0.01 * j, 0.02 * i), 1, -1, i, j);
      s.st.setadmt(admt(0.03 * i, 0.01 * j), 2, -1, i, j);
    }
  // The reference copy must be taken before settransposta, while terminal 2 still sees the matrix
  // as stored.
  const Mat<complex> sem = [&] {
    Mat<complex> m(3, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        m(i, j) = s.st.admtmutua(2, i, j);
    return m;
  }();
  complex zer = s.st.admtmutuazer();
  EXPECT_EQ(s.st.settransposta(1, 0), 1);
  EXPECT_EQ(s.st.admtmutua(2, 1, 2), sem(2, 1));
  EXPECT_EQ(s.st.admtmutua(1, 1, 2), sem(1, 2));
  // The zero sequence sums all nine entries, so transposing cannot change it, and the reader takes
  // no terminal.
  EXPECT_EQ(s.st.admtmutuazer(), zer);
  EXPECT_EQ(s.st.admtmutua(3, 1, 1), complex(0, 0));

  // Terminal currents with the transposed matrix at terminal 2.
  for (int t : {1, 2}) {
    Barra &bt = t == 1 ? b1 : b2, &bd = t == 1 ? b2 : b1;
    for (int c = 1; c <= 3; ++c) {
      complex esperado = 0;
      for (int j = 1; j <= 3; ++j) {
        complex T = t == 2 ? sem(j, c) : sem(c, j);
        // The near voltage meets the terminal's own admittance plus the transfer; the far voltage
        // meets the transfer with its sign reversed.
        esperado += (s.st.admt(t, c, j) + T) * complex(bt.st.tensao(j)) - T * complex(bd.st.tensao(j));
      }
      PERTO(s.st.corrente(t, c), esperado, TOL);
      PERTO(s.st.potencia(t, c), bt.st.tensao(c) * std::conj(esperado), TOL);
    }
  }
  // The transpose swaps the positive- and negative-sequence values.
  PERTO(s.st.admtmutuapos(2), s.st.admtmutuaneg(1), TOL);
  PERTO(s.st.admtmutuaneg(2), s.st.admtmutuapos(1), TOL);
  // Without this difference the two swap checks above would prove nothing.
  EXPECT_NE(s.st.admtmutuapos(2), s.st.admtmutuapos(1));
}

// Sequence values of the 3 x 3 matrices: the diagonal of T^-1 Y T (ordered zero, positive,
// negative).
TEST(STATEser, AdmitanciasDeSequenciaPorFortescue)
{
  Serie s(MOD_PHASES);
  Mat<complex> y(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // The real part changes when i and j are swapped, 0.1 for (1, 2) against 0.8 for (2, 1),
      // which keeps the positive and negative sequences apart.
      y(i, j) = complex(0.5 * i - 0.2 * j, (i == j ? -8.0 : 2.5) + 0.3 * i * j);
      s.st.setadmt(y(i, j), 2, -1, i, j);
      s.st.setadmtmutua(y(i, j), -1, i, j);
    }
  Mat<complex> z(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k)
        for (int l = 1; l <= 3; ++l)
          z(i, j) += matrizTinv(i, k) * y(k, l) * matrizT(l, j);
  PERTO(s.st.admtzer(2), z(1, 1), TOL);
  PERTO(s.st.admtpos(2), z(2, 2), TOL);
  PERTO(s.st.admtneg(2), z(3, 3), TOL);
  PERTO(s.st.admtmutuapos(1), z(2, 2), TOL);
  PERTO(s.st.admtmutuaneg(1), z(3, 3), TOL);
  PERTO(s.st.admtmutuazer(), z(1, 1), TOL);
  EXPECT_EQ(s.st.admtpos(1), complex(0, 0)); // terminal 1 was left empty

  Serie s1(MOD_SEQPOS);
  s1.st.setadmt(admt(0.1, 0.2), 1, -1, 1, 1);
  s1.st.setadmtmutua(admt(2, -20), -1, 1, 1);
  // In the one-node model the terminal admittance answers for all three sequences, while the
  // transfer answers for the positive one and gives 0 for the others.
  EXPECT_EQ(s1.st.admtneg(1), s1.st.admtpos(1));
  EXPECT_EQ(s1.st.admtzer(1), complex(0.1, 0.2));
  EXPECT_EQ(s1.st.admtmutuapos(1), complex(2, -20));
  EXPECT_EQ(s1.st.admtmutuaneg(1), complex(0, 0));
  EXPECT_EQ(s1.st.admtmutuazer(), complex(0, 0));
}

TEST(STATEser, TensaoNosTerminaisPorModelo)
{
  const tens V1(1.03, 7 * GRAUS, POLAR);
  Barra bpos(MOD_SEQPOS), bseq(MOD_SEQPNZ), bfas(MOD_PHASES);
  bpos.st.settensao(V1);
  bseq.st.tensao(1) = complex(0.95, 0.1);
  bseq.st.tensao(2) = complex(0.04, -0.01);
  bseq.st.tensao(3) = complex(0.02, 0.03);
  fases(bfas, complex(1.01, 0), complex(-0.4, -0.9), complex(-0.55, 0.8));

  Serie s3(MOD_PHASES, &bpos.st, &bseq.st);
  EXPECT_EQ(s3.st.tensao(1, 1), V1);
  PERTO(s3.st.tensao(1, 2), A2 * V1, TOL);
  PERTO(s3.st.tensao(1, 3), A * V1, TOL);
  complex vp = bseq.st.tensao(1), vn = bseq.st.tensao(2), v0 = bseq.st.tensao(3);
  // EXPECT_EQ compares exactly, so the grouping of these sums matters: another order of additions
  // could round differently.
  EXPECT_EQ(s3.st.tensao(2, 1), v0 + (vn + vp));
  EXPECT_EQ(s3.st.tensao(2, 2), v0 + (A2 * vp + A * vn));
  EXPECT_EQ(s3.st.tensao(2, 3), v0 + (A * vp + A2 * vn));

  // A positive-sequence device on a phase bus sees the bus's positive sequence, not 1 + j0.
  Serie s1(MOD_SEQPOS, &bfas.st, &bseq.st);
  EXPECT_EQ(s1.st.tensao(1, 1), bfas.st.tensaopos(1000));
  EXPECT_NE(s1.st.tensao(1, 1), complex(1, 0));
  EXPECT_EQ(s1.st.tensao(2, 1), vp);

  // Without a bus: nominal phasors.
  Serie solto(MOD_PHASES);
  EXPECT_EQ(solto.st.tensao(2, 2), fasorgraus(-120));
  // Unit 1 would scale by the bus's nominal voltage; with no bus the phasor comes back unscaled.
  EXPECT_EQ(solto.st.tensaoC(1, 1), fasorgraus(120));
  EXPECT_EQ(solto.st.tensaopos(2, 1), complex(1, 0));

  // Scaled voltages come from the terminal bus.
  Barra b138(MOD_SEQPOS, 138);
  Serie s(MOD_SEQPOS, &b138.st, nullptr);
  PERTO(s.st.tensaopos(1, 1), complex(138, 0), 1e-12);
}

TEST(STATEser, TerminalPadraoEBaseDeCorrente)
{
  Barra b1(MOD_SEQPOS, 138), b2(MOD_SEQPOS, 13.8);
  Serie s(MOD_SEQPOS, &b1.st, nullptr);
  // The argument comes back even though terminal 3 is not taken, so terminal() is what tells which
  // one is in force.
  EXPECT_EQ(s.st.setterminal(3), 3);
  EXPECT_EQ(s.st.terminal(), 1);
  // 100 MVA / (sqrt(3) * 138 kV) = 418.37 A. Terminal 0 means the default, here 1.
  EXPECT_NEAR(s.st.basecorr(0, 1), 418.37, 0.005);
  EXPECT_EQ(s.st.basecorr(2, 1), 1.0); // terminal 2 has no bus
  EXPECT_EQ(s.st.basecorr(1, 1000), 1.0);
  s.dono.b2 = &b2.st;
  EXPECT_EQ(s.st.setterminal(2), 2);
  // The default is now terminal 2 with its newly joined 13.8 kV bus: a tenth of the voltage gives
  // ten times the current.
  EXPECT_NEAR(s.st.basecorr(0, 1), 4183.7, 0.05);

  // Terminal 0 is the default terminal for setters and readers alike.
  s.st.setpotinj(pot(0.3, 0), 0, -1, 1);
  EXPECT_EQ(s.st.potinj(2, 1), complex(0.3, 0));
  EXPECT_EQ(s.st.potinj(1, 1), complex(0, 0));
  s.st.setadmt(admt(0, 1), 0, -1, 1, 1);
  EXPECT_EQ(s.st.admt(2, 1, 1), complex(0, 1));
  // Any other terminal: setters do nothing, readers give 0.
  s.st.setpotinj(pot(9, 9), 3, -1, 1);
  EXPECT_EQ(s.st.corrente(3, 1), complex(0, 0));
  EXPECT_EQ(s.st.admt(3, 1, 1), complex(0, 0));
  // The tolerance is wider because a base near 4184 magnifies rounding.
  PERTO(s.st.correnteA(2, 1), s.st.corrente(2, 1) * s.st.basecorr(2, 1), 1e-9);
}

TEST(STATEser, TrocaDeModoEChaves)
{
  Barra b1(MOD_SEQPOS), b2(MOD_SEQPOS);
  b2.st.tensao(1) = complex(0.95, -0.1);
  Serie s(MOD_SEQPOS, &b1.st, &b2.st);
  s.st.setpotinj(pot(0.5, 0.1), 1, 0, 1);
  s.st.setpotinj(pot(-0.5, -0.05), 2, 0, 1);
  EXPECT_EQ(s.st.setmodo(1, 0), 1);
  // Mode 1 holds the injection as a current, conj(S / V) at the terminal's bus.
  PERTO(s.st.corrinj(2, 1), std::conj(complex(-0.5, -0.05) / complex(0.95, -0.1)), 1e-15);
  EXPECT_EQ(s.st.setmodo(2, 0), 2);
  // The powers come back because the bus voltages did not change between the two switches of mode.
  PERTO(s.st.potinj(1, 1), complex(0.5, 0.1), 1e-15);
  PERTO(s.st.potinj(2, 1), complex(-0.5, -0.05), 1e-15);

  s.st.trava = 9;
  // Here -1 does not get past the lock, unlike in setadmtmutua below. The return value is the mode
  // in force, so 2 means refused.
  EXPECT_EQ(s.st.setmodo(1, -1), 2);
  EXPECT_EQ(s.st.settransposta(1, -1), 0);
  EXPECT_EQ(s.st.settransposta(1, 4), 0);
  EXPECT_EQ(s.st.settransposta(1, 9), 1);
  for (int chave : {0, 4}) {
    s.st.setpotinj(pot(7, 7), 1, chave, 1);
    s.st.setadmt(admt(7, 7), 1, chave, 1, 1);
    s.st.setadmtmutua(admt(7, 7), chave, 1, 1);
  }
  EXPECT_EQ(s.st.potinj(1, 1), complex(0.5, 0.1));
  EXPECT_EQ(s.st.admt(1, 1, 1), complex(0, 0));
  EXPECT_EQ(s.st.admtmutua(1, 1, 1), complex(0, 0));
  s.st.setadmtmutua(admt(1, -10), 2, -1, 1, 1); // terminal argument not used
  EXPECT_EQ(s.st.admtmutua(1, 1, 1), complex(1, -10));

  // Clears injections and transfer without a key, though trava is still 9.
  s.st.inicializa();
  EXPECT_EQ(s.st.potinj(1, 1), complex(0, 0));
  EXPECT_EQ(s.st.admtmutua(1, 1, 1), complex(0, 0));
}

// A line adds the currents its couplings induce from the other lines' voltage drops.
TEST(STATEser, CorrentesInduzidasPelasMutuas)
{
  Barra p(MOD_PHASES), q(MOD_PHASES), r(MOD_PHASES), s(MOD_PHASES), u(MOD_PHASES), w(MOD_PHASES);
  fases(p, complex(1.0, 0), complex(-0.5, -0.86), complex(-0.5, 0.86));
  fases(q, complex(0.96, -0.08), complex(-0.55, -0.8), complex(-0.42, 0.85));
  fases(r, complex(1.01, 0.02), complex(-0.49, -0.88), complex(-0.51, 0.87));
  fases(s, complex(0.93, -0.1), complex(-0.57, -0.77), complex(-0.4, 0.83));
  fases(u, complex(0.99, 0.01), complex(-0.48, -0.85), complex(-0.5, 0.85));
  fases(w, complex(0.9, -0.12), complex(-0.6, -0.75), complex(-0.38, 0.8));
  Serie lt(MOD_PHASES, &p.st, &q.st), m1(MOD_PHASES, &r.st, &s.st), m2(MOD_PHASES, &u.st, &w.st);
  Serie m3(MOD_PHASES, &r.st, &r.st); // equal voltages at both ends

  DonoMutua d1, d2, d3, d4;
  d1.l1 = &lt.st, d1.l2 = &m1.st; // this line first
  d2.l1 = &m2.st, d2.l2 = &lt.st; // this line second
  d3.l1 = &lt.st, d3.l2 = &m3.st;
  d4.l1 = &lt.st;                 // other line not joined yet
  STATEmut k1(&d1, MOD_PHASES), k2(&d2, MOD_PHASES), k3(&d3, MOD_PHASES), k4(&d4, MOD_PHASES);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Rows and columns differ, so using a coupling matrix transposed would show in the currents.
      k1.setadmt(admt(0.1 * i, -0.3 * j), -1, i, j);
      k2.setadmt(admt(-0.05 * j, 0.2 * i + j), -1, i, j);
      k3.setadmt(admt(5, 5), -1, i, j);
      k4.setadmt(admt(5, 5), -1, i, j);
    }

  // Currents before any coupling is attached: the baseline to which the induced parts are added.
  corr semmutuas[3][2];
  for (int c = 1; c <= 3; ++c)
    for (int t = 1; t <= 2; ++t)
      semmutuas[c - 1][t - 1] = lt.st.corrente(t, c);
  // k3 and k4 must add nothing despite their 5 + j5 entries: one has no voltage drop, the other no
  // second line.
  lt.dono.mutuas = {&k1, &k2, &k3, &k4};

  for (int t = 1; t <= 2; ++t) {
    // The far terminal: 2 seen from 1 and 1 seen from 2, which reverses the sign of the drop.
    int d = 3 - t;
    for (int c = 1; c <= 3; ++c) {
      complex esperado = semmutuas[c - 1][t - 1];
      for (int j = 1; j <= 3; ++j) {
        esperado += k1.admt(c, j) * (m1.st.tensao(t, j) - m1.st.tensao(d, j));
        // k2 is applied by rows like k1, although this line is the second of that pair.
        esperado += k2.admt(c, j) * (m2.st.tensao(t, j) - m2.st.tensao(d, j));
      }
      PERTO(lt.st.corrente(t, c), esperado, TOL);
      // The induced currents count within correnteadmt; adding the injection gives the whole
      // current.
      PERTO(lt.st.correnteadmt(t, c) + lt.st.corrinj(t, c), esperado, TOL);
    }
  }
}

TEST(STATEser, AssercoesDeConsistencia)
{
  DonoSerie d;
  EXPECT_DEATH(STATEser(&d, MOD_SEQPNZ), "_model != MOD_SEQPNZ");
  Serie s(MOD_SEQPOS);
  // The one-node model accepts component 1 alone. Unlike in a switch, 0 does not stand for all
  // phases, as the next check shows.
  EXPECT_DEATH(s.st.tensao(1, 2), "1 <= _cmp && _cmp <= nodes\\(\\)");
  EXPECT_DEATH(s.st.potencia(2, 0), "1 <= _cmp && _cmp <= nodes\\(\\)");
  EXPECT_DEATH(s.st.setadmt(admt(), 1, -1, 1, 2), "1 <= _cmp_j && _cmp_j <= nodes\\(\\)");

  // Couplings join three-phase lines only.
  Serie lt(MOD_SEQPOS), outra(MOD_SEQPOS);
  DonoMutua dm;
  dm.l1 = &lt.st;
  dm.l2 = &outra.st;
  STATEmut k(&dm, MOD_PHASES);
  lt.dono.mutuas = {&k};
  // The models are compared when a current is read, not when the coupling is attached, so the
  // lines above pass.
  EXPECT_DEATH(lt.st.corrente(1, 1), "model3ph\\(\\) == sttMut->model3ph\\(\\)");
}
