// The public ANAREDE sample files converted into networks and solved by the general load flow, in
// positive sequence and in phases, against the solutions stored in their DBAR records and the
// independent reference solutions of pwf/reference.
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"

#include "anaredeapoio.h"
#include "apps/lflow.h"
#include "apps/linearz/lflow.h"
#include "see/models/models.h"
#include "io/ioxml/iomodel.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace
{
void calado(int, const char *, void *, const char *) {}

complex tensao(SEE &see, int n)
{
  BARMTO *s = see.area()->buscabarmtoid(n);
  EXPECT_TRUE(s && s->barra()) << n;
  return s && s->barra() ? complex(s->barra()->state()->tensaopos(1000)) : complex(0.0);
}

// The per-island load flow as a start (the flow of the conversion test): fast decoupled rounds
// with the voltage-dependent injections brought to the voltages between them.
void porilha(SEE &see)
{
  for (int i = 1; i <= see.maxilha(); ++i) {
    LFLOWstd lf(see.ilha(i), 2);
    if (lf.maxbarra() == 0)
      continue;
    lf.fluxodc();
    for (int k = 0; k < 30; ++k) {
      lf.desacoplado(20, 3);
      for (int j = 1; j <= lf.maxbarra(); ++j)
        for (int m = 1; m <= lf.barra(j)->maxshunt(); ++m)
          if (MODEL *md = lf.barra(j)->shunt(m)->model())
            md->atualiza(0, 0);
    }
    lf.desacoplado(20, 3);
    lf.atualizageradores();
  }
}

// What the general load flow from the smart start gives on each file, per phase model, and what
// its solution is compared with.
struct CASO {
  const char *arquivo;
  int status[2];          // positive sequence, phases
  int divergente[2];      // the bus named when the run diverges
  bool armazenada;        // the DBAR records hold a converged solution of the data
  const char *referencia; // csv of pwf/reference, or null
  bool porilha;           // the per-island flow reaches a solution (a start for the general one)
};

const int C = LFLOWgen::CONVERGIU, D = LFLOWgen::DIVERGIU;

// 9barras1.pwf: 36 pu of capacitors at buses 2 and 6 (switched by voltage control in the program
// that wrote it) and compensators at their stored outputs leave the data without a solution near
// the DBAR values. The phase flow diverges at bus 4; the positive-sequence flow ends on a solution
// far from the stored one, with bus 9 near 2 pu, so nothing is compared there.
// IEEE118.PWF: its DBAR values are no solution (angles all 0); its loads at buses 44-45 (318 MW at
// bus 45) put buses 43-50 near the nose of their curve (0.77 pu at bus 45).
// pwfjl-3bus.pwf: its DBAR values are no solution; its one free bus is checked in closed form.
// 9barrascc.pwf: its stored angles show none of the -16.1 degree shifts of its step-up
// transformers; its DC link becomes fixed powers at buses 9 and 4.
const CASO CASOS[] = {
    {"9barras1.pwf", {C, D}, {0, 4}, false, nullptr, false},
    {"pwfjl-9bus.pwf", {C, C}, {0, 0}, true, "pwfjl-9bus.csv", true},
    {"d_16barras_Med.pwf", {C, C}, {0, 0}, true, "d_16barras_Med.csv", true},
    {"d_33barras.pwf", {C, C}, {0, 0}, true, "d_33barras.csv", true},
    {"IEEE118.PWF", {C, C}, {0, 0}, false, "IEEE118.csv", true},
    {"pwfjl-3bus.pwf", {C, C}, {0, 0}, false, nullptr, true},
    {"9barrascc.pwf", {C, C}, {0, 0}, false, nullptr, true},
};

class AnaredeGeral : public ::testing::TestWithParam<std::tuple<CASO, int>>
{
protected:
  decltype(notificamsg) antes_ = nullptr;
  // The library stays open for the other suites of this program.
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  void SetUp() override
  {
    antes_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override { notificamsg = antes_; }
};

void compara(SEE &see, const std::map<int, SOLUCAO> &ref, double tolv, double tola, const char *origem)
{
  for (auto &[n, r] : ref) {
    complex V = tensao(see, n);
    EXPECT_NEAR(std::abs(V), r.v, tolv) << origem << " bus " << n;
    EXPECT_NEAR(std::arg(V) / GRAU, r.a, tola) << origem << " bus " << n;
  }
}

// The file converted, its topology built and its load-flow models active; false when absent.
bool prepara(const CASO &caso, int rep, ANAREDE &a, SEE &see)
{
  const std::string arquivo = std::string(VZ_DATA_DIR) + "/pwf/" + caso.arquivo;
  if (!std::filesystem::exists(arquivo))
    return false;
  EXPECT_GT(importa(a, arquivo), 0);
  a.converte(&see, rep, 0);
  see.montatopologia(0);
  EXPECT_EQ(see.topologia(), 1);
  see.ativadata("LFLOW");
  return true;
}

// The options of the reference solutions: no reactive limits, taps fixed, no remote control; then
// the start, which keeps the limits off.
void opcoes(LFLOWgen &lf, int partida)
{
  lf.setparam(1, 1e-8);
  lf.setparam(2, 30);
  lf.setoption(0x100 | 0x40 | 0x10);
  if (partida)
    lf.setoption(partida);
}

} // namespace

TEST_P(AnaredeGeral, PartidaInteligente)
{
  const auto &[caso, rep] = GetParam();
  ANAREDE a;
  SEE see("caso");
  if (!prepara(caso, rep, a, see))
    GTEST_SKIP() << "sem o arquivo " << caso.arquivo;
  LFLOWgen lf(&see, 2);
  ASSERT_EQ(lf.verificamodelos(), 1);
  opcoes(lf, 8);
  const int k = rep == 3 ? 1 : 0;
  ASSERT_EQ(lf.resolve(), caso.status[k]);
  if (caso.status[k] == D) {
    ASSERT_TRUE(lf.barradivergente());
    EXPECT_EQ(lf.barradivergente()->num(), caso.divergente[k]);
    return;
  }
  if (caso.armazenada)
    compara(see, armazenada(a), 0.005, 0.5, "armazenada");
  if (caso.referencia)
    compara(see, referencia(std::string(VZ_DATA_DIR) + "/pwf/reference/" + caso.referencia), 1e-4, 0.01,
            "referencia");
  // Without limits the three generators hold their 1.05 pu.
  if (std::string(caso.arquivo) == "9barrascc.pwf") {
    for (int n : {1, 2, 3})
      EXPECT_NEAR(std::abs(tensao(see, n)), 1.05, 1e-6) << n;
  }
  if (std::string(caso.arquivo) == "pwfjl-3bus.pwf") {
    // Buses 1 and 2 hold their voltages; bus 3 draws its load through two equal lines.
    const complex y = 1.0 / complex(0.181, 0.174), S(0.3039, 0.05329);
    complex V3 = 1.0;
    for (int i = 0; i < 200; ++i)
      V3 = (-std::conj(S / V3) + y * 1.029 + y * 1.03) / (2.0 * y);
    EXPECT_NEAR(std::abs(tensao(see, 3) - V3), 0.0, 1e-8);
  }
}

// From the per-island solution the general flow's equations already hold (no update). In
// 9barrascc.pwf the per-island flow leaves the generators of buses 2 and 3 on their reactive limits
// (3 pu); without limits the general flow takes bus 2 back to its 1.05 pu.
TEST_P(AnaredeGeral, PartindoDoFluxoPorIlha)
{
  const auto &[caso, rep] = GetParam();
  if (!caso.porilha)
    GTEST_SKIP() << "o fluxo por ilha nao converge";
  ANAREDE a;
  SEE see("caso");
  if (!prepara(caso, rep, a, see))
    GTEST_SKIP() << "sem o arquivo " << caso.arquivo;
  porilha(see);
  LFLOWgen lf(&see, 2);
  opcoes(lf, 0);
  ASSERT_EQ(lf.resolve(), C);
  if (std::string(caso.arquivo) != "9barrascc.pwf") {
    EXPECT_EQ(lf.iteracao(), 0);
  } else {
    for (int n : {1, 2, 3})
      EXPECT_NEAR(std::abs(tensao(see, n)), 1.05, 1e-6) << n;
  }
  if (caso.armazenada)
    compara(see, armazenada(a), 0.005, 0.5, "armazenada");
  if (caso.referencia)
    compara(see, referencia(std::string(VZ_DATA_DIR) + "/pwf/reference/" + caso.referencia), 1e-4, 0.01,
            "referencia");
}

INSTANTIATE_TEST_SUITE_P(Amostras, AnaredeGeral,
                         ::testing::Combine(::testing::ValuesIn(CASOS), ::testing::Values(1, 3)),
                         [](const auto &info) {
                           std::string n = std::get<0>(info.param).arquivo;
                           for (char &c : n)
                             if (!std::isalnum((unsigned char)c))
                               c = '_';
                           return n + "_rep" + std::to_string(std::get<1>(info.param));
                         });
