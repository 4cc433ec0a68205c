// The remote-unit queries on cases built through the engine: units of the whole network in area
// order, remote-input blocks by device kind, the device behind a model or a variable.
#include "Nucleo/Manutencao/Ucomm.h"
#include "unidades.h"

#include <gtest/gtest.h>

namespace {

class Consultas : public ComBiblioteca, protected CasoUnidades
{
protected:
  static QStringList Nomes(const std::vector<RTU *> &us)
  {
    QStringList r;
    for (RTU *u : us)
      r << QString("%1/%2").arg(u->container()->name(), u->name());
    return r;
  }
  static QStringList Nomes(const std::vector<iMODEL *> &bs)
  {
    QStringList r;
    for (iMODEL *b : bs)
      r << TextoBlocoIMODEL(b);
    return r;
  }
};

TEST_F(Consultas, UnidadesDaRede)
{
  EXPECT_TRUE(UTRs(rede.see.get()).empty());
  EXPECT_TRUE(UTRs(nullptr).empty());

  // A sub-area first in the lists, then a substation unit, then an operation centre: the centre's
  // units come first at each level, the sub-area's last.
  AREA *sub = rede.raiz()->addarea(new AREA(9, "A9"));
  Unidade(rede.subest(sub, 3, "SE3"), "V");
  Unidade(se, "U");
  Unidade(se2, "U");
  COSEE *co = rede.raiz()->addcosee(new COSEE(5, "CO"));
  co->addscada(new SCADA("S"));
  EXPECT_EQ(Nomes(UTRs(rede.see.get())), QStringList({"CO/S", "SE1/U", "SE2/U", "SE3/V"}));
  EXPECT_EQ(Nomes(UTRsDaArea(sub)), QStringList({"SE3/V"}));
  EXPECT_EQ(Nomes(UTRsDaCentral(co)), QStringList({"CO/S"}));
  EXPECT_EQ(Nomes(UTRsDaSubestacao(se2)), QStringList({"SE2/U"}));
}

TEST_F(Consultas, BlocosPorDispositivo)
{
  RELE *r = Rele("R1");
  ASSERT_NE(r->model(), nullptr);
  // Only the remote-input blocks, in the order of the device-input list.
  EXPECT_GT(r->model()->entradas.n(), 2);
  EXPECT_EQ(Nomes(BlocosIMODELDoDispositivo(r)), QStringList({"COMMtrip", "COMMclose"}));

  GERADOR *g = Gerador("G1", {"A", "", "B"});
  EXPECT_EQ(Nomes(BlocosIMODELDoDispositivo(g)), QStringList({"VCTRL", "A", "==> sinal", "B"}));

  // A switch, a meter and a unit offer none, whatever their models hold.
  rede.barra(se, 2);
  DEVICE *dj = se->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2);
  auto *m = new MODEL("DISJNT#RTU", nullptr);
  m->addblc(new oLOGICO("OUT"), 0);
  ComBlocos(dj, m, {"X"});
  EXPECT_EQ(BlocosIMODEL(dj->model()).size(), 1u);
  EXPECT_TRUE(BlocosIMODELDoDispositivo(dj).empty());
  EXPECT_TRUE(BlocosIMODELDoDispositivo(Medidor("M1")).empty());
  EXPECT_TRUE(BlocosIMODELDoDispositivo(Unidade(se, "U", {"E"})).empty());
  EXPECT_TRUE(BlocosIMODELDoDispositivo(nullptr).empty());
}

TEST_F(Consultas, DispositivoDoModeloEDaVariavel)
{
  RELE *r = Rele("R1");
  EXPECT_EQ(DispositivoDoModelo(nullptr), nullptr);
  EXPECT_EQ(DispositivoDoModelo(r->model()), r);
  // A nested model belongs to the device of the outermost one.
  iMODEL *trip = BlocosIMODELDoDispositivo(r).front();
  auto *comm = dynamic_cast<MODEL *>(trip->owner);
  ASSERT_NE(comm, nullptr);
  EXPECT_NE(comm, r->model());
  EXPECT_EQ(DispositivoDoModelo(comm), r);
  EXPECT_EQ(DispositivoDaVariavel(trip->var()), r);
  // An input without block reads through the block of the output it is connected to.
  VARINP solta("x", nullptr);
  EXPECT_EQ(DispositivoDaVariavel(&solta), nullptr);
  solta.liga(trip->out(1), 0);
  EXPECT_EQ(DispositivoDaVariavel(&solta), r);
  solta.ptrcnx = nullptr;
}

} // namespace
