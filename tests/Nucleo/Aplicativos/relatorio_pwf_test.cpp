// The load-flow report after the engine's general load flow of public ANAREDE files: its bus rows
// against the independent reference solutions of pwf/reference, every value against the engine's
// states, and its totals against the sums over all devices. Skipped when the shared data is absent.
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Globais.h"
#include "../../io/import/anaredeapoio.h"
#include "apps/linearz/lflow.h"
#include "io/import/anarede.h"
#include "io/ioxml/iomodel.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

namespace {

// Takes the place of the engine's message callback and drops the messages, so that the imports and
// the solver do not fill the test output.
void calado(int, const char *, void *, const char *) {}

class RelatorioPwf : public ::testing::TestWithParam<std::tuple<const char *, int>>
{
protected:
  // The device model library is loaded once for all the cases, before any network is converted.
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  void SetUp() override
  {
    // The callback is a global of the engine, so the previous one is kept here and put back in
    // TearDown.
    antes_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override
  {
    notificamsg = antes_;
    // The test points this global at a network on its own stack. It is cleared so that no later
    // test finds a pointer to a destroyed object.
    SistemaAtual = nullptr;
  }
  decltype(notificamsg) antes_ = nullptr;
};

} // namespace

TEST_P(RelatorioPwf, BarrasETotaisDoFluxo)
{
  // The second parameter goes to the conversion as fases, so each network is solved and reported
  // with 1 and with 3.
  const auto [nome, fases] = GetParam();
  const std::string base = std::string(VZ_DATA_DIR) + "/pwf/" + nome;
  // The extension may be in either case, which matters on file systems that tell them apart.
  const std::string arquivo = std::filesystem::exists(base + ".pwf") ? base + ".pwf" : base + ".PWF";
  const std::string csv = std::string(VZ_DATA_DIR) + "/pwf/reference/" + nome + ".csv";
  if (!std::filesystem::exists(arquivo) || !std::filesystem::exists(csv))
    GTEST_SKIP() << "sem o arquivo " << arquivo;
  ANAREDE a;
  ASSERT_GT(importa(a, arquivo), 0);
  SEE see("caso");
  a.converte(&see, fases, 0);
  see.montatopologia(0);
  see.ativadata("LFLOW");
  {
    // The reference's options: no reactive limits, taps and remote controls fixed.
    LFLOWgen lf(&see, 2);
    lf.setparam(1, 1e-8);
    lf.setparam(2, 30);
    lf.setoption(0x100 | 0x40 | 0x10);
    lf.setoption(8);
    // Fatal, since values from a flow that did not converge cannot be compared with the reference.
    ASSERT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
  }
  // Has to be set before the window is made, because the window reads the current network in its
  // constructor.
  SistemaAtual = &see;
  TwFLOW_RELA j;

  const std::map<int, SOLUCAO> ref = referencia(csv);
  std::map<int, const STBarra *> barras;
  for (const STBarra &b : j.listaBarras)
    barras[b.Numero] = &b;
  // Equal sizes together with the lookup of each reference number below mean that both sides hold
  // exactly the same buses.
  ASSERT_EQ(barras.size(), ref.size());
  for (const auto &[n, s] : ref) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(barras.count(n));
    const STBarra &r = *barras[n];
    // The reference comes from another solver, so it gets a tolerance. Against the engine's own
    // state the voltages below must be identical.
    EXPECT_NEAR(r.V[0], s.v, 1e-4);
    EXPECT_NEAR(r.AngV[0], s.a, 0.01);

    BARRA *b = see.area()->buscabarmtoid(n)->barra();
    const complex v = b->state()->tensaopos(1000), va = b->state()->tensaoA(1000);
    EXPECT_EQ(r.V[0], std::abs(v));
    // The factor is 180 / pi. Equality is exact, so the report has to convert the angle in the
    // same way.
    EXPECT_EQ(r.AngV[0], std::atan2(v.imag(), v.real()) * 57.29577951308232);
    EXPECT_EQ(r.V[3], std::abs(va));
    EXPECT_EQ(r.Vnom, b->vnom());
    complex ger = 0, carga = 0, outros = 0;
    // Devices are split by type into generators, loads and the rest. The engine gives power as
    // consumed, so a generator's sign is turned to make generation positive.
    for (int i = 1; i <= b->maxshunt(); ++i) {
      const complex s = b->shunt(i)->state()->potenciatotal(1000);
      const std::string tipo = b->shunt(i)->type();
      (tipo == "GERADOR" ? ger : tipo == "CARGA" ? carga : outros) += tipo == "GERADOR" ? -s : s;
    }
    EXPECT_DOUBLE_EQ(r.PGer[0], ger.real());
    EXPECT_DOUBLE_EQ(r.QGer[0], ger.imag());
    EXPECT_DOUBLE_EQ(r.PCarga[0], carga.real());
    EXPECT_DOUBLE_EQ(r.QCarga[0], carga.imag());
    EXPECT_DOUBLE_EQ(r.QOutros[0], outros.imag());
    // The phases must add up to the total under both representations.
    EXPECT_NEAR(r.PGer[1] + r.PGer[2] + r.PGer[3], r.PGer[0], 1e-12);
  }

  // Totals over every device of the network: generation, load and the series devices' losses.
  complex ger = 0, carga = 0, perdas = 0;
  int circuitos = 0;
  // Islands, buses and devices are all numbered from 1, with the last number included.
  for (int i = 1; i <= see.maxilha(); ++i)
    for (int k = 1; k <= see.ilha(i)->maxbarra(); ++k) {
      BARRA *b = see.ilha(i)->barra(k);
      for (int m = 1; m <= b->maxshunt(); ++m) {
        const complex s = b->shunt(m)->state()->potenciatotal(1000);
        const std::string tipo = b->shunt(m)->type();
        if (tipo == "GERADOR")
          ger -= s;
        else if (tipo == "CARGA")
          carga += s;
      }
      for (int m = 1; m <= b->maxserie(); ++m) {
        SERIE *s = b->serie(m);
        const std::string tipo = s->type();
        // A series device is listed at the buses of both ends, so it is counted only from its
        // first terminal. Otherwise losses and circuits would double.
        if (s->barra01() == b && (tipo == "LT" || tipo == "TRANSF" || tipo == "OLTC")) {
          perdas += complex(s->state()->perdas(1000));
          ++circuitos;
        }
      }
    }
  EXPECT_EQ(int(j.listaLinhas.size()), circuitos);
  // The tolerance allows for rounding, since the same powers may be added in another order.
  EXPECT_NEAR(j.totalPGer, ger.real(), 1e-9);
  EXPECT_NEAR(j.totalQGer, ger.imag(), 1e-9);
  EXPECT_NEAR(j.totalPCarga, carga.real(), 1e-9);
  EXPECT_NEAR(j.totalQCarga, carga.imag(), 1e-9);
  EXPECT_NEAR(j.totalPPerdas, perdas.real(), 1e-9);
  EXPECT_NEAR(j.totalQPerdas, perdas.imag(), 1e-9);
  // At a solution generation covers the load, the other devices and the losses.
  EXPECT_NEAR(j.totalPGer, j.totalPCarga + j.totalPOutros + j.totalPPerdas, 1e-6);
}

// Two networks with two representations each make four cases.
INSTANTIATE_TEST_SUITE_P(Amostras, RelatorioPwf,
                         ::testing::Combine(::testing::Values("pwfjl-9bus", "IEEE118"), ::testing::Values(1, 3)),
                         [](const auto &info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "pwfjl-9bus" with 3 becomes "pwfjl_9bus_rep3".
                           std::string n = std::get<0>(info.param);
                           for (char &c : n)
                             if (!std::isalnum((unsigned char)c))
                               c = '_';
                           return n + "_rep" + std::to_string(std::get<1>(info.param));
                         });
