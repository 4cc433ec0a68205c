// Sample card files of the shared data for the end-to-end tests: the file imported, converted with
// classical machines, its topology built and its load flow run; the machines of the result.
#ifndef TESTS_E2E_CASO_H
#define TESTS_E2E_CASO_H

#include "apps/linearz/lflow.h"
#include "io/import/anarede.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace e2e
{

inline const std::string PASTA = std::string(VZ_DATA_DIR) + "/pwf";

inline void calado(int, const char *, void *, const char *) {}

class PontaAPonta : public ::testing::Test
{
protected:
  decltype(notificamsg) antes_ = nullptr;
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    antes_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override { notificamsg = antes_; }
};

// The file imported, converted with classical machines, its topology built and its load flow run
// (smart start, no reactive limits, taps and remote controls fixed: the data as written).
struct CASO {
  ANAREDE a;
  SEE see{"caso"};
  int status = -1;

  explicit CASO(const std::string &arquivo)
  {
    const int d = a.digitos(arquivo);
    if (d == 4)
      a.importa4(arquivo);
    else if (d == 5)
      a.importa5(arquivo);
    EXPECT_GT(d, 0);
    EXPECT_GT(a.dbar.n, 0);
    a.converte(&see, 1, 1);
    EXPECT_TRUE(see.montatopologia(0));
    EXPECT_EQ(see.topologia(), 1);
    EXPECT_GT(see.maxilha(), 0);
    see.ativadata("LFLOW");
    LFLOWgen lf(&see, 2);
    EXPECT_EQ(lf.verificamodelos(), 1);
    lf.setparam(1, 1e-8);
    lf.setparam(2, 30);
    lf.setoption(0x100 | 0x40 | 0x10 | 8);
    status = lf.resolve();
  }
};

struct MAQUINA {
  MODEL *m;
  double delt0;
  SHUNT *d = nullptr;
};

// The machine groups (those with a rotor angle and speed) of the analysed islands.
inline std::vector<MAQUINA> maquinas(SEE &see)
{
  std::vector<MAQUINA> r;
  for (int i = 1; i <= see.maxilha(); ++i) {
    ILHA *il = see.ilha(i);
    for (int k = 1; k <= il->maxbarra(); ++k) {
      BARRA *b = il->barra(k);
      for (int j = 1; j <= b->maxshunt(); ++j)
        if (MODEL *m = b->shunt(j)->model())
          if (m->var("delt") && m->var("w"))
            r.push_back({m, m->valor("delt"), b->shunt(j)});
    }
  }
  return r;
}

} // namespace e2e

#endif
