// Imported networks saved as case files: the public ANAREDE files and a small ANAFAS network are
// converted, saved, loaded into a new network and saved again; the loaded network must solve like
// the converted one and the second file must equal the first.
#include "io/import/anafas.h"
#include "io/import/anafasconv.h"
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"

#include "../ioxml/caso_fix.h"
#include "anaredeapoio.h"
#include "apps/linearz/lflow.h"
#include "apps/shortckt.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace
{

complex tensao(SEE &see, int n)
{
  BARMTO *s = see.area()->buscabarmtoid(n);
  EXPECT_TRUE(s && s->barra()) << n;
  return s && s->barra() ? complex(s->barra()->state()->tensaopos(1000)) : complex(0.0);
}

// Topology, the load-flow models, and the general load flow from the smart start with the
// options of the reference solutions (no reactive limits, taps fixed), remote control as asked.
int resolve(SEE &see, bool remoto)
{
  see.montatopologia(0);
  EXPECT_EQ(see.topologia(), 1);
  see.ativadata("LFLOW");
  LFLOWgen lf(&see, 2);
  EXPECT_EQ(lf.verificamodelos(), 1);
  lf.setparam(1, 1e-10);
  lf.setparam(2, 30);
  lf.setoption(0x100 | 0x40 | (remoto ? 0x20 : 0x10));
  lf.setoption(8);
  return lf.resolve();
}

// Saves the network, loads the file into a new one and saves that again; both files must match.
void idavolta(SEE &see, SEE &lido, const std::string &nome)
{
  const std::string p1 = caso::arquivo(nome + "_1.fdx"), p2 = caso::arquivo(nome + "_2.fdx");
  ASSERT_TRUE(savesee(p1.c_str(), &see, "KAVEL"));
  ASSERT_EQ(loadsee(p1.c_str(), &lido, "KAVEL"), 0);
  EXPECT_EQ(caso::descreve(&lido), caso::descreve(&see));
  ASSERT_TRUE(savesee(p2.c_str(), &lido, "KAVEL"));
  EXPECT_EQ(caso::le(p2), caso::le(p1));
}

const char *const ARQUIVOS[] = {"9barras1.pwf", "pwfjl-9bus.pwf", "d_16barras_Med.pwf", "d_33barras.pwf",
                                "IEEE118.PWF",  "pwfjl-3bus.pwf", "9barrascc.pwf"};

class CasoAnarede : public ::testing::TestWithParam<std::tuple<const char *, int>>
{
};

} // namespace

// Every load flow (with and without remote control) ends alike on the converted and the loaded
// network, on the same voltages when it converges (9barras1.pwf diverges for its data's sake).
TEST_P(CasoAnarede, SalvaCarregaEResolveIgual)
{
  const auto &[nome, rep] = GetParam();
  const std::string arquivo = std::string(VZ_DATA_DIR) + "/pwf/" + nome;
  if (!std::filesystem::exists(arquivo))
    GTEST_SKIP() << "sem o arquivo " << arquivo;
  ASSERT_TRUE(caso::abrebibliotecas());
  Silencio s;
  for (bool remoto : {false, true}) {
    SCOPED_TRACE(remoto ? "controle remoto" : "sem controle remoto");
    ANAREDE a;
    ASSERT_GT(importa(a, arquivo), 0);
    SEE direto("caso"), lido("Novo Sistema");
    a.converte(&direto, rep, 0);
    idavolta(direto, lido, std::string("pwf_") + std::to_string(rep) + "_" + nome);
    if (HasFatalFailure())
      return;
    const int st = resolve(direto, remoto);
    ASSERT_EQ(resolve(lido, remoto), st);
    if (st != LFLOWgen::CONVERGIU)
      continue;
    for (ANAREDE::DBAR *b : a.dbar)
      EXPECT_NEAR(std::abs(tensao(lido, b->numero) - tensao(direto, b->numero)), 0.0, 1e-9) << b->numero;
  }
}

INSTANTIATE_TEST_SUITE_P(Amostras, CasoAnarede,
                         ::testing::Combine(::testing::ValuesIn(ARQUIVOS), ::testing::Values(1, 3)),
                         [](const auto &info) {
                           std::string n = std::get<0>(info.param);
                           for (char &c : n)
                             if (!std::isalnum((unsigned char)c))
                               c = '_';
                           return n + "_rep" + std::to_string(std::get<1>(info.param));
                         });

// Generator behind a delta / grounded-wye transformer, two lines coupled in zero sequence (one
// written as a cable), and a cable: the loaded network gives the converted one's load flow and
// fault currents.
TEST(CasoAnafas, SalvaCarregaEResolveIgual)
{
  ASSERT_TRUE(caso::abrebibliotecas());
  Silencio s;
  ANAFAS a;
  a.importa(std::string(VZ_SOURCE_DIR) + "/tests/io/import/dados/anafas_rede.ana");
  SEE direto("caso"), lido("Novo Sistema");
  a.converte(&direto);
  idavolta(direto, lido, "anafas");
  if (HasFatalFailure())
    return;
  LT *l = lido.area()->buscaltnome("LT2-3(1)");
  ASSERT_TRUE(l);
  ASSERT_EQ(l->mutuas.n, 1);

  ASSERT_EQ(resolve(direto, false), LFLOWgen::CONVERGIU);
  ASSERT_EQ(resolve(lido, false), LFLOWgen::CONVERGIU);
  for (int n = 1; n <= 4; ++n)
    EXPECT_NEAR(std::abs(tensao(lido, n) - tensao(direto, n)), 0.0, 1e-12) << n;

  complex I[2][2];
  SEE *redes[2] = {&direto, &lido};
  for (int k = 0; k < 2; ++k) {
    SEE &see = *redes[k];
    see.ativadata("DYNAMIC");
    see.montatopologia(2);
    BARRA *b4 = see.area()->buscabarmtoid(4)->barra();
    ASSERT_TRUE(b4);
    SHORTCKT sc(&see, 2);
    ASSERT_TRUE(sc.preparado());
    ASSERT_EQ(sc.aplica(b4, 0.0, 0.0, 0.0, 0.0, 0), 1);
    I[k][0] = sc.corrente(1, 1000);
    ASSERT_EQ(sc.aplica(b4, 0.0, 0.0, 1e12, 1e12, 0), 1);
    I[k][1] = sc.corrente(1, 1000);
  }
  EXPECT_GT(std::abs(I[0][0]), 1.0);
  EXPECT_NEAR(std::abs(I[1][0] - I[0][0]), 0.0, 1e-9);
  EXPECT_NEAR(std::abs(I[1][1] - I[0][1]), 0.0, 1e-9);
}
