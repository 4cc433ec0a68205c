// Device base, families and concrete devices.
#include "fakes.h"

#include "utils/numeric/excecao.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Member order matters here. servicos installs the fake services before se builds its graph, and
// destruction runs in reverse, so se still finds those services while it deletes its buses, graph
// and devices. Swapping the two would tear the substation down after the services are gone.
class Devc : public ::testing::Test
{
protected:
  Servicos servicos;
  Sub se;
  GRAFO &g() { return *se.grafo; }
};

// A model whose output block drives devices of the group.
MODEL *modelo(const char *nome, const std::string &grupo = "SHUNT")
{
  MODEL *m = new MODEL(nome, nullptr);
  BLCOUT *s = nullptr;
  // Any group other than SERIE or LOGICO falls through to a shunt output block, so a new group
  // needs its own branch here. The tests leave a model that a device accepts to that device, and
  // hold one they expect to be refused in a unique_ptr.
  if (grupo == "SERIE")
    s = new oSERIE("S", 2, 2, 1);
  else if (grupo == "LOGICO")
    s = new oLOGICO("S");
  else
    s = new oSHUNT("S", 2, 2, 1);
  m->addblc(s, 0);
  return m;
}

// Turns a thrown EXCEPTION into its message so that a test can compare the text. The result is
// empty when f ends normally, and exceptions of other types pass through to the test framework.
std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "";
}

TEST_F(Devc, ModeloPrecisaConterOTipo)
{
  GERADOR *ger = static_cast<GERADOR *>(se.addshunt(new GERADOR("G", 0, 1), 1));
  MODEL *pv = modelo("GERADOR#Mdl:PV");
  EXPECT_EQ(ger->setmodel(pv), pv);
  EXPECT_EQ(pv->device(), ger);
  // The lock value itself is not fixed by the test. It has to be nonzero while a model is
  // attached, and it is kept to show later that a refused model leaves it unchanged.
  int trava = ger->state()->trava;
  EXPECT_NE(trava, 0);

  // The part of the model name before '#' has to fit the device type: "GERADOR#Mdl:PV" was
  // accepted above, while "CARGA#zip" on the same generator is refused. The refused model stays
  // with the caller, hence the unique_ptr.
  std::unique_ptr<MODEL> zip(modelo("CARGA#zip"));
  EXPECT_EQ(erro([&] { ger->setmodel(zip.get()); }), "Modelo Incompativel com Dispositivo");
  EXPECT_EQ(ger->model(), pv);
  EXPECT_EQ(ger->state()->trava, trava);
  EXPECT_EQ(zip->device(), nullptr);

  // Passing null detaches the model and releases the lock, which goes back to 0.
  EXPECT_EQ(ger->setmodel(nullptr), nullptr);
  EXPECT_EQ(ger->state()->trava, 0);
}

TEST_F(Devc, TiposGenericosAceitamQualquerModelo)
{
  DISP_SHT sht("S", 0, 1);
  DISP_SER ser("R", 0, 1);
  DISP_LOG log("L", 0, 1, 1);
  DEVICE *ds[] = {&sht, &ser, &log};
  for (DEVICE *d : ds) {
    // The prefix "QUALQUER" matches none of the three types, so acceptance depends on the device
    // being generic. The output block must still suit the group, which is why the device's own
    // group is passed to the helper.
    MODEL *m = modelo("QUALQUER#coisa", d->group());
    EXPECT_EQ(d->setmodel(m), m) << d->type();
  }
}

TEST_F(Devc, SaidaRecusadaNaoMudaNada)
{
  CARGA *c = static_cast<CARGA *>(se.addshunt(new CARGA("C", 0, 1), 1));
  MODEL *velho = modelo("CARGA#zcte");
  c->setmodel(velho);
  int trava = c->state()->trava;

  // The output block does not take shunt devices.
  std::unique_ptr<MODEL> m(modelo("CARGA#zip", "SERIE"));
  // The name fits the device this time, so the refusal comes from the series output block alone.
  // The checks after it cover both directions of the old link, device to model and model to
  // device, as well as the lock.
  EXPECT_THROW(c->setmodel(m.get()), EXCEPTION);
  EXPECT_EQ(c->model(), velho);
  EXPECT_EQ(c->state()->trava, trava);
  EXPECT_EQ(velho->device(), c);

  // A model without output block gets "OUTPUT", which takes no shunt device: refused, and the
  // block it was given is taken back.
  std::unique_ptr<MODEL> semsaida(new MODEL("CARGA#pcte", nullptr));
  EXPECT_THROW(c->setmodel(semsaida.get()), EXCEPTION);
  EXPECT_EQ(semsaida->saida, nullptr);
  // A null saida alone would not prove the clean-up. The block count of 0 shows that the added
  // block has also left the model's list.
  EXPECT_EQ(semsaida->maxblc(), 0);
  EXPECT_EQ(c->model(), velho);

  // A lock held by something other than the device's model.
  c->setmodel(nullptr);
  // With the model detached the lock was 0, so 99 is a value that belongs to no model of this
  // device. setmodel must refuse and leave the foreign lock as it is.
  c->state()->trava = 99;
  std::unique_ptr<MODEL> m2(modelo("CARGA#zip"));
  EXPECT_THROW(c->setmodel(m2.get()), EXCEPTION);
  EXPECT_EQ(c->state()->trava, 99);
  EXPECT_EQ(c->model(), nullptr);
  // Undoes the lock set by hand, so the load reaches the substation's teardown unlocked.
  c->state()->trava = 0;
}

// A device of a group the passive output block takes.
class Medidor : public DEVICE
{
public:
  // The state is a member, so the pointer returned by state() is valid exactly as long as the
  // device.
  STATEbar st{nullptr, nullptr, 1};
  Medidor(const char *nome) : DEVICE(nome)
  {
    // The type set here also has to agree with the "MEDIDOR" prefix of the model used in the next
    // test, or setmodel would refuse it.
    setgroup("MEDIDOR");
    settype("MEDIDOR");
  }
  STATE *state() override { return &st; }
};

TEST_F(Devc, ModeloSemSaidaGanhaOutput)
{
  Medidor med("M");
  // The models see devices through the view this unit installs.
  ASSERT_NE(vistadevice(), nullptr);
  EXPECT_STREQ(vistadevice()->classe(&med), "MEDIDOR");
  EXPECT_STREQ(grupodevice(&med), "MEDIDOR");
  MODEL *m = new MODEL("MEDIDOR#v", nullptr);
  med.setmodel(m);
  ASSERT_NE(m->saida, nullptr);
  EXPECT_STREQ(m->saida->name(), "OUTPUT");
  EXPECT_EQ(m->device(), &med);
  med.setmodel(nullptr);
}

TEST_F(Devc, EntradaDeOutroModeloLigaAoMedidorDaSubestacao)
{
  Medidor med("M1");
  // The fake answers a substation's search by name from this map, so "M1" is found and a name
  // missing from the map gives null.
  servicos.serv.medidores["M1"] = &med;
  SHUNT *ger = se.addshunt(new GERADOR("G", 0, 1), 1);
  MODEL *m = modelo("GERADOR#GRP");
  auto *e1 = new iMODEL("e1", "v", 0);
  auto *e2 = new iMODEL("e2", "v", 0);
  e1->setnomedevice("M1");
  e2->setnomedevice("OUTRO");
  m->addblc(e1, 0);
  m->addblc(e2, 0);
  // The input blocks must already be in the model, and the generator in its container, because
  // attaching the model is what looks up the named devices. e1 finds the meter, while e2 asks for
  // "OUTRO" and stays without a device.
  ger->setmodel(m);
  EXPECT_EQ(e1->device(), &med);
  EXPECT_EQ(e1->fonte(), &med);
  EXPECT_EQ(e2->device(), nullptr);
}

TEST_F(Devc, ChaveInseridaNoTerminalDaLinha)
{
  Sub outra;
  // add() lists the line and sets its container without touching a graph. The two conectalt calls
  // then put terminal 2 on node 5 here and terminal 1 on node 1 of the other substation.
  LT *lt = se.add(new LT("LT", 0, 1));
  g().conectalt(lt, 5, 2);
  outra.grafo->conectalt(lt, 1, 1);
  g().criano(6);
  Gravador gr;
  DISJNT *dj = new DISJNT("DJ", 0, 1, 1);
  // Node 5 is asked for but already carries this terminal, so the line end moves to a new node and
  // the breaker closes the gap between the two. Ids 5 and 6 are in use in this graph, which leaves
  // 1 as the lowest free one. The other graph's node 1 does not count.
  EXPECT_EQ(lt->inserelogico(dj, 2, 5), dj);
  NO *m = lt->no02();
  EXPECT_EQ(m->id(), 1); // 5 is taken: the lowest free id
  EXPECT_EQ(dj->nooposto(m), g().buscano(5));
  EXPECT_EQ(dj->container(), se.cp());
  EXPECT_EQ(lt->logico(2), dj);
  EXPECT_EQ(lt->logico(1), nullptr);
  ASSERT_FALSE(gr.lista.empty());
  EXPECT_EQ(gr.lista.back().op, 1);
  EXPECT_EQ(gr.lista.back().msg, "ADICIONADO LOGICO A SUBESTACAO");
  // Reports carry a void pointer. The breaker has several base classes whose addresses can differ,
  // so it has to be converted to DEVICE before the comparison.
  EXPECT_EQ(gr.lista.back().obj, static_cast<DEVICE *>(dj));

  gr.lista.clear();
  // Undoes the insertion: the terminal returns to node 5, the branch leaves the graph and the
  // breaker leaves the substation's list, where the line alone remains.
  lt->retiralogico(2);
  EXPECT_EQ(lt->no02(), g().buscano(5));
  EXPECT_EQ(g().maxramo(), 0);
  EXPECT_EQ(se.devices.size(), 1u);
  EXPECT_EQ(gr.conta("REMOVIDO LOGICO DA SUBESTACAO"), 1);
  EXPECT_EQ(lt->logico(2), nullptr);

  // The other substation ends with this function, before the fixture's. The line is deleted now,
  // while both graphs it is tied to exist, and the list is emptied first so that the substation
  // does not delete it again.
  se.devices.clear();
  delete lt;
}

TEST_F(Devc, ChaveInseridaNoShunt)
{
  SHUNT *c = se.addshunt(new CARGA("C", 0, 1), 4);
  DISJNT *dj = new DISJNT("DJ", 0, 1, 1);
  // Here the requested id 9 is free, so it is used as asked: the load moves from node 4 to 9 and
  // the breaker joins 9 to 4.
  c->inserelogico(dj, 9);
  EXPECT_EQ(c->no()->id(), 9);
  EXPECT_EQ(c->logico(), dj);
  EXPECT_EQ(dj->nooposto(c->no())->id(), 4);
  EXPECT_EQ(g().maxramo(), 1);
}

TEST_F(Devc, ResistenciaDeContatoCriaElementoInterno)
{
  LOGICO *sw = se.addlogico(new DISJNT("DJ1", 0, 1, 3), 1, 2);
  // A positive resistance below 1e-6 is raised to that limit, which bounds the conductance of the
  // internal element: 1 / 1e-6 = 1e6, the value read from its model below.
  sw->setrcont(5e-7);
  EXPECT_DOUBLE_EQ(sw->rcont(), 1e-6);
  CHAVE3ph *e = sw->interno();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name(), "DJ1_int");
  EXPECT_STREQ(e->type(), "CHAVE3ph");
  // The breaker already holds circuit 0 between nodes 1 and 2, so its internal element becomes
  // parallel circuit 1 in the same graph.
  EXPECT_EQ(e->cir(), 1);
  EXPECT_EQ(e->container(), se.cp());
  EXPECT_EQ(g().buscaramo(1, 2, 1), static_cast<RAMO *>(e));
  ASSERT_NE(e->model(), nullptr);
  EXPECT_STREQ(e->model()->name(), "CHAVE3ph#LOG");
  EXPECT_DOUBLE_EQ(e->model()->valor("Gserbb"), 1e6);

  // One phase opens: the element is made again with that phase's conductance 0.
  sw->state()->abre(2, 0);
  // The element is fetched again because the phase change replaced it, and the pointer in e must
  // not be used from here on.
  ASSERT_NE(sw->interno(), nullptr);
  EXPECT_DOUBLE_EQ(sw->interno()->model()->valor("Gserbb"), 0.0);
  EXPECT_DOUBLE_EQ(sw->interno()->model()->valor("Gsercc"), 1e6);

  sw->state()->fecha(2, 0);
  // Zero resistance means no internal element. The graph goes back to one branch and the
  // substation to one device, so the element was removed from both.
  sw->setrcont(0);
  EXPECT_DOUBLE_EQ(sw->rcont(), 0.0);
  EXPECT_EQ(sw->interno(), nullptr);
  EXPECT_EQ(g().maxramo(), 1);
  EXPECT_EQ(se.devices.size(), 1u);
}

TEST_F(Devc, ElementoInternoForaDeContainerEhDaChave)
{
  DISJNT sw("D", 0, 1, 3);
  // With no container there is no graph or device list to put the element in, so the switch has to
  // keep it and remove it by itself.
  sw.setrcont(0.5);
  ASSERT_NE(sw.interno(), nullptr);
  EXPECT_EQ(sw.interno()->container(), nullptr);
  sw.setrcont(0);
  EXPECT_EQ(sw.interno(), nullptr);
}

TEST(Chaves, EstadoInicial)
{
  // Status 0 builds an open switch, and the other values tried, 1, 2 and -1, build a closed one.
  struct Caso {
    int status;
    bool fechado;
  } casos[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
  int eventos = 0;
  // The hook lambda captures nothing, so it reaches the local counter through a static pointer
  // that is set again on every run.
  static int *pe;
  pe = &eventos;
  notificaevento = [](double, const char *, void *, const char *) { ++*pe; };
  for (const Caso &c : casos) {
    DISJNT d("D", 0, c.status, 3);
    SECCND s("S", 0, c.status, 1);
    EXPECT_EQ(d.state()->fechado(0), c.fechado) << c.status;
    EXPECT_EQ(s.state()->fechado(0), c.fechado) << c.status;
    EXPECT_STREQ(d.type(), "DISJNT");
    EXPECT_STREQ(d.group(), "LOGICO");
  }
  // Cleared before the function ends, since the hook would otherwise write to a counter that no
  // longer exists.
  notificaevento = nullptr;
  // Four cases build two switches apiece, eight in total. The two made with status 0 raise an
  // event, and the six closed ones raise none.
  EXPECT_EQ(eventos, 2); // the two switches built open
}

TEST(Devices, TiposEModelosDeFase)
{
  CHAVE3ph c("C", 1);
  TRANSFgnd t("T", 0);
  // These two constructors take no phase argument; the three-phase model comes with the type.
  EXPECT_EQ(c.model3ph(), 3);
  EXPECT_EQ(t.model3ph(), 3);
  EXPECT_STREQ(t.type(), "TRANSFgnd");
  EXPECT_STREQ(t.group(), "SHUNT");
  OLTC o("O", 0, 138.0, 13.8, 1);
  EXPECT_STREQ(o.type(), "OLTC");
  EXPECT_DOUBLE_EQ(o.tensao02(), 13.8);
  CC_SHT f("CC_SHT", 1, 1);
  EXPECT_STREQ(f.type(), "CC_SHT");
  EXPECT_STREQ(f.name(), "CC_SHT");
  // A null name is replaced by a fixed text, so name() still gives a readable string.
  GERADOR sem(nullptr, 0, 1);
  EXPECT_STREQ(sem.name(), "Sem Identificacao");
  // A phase model no device state takes comes from the data.
  EXPECT_THROW(GERADOR("G", 0, 2), EXCEPTION);
  EXPECT_THROW(LT("L", 0, 7), EXCEPTION);
}

// Names and descriptions are held in 16 bytes up to 15 characters and on the heap past that: every
// length around the limit reads back whole, through a change of either kind, and a name set from
// its own text keeps it without a report.
TEST(Devices, NomesDeQualquerTamanho)
{
  // The text is 38 bytes long: 10 digits, 26 letters and a final character that takes two bytes in
  // UTF-8. The lengths used below avoid 37, which would cut that character in half.
  const std::string base = "0123456789abcdefghijklmnopqrstuvwxyz\xc3\xa7";
  BARMTO b(1, "", 13.8, 1);
  Gravador gr;
  // The order is deliberate. It climbs past the 15-character limit, then jumps 38 to 1, 15 to 38
  // and 38 to 0, so the storage changes kind in both directions on the same object.
  for (size_t n : {0, 1, 14, 15, 16, 17, 38, 1, 15, 38, 0}) {
    const std::string t = base.substr(0, n);
    b.setname(t.c_str());
    b.setdscr(t.c_str());
    EXPECT_EQ(b.name(), t);
    EXPECT_EQ(std::strlen(b.name()), n);
    EXPECT_EQ(b.dscr(), t);
    gr.lista.clear();
    // The argument points into the object's own buffer, so the setter must not free or overwrite
    // that buffer before it has read the text.
    b.setname(b.name());
    b.setdscr(b.dscr());
    EXPECT_TRUE(gr.lista.empty()) << n;
    EXPECT_EQ(b.name(), t);
    EXPECT_EQ(b.dscr(), t);
  }
  // A bus takes its name trimmed.
  BARRA virtual_(0, nullptr, 1);
  EXPECT_STREQ(virtual_.name(), "Barra Virtual");
  BARRA longa(7, ("  " + base + "  ").c_str(), 1);
  EXPECT_EQ(longa.name(), base);
}

// Group and type texts of every kind, also for devices made on other threads at once.
TEST(Devices, GrupoETipoDeCadaEspecie)
{
  struct Caso {
    std::function<DEVICE *()> cria;
    const char *grupo, *tipo;
  };
  const std::vector<Caso> casos = {
      {[] { return new LT("L", 1, 1); }, "SERIE", "LT"},
      {[] { return new TRANSF("T", 1, 1.0, 1.0, 1); }, "SERIE", "TRANSF"},
      {[] { return new CARGA("C", 1, 1); }, "SHUNT", "CARGA"},
      {[] { return new GERADOR("G", 1, 1); }, "SHUNT", "GERADOR"},
      {[] { return new DISJNT("D", 1, 1, 1); }, "LOGICO", "DISJNT"},
      {[] { return new BARMTO(1, "B", 1.0, 1); }, "BARMTO", "BARMTO"},
  };
  // Worker threads count mismatches in an atomic and leave the single check to the main thread.
  std::atomic<int> erros{0};
  // One run makes 50 rounds of six kinds, 300 devices. Texts are compared by content, so the test
  // does not depend on whether devices share the same pointers.
  auto verifica = [&] {
    for (int i = 0; i < 50; ++i)
      for (const Caso &c : casos) {
        std::unique_ptr<DEVICE> d(c.cria());
        if (std::strcmp(d->group(), c.grupo) || std::strcmp(d->type(), c.tipo))
          ++erros;
      }
  };
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back(verifica);
  // The main thread takes part as well, which gives five runs at once and 1500 devices.
  verifica();
  // The joins must come before the counter is read, and before casos and erros, which the threads
  // use by reference, go out of scope.
  for (std::thread &t : ts)
    t.join();
  EXPECT_EQ(erros.load(), 0);
}

TEST(Devices, TensaoDeOperacaoDoTransformador)
{
  TRANSF t("T", 0, 138.0, 13.8, 1);
  t.settensao01(100.0); // no hook: stored only
  EXPECT_DOUBLE_EQ(t.tensao01(), 100.0);
  Gravador gr;
  t.settensao01(100.0);
  EXPECT_TRUE(gr.lista.empty());
  double visto = 0;
  static double *pv;
  static TRANSF *pt;
  pv = &visto;
  pt = &t;
  // Takes the place of the recorder's hook to read the voltage at the moment of the report. The
  // recorder's destructor clears the hook at the end of the test.
  notificaalteracao = [](int, const char *, void *, const char *) { *pv = pt->tensao02(); };
  t.settensao02(69.0);
  EXPECT_DOUBLE_EQ(visto, 13.8); // reported before the change
  EXPECT_DOUBLE_EQ(t.tensao02(), 69.0);
}

TEST_F(Devc, Energizado)
{
  // Islands 1 and 2 have generators. Island 3 has no entry, and the fake counts that as zero.
  servicos.serv.geradores[ilha(1)] = 1;
  servicos.serv.geradores[ilha(2)] = 2;
  SERIE *tr = se.addserie(new TRANSF("T", 0, 1.0, 1.0, 1), 1, 2);
  LOGICO *sw = se.addlogico(new DISJNT("D", 0, 0, 1), 2, 3);
  SHUNT *c = se.addshunt(new CARGA("C", 0, 1), 3);
  // The open breaker keeps nodes 2 and 3 apart, so this gives three buses, which have no island
  // until one is set by hand below.
  se.monta();
  BARRA *b1 = g().buscano(1)->barra(), *b2 = g().buscano(2)->barra(), *b3 = g().buscano(3)->barra();
  b1->setilha(ilha(1));
  b2->setilha(ilha(2));
  EXPECT_EQ(tr->energizado(), 0); // ends in two islands, both with generators
  EXPECT_EQ(tr->ilhaterm(2), ilha(2));
  EXPECT_EQ(sw->energizado(), 1); // one end live, the other without island
  EXPECT_EQ(sw->maxilha(), 1);
  EXPECT_EQ(c->energizado(), 0);
  b3->setilha(ilha(3));
  EXPECT_EQ(sw->maxilha(), 2);
  // The device counts its islands from 1, so 0 is out of range and gives null. On the next line
  // sw->ilha(2) is the device's second island, while the free ilha(3) is the fake one given to bus
  // 3.
  EXPECT_EQ(sw->ilha(0), nullptr);
  EXPECT_EQ(sw->ilha(2), ilha(3));
  b2->setilha(ilha(1));
  // With both ends in island 1, which has a generator, the transformer is live. Two live ends in
  // different islands were not enough above.
  EXPECT_EQ(tr->energizado(), 1);
  // A plain device has no terminals to check and counts as live.
  EXPECT_EQ(DEVICE("x").energizado(), 1);
}

TEST_F(Devc, LinhaDesconectada)
{
  LT lt("L", 0, 1);
  EXPECT_EQ(lt.subest01(), nullptr);
  EXPECT_EQ(lt.area02(), nullptr);
  // Two null substations match a line whose ends are both unconnected.
  EXPECT_TRUE(lt.ligasubest(nullptr, nullptr));
  EXPECT_FALSE(lt.ligapontos(nullptr, 1, nullptr, 2, 0));
  EXPECT_EQ(lt.addpict(nullptr, se.cp()), nullptr);

  Sub a, b, area;
  a.pai = &area;
  a.grafo->conectalt(&lt, 3, 1);
  b.grafo->conectalt(&lt, 4, 2);
  EXPECT_EQ(lt.subest01(), a.cp());
  EXPECT_EQ(lt.area01(), area.cp());
  // The substations may be given in either order, and on the next line a null matches whichever
  // substation the other end is in.
  EXPECT_TRUE(lt.ligasubest(b.cp(), a.cp()));
  EXPECT_TRUE(lt.ligasubest(b.cp(), nullptr));
  EXPECT_FALSE(lt.ligasubest(se.cp(), a.cp()));
  EXPECT_TRUE(lt.ligapontos(a.cp(), 4, b.cp(), 3, 0));
  // Differs from the previous call in the last argument alone. The line was built with 0 in that
  // place, so 2 finds no match.
  EXPECT_FALSE(lt.ligapontos(a.cp(), 4, b.cp(), 3, 2));
  // The substations are destroyed before the line, which was declared first, so it leaves their
  // graphs while these still exist.
  lt.desconecta();
}

TEST_F(Devc, Pictures)
{
  CARGA *c = static_cast<CARGA *>(se.addshunt(new CARGA("C", 0, 1), 1));
  Sub outra;
  Gravador gr;
  // Setting the main picture also records the device as its owner and puts it on the canvas of the
  // device's container.
  c->setpict(pict(1));
  EXPECT_EQ(servicos.pict.donos[pict(1)], "DEVICE");
  EXPECT_EQ(servicos.serv.canvasde[pict(1)], se.cv());
  EXPECT_EQ(c->addpictextra(pict(2), outra.cv()), pict(2));
  EXPECT_EQ(c->maxpictextra(), 1);
  // The picture is chosen by the container's canvas: the extra one for the other substation, the
  // main one for the device's own.
  EXPECT_EQ(c->pictcontainer(outra.cp()), pict(2));
  EXPECT_EQ(c->pictcontainer(se.cp()), pict(1));
  // For the device's own canvas the picture replaces the main one.
  c->addpictextra(pict(3), se.cv());
  EXPECT_EQ(c->pict(), pict(3));
  EXPECT_EQ(servicos.pict.apagadas, std::vector<PICT *>{pict(1)});

  gr.lista.clear();
  // An unknown picture is refused without a report, while the removal that follows gives exactly
  // one.
  EXPECT_FALSE(c->delpictextra(pict(5)));
  EXPECT_TRUE(gr.lista.empty());
  EXPECT_TRUE(c->delpictextra(pict(2)));
  EXPECT_EQ(gr.msgs(), std::vector<std::string>{"REMOVIDA PICT ADICIONAL DE LT"});
}

TEST_F(Devc, AvisosDoDispositivo)
{
  // Created before the busbar so that the report made inside its constructor is recorded too.
  Gravador gr;
  BARMTO *bm = se.addbarmto(new BARMTO(1, "B", 13.8, 1));
  bm->setname("B");
  bm->setvnom(13.8);
  bm->setdscr("  texto ");
  EXPECT_STREQ(bm->dscr(), "texto");
  // The stored text is already "texto" after trimming, so this sets nothing new and gives no
  // report.
  bm->setdscr("texto");
  bm->setname("C");
  // The pointer serves as an address alone. The first call reports the new owner and the second,
  // with the same one, is silent.
  bm->setowner(reinterpret_cast<EMPRESA *>(bm));
  bm->setowner(reinterpret_cast<EMPRESA *>(bm));
  // The constructor sets the voltage through its setter, which reports the change from 0.
  EXPECT_EQ(gr.msgs(), (std::vector<std::string>{"ALTERADO TENSAO DO BARMTO", "ALTERADO DESCRICAO DE BARMTO",
                                                 "ALTERADO NOME DE ID. DE DEVICE",
                                                 "ALTERADO PROPRIETARIO DE CONTAINER"}));
  for (const Aviso &a : gr.lista)
    EXPECT_EQ(a.obj, static_cast<DEVICE *>(bm));
  EXPECT_EQ(bm->data(), bm->DEVICE::data());
  // A busbar is both a node and a device, and access through either base has to reach the same
  // user data.
  EXPECT_EQ(static_cast<NO *>(bm)->usr1(), bm->DEVICE::usr1());

  // Deleting a device owned by a company lets the company know.
  DEVICE *d = se.devices.back();
  // Taken off the list and out of the graph before the delete, so that neither the substation nor
  // its graph meets a dead device at teardown.
  se.devices.pop_back();
  g().delno(bm);
  delete d;
  EXPECT_EQ(servicos.serv.empresalivre, std::vector<DEVICE *>{d});
}

} // namespace
