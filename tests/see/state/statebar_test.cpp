#include "fakes.h"

namespace {
const double TOL = 1e-14;
const complex A = alfa, A2 = alfa2;
} // namespace

TEST(STATEbar, TensoesIniciaisPorModelo)
{
  Barra b1(MOD_SEQPOS), b2(MOD_SEQPNZ), b3(MOD_PHASES);
  EXPECT_EQ(b1.st.nodes(), 1);
  EXPECT_EQ(b1.st.tensao(1), complex(1, 0));
  EXPECT_EQ(b2.st.nodes(), 3);
  EXPECT_EQ(b2.st.tensao(1), complex(1, 0));
  EXPECT_EQ(b2.st.tensao(2), complex(0, 0));
  EXPECT_EQ(b2.st.tensao(3), complex(0, 0));
  EXPECT_EQ(b3.st.tensao(2), fasorgraus(-120));
  EXPECT_EQ(b3.st.tensao(3), fasorgraus(120));

  // A balanced three-phase start is pure positive sequence.
  PERTO(b3.st.tensaopos(1000), complex(1, 0), TOL);
  PERTO(b3.st.tensaoneg(1000), complex(0, 0), TOL);
  PERTO(b3.st.tensaozer(1000), complex(0, 0), TOL);

  // A sequence bus at (1, 0, 0) is the phases 1, a², a.
  PERTO(b2.st.tensaoA(1000), complex(1, 0), TOL);
  PERTO(b2.st.tensaoB(1000), A2, TOL);
  PERTO(b2.st.tensaoC(1000), A, TOL);

  for (Barra *b : {&b1, &b2, &b3}) {
    EXPECT_EQ(b->st.frequencia(), 1.0);
    EXPECT_EQ(b->st.modo, 0);
    EXPECT_EQ(b->st.trava, 0);
  }
}

// Sequence and phase accessors against the symmetrical-component matrices (ordered zero,
// positive, negative).
TEST(STATEbar, AcessoresConcordamComFortescue)
{
  const complex fases[3] = {complex(1.02, -0.1), complex(-0.6, -0.75), complex(-0.35, 0.9)};
  Barra b3(MOD_PHASES);
  for (int k = 1; k <= 3; ++k)
    b3.st.tensao(k) = fases[k - 1];
  complex seq[3] = {0, 0, 0};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      seq[i - 1] += matrizTinv(i, j) * fases[j - 1];
  PERTO(b3.st.tensaozer(1000), seq[0], TOL);
  PERTO(b3.st.tensaopos(1000), seq[1], TOL);
  PERTO(b3.st.tensaoneg(1000), seq[2], TOL);

  // The same sequences in a sequence bus give back the phases.
  Barra b2(MOD_SEQPNZ);
  b2.st.tensao(1) = seq[1];
  b2.st.tensao(2) = seq[2];
  b2.st.tensao(3) = seq[0];
  PERTO(b2.st.tensaoA(1000), fases[0], TOL);
  PERTO(b2.st.tensaoB(1000), fases[1], TOL);
  PERTO(b2.st.tensaoC(1000), fases[2], TOL);
  EXPECT_EQ(b2.st.tensaopos(1000), seq[1]);
  EXPECT_EQ(b2.st.tensaoneg(1000), seq[2]);
  EXPECT_EQ(b2.st.tensaozer(1000), seq[0]);

  // Model 1 is a balanced set.
  Barra b1(MOD_SEQPOS);
  b1.st.tensao(1) = fases[0];
  EXPECT_EQ(b1.st.tensaoB(1000), complex(A2 * fases[0]));
  EXPECT_EQ(b1.st.tensaoC(1000), complex(A * fases[0]));
  EXPECT_EQ(b1.st.tensaoneg(1000), complex(0, 0));
  EXPECT_EQ(b1.st.tensaozer(1000), complex(0, 0));
}

TEST(STATEbar, UnidadesDeEngenharia)
{
  Barra b(MOD_SEQPOS, 138.0);
  for (int unid : {0, 1, 2000}) {
    PERTO(b.st.tensaoA(unid), complex(138.0 / 1.7320508075688772, 0), 1e-12);
    EXPECT_NEAR(b.st.tensaoA(unid).real(), 79.674, 1e-3);
    PERTO(b.st.tensaopos(unid), complex(138, 0), 1e-12);
    EXPECT_EQ(b.st.tensaoneg(unid), complex(0, 0));
  }
  EXPECT_EQ(b.st.tensaoA(1000), complex(1, 0));

  // The owner's nominal voltage is read on every call.
  b.dono.vn = 13.8;
  PERTO(b.st.tensaopos(1), complex(13.8, 0), 1e-12);

  // A busbar section's nominal voltage is taken as it is, 0 included; no owner scales by 1.
  DonoBarra secao(0.0);
  STATEbar sec(&secao, nullptr, MOD_PHASES);
  EXPECT_EQ(sec.vbase(), 0.0);
  EXPECT_EQ(sec.tensaoB(1), complex(0, 0));
  EXPECT_EQ(sec.tensaozer(2000), complex(0, 0));
  STATEbar orfa(nullptr, nullptr, MOD_SEQPOS);
  EXPECT_EQ(orfa.vbase(), 1.0);
  PERTO(orfa.tensaoA(1), complex(1 / 1.7320508075688772, 0), 1e-15);
}

// A state keeps one owner and which kind it is: each comes back as given, and the nominal voltage
// is read from it.
TEST(STATEbar, DonoDeCadaEspecie)
{
  DonoBarra dono(69.0);
  struct Caso {
    DONObar *secao, *barra;
    double vbase;
  };
  for (const Caso &c : {Caso{&dono, nullptr, 69.0}, Caso{nullptr, &dono, 69.0}, Caso{nullptr, nullptr, 1.0}})
    for (int modelo : {MOD_SEQPOS, MOD_SEQPNZ, MOD_PHASES}) {
      STATEbar st(c.secao, c.barra, modelo);
      EXPECT_EQ(st.secao(), c.secao);
      EXPECT_EQ(st.barra(), c.barra);
      EXPECT_EQ(st.vbase(), c.vbase);
      EXPECT_EQ(st.model3ph(), modelo);
      EXPECT_EQ(st.nodes(), modelo == MOD_SEQPOS ? 1 : 3);
    }
}

TEST(STATEbar, CopiasDePassoEMemorizada)
{
  Barra b(MOD_PHASES);
  const tens V0(1.05, 10 * GRAUS, POLAR), V1(0.9, -5 * GRAUS, POLAR);
  b.st.settensaoinicial(V0);
  b.st.settensao(V1);
  EXPECT_EQ(b.st.tensao(1), V1);
  EXPECT_EQ(b.st.tensao(2), complex(A2 * V1));
  EXPECT_EQ(b.st.tensao(3), complex(A * V1));

  // settensao leaves the memorised copy alone.
  b.st.recupera();
  EXPECT_EQ(b.st.tensao(1), V0);
  EXPECT_EQ(b.st.tensao(3), complex(A * V0));

  // The step copy keeps the frequency; the memorised one does not.
  b.st.frequencia() = 1.02;
  b.st.salva();
  b.st.memoriza();
  b.st.settensao(V1);
  b.st.frequencia() = 0.97;
  b.st.recupera();
  EXPECT_EQ(b.st.tensao(1), V0);
  EXPECT_EQ(b.st.frequencia(), 0.97);
  b.st.settensao(V1);
  b.st.restaura();
  EXPECT_EQ(b.st.tensao(2), complex(A2 * V0));
  EXPECT_EQ(b.st.frequencia(), 1.02);

  // settensaocmp writes the working and the memorised component.
  b.st.settensaocmp(tens(0.5, 0.5), 2);
  b.st.settensao(V1);
  b.st.recupera();
  EXPECT_EQ(b.st.tensao(2), complex(0.5, 0.5));
}

TEST(STATEbar, InicializaDaPartidaPlanaEquilibrada)
{
  Barra b3(MOD_PHASES), b2(MOD_SEQPNZ), b1(MOD_SEQPOS);
  for (Barra *b : {&b1, &b2, &b3}) {
    b->st.settensao(tens(0.7, 0.3));
    b->st.frequencia() = 1.1;
    b->st.inicializa();
    EXPECT_EQ(b->st.frequencia(), 1.0);
    EXPECT_EQ(b->st.tensao(1), complex(1, 0));
  }
  EXPECT_EQ(b3.st.tensao(2), fasorgraus(-120));
  EXPECT_EQ(b3.st.tensao(3), fasorgraus(120));
  PERTO(b3.st.tensaozer(1000), complex(0, 0), TOL);
  EXPECT_EQ(b2.st.tensao(2), complex(0, 0));
  EXPECT_EQ(b2.st.tensao(3), complex(0, 0));
}

TEST(STATEbar, ModeloForaDaTabela)
{
  STATEbar b(nullptr, nullptr, 0);
  EXPECT_EQ(b.nodes(), 0);
  b.settensaoinicial(tens(2, 0));
  EXPECT_EQ(b.tensaoA(1000), complex(0, 0));
  EXPECT_EQ(b.tensaopos(1), complex(0, 0));
}

TEST(STATEbar, ComponenteForaDaFaixaEncerra)
{
  Barra b1(MOD_SEQPOS), b3(MOD_PHASES);
  EXPECT_DEATH(b1.st.tensao(2), "1 <= _cmp && _cmp <= nodes\\(\\)");
  EXPECT_DEATH(b3.st.tensao(0), "1 <= _cmp && _cmp <= nodes\\(\\)");
  EXPECT_DEATH(b3.st.settensaocmp(tens(), 4), "1 <= _cmp && _cmp <= nodes\\(\\)");
}
