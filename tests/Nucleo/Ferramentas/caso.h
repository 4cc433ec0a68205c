// A small case built through the engine for the load-change tests, the current network while the
// fixture lives: the root area "Sistema" with area "Norte" (substation SE1: the reference G1 and
// the constant-power load C1 of 0.5 + j0.2), its sub-area "Norte-2" (SE2: the ZIP load C2 of
// 0.5 + j0.2 and the fixed-output generator G2 of 0.8 + j0.3) and area "Sul" (SE3, a bus bar
// alone). Lines join SE1 to SE2 and SE1 to SE3. Every device's model is stored under "LFLOW" and
// the set is activated, as the program does before the load change opens.
#ifndef TESTS_NUCLEO_FERRAMENTAS_CASO_H
#define TESTS_NUCLEO_FERRAMENTAS_CASO_H

#include "Nucleo/Globais.h"
#include "Nucleo/Ukavelmodels.h"
#include "apps/linearz/lflow.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace casoteste
{

inline void calado(int, const char *, void *, const char *) {}

// The model library open and the catalogue made for the whole suite; engine messages silenced.
class ComBiblioteca : public ::testing::Test
{
protected:
  decltype(notificamsg) msg_ = nullptr;
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
    if (!wKAVELMODELS) {
      wKAVELMODELS = new TwKAVELMODELS;
      wKAVELMODELS->Preenche();
    }
  }
  static void TearDownTestSuite()
  {
    delete wKAVELMODELS;
    wKAVELMODELS = nullptr;
    closelibmodels();
  }
  void SetUp() override
  {
    msg_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override { notificamsg = msg_; }
};

using Valores = std::initializer_list<std::pair<const char *, double>>;

struct CASO
{
  std::unique_ptr<SEE> see{new SEE("Teste")};
  AREA *norte, *norte2, *sul;
  SUBEST *se1, *se2, *se3;
  DEVICE *g1, *g2, *c1, *c2;

  CASO()
  {
    see->area()->setname("Sistema");
    norte = see->area()->addarea(new AREA(1, "Norte"));
    norte2 = norte->addarea(new AREA(2, "Norte-2"));
    sul = see->area()->addarea(new AREA(3, "Sul"));
    se1 = subest(norte, 1, "SE1");
    se2 = subest(norte2, 2, "SE2");
    se3 = subest(sul, 3, "SE3");
    g1 = gerador(se1, "G1", "GERADOR#Mdl:V0", {{"Vref", 1.0}, {"Aref", 0.0}, {"Qmn", -5.0}, {"Qmx", 5.0}});
    c1 = carga(se1, "C1", "CARGA#pcte", {{"P", 0.5}, {"Q", 0.2}});
    c2 = carga(se2, "C2", "CARGA#Mdl:ZIP", {{"P", 0.5}, {"Q", 0.2}});
    g2 = gerador(se2, "G2", "GERADOR#Mdl:PQ", {{"P", 0.8}, {"Q", 0.3}, {"Vref", 1.0}});
    linha("L12", se1, se2);
    linha("L13", se1, se3);
    ativa();
    SistemaAtual = see.get();
  }
  ~CASO()
  {
    SistemaAtual = nullptr;
    AplicativoAtivo.clear();
  }

  // A substation with one bus bar of that phase model.
  SUBEST *subest(AREA *a, int id, const char *nome, int rep = 1)
  {
    SUBEST *s = a->addsubest(new SUBEST(id, nome));
    s->addbarmto(new BARMTO(1, "B1", 138.0, rep));
    return s;
  }
  // The model stored under "LFLOW", activated later.
  static void guarda(DEVICE *d, const char *id, Valores valores)
  {
    std::unique_ptr<MODEL> m(newmodel(id));
    ASSERT_TRUE(m) << id;
    for (auto [nome, v] : valores)
      m->setvalor(nome, v, nullptr);
    guardamodelo(d, m.get(), "LFLOW", 1);
  }
  // The model installed at once, for devices added after the activation.
  static MODEL *instala(DEVICE *d, const char *id, Valores valores)
  {
    MODEL *m = newmodel(id);
    EXPECT_TRUE(m) << id;
    if (!m)
      return nullptr;
    d->setmodel(m);
    for (auto [nome, v] : valores)
      m->setvalor(nome, v, nullptr);
    return m;
  }
  // The activation takes a load's or generator's power from its state: the state holds what
  // the stored model gives (consumption positive).
  static void estado(DEVICE *d, Valores valores, double sinal)
  {
    complex S;
    for (auto [nome, v] : valores)
      if (std::string(nome) == "P")
        S += complex(sinal * v, 0.0);
      else if (std::string(nome) == "Q")
        S += complex(0.0, sinal * v);
    static_cast<SHUNT *>(d)->state()->setpotencia(pot(S), -1);
  }
  DEVICE *carga(SUBEST *s, const char *nome, const char *id, Valores valores)
  {
    DEVICE *d = s->addshunt(new CARGA(nome, 1, 1), 1);
    estado(d, valores, 1.0);
    guarda(d, id, valores);
    return d;
  }
  DEVICE *gerador(SUBEST *s, const char *nome, const char *id, Valores valores)
  {
    DEVICE *d = s->addshunt(new GERADOR(nome, 1, 1), 1);
    estado(d, valores, -1.0);
    guarda(d, id, valores);
    return d;
  }
  void linha(const char *nome, SUBEST *a, SUBEST *b)
  {
    LT *l = see->area()->addlt(new LT(nome, 1, 1), a, 1, b, 1);
    guarda(l, "LT#Mdl:Distr", {{"R", 0.01}, {"X", 0.1}, {"B", 0.02}});
  }
  // Topology and the "LFLOW" set, again after devices were added.
  void ativa()
  {
    see->montatopologia(1);
    see->ativadata("LFLOW");
    AplicativoAtivo = "LFLOW";
  }

  static double valor(DEVICE *d, const char *parm)
  {
    PARM *p = d && d->model() ? d->model()->findparm(parm) : nullptr;
    return p ? p->valor() : NAN;
  }
  int fluxo()
  {
    see->montatopologia(1);
    LFLOWgen lf(see.get(), 2);
    EXPECT_EQ(lf.verificamodelos(), 1);
    lf.setparam(1, 1e-8);
    lf.setparam(2, 30);
    lf.setoption(0x100 | 0x40 | 0x10 | 8);
    return lf.resolve();
  }
};

} // namespace casoteste

#endif
