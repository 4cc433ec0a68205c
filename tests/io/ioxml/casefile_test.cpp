// Whole case files: a case holding devices of every kind, a feeder, meters, remote units and an
// operation centre is saved, loaded, given its topology and saved again, byte for byte the same.
#include "io/ioxml/loadxml.h"
#include "io/ioxml/loadxml_rele.h"
#include "io/ioxml/savexml.h"

#include "caso_fix.h"
#include "xmllint.h"

#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "utils/values/monofas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// The built-in model, as the device's default load-flow definition.
void guarda(DEVICE *d, const char *id)
{
  std::unique_ptr<MODEL> m(newmodel(id));
  ASSERT_NE(m, nullptr) << id;
  guardamodelo(d, m.get(), "LFLOW", 1);
}

// S1 of the container fixture gets every substation device kind, a feeder with its own network,
// meters, a relay, a remote unit, a bay and node data; S2 a busbar; two lines join them and couple.
void montacompleto(SEE &see)
{
  caso::montacontainers(see);
  AREA *a1 = see.area()->area(1);
  SUBEST *s1 = a1->subest(1);
  SUBEST *s2 = a1->area(1)->subest(1);
  const int M = MOD_PHASES;

  s1->addbarmto(new BARMTO(1, "B1", 138.0, M));
  s1->addbarmto(new BARMTO(2, "B2", 138.0, M));
  LOGICO *dj = s1->addlogico(new DISJNT("DJ", 0, 1, M), 1, 2);
  s1->addlogico(new SECCND("SC", 0, 1, M), 2, 3);
  s1->addlogico(new FUSIVEL("FU", 0, 1, M), 3, 4);
  s1->addlogico(new DISP_LOG("DL", 0, 1, M), 4, 5);
  SERIE *tr = s1->addserie(new TRANSF("TR", 0, 138.0, 13.8, M), 2, 6);
  s1->addserie(new OLTC("OL", 0, 138.0, 69.0, M), 6, 7);
  s1->addserie(new DISP_SER("DS", 0, M), 7, 8);
  s1->addserie(new RAMAL("RM", 0, M), 8, 9);
  s1->addshunt(new GERADOR("G", 0, M), 1);
  SHUNT *carga = s1->addshunt(new CARGA("C", 0, M), 6);
  s1->addshunt(new REATOR("R", 0, M), 3);
  s1->addshunt(new CAPACTR("K", 0, M), 4);
  s1->addshunt(new MOTOR("MT", 0, M), 5);
  s1->addshunt(new TRANSFgnd("TG", 0), 7);
  s1->addshunt(new DISP_SHT("DH", 0, M), 8);
  ALIMTDR *al = new ALIMTDR("AL", 0, M);
  s1->addshunt(al, 9);
  al->addlogico(new DISJNT("DJA", 0, 1, M), 9, 101);
  al->addserie(new RAMAL("RA", 0, M), 101, 102);
  al->addshunt(new CARGA("CA", 0, M), 102);

  MODULO *m = s1->addmodulo(new MODULO(8, "Entrada"));
  m->addlogico(dj);
  new VLINT("tag", s1->buscano(6)->data());

  s1->addmedidorno(new VOLT("V", 12, 1), 2);
  s1->addmedidordevice(new AMPR("A", 8, 1), tr, 2);
  s1->addmedidordevice(new MW("P"), carga, 1);
  s1->addrtu(new RTU("UT1"));
  RELE *rl = newrele("RL51", "R51");
  ASSERT_NE(rl, nullptr);
  s1->addrele(rl, dj);
  s1->ligareledevice(rl, tr, 1, 1);

  s2->addbarmto(new BARMTO(1, "B", 138.0, M));
  LT *l1 = a1->addlt(new LT("L1", 0, M), s1, 1, s2, 1);
  LT *l2 = a1->addlt(new LT("L2", 0, M), s1, 2, s2, 1);
  // A node that only a line end reaches, with data of its own.
  LT *l3 = a1->addlt(new LT("L3", 0, M), s1, 50, s2, 1);
  new VLREAL("x", s1->buscano(50)->data());
  guarda(l1, "LT3ph#pi:seq");
  guarda(l2, "LT3ph#pi:seq");
  MUTUA *mu = new MUTUA("MU", 1);
  guarda(mu, "MUTUA3ph#pi:seq");
  mu->setLT01(l1);
  mu->setLT02(l2);
  // A coupling that holds only its second line (its first was refused or removed).
  MUTUA *mu2 = new MUTUA("MU2", 1);
  guarda(l3, "LT3ph#pi:seq");
  guarda(mu2, "MUTUA3ph#pi:seq");
  mu2->setLT02(l3);

  COSEE *cos = a1->cosee(1);
  cos->addscada(new SCADA("SCD"));
  cos->addcco(new CCO("CC"));
}

int conta(AREA *a, const char *tipo)
{
  int n = 0;
  for (int i = 1; i <= a->maxsubest(); ++i)
    for (int k = 1; k <= a->subest(i)->maxdevice(); ++k)
      if (std::string(a->subest(i)->device(k)->type()) == tipo)
        ++n;
  for (int i = 1; i <= a->maxarea(); ++i)
    n += conta(a->area(i), tipo);
  return n;
}

TEST(CasoCompleto, SalvaCarregaMontaTopologiaESalvaIgual)
{
  if (!caso::abrebibliotecas())
    GTEST_SKIP() << "the symbol library is not available";
  SEE see("Caso completo");
  montacompleto(see);
  if (HasFatalFailure())
    return;
  std::string p1 = caso::arquivo("completo1.fdx"), p2 = caso::arquivo("completo2.fdx");
  ASSERT_TRUE(savesee(p1.c_str(), &see, "KAVEL"));

  SEE lido("Novo Sistema");
  ASSERT_EQ(loadsee(p1.c_str(), &lido, "KAVEL"), 0);
  EXPECT_EQ(caso::descreve(&lido), caso::descreve(&see));
  SUBEST *s1 = lido.area()->area(1)->subest(1);
  EXPECT_EQ(s1->maxdevice(), see.area()->area(1)->subest(1)->maxdevice());
  EXPECT_EQ(s1->maxmedidor(), 3);
  EXPECT_EQ(s1->maxrtu(), 1);
  ASSERT_EQ(s1->maxrele(), 1);
  EXPECT_STREQ(s1->rele(1)->type(), "RL51");
  ASSERT_EQ(lido.area()->area(1)->maxlt(), 3);
  LT *l3 = lido.area()->area(1)->lt(3);
  ASSERT_EQ(l3->mutuas.n, 1);
  EXPECT_STREQ(l3->mutuas[1]->name(), "MU2");
  EXPECT_EQ(l3->mutuas[1]->lt02(), l3);
  EXPECT_EQ(lido.area()->area(1)->cosee(1)->maxscada(), 1);
  EXPECT_EQ(lido.area()->area(1)->cosee(1)->maxcco(), 1);
  for (const char *tipo : {"BARMTO", "DISJNT", "SECCND", "FUSIVEL", "DISP_LOG", "TRANSF", "OLTC", "DISP_SER",
                           "RAMAL", "GERADOR", "CARGA", "REATOR", "CAPACTR", "MOTOR", "TRANSFgnd", "DISP_SHT",
                           "ALIMTDR"})
    EXPECT_EQ(conta(lido.area(), tipo), conta(see.area(), tipo)) << tipo;
  // Node data written for a node only a line reaches is read once the line is connected.
  ASSERT_NE(s1->buscano(50), nullptr);
  EXPECT_EQ(s1->buscano(50)->data()->maxvalor(), 1);
  EXPECT_EQ(s1->buscano(6)->data()->maxvalor(), 1);

  lido.montatopologia(255);
  ASSERT_TRUE(savesee(p2.c_str(), &lido, "KAVEL"));
  EXPECT_EQ(caso::le(p2), caso::le(p1));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(p2.c_str()));
  EXPECT_EQ(lint::erros(doc), "");
}

} // namespace
